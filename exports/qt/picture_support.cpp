/*
 * Holds the hook table and the guards that the picture commands lean on. The guards do their work
 * in the constructor and undo it in the destructor, so an early return or an exception cleans up
 * as well.
 */
#include "exports/qt/picture_support.h"

#include <unistd.h>

#include <QApplication>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/services.h"

namespace exports {

PictureHooks& pictureHooks() {
    static PictureHooks h;
    return h;
}

FolderGuard::FolderGuard() {
    std::error_code ec;
    // The error_code overloads do not throw for a folder that cannot be read or entered. previous_
    // is then empty, or the change simply does not happen, and the destructor goes back only when
    // it has a name.
    previous_ = std::filesystem::current_path(ec).string();
    const std::string& exe = platform::folders().DIR_EXE;
    if (!exe.empty()) std::filesystem::current_path(exe, ec);
}

FolderGuard::~FolderGuard() {
    std::error_code ec;
    if (!previous_.empty()) std::filesystem::current_path(previous_, ec);
}

ScratchFile::ScratchFile(const std::string& extension) {
    std::string folder = platform::folders().TMP;
    // A logout's clean-up may have taken the private folder while the program ran.
    if (!folder.empty()) folder = platform::ensureScratchFolder(folder);
    if (folder.empty()) folder = std::filesystem::temp_directory_path().string() + "/";
    std::string pattern = folder + "picture_XXXXXX" + extension;
    // mkstemps overwrites the six X in place, so it needs a writable, zero-terminated buffer, and
    // the suffix length tells it where they end.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemps(name.data(), static_cast<int>(extension.size()));
    // Raising here leaves the object unconstructed, so the destructor does not run and unlinks
    // nothing.
    if (fd < 0) err::raiseErrno(errno);
    ::close(fd);
    path_ = name.data();
}

ScratchFile::~ScratchFile() {
    ::unlink(path_.c_str());
}

void showLibraryError(const std::string& text) {
    platform::dialogs().msgBox("Error - " + text, platform::vbOKOnly);
}

void beep() {
    if (pictureHooks().beep)
        pictureHooks().beep();
    else
        QApplication::beep();
}

}  // namespace exports
