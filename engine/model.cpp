/*
 * Holds the single crystal state that the engine works on and gives access to it. Callers either
 * change the state through the reference from engine() or read single values through the getters,
 * which return copies. The plane getters depend on allocatePlanes having sized the arrays; until
 * then every index raises Subscript.
 */
#include "engine/model.h"

#include "platform/conv.h"
#include "platform/errors.h"

namespace mBFDHQV4 {

namespace {
EngineState& instance() {
    static EngineState state;
    return state;
}
}  // namespace

EngineState& engine() {
    return instance();
}

void resetEngine() {
    // Assigns in place, so a reference from engine() stays valid and sees the cleared state, while
    // references to elements of its vectors do not survive.
    instance() = EngineState{};
}

void FaceRecord::setLabel(const std::string& text) {
    label = text.substr(0, 10);
    label.resize(10, ' ');
}

std::string makeLabel(float h, float k, float l) {
    std::string s = conv::str(h) + conv::str(k) + conv::str(l);
    s = s.substr(0, 10);
    s.resize(10, ' ');
    return s;
}

void allocatePlanes(int count) {
    EngineState& e = engine();
    for (auto* a : {&e.planeH, &e.planeK, &e.planeL, &e.planeDistance, &e.planeWorkDistance,
                    &e.planeNormalX, &e.planeNormalY, &e.planeNormalZ}) {
        // Old contents are lost, so loadPlanesFromFaces copies the arrays it needs before calling.
        a->assign(static_cast<size_t>(count), 0.0f);
    }
}

float getMaxDistance() {
    return engine().maxDistance;
}
float getMaxRadius() {
    return engine().maxRadius;
}
float getMinRadius() {
    return engine().minRadius;
}
std::string getCellText() {
    return engine().cellText;
}
int16_t getVertexCount() {
    return engine().vertexCount;
}

float getCellValue(int16_t i) {
    const EngineState& e = engine();
    if (i < 0 || i >= static_cast<int>(e.unitCell.size())) err::raise(err::Subscript);
    return e.unitCell[static_cast<size_t>(i)];
}

namespace {
float planeAt(const std::vector<float>& a, int16_t i) {
    // The limit is the allocated size, not planeCount: loadPlanesFromFaces sizes 13 elements for
    // 12 faces, so index 12 passes and reads 0.
    if (i < 0 || static_cast<size_t>(i) >= a.size()) err::raise(err::Subscript);
    return a[static_cast<size_t>(i)];
}
}  // namespace

float getPlaneValue(int16_t i, int16_t column) {
    const EngineState& e = engine();
    switch (column) {
        case 0:
            return planeAt(e.planeH, i);
        case 1:
            return planeAt(e.planeK, i);
        case 2:
            return planeAt(e.planeL, i);
        case 3:
            return planeAt(e.planeDistance, i);
        default:
            // Returned without looking at i, so a bad index raises nothing here.
            return 0.0f;
    }
}

float getBFDHDistance(int16_t i) {
    return planeAt(engine().planeDistance, i);
}

void setPointGroup(int16_t n) {
    engine().pointGroup = n;
}

}  // namespace mBFDHQV4
