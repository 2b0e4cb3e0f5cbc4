// ListSink, GLListSink, CountingSink: where the display-list builders send their commands.
#pragma once
// Where the display-list builders send their commands: OpenGL in the program (GLListSink),
// a recorder in tests. The builders never call OpenGL themselves, so their geometry can be
// checked without a display.
#include <cstdint>

namespace views {

enum class Prim { Lines, Polygon };
enum class Cap { CullFace, Blend };

class ListSink {
  public:
    virtual ~ListSink() = default;
    virtual void deleteLists(int32_t first, int32_t count) = 0;
    virtual void newList(int32_t n) = 0;  // compile only
    virtual void endList() = 0;
    virtual void pushMatrix() = 0;
    virtual void popMatrix() = 0;
    virtual void begin(Prim p) = 0;
    virtual void end() = 0;
    virtual void color(float r, float g, float b, float a = 1.0f) = 0;
    virtual void normal(float x, float y, float z) = 0;
    virtual void vertex(float x, float y, float z) = 0;
    virtual void translate(float x, float y, float z) = 0;
    virtual void rotate(float deg, float x, float y, float z) = 0;
    // A solid about local +z from z = 0 (radius base) to z = height (radius top).
    virtual void cylinder(float base, float top, float height, bool closeBase, bool closeTop,
                          int32_t slices, int32_t stacks) = 0;
    virtual void enable(Cap c) = 0;
    virtual void disable(Cap c) = 0;
    virtual void blendAlpha() = 0;  // source alpha, one minus source alpha
};

// Counts what the builders send (lists, corners, cylinders) and draws nothing: for timing the
// builders and for a scene that has no canvas yet.
class CountingSink : public ListSink {
  public:
    long count = 0;
    void deleteLists(int32_t, int32_t) override {}
    void newList(int32_t) override { ++count; }
    void endList() override {}
    void pushMatrix() override {}
    void popMatrix() override {}
    void begin(Prim) override {}
    void end() override {}
    void color(float, float, float, float) override {}
    void normal(float, float, float) override {}
    void vertex(float, float, float) override { ++count; }
    void translate(float, float, float) override {}
    void rotate(float, float, float, float) override {}
    void cylinder(float, float, float, bool, bool, int32_t, int32_t) override { ++count; }
    void enable(Cap) override {}
    void disable(Cap) override {}
    void blendAlpha() override {}
};

// The OpenGL implementation; needs a current context. Cylinders through one GLU quadric.
class GLListSink : public ListSink {
  public:
    GLListSink();
    ~GLListSink() override;
    GLListSink(const GLListSink&) = delete;
    GLListSink& operator=(const GLListSink&) = delete;
    void deleteLists(int32_t first, int32_t count) override;
    void newList(int32_t n) override;
    void endList() override;
    void pushMatrix() override;
    void popMatrix() override;
    void begin(Prim p) override;
    void end() override;
    void color(float r, float g, float b, float a) override;
    void normal(float x, float y, float z) override;
    void vertex(float x, float y, float z) override;
    void translate(float x, float y, float z) override;
    void rotate(float deg, float x, float y, float z) override;
    void cylinder(float base, float top, float height, bool closeBase, bool closeTop,
                  int32_t slices, int32_t stacks) override;
    void enable(Cap c) override;
    void disable(Cap c) override;
    void blendAlpha() override;

  private:
    void* quadric_ = nullptr;
};

}  // namespace views
