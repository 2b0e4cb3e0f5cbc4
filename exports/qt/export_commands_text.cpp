#include "exports/qt/export_commands_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include "engine/links.h"
#include "engine/util.h"
#include "exports/html_index.h"
#include "exports/vrml.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/services.h"

namespace exports {

namespace {

// The busy pointer stays on while the command runs and goes off however it ends.
using platform::BusyPointer;

void reportExportFailure(const std::string& path, const std::string& why) {
    platform::dialogs().msgBox("Unable to export " + mQV4UTIL::getFileName(path) + "\n" + why,
                               platform::vbOKOnly | platform::vbCritical);
}

// POV-Ray's own last words say why: its final lines are shown.
void reportRenderFailure(const std::string& scene, const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.find_first_not_of(" \t") != std::string::npos) lines.push_back(l);
    }
    std::string tail;
    for (size_t i = lines.size() > 4 ? lines.size() - 4 : 0; i < lines.size(); ++i)
        tail += "\n" + lines[i];
    platform::dialogs().msgBox("POV-Ray could not render " + scene + tail,
                               platform::vbOKOnly | platform::vbExclamation,
                               platform::kProgramTitle);
}

// The save dialog of an export; false when the user cancelled.
bool chooseExportFile(const std::string& initDir, const std::string& filter,
                      const std::string& extension, std::string& chosen) {
    platform::Dialogs::FileDialog d;
    d.title = "Export File";
    d.initDir = initDir;
    d.filter = filter;
    d.fileName = mQV4UTIL::replaceExtension(
        mQV4UTIL::getFileName(links::documentState().currentFile), extension);
    if (!platform::dialogs().saveFile(d)) return false;
    platform::desktop().processEvents();
    chosen = d.fileName;
    return !chosen.empty();
}

}  // namespace

TextExportHooks& textExportHooks() {
    static TextExportHooks h;
    return h;
}

void exportPOVFile() {
    try {
        std::string f;
        if (!chooseExportFile(platform::folders().DIR_POVRAY, "POVRAY File (*.pov)|*.pov", ".pov",
                              f))
            return;
        if (!platform::askOverwrite(f)) return;
        BusyPointer busy;
        exportPOVRay(f);
    } catch (...) {
        // Every failure of the command, a cancelled dialog included, ends it without a word.
    }
}

std::string findPOVRay() {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (dir.empty()) continue;
        const std::string exe = mQV4UTIL::addBackslash(dir) + "povray";
        if (::access(exe.c_str(), X_OK) == 0 && mQV4UTIL::fileExists(exe)) return exe;
    }
    return "";
}

void exportPOVRay(const std::string& f) {
    try {
        const std::string prompt =
            "All values range from 0.0-1.0\r\ndiffuse light\r\nambient light\r\nspecular "
            "light\r\nreflection\r\n"
            "glassfilter (should be >0.9)";
        const auto answer = platform::dialogs().inputBox(prompt, "POV-Ray [Material Properties]",
                                                         "0.5 0.25 0.5 0 0 ");
        // Cancel (an empty answer too) ends the export; an answer that is not five numbers
        // from 0 to 1, as the box says, is named with what the field takes instead of
        // writing a scene POV-Ray cannot use.
        if (!answer || answer->find_first_not_of(" \t") == std::string::npos) return;
        float v[5];
        try {
            const conv::Field materials{
                .name = "Material Properties", .low = 0, .high = 1, .count = 5};
            conv::asField(materials, [&] {
                const std::vector<std::string> pieces = mQV4UTIL::splitBlanks(*answer);
                if (pieces.size() < 5) err::raise(err::TypeMismatch);
                for (int i = 0; i < 5; ++i) v[i] = conv::entry(pieces[i], materials);
            });
        } catch (const HabError& e) {
            platform::showError(e, "POV-Ray [Material Properties]");
            return;
        }

        const auto& hooks = textExportHooks();
        const PovView view = hooks.povView ? hooks.povView() : PovView{};
        try {
            POVRAY_HBR(f, v[0], v[1], v[2], v[3], 0.005f, v[4], view);
        } catch (const HabError& e) {
            reportExportFailure(f, e.description);
            return;
        }

        const std::string program = findPOVRay();
        if (!program.empty()) {
            // The scene opens for editing in the desktop's editor of .pov files, where there is
            // one, and POV-Ray renders it beside the scene.
            platform::showOnDesktopIfPossible(f);
            int w = 640, h = 480;
            if (hooks.canvasSize) std::tie(w, h) = hooks.canvasSize();
            if (w < 1 || h < 1) w = 640, h = 480;
            const std::string scene = mQV4UTIL::getFileName(f);
            std::shared_ptr<PovRender> render;
            try {
                render = std::make_shared<PovRender>(f, w, h);
            } catch (const HabError& e) {
                reportRenderFailure(scene, e.description);
                return;
            }
            auto rendered = [scene, render](int code, const std::string& output) {
                try {
                    render->finish(code == 0);
                } catch (const HabError& e) {
                    reportRenderFailure(scene, e.description);
                    return;
                }
                if (code != 0) reportRenderFailure(scene, output);
            };
            if (!platform::desktop().startProgramWatched(program, render->args(),
                                                         mQV4UTIL::getFolderPath(f), rendered))
                reportRenderFailure(scene, "The program could not be started.");
        } else {
            platform::dialogs().msgBox(
                "POV-Ray path not found! If POV-Ray is not installed yet\r\nyou may download it "
                "from " +
                    std::string(kPOVRayDownload),
                platform::vbOKOnly, platform::kProgramTitle);
        }
    } catch (...) {
        // Anything else (the input box, the hooks) ends the export without a word.
    }
}

