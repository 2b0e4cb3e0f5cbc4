#include "exports/qt/image_conversions.h"

#include "engine/util.h"
#include "exports/qt/picture_support.h"
#include "platform/frame.h"
#include "platform/pictures/qt/image_library.h"
#include "platform/services.h"
#include "shell/folders.h"

namespace exports {

namespace {

// width 0: the picture keeps its size.
bool convert(const std::string& sourceFile, const std::string& target, int32_t transparentColour, int format,
             int16_t width = 0, int16_t height = 0) {
    FolderGuard folder;
    platform::ImageLibrary lib;
    int32_t handle = 0;
    if (!lib.loadImageFile(sourceFile, handle)) {
        showLibraryError(lib.lastErrorText());
        return false;
    }
    bool written = false;
    if (width != 0 && !lib.resizeImage(handle, width, height)) showLibraryError(lib.lastErrorText());
    else if (!lib.setTransparentColor(handle, transparentColour)) showLibraryError(lib.lastErrorText());
    else if (!(written = lib.saveImageFile(handle, target, format))) showLibraryError(lib.lastErrorText());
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
    platform::ImageLibrary lib;
    int32_t handle = 0;
    if (!lib.loadImageFile(file, handle)) {
        showLibraryError(lib.lastErrorText());
        return false;
    }
    bool written = false;
    if (!lib.resizeImage(handle, width, height)) showLibraryError(lib.lastErrorText());
    else if (!(written = lib.saveImageFile(handle, file, platform::ImageLibrary::OwnType)))
        showLibraryError(lib.lastErrorText());
    lib.freeImage(handle);
    return written;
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
            platform::desktop().openWithAssociated(gifFile);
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
