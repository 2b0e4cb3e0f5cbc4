#include "shell/wheel.h"

namespace shell {

int wheelSteps(int& pending, int delta) {
    constexpr int kNotch = 120;
    pending += delta;
    const int steps =
        pending / kNotch;  // truncates toward zero, so both directions keep their rest
    pending -= steps * kNotch;
    return steps;
}

}  // namespace shell
