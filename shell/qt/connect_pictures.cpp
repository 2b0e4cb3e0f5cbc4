// The picture commands join the main window: Copy, Save and Print Image, the 2D Export items,
// the animated GIF of the 3D Export menu, the 3D Import items and the image sequence.
#include <QLineEdit>

#include "exports/qt/movie.h"
#include "exports/qt/picture_commands.h"
#include "exports/qt/picture_support.h"
#include "shell/qt/hooks.h"
#include "shell/qt/main_window.h"

namespace shell::qt {

void connectPictures(frmQV4* w) {
    Hooks& h = hooks();
    auto& ph = exports::pictureHooks();
    ph.crystalTitle = [w] {
        auto* tf = qobject_cast<QLineEdit*>(w->control("tfTIT"));
        return tf ? tf->text().toStdString() : std::string();
    };
    ph.showMainDisplay = [w] {
        if (w->displayMode() == 1) return;
        w->selectDisplayTab(1);
        if (hooks().Refresh) hooks().Refresh();
    };
    ph.remoteShowUrl = [w](const std::string& url) { w->remoteShowUrl(url); };
    // No reader of OBJ or OFF files joins: the import items say so.

    if (!h.SaveImage)
        h.SaveImage = [](const std::string& f, int q, int width, bool resize) {
            exports::SaveImage(f, q, static_cast<int16_t>(width), resize);
        };
    if (!h.SaveMovie) h.SaveMovie = [](int16_t type) { exports::SaveMovie(type); };
    if (!h.SaveOpenGLimage)
        h.SaveOpenGLimage = [](const std::string& f) { exports::SaveOpenGLimage(f); };
    // A command already there (a test's stand-in) is kept.
    auto& c = h.commands;
    c.emplace("mnu1(5)", [] { exports::copyImageToClipboard(); });
    c.emplace("mnu1(7)", [] { exports::printImage(); });
    for (int i = 0; i <= 4; ++i)
        c.emplace("mnuE2D(" + std::to_string(i) + ")", [i] { exports::mnuE2D_Click(i); });
    c.emplace("mnuE3D(4)", [] { exports::mnuE3D_Click(4); });
    for (int i = 0; i <= 1; ++i)
        c.emplace("mnuI3D(" + std::to_string(i) + ")", [i] { exports::mnuI3D_Click(i); });
}

}  // namespace shell::qt