std::vector<std::string> povRenderArgs(const std::string& scene, int width, int height) {
    // POV-Ray splits its options at blanks unless a value is in double quotes; it runs in the
    // scene's folder, so it reads the scene and writes the picture by their bare names there.
    auto quoted = [](const std::string& name) { return "\"" + name + "\""; };
    const std::string name = mQV4UTIL::getFileName(scene);
    return {"+I" + quoted(name), "+O" + quoted(mQV4UTIL::replaceExtension(name, ".png")),
            "+W" + conv::str(width), "+H" + conv::str(height), "+FN"};
}

namespace {

bool povrayKeepsName(const std::string& name) {
    for (unsigned char c : name)
        if (c >= 0x80 || c < 0x20 || c == '"') return false;
    return true;
}

}  // namespace

PovRender::PovRender(const std::string& scene, int width, int height)
    : picture_(mQV4UTIL::replaceExtension(scene, ".png")) {
    if (povrayKeepsName(mQV4UTIL::getFileName(scene))) {
        args_ = povRenderArgs(scene, width, height);
        return;
    }
    // Both scratch names are taken exclusively, so nothing of the user's is overwritten.
    const std::string folder = mQV4UTIL::getFolderPath(scene);
    for (int attempt = 0; scratchScene_.empty(); ++attempt) {
        std::string pattern = folder + "render_XXXXXX.pov";
        const int fd = ::mkstemps(pattern.data(), 4);
        if (fd < 0) err::raiseErrno(errno);
        ::close(fd);
        const std::string picture = mQV4UTIL::replaceExtension(pattern, ".png");
        const int pfd = ::open(picture.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (pfd < 0) {
            const int e = errno;
            ::unlink(pattern.c_str());
            if (e != EEXIST || attempt > 20) err::raiseErrno(e);
            continue;
        }
        ::close(pfd);
        scratchScene_ = pattern;
        scratchPicture_ = picture;
    }
    std::error_code ec;
    std::filesystem::copy_file(scene, scratchScene_,
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        removeScratch();
        err::raiseErrno(ec.value());
    }
    args_ = povRenderArgs(scratchScene_, width, height);
}

PovRender::~PovRender() {
    removeScratch();
}

void PovRender::finish(bool rendered) {
    if (scratchScene_.empty()) return;
    const std::string picture = scratchPicture_;
    scratchPicture_.clear();
    removeScratch();
    // A failed render may leave a partial picture: it never replaces the one there was.
    std::error_code ec;
    if (rendered && std::filesystem::file_size(picture, ec) > 0 && !ec)
        platform::replaceWith(picture, picture_);
    else
        platform::removeQuietly(picture);
}

void PovRender::removeScratch() {
    if (!scratchScene_.empty()) platform::removeQuietly(scratchScene_);
    if (!scratchPicture_.empty()) platform::removeQuietly(scratchPicture_);
    scratchScene_.clear();
    scratchPicture_.clear();
}

void exportVRMLFile() {
    try {
        std::string f;
        if (!chooseExportFile(platform::folders().DIR_VRML, "VRML2 File (*.wrl)|*.wrl", ".wrl", f))
            return;
        if (!platform::askOverwrite(f)) return;
        BusyPointer busy;
        try {
            writeVRML(f);
        } catch (const HabError& e) {
            reportExportFailure(f, e.description);
        }
    } catch (...) {
    }
}

void exportAppletFile() {
    try {
        std::string f;
        if (!chooseExportFile(platform::folders().DIR_HTML, "Webpage Applet File (*.htm)|*.htm",
                              ".htm", f))
            return;
        if (!platform::askOverwrite(f)) return;
        BusyPointer busy;
        // A page that could not be built or written has been explained already; the preview
        // left from an earlier crystal is never passed off as this one.
        if (!textExportHooks().applyAppletPanel || !textExportHooks().applyAppletPanel()) return;
        const std::string& preview = platform::folders().previewPageFile;
        if (std::filesystem::path(preview) == std::filesystem::path(f)) return;
        try {
            platform::writeFileReplacing(f, platform::readWholeFile(preview));
        } catch (const HabError& e) {
            reportExportFailure(f, e.description);
        }
    } catch (...) {
    }
}

void browseHTMLFolder() {
    try {
        exports::browseHTMLFolder(platform::folders().DIR_HTML);
    } catch (...) {
        // An index that cannot be written leaves the folder as it is.
    }
}

}  // namespace exports
