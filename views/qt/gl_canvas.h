// glxCtl: the OpenGL canvas control, with its lights, materials and camera.
#pragma once
// The OpenGL canvas control: a QOpenGLWidget with a compatibility-profile context that raises
// the events the scene is driven by (initialisation, GL ready, render, resize, keys, mouse)
// and offers the camera, light, material, quadric and bitmap-font text objects the scene
// calls between them. redraw() renders before it returns, so a caller can read the pixels.
#include <QOpenGLWidget>
#include <QPixmap>
#include <QString>
#include <array>
#include <string>

#include "views/list_sink.h"

class QSurfaceFormat;

namespace views {

// Call before the QApplication is created: compatibility-profile default format and one
// share group for every context (the web engine's pages and the canvases' display lists).
void prepareOpenGL();
QSurfaceFormat canvasFormat();

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

class GlxMaterial {
  public:
    int32_t face = 0x408;
    Rgba ambient{1, 1, 1, 1}, diffuse{1, 1, 1, 1}, specular{1, 1, 1, 1};
    float shininess = 50;
    float further = 250;
    void apply() const;
};

class GlxLight {
  public:
    bool on = false;
    std::array<float, 3> position{0, 21.2132034f, 21.2132034f};
    Rgba ambient{0, 0, 0, 1}, diffuse{1, 1, 1, 1}, specular{1, 1, 1, 1};
    // 0..255 components, as the colour pages hand them over.
    void setDiffuseBytes(int r, int g, int b, int a) {
        diffuse = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    // Puts the light into OpenGL as light 0 under the current model view.
    void apply() const;
};

class GlxLights {
  public:
    int32_t setting = 0;
    GlxLight& item(int i);  // item 1 is the scene's light
    int count() const { return 1; }

  private:
    GlxLight light_;
};

class GlxCamera {
  public:
    double farDist = 100, nearDist = 0.9, fieldOfView = 45;
    std::array<double, 3> eye{0, 0, 25}, target{0, 0, 0};
    int32_t setting = 0;
    // Loads the camera's perspective for a w x h canvas and its look-at into the model view.
    void applyProjection(int w, int h) const;
    void applyLookAt() const;
};

// Bitmap-font text: glyphs drawn with QPainter, compiled into glBitmap display lists.
class GlxText {
  public:
    // Builds the font; base receives the first list number (always at or above 500, and far
    // above the scene's own list numbers, so a rebuild of the scene never deletes it).
    void createFont(int32_t deviceValue, int32_t& base, const std::string& face, int a, int b,
                    int height);
    // Text at (x, y, z) of the current model view; colour with red in bits 16..23.
    void draw(int32_t base, const std::string& text, float x, float y, float z, int32_t colour);
    int32_t fontBase() const { return base_; }
    int fontHeight() const { return height_; }

  private:
    int32_t base_ = 0;
    int height_ = 0;
};

class glxCtl : public QOpenGLWidget {
    Q_OBJECT
  public:
    explicit glxCtl(QWidget* parent = nullptr);
    ~glxCtl() override;

    // Renders a frame now (the render event runs with the context current), then shows it.
    // While frames are held it only notes that one is wanted.
    void redraw();
    // Holds (true) and releases (false) the frames; holds nest. The last release renders the
    // frame asked for meanwhile, once. A paint while held renders nothing either.
    void holdFrames(bool on);
    void start();
    void start2();

    GlxMaterial& material() { return material_; }
    GlxLights& lights() { return lights_; }
    GlxCamera& camera() { return camera_; }
    GlxText& text() { return text_; }
    ListSink& quadric() { return quadric_; }

    // Drawing area in pixels.
    int canvasWidth() const;
    int canvasHeight() const;
    int32_t deviceValue() const { return 1; }
    // Width of the control as a window, in twips (15 per pixel).
    int widthTwips() const { return width() * 15; }

    // 0 normal, 99 the picture given by setPointerImage.
    void setPointer(int mode);
    int pointer() const { return pointer_; }
    void setPointerImage(const QPixmap& p) { pointerImage_ = p; }

    QString tag;
    int32_t preRedraw = 0;
    bool setupFlag = false;
    int32_t modeValue = 0;
    bool startFlag = false;

    bool started() const { return started_; }
    // Frames rendered so far (tests and the benchmark count them).
    long framesRendered() const { return frames_; }

  signals:
    void DblClick();
    void KeyDown(int keyCode, int shift);
    void KeyPress(int keyAscii);
    void KeyUp(int keyCode, int shift);
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);
    void Resize(int width, int height, bool* answer);
    void Init();
    void InitGL();
    void Render();
    void Extra(int value);

  protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void showEvent(QShowEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    void renderFrame();

    GlxMaterial material_;
    GlxLights lights_;
    GlxCamera camera_;
    GlxText text_;
    GLListSink quadric_;
    QPixmap pointerImage_;
    int pointer_ = 0;
    bool started_ = false;
    bool fresh_ = false;   // the frame buffer holds the frame redraw() just rendered
    int held_ = 0;         // frame holds alive
    bool wanted_ = false;  // a redraw was asked for while held
    long frames_ = 0;
};

// Key code and shift state of the old key events from a Qt key event.
int keyCodeOf(int qtKey);
int shiftStateOf(Qt::KeyboardModifiers m);
int buttonsOf(Qt::MouseButtons b);
int buttonOf(Qt::MouseButton b);

}  // namespace views
