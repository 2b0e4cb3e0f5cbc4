#include "exports/qt/image_conversions.h"

#include <functional>
#include <optional>

#include "engine/util.h"
#include "exports/qt/picture_support.h"
#include "platform/folders.h"
#include "platform/frame.h"
#include "platform/pictures/qt/image_library.h"
#include "platform/services.h"

namespace exports {

namespace {

// Load, scale (width 0: keep the size), mark the transparent colour (none: keep), save; a
// failing step is shown and the picture is freed.
bool convert(const std::string& sourceFile, const std::string& target,
             std::optional<int32_t> transparentColour, int format, int16_t width = 0,
             int16_t height = 0) {
    FolderGuard folder;
    platform::ImageLibrary lib;
    int32_t handle = 0;
    if (!lib.loadImageFile(sourceFile, handle)) {
        showLibraryError(lib.lastErrorText());
        return false;
    }
    const bool written =
        (width == 0 || lib.resizeImage(handle, width, height)) &&
        (!transparentColour || lib.setTransparentColor(handle, *transparentColour)) &&
        lib.saveImageFile(handle, target, format);
    if (!written) showLibraryError(lib.lastErrorText());
    lib.freeImage(handle);
    return written;
}

}  // namespace

bool convertToPNG(const std::string& sourceFile, const std::string& pngFile,
                  int32_t transparentColour) {
    return convert(sourceFile, pngFile, transparentColour, platform::ImageLibrary::PNG);
}

bool convertToGIF(const std::string& sourceFile, const std::string& gifFile,
                  int32_t transparentColour) {
    return convert(sourceFile, gifFile, transparentColour, platform::ImageLibrary::GIF);
}

bool resizeAndConvertToGIF(const std::string& sourceFile, int16_t width, int16_t height,
                           const std::string& gifFile, int32_t transparentColour) {
    return convert(sourceFile, gifFile, transparentColour, platform::ImageLibrary::GIF, width,
                   height);
}

bool resizeImageFile(const std::string& file, int16_t width, int16_t height) {
    // A width of 0 is a size the library refuses, as any other below one pixel.
    return convert(file, file, std::nullopt, platform::ImageLibrary::OwnType,
                   width == 0 ? int16_t(-1) : width, height);
}

namespace {

// What both assemblies share: the announcement, the status text and the busy pointer while
// the frames are gathered and written, then the offer to show the file or the reason it failed.
bool assemble(const std::string& gifFile,
              const std::function<bool(platform::ImageLibrary&, std::string& why)>& write) {
    platform::dialogs().msgBox("Habitor will now assemble the Animated GIF file",
                               platform::vbOKOnly);
    platform::mainFrame().Msg("Creating Animated GIF ...");
    BusyPointer busy;
    FolderGuard folder;
    platform::ImageLibrary lib;
    std::string why;
    const bool written = write(lib, why);
    platform::mainFrame().Msg("");
    if (written) {
        platform::desktop().processEvents();
        // "No" shows the picture on the program's own Web tab: the question says so, or a
        // user who declines the browser is surprised to see the picture all the same.
        if (platform::dialogs().msgBox("View in Web Browser?\n(No shows it on the Web tab.)",
                                       platform::vbYesNo | platform::vbQuestion,
                                       "Animated GIF") == platform::vbYes)
            platform::openOnDesktop(gifFile);
        else if (pictureHooks().remoteShowUrl)
            pictureHooks().remoteShowUrl(gifFile);
    } else {
        showLibraryError(why);
    }
    return written;
}

}  // namespace

bool makeAnimatedGIF(const std::vector<std::string>& frames, const std::string& gifFile,
                     int16_t delay) {
    const size_t n = frames.size() > 1 ? frames.size() - 1 : 0;
    std::vector<int32_t> handles(n, 0);
    bool written = false;
    // The frames go only after the try, written or not; and whatever happens on the way.
    struct FramesGo {
        const std::vector<std::string>& frames;
        ~FramesGo() {
            for (size_t i = 1; i < frames.size(); ++i) {
                mQV4UTIL::deleteFile(frames[i]);
                platform::desktop().processEvents();
            }
        }
    } framesGo{frames};
    written = assemble(gifFile, [&](platform::ImageLibrary& lib, std::string& why) {
        std::string loadError;
        for (size_t i = 0; i < n; ++i) {
            if (!lib.loadImageFile(frames[i + 1], handles[i]) && loadError.empty())
                loadError = lib.lastErrorText();
            platform::desktop().processEvents();
        }
        const bool ok = n > 0 && loadError.empty() &&
                        lib.saveAnimatedGif(handles, std::vector<int32_t>(n, delay), gifFile);
        if (!ok)
            why = !loadError.empty() ? loadError
                  : n == 0           ? "No frames to assemble"
                                     : lib.lastErrorText();
        return ok;
    });
    return written;
}

std::string gifFrameOf(const std::string& sourceFile, int16_t width, int16_t height,
                       int32_t transparentColour, platform::gif::IndexedImage& frame) {
    platform::ImageLibrary lib;
    int32_t handle = 0;
    if (!lib.loadImageFile(sourceFile, handle)) return lib.lastErrorText();
    const bool made = (width == 0 || lib.resizeImage(handle, width, height)) &&
                      lib.setTransparentColor(handle, transparentColour) &&
                      lib.indexedImage(handle, frame);
    return made ? std::string() : lib.lastErrorText();
}

bool makeAnimatedGIF(const std::vector<platform::gif::IndexedImage>& frames,
                     const std::string& gifFile, int16_t delay) {
    return assemble(gifFile, [&](platform::ImageLibrary& lib, std::string& why) {
        const bool ok =
            !frames.empty() &&
            lib.saveAnimatedGif(frames, std::vector<int32_t>(frames.size(), delay), gifFile);
        if (!ok) why = frames.empty() ? "No frames to assemble" : lib.lastErrorText();
        return ok;
    });
}

}  // namespace exports
