/*
 * Builds the descriptions that number input is judged by: a name for messages, the limits, and
 * whether a limit itself is excluded. Each function returns a fresh value and keeps no state.
 */
#include "engine/fields.h"

#include <string>

namespace mBFDHQV4 {

namespace {
// The face table's number columns: 2 H, 3 K, 4 L, 5 Distance.
constexpr int kFirstNumberCol = 2;
constexpr int kDistanceCol = 5;
}  // namespace

conv::Field faceTableField(int col, int row) {
    static const char* const kHeadings[4] = {"H", "K", "L", "Distance"};
    // Column 5 picks entry 5 - 2 = 3, "Distance"; a column outside 2..5 is called "Value" and so
    // never indexes past the table.
    const std::string heading =
        col >= kFirstNumberCol && col <= kDistanceCol ? kHeadings[col - kFirstNumberCol] : "Value";
    return {.name = row > 0 ? "Row " + conv::str(row) + " " + heading : heading};
}

conv::Field cellField(int i) {
    static const char* const kNames[6] = {"Lattice parameter a", "Lattice parameter b",
                                          "Lattice parameter c", "Angle alpha",
                                          "Angle beta",          "Angle gamma"};
    conv::Field f{.name = i >= 0 && i < 6 ? kNames[i] : "Cell", .low = 0, .aboveLow = true};
    // Only the angles get an upper limit here, and 180 itself is refused.
    if (i >= 3) {
        f.high = 180;
        f.belowHigh = true;
    }
    return f;
}

conv::Field indexField() {
    return {.name = "H K L", .low = -32768, .high = 32767, .count = 3};
}

conv::Field distanceField() {
    return {.name = "Distance", .low = 0, .high = 32767, .aboveLow = true};
}

}  // namespace mBFDHQV4
