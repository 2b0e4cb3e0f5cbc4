// WheelHook: the main window's mouse-wheel hook.
#pragma once
// The main window's wheel: every notch (or every 120 of a touchpad's smaller steps) zooms
// the 3D view one step through the window's HookAction, whatever the display shows. Only
// turns that no control under the pointer used for itself reach the window: a list, number
// box, slider or tab strip uses them only while it has the focus, a view that scrolls always.
#include <cstdint>

namespace shell::qt {

class frmQV4;

// index not 0 installs the hook on window, index 0 removes it again.
void WheelHook(int16_t index, frmQV4* window);
// True while window has the hook.
bool isWheelHooked(const frmQV4* window);

}  // namespace shell::qt
