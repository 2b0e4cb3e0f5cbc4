// The image browser joins the Options menu ("Browse Image Folder", "Browse Photo Folder",
// "Browse Download Folder") and the snowflake generator the View menu.
#include "exports/qt/image_browser_window.h"
#include "exports/qt/snowflake_window.h"
#include "platform/folders.h"
#include "shell/qt/hooks.h"
#include "shell/qt/main_window.h"

namespace shell::qt {

void connectPictureWindows(frmQV4* w) {
    auto& c = hooks().commands;
    // A command already there (a test's stand-in) is kept.
    c.emplace("mnu4(2)", [w] { exports::qt::openImageBrowser(w, platform::folders().DIR_IMAGE); });
    c.emplace("mnu4(3)", [w] { exports::qt::openImageBrowser(w, platform::folders().DIR_PHOTO); });
    c.emplace("mnu4(4)",
              [w] { exports::qt::openImageBrowser(w, platform::folders().DIR_DOWNLOAD); });
    c.emplace("mnu3(10)", [w] { exports::qt::showSnowflakeGenerator(w); });
}

}  // namespace shell::qt
