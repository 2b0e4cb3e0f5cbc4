/*
 * Builds the two registration texts, stores them under the data home and has the desktop's tools
 * rebuild their caches. registerFileType drives the rest: it gets the paths from fileTypeFiles and
 * passes each text to writeIfDifferent, which compares before it writes. Both writes share one
 * changed flag, so a single rewritten file is enough to refresh both caches, and an unchanged
 * start runs no tool as long as the MIME cache exists.
 */
#include "shell/filetype.h"

#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/services.h"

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
    // The error code is not tested, because the write that follows decides the result.
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    try {
        platform::writeFileReplacing(path, std::string_view(text));
    } catch (const HabError&) {
        // The changed flag stays as it was, so a failed write alone does not cause a cache
        // refresh.
        return false;
    }
    *changed = true;
    return true;
}

// Exec keys quote an argument and escape ", `, $ and \ inside it; the desktop file's own
// string rules then double every backslash.
std::string execQuoted(const std::string& path) {
    // The two passes multiply: a $ in the path ends as two backslashes and $, and a single
    // backslash ends as four.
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
    // The first literal is made a std::string because two plain character pointers cannot be
    // joined with +.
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
    // An empty folder leaves the bare name "Habitor", which the desktop looks up in PATH.
    std::string folder = programFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    // The %f stays outside the quoted program path, since field codes are not allowed inside
    // quotes; the desktop puts the opened file's path there.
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
    // The call stands left of &&, so the desktop entry is written even when the first file failed.
    ok = writeIfDifferent(f.desktopEntry, desktopEntryText(programFolder), &changed) && ok;
    std::error_code ec;
    // Two steps up from mime/packages/habitor-winhbr.xml lead to the mime folder, which the tool
    // expects as its argument.
    fs::path mimeDir = fs::path(f.mimePackage).parent_path().parent_path();
    // A missing cache also counts, for instance when the tool was not installed at an earlier
    // start.
    if (changed || !fs::exists(mimeDir / "mime.cache", ec)) {
        platform::runProgramAndWait({"update-mime-database", mimeDir.string()});
        platform::runProgramAndWait(
            {"update-desktop-database", fs::path(f.desktopEntry).parent_path().string()});
    }
    // The outcome of the two tools does not enter the result; only the files do.
    return ok;
}

}  // namespace shell
