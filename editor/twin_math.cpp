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

// A field read as typed: the number at its start. A number beyond the 32-bit float range has
// no single-precision value and is refused rather than turned into an infinity.
std::optional<float> single(const std::string& text) {
    const double x = conv::val(text);
    if (!std::isfinite(x) || std::fabs(x) > FLT_MAX) return std::nullopt;
    return static_cast<float>(x);
}

// A component of 16-bit range or nothing.
std::optional<int16_t> rounded(float x) {
    try {
        return conv::cint(x);
    } catch (const HabError&) {
        return std::nullopt;
    }
}

struct Refused {
    const char* text;
};

void read3(const std::array<std::string, 3>& fields, std::array<float, 4>& v) {
    for (std::size_t i = 0; i < 3; ++i) {
        const auto x = single(fields[i]);
        if (!x) throw Refused{kInvalidVector};
        v[i] = *x;
    }
}

bool allZero(const std::array<float, 4>& v) { return v[0] == 0 && v[1] == 0 && v[2] == 0; }

// The plane's rounding happens for every type; a component beyond 16 bits refuses the vector.
std::array<int16_t, 3> roundAll(const std::array<float, 4>& v) {
    std::array<int16_t, 3> hkl{};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto r = rounded(v[i]);
        if (!r) throw Refused{kInvalidVector};
        hkl[i] = *r;
    }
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
                    read3(f.shift, v);
                    const auto d = single(f.shiftDistance);
                    if (!d) throw Refused{kInvalidVector};
                    v[3] = *d;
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
                std::optional<float> angle = single(f.angle);
                std::optional<Refused> badAxis;
                try {
                    read3(f.axis, v);
                } catch (const Refused& r) {
                    badAxis = r;
                }
                // The angle is judged before the axis.
                if (!angle || *angle == 0) throw Refused{kInvalidAngle};
                if (badAxis) throw *badAxis;
                v[3] = *angle;
                out.twinAngle = v[3];
                if (allZero(v)) throw Refused{kInvalidVector};
                out.twinHKL = roundAll(v);
                cartesianUnit(v, 1);
                break;
            }
            case 2: {
                read3(f.plane, v);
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
    } catch (const HabError&) {
        out.refusal = kInvalidVector;
    }
    return out;
}

}  // namespace mQV4EDITOR
