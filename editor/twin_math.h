// TwinFields, TwinOutcome: what the twin dialog's OK makes of its fields.
#pragma once
// What the twin dialog's OK makes of its fields: the twin type's vector in Cartesian
// coordinates (through the engine's current cell matrices), the rounded plane and the
// angle, or the text of the stop box that refuses the input. The dialog keeps its own
// settings unchanged when the input is refused.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace mQV4EDITOR {

// The dialog's fields as typed, read only at OK.
struct TwinFields {
    int16_t twinType = 0;  // index of the selected option: 0 parallel, 1 rotation, 2 reflection
    int16_t randomShift = 0;
    std::array<std::string, 3> shift{"0", "1", "0"};
    std::string shiftDistance = "0.5";
    std::array<std::string, 3> axis{"0", "0", "0"};
    std::string angle = "180";
    std::array<std::string, 3> plane{"0", "0", "0"};
    bool withCompositionPlane = true;
};

inline constexpr const char* kInvalidVector = "Invalid Vector !";
inline constexpr const char* kInvalidAngle = "Invalid Rotation Angle";

struct TwinOutcome {
    std::string refusal;  // empty when accepted, else the stop box's text
    // Elements 0 to 2: the shift, the unit axis or the unit plane normal; 3 the shift
    // distance or the angle (0 for a reflection twin).
    std::array<float, 4> twinVector{};
    std::array<int16_t, 3> twinHKL{};
    std::optional<float> twinAngle;           // rotation twins only
    std::optional<int16_t> compositionPlane;  // reflection twins only: -1 ticked, 0 not
};

// The uniform draws of a random shift (the program's shared generator unless a test gives
// its own).
using Uniform = std::function<float()>;
TwinOutcome computeTwinOK(const TwinFields& fields, const Uniform& uniform = {});

}  // namespace mQV4EDITOR
