#include "shell/filetype.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "platform/file_io.h"

extern char** environ;

namespace fs = std::filesystem;

namespace shell {

namespace {

// Returns true when the file now holds text; *changed tells whether it was rewritten.
bool writeIfDifferent(const std::string& path, const std::string& text, bool* changed) {
    try {
        std::vector<uint8_t> now = platform::readWholeFile(path, 1u << 20);
        if (std::string_view(reinterpret_cast<const char*>(now.data()), now.size()) == text)
            return true;
    } catch (const HabError&) {
        // missing or unreadable: written anew below
    }
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    try {
        platform::writeFileReplacing(path, std::string_view(text));
    } catch (const HabError&) {
        return false;
    }
    *changed = true;
    return true;
}

// Runs a program found on PATH with an argument vector, output discarded; waits for it.
void runQuietly(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) == 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&fa);
}

// Exec keys quote an argument and escape ", `, $ and \ inside it; the desktop file's own
// string rules then double every backslash.
std::string execQuoted(const std::string& path) {
    std::string q = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') q += '\\';
        q += c;
    }
    q += '"';
    std::string out;
    for (char c : q) {
        if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

}  // namespace

FileTypeFiles fileTypeFiles(const std::string& dataHome) {
    std::string d = dataHome;
    if (!d.empty() && d.back() != '/') d += '/';
    return {d + "mime/packages/habitor-winhbr.xml", d + "applications/habitor.desktop"};
}

std::string mimePackageText() {
    return std::string(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
               "  <mime-type type=\"") +
           kHbrMimeType +
           "\">\n"
           "    <comment>WinHBR</comment>\n"
           "    <glob pattern=\"*.hbr\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

std::string desktopEntryText(const std::string& programFolder) {
    std::string folder = programFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Habitor\n"
           "Comment=Crystal morphology\n"
           "Exec=" +
           execQuoted(folder + "Habitor") +
           " %f\n"
           "Terminal=false\n"
           "Categories=Science;Education;\n"
           "MimeType=" +
           std::string(kHbrMimeType) + ";\n";
}

bool registerFileType(const std::string& dataHome, const std::string& programFolder) {
    FileTypeFiles f = fileTypeFiles(dataHome);
    bool changed = false;
    bool ok = writeIfDifferent(f.mimePackage, mimePackageText(), &changed);
    ok = writeIfDifferent(f.desktopEntry, desktopEntryText(programFolder), &changed) && ok;
    std::error_code ec;
    fs::path mimeDir = fs::path(f.mimePackage).parent_path().parent_path();
    if (changed || !fs::exists(mimeDir / "mime.cache", ec)) {
        runQuietly({"update-mime-database", mimeDir.string()});
        runQuietly({"update-desktop-database", fs::path(f.desktopEntry).parent_path().string()});
    }
    return ok;
}

}  // namespace shell
