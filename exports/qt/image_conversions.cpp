#include "exports/qt/image_conversions.h"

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
bool convert(const std::string& sourceFile, const std::string& target, std::optional<int32_t> transparentColour,
             int format, int16_t width = 0, int16_t height = 0) {
    FolderGuard folder;
    platform::ImageLibrary lib;
    int32_t handle = 0;
    if (!lib.loadImageFile(sourceFile, handle)) {
        showLibraryError(lib.lastErrorText());
        return false;
    }
    const bool written = (width == 0 || lib.resizeImage(handle, width, height)) &&
                         (!transparentColour || lib.setTransparentColor(handle, *transparentColour)) &&
                         lib.saveImageFile(handle, target, format);
    if (!written) showLibraryError(lib.lastErrorText());
    lib.freeImage(handle);
    return written;
}

}  // namespace

bool convertToPNG(const std::string& sourceFile, const std::string& pngFile, int32_t transparentColour) {
    return convert(sourceFile, pngFile, transparentColour, platform::ImageLibrary::PNG);
}

bool convertToGIF(const std::string& sourceFile, const std::string& gifFile, int32_t transparentColour) {
    return convert(sourceFile, gifFile, transparentColour, platform::ImageLibrary::GIF);
}

bool resizeAndConvertToGIF(const std::string& sourceFile, int16_t width, int16_t height, const std::string& gifFile,
                           int32_t transparentColour) {
    return convert(sourceFile, gifFile, transparentColour, platform::ImageLibrary::GIF, width, height);
}

bool resizeImageFile(const std::string& file, int16_t width, int16_t height) {
    // A width of 0 is a size the library refuses, as any other below one pixel.
    return convert(file, file, std::nullopt, platform::ImageLibrary::OwnType, width == 0 ? int16_t(-1) : width,
                   height);
}

bool makeAnimatedGIF(const std::vector<std::string>& frames, const std::string& gifFile, int16_t delay) {
    platform::dialogs().msgBox("Habitor will now assemble the Animated GIF file", platform::vbOKOnly);
    platform::mainFrame().Msg("Creating Animated GIF ...");
    BusyPointer busy;
    FolderGuard folder;
    platform::ImageLibrary lib;

    const size_t n = frames.size() > 1 ? frames.size() - 1 : 0;
    std::vector<int32_t> handles(n, 0), delays(n, delay);
    std::string loadError;
    for (size_t i = 0; i < n; ++i) {
        if (!lib.loadImageFile(frames[i + 1], handles[i]) && loadError.empty()) loadError = lib.lastErrorText();
        platform::desktop().processEvents();
    }
    const bool written = n > 0 && loadError.empty() && lib.saveAnimatedGif(handles, delays, gifFile);
    platform::mainFrame().Msg("");
    if (written) {
        platform::desktop().processEvents();
        if (platform::dialogs().msgBox("View in Web Browser?", platform::vbYesNo | platform::vbQuestion,
                                       "Animated GIF") == platform::vbYes)
            platform::openOnDesktop(gifFile);
        else if (pictureHooks().remoteShowUrl)
            pictureHooks().remoteShowUrl(gifFile);
    } else {
        showLibraryError(!loadError.empty() ? loadError : n == 0 ? "No frames to assemble" : lib.lastErrorText());
    }
    // The frames go only now: after the file was written, or after the try failed.
    for (size_t i = 0; i < n; ++i) {
        if (handles[i]) lib.freeImage(handles[i]);
        mQV4UTIL::deleteFile(frames[i + 1]);
        platform::desktop().processEvents();
    }
    return written;
}

}  // namespace exports
