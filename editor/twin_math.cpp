#include "editor/twin_math.h"

#include <cfloat>
#include <cmath>

#include "engine/model.h"
#include "engine/random.h"
#include "engine/util.h"
#include "platform/conv.h"
#include "platform/errors.h"

namespace mQV4EDITOR {

namespace {

struct Refused {
    const char* text;
};

// Each field is read as typed (conv::entry); every type rounds its vector into the plane's
// 16-bit indices, so a component beyond them is refused with the others, by the field's name.
void read3(const char* name, const std::array<std::string, 3>& fields, std::array<float, 4>& v) {
    conv::asField({.name = name, .low = -32768, .high = 32767, .count = 3}, [&] {
        for (std::size_t i = 0; i < 3; ++i) {
            v[i] = conv::entry(fields[i]);
            conv::cint(v[i]);
        }
    });
}

float read1(const char* name, const std::string& field) {
    return conv::entry(field, {.name = name});
}

bool allZero(const std::array<float, 4>& v) {
    return v[0] == 0 && v[1] == 0 && v[2] == 0;
}

// The plane's rounding happens for every type; a component beyond 16 bits is an overflow.
std::array<int16_t, 3> roundAll(const std::array<float, 4>& v) {
    std::array<int16_t, 3> hkl{};
    for (std::size_t i = 0; i < 3; ++i) hkl[i] = conv::cint(v[i]);
    return hkl;
}

// Elements 0 to 2 through the cell: a direction [uvw] or a plane (hkl), then of unit length.
void cartesianUnit(std::array<float, 4>& v, int16_t isDirection) {
    mBFDHQV4::Vec3f c{v[0], v[1], v[2]};
    mBFDHQV4::vectorToCartesian(c, isDirection);
    for (float x : c)
        if (!std::isfinite(x)) throw Refused{kInvalidVector};
    mQV4UTIL::normalizeVector(c, 0);
    for (std::size_t i = 0; i < 3; ++i) v[i] = c[i];
}

}  // namespace

TwinOutcome computeTwinOK(const TwinFields& f, const Uniform& uniform) {
    TwinOutcome out;
    auto& v = out.twinVector;
    const Uniform draw = uniform ? uniform : Uniform([] { return mRandom::Rnd(); });
    try {
        switch (f.twinType) {
            case 0: {
                if (f.randomShift == 0) {
                    read3("Shift [uvw]", f.shift, v);
                    v[3] = read1("Shift distance", f.shiftDistance);
                    if (allZero(v)) throw Refused{kInvalidVector};
                } else {
                    for (std::size_t i = 0; i < 3; ++i) v[i] = draw() - 0.5f;
                    v[3] = draw() * 1.8f + 0.2f;
                }
                out.twinHKL = roundAll(v);
                cartesianUnit(v, 1);
                for (std::size_t i = 0; i < 3; ++i) v[i] = v[i] * v[3];
                break;
            }
            case 1: {
                // The angle is judged before the axis.
                const float angle = read1("Angle", f.angle);
                if (angle == 0) throw Refused{kInvalidAngle};
                read3("Axis [uvw]", f.axis, v);
                v[3] = angle;
                out.twinAngle = v[3];
                if (allZero(v)) throw Refused{kInvalidVector};
                out.twinHKL = roundAll(v);
                cartesianUnit(v, 1);
                break;
            }
            case 2: {
                read3("Plane (hkl)", f.plane, v);
                if (allZero(v)) throw Refused{kInvalidVector};
                out.twinHKL = roundAll(v);
                cartesianUnit(v, 0);
                out.compositionPlane = static_cast<int16_t>(f.withCompositionPlane ? -1 : 0);
                break;
            }
            default:
                break;
        }
    } catch (const Refused& r) {
        out.refusal = r.text;
    } catch (const HabError& e) {
        out.refusal = e.description;
    }
    return out;
}

}  // namespace mQV4EDITOR
