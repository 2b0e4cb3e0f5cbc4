/*
 * Copies a rectangle of the frame buffer into padded rows, swaps red and blue and writes the
 * result as a BMP. The rectangle is widened by a column, cut to the viewport and, in two
 * split-screen modes, doubled before the memory is sized, so the later steps share one final w and
 * h. Failures, exceptions included, come back as false.
 */
#include "views/qt/snapshot.h"

#include <GL/gl.h>

#include <exception>
#include <vector>

#include "platform/services.h"
#include "views/qt/scene.h"
#include "views/qt/scene_globals.h"
#include "views/snapshot_bmp.h"

namespace views {

namespace {
using platform::BusyPointer;
}  // namespace

bool saveGLBitmap(const std::string& fileName, int32_t x, int32_t y, int32_t w, int32_t h) {
    BusyPointer busy;
    try {
        if (glCanvas && glCanvas->isValid()) glCanvas->makeCurrent();
        w = w + 1;
        GLint vp[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, vp);
        // With x = 10 in a viewport 100 wide, at most 90 columns remain.
        if (x + w > vp[2]) w = vp[2] - x;
        if (y + h > vp[3]) h = vp[3] - y;
        if (glScene && (glScene->bSplitScreen == 1 || glScene->bSplitScreen == 2)) w = 2 * w;
        if (w <= 0 || h <= 0) return false;
        // r must equal the row stride GL writes under pack alignment 4: with w = 5, 15 colour
        // bytes sit in a 16-byte row.
        const int32_t r = bmpRowLength(w);
        std::vector<uint8_t> rows(static_cast<size_t>(r) * h, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, y);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, x);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, (x > 0 || y > 0) ? vp[2] : 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        glReadPixels(x, y, w, h, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // glReadPixels leaves row padding as it was: zero it, the file wants zeros there.
        for (int32_t row = 0; row < h; ++row)
            for (int32_t b = 3 * w; b < r; ++b) rows[static_cast<size_t>(row) * r + b] = 0;
        swapRedBlue(rows, w, h);
        return writeSnapshotFile(fileName, encodeSnapshotBMP(rows, w, h));
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace views
