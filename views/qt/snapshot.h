// Snapshot of the 3D view as a 24-bit BMP (functions).
#pragma once
// Snapshot of the 3D view: a rectangle of the canvas's frame buffer as a 24-bit BMP file.
#include <cstdint>
#include <string>

namespace views {

// Needs the canvas's context current with the frame just drawn (Refresh first). x, y from the
// bottom left. False after any failure, with no message.
bool saveGLBitmap(const std::string& fileName, int32_t x, int32_t y, int32_t w, int32_t h);

}  // namespace views
