// RecordingSink, ListRecord: a ListSink that remembers what each display list received.
#pragma once
// A ListSink that remembers what each display list received.
#include <array>
#include <map>
#include <vector>

#include "views/list_sink.h"

namespace viewtest {

// Holds what one list received since its last newList(); compiling the list again starts from
// zero.
struct ListRecord {
    int lineVertices = 0;
    int polygons = 0;
    int polygonVertices = 0;
    int cylinders = 0;
    int cones = 0;
    std::vector<std::array<float, 4>> colours;
    std::vector<std::array<float, 3>> vertices;
    // Base radii of cylinders and cones together in call order, so an index here is not an index
    // among the cylinders alone.
    std::vector<float> cylinderRadii;
    std::vector<std::pair<int, bool>> caps;  // (cap, enabled) in order
    int pushes = 0, pops = 0;
    bool blendFunc = false;
};

class RecordingSink : public views::ListSink {
  public:
    std::map<int, ListRecord> lists;
    std::vector<std::pair<int, int>> deleted;
    std::vector<int> compiled;  // list numbers in compile order
    int current = -1;
    views::Prim prim = views::Prim::Lines;

    // The map creates a missing record, so calls made outside a list gather under key -1 instead
    // of failing.
    ListRecord& cur() { return lists[current]; }
    // Only notes the range; the records stay readable after a delete.
    void deleteLists(int32_t first, int32_t count) override { deleted.push_back({first, count}); }
    void newList(int32_t n) override {
        current = n;
        lists[n] = ListRecord{};
        compiled.push_back(n);
    }
    void endList() override { current = -1; }
    void pushMatrix() override { ++cur().pushes; }
    void popMatrix() override { ++cur().pops; }
    void begin(views::Prim p) override {
        // Kept until the next begin(), since vertex() needs it to choose its counter.
        prim = p;
        if (p == views::Prim::Polygon) ++cur().polygons;
    }
    void end() override {}
    void color(float r, float g, float b, float a) override {
        cur().colours.push_back({r, g, b, a});
    }
    void normal(float, float, float) override {}
    void vertex(float x, float y, float z) override {
        (prim == views::Prim::Lines ? cur().lineVertices : cur().polygonVertices)++;
        // Coordinates are stored as passed in, because translate and rotate are ignored here.
        cur().vertices.push_back({x, y, z});
    }
    void translate(float, float, float) override {}
    void rotate(float, float, float, float) override {}
    // A top radius of 0 makes it a cone: base 0.05 and top 0 adds one cone and the radius 0.05.
    void cylinder(float base, float top, float, bool, bool, int32_t, int32_t) override {
        (top == 0 ? cur().cones : cur().cylinders)++;
        cur().cylinderRadii.push_back(base);
    }
    void enable(views::Cap c) override { cur().caps.push_back({int(c), true}); }
    void disable(views::Cap c) override { cur().caps.push_back({int(c), false}); }
    void blendAlpha() override { cur().blendFunc = true; }
};

}  // namespace viewtest
