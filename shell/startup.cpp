/*
 * Prepares the user's folders from the installation beside the executable and picks the document
 * to open at start. checkDataDir makes the folders and fills them through small helpers that throw
 * when a copy or a folder fails; its outer handlers turn such a failure into a box and a log line.
 * chooseStartFile stands apart from that: it only looks at the disk, trying the command line first
 * and the most recent document after it.
 */
#include "shell/startup.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>

#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/frame.h"
#include "platform/services.h"

namespace fs = std::filesystem;

namespace shell {

namespace {

// ext has to come in lower case with its point, since only the file's own extension is lowered. A
// folder that is missing or unreadable sets ec, so the loop does not start and the caller gets an
// empty list instead of an error.
std::vector<fs::path> listing(const fs::path& folder, const std::string& ext) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string e = it->path().extension().string();
        std::transform(e.begin(), e.end(), e.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (e == ext && it->is_regular_file(ec)) out.push_back(it->path());
    }
    // Directory iteration promises no order; sorting makes the copies run in the same order each
    // time.
    std::sort(out.begin(), out.end());
    return out;
}

// Copies through the shared replacing writer: whatever lies at the target (a link planted
// there, dangling or not) is replaced, never followed, and a copy cut short leaves no half
// file. HabError naming the target on failure.
void copyOver(const fs::path& src, const fs::path& dst) {
    try {
        platform::writeFileReplacing(dst.string(), platform::readWholeFile(src.string()));
    } catch (const HabError& e) {
        // Raised again under the same number, so the message names the target even when reading
        // src was what failed.
        err::raise(e.number, e.description + ": " + dst.string());
    }
}

// Copies over a missing or empty file; throws on failure.
void copyIfMissing(const fs::path& src, const fs::path& dst) {
    // fileExists is false for an empty file too: an empty target is filled again and an empty
    // source is skipped. A target with content, perhaps edited by the user, stays as it is.
    if (!platform::fileExists(src.string()) || platform::fileExists(dst.string())) return;
    copyOver(src, dst);
}

// Missing parent folders are made as well; a failure throws filesystem_error, which checkDataDir
// reports.
void ensureFolder(const std::string& folder) {
    if (!platform::folderExists(folder)) fs::create_directories(folder);
}

std::string nowText() {
    std::time_t t = std::time(nullptr);
    char buf[64];
    std::strftime(buf, sizeof buf, "%x %X", std::localtime(&t));
    return buf;
}

}  // namespace

void checkDataDir() {
    const platform::Folders& f = platform::folders();
    platform::writeLog("Starting at " + nowText(), "DIR_USR = " + f.DIR_USR,
                       "DIR_APP = " + f.DIR_APP, "DIR_HKL = " + f.DIR_HKL);
    // One try block spans all the steps, so the first failure skips those after it, yet the
    // function still returns normally.
    try {
        if (!platform::folderExists(f.DIR_APP)) {
            platform::dialogs().msgBox("The following user folder will be created:\n" + f.DIR_APP +
                                           "\n\nDemo Files will be copied to:\n" + f.DIR_HKL,
                                       platform::vbInformation | platform::vbOKOnly,
                                       "Folder Setup");
            fs::create_directories(f.DIR_APP);
        }
        fs::path exe(f.DIR_EXE);
        // The two parts are joined without a separator, so DIR_EXE has to end in one.
        std::string signal = f.DIR_EXE + "newinstall.txt";
        if (platform::fileExists(signal) || !platform::folderExists(f.DIR_HKL)) {
            platform::desktop().setBusy(true);
            // The busy state has to be taken back on both ways out; without this handler a failed
            // copy would leave it on while the error box is shown.
            try {
                ensureFolder(f.DIR_HKL);
                for (const char* set : {"SampleSetB", "SampleSetA", "SampleSetC"}) {
                    fs::path target = fs::path(f.DIR_HKL) / set;
                    ensureFolder(target.string());
                    for (const fs::path& src : listing(exe / "Data" / set, ".hbr"))
                        copyIfMissing(src, target / src.filename());
                }
                // listing does not descend into subfolders, so this takes just the documents lying
                // directly in "Data", not those of the sets again.
                for (const fs::path& src : listing(exe / "Data", ".hbr"))
                    copyIfMissing(src, fs::path(f.DIR_HKL) / src.filename());
            } catch (...) {
                platform::desktop().setBusy(false);
                throw;
            }
            platform::desktop().setBusy(false);
            // Removed only after the copies went through: if one throws, the signal stays and the
            // next start tries again.
            platform::deleteFile(signal);
        }
        ensureFolder(f.DIR_HTML);
        platform::writeLog("DIR_HTML = " + f.DIR_HTML);
        for (const fs::path& src : listing(exe / "lib", ".jar")) {
            fs::path dst = fs::path(f.DIR_HTML) / src.filename();
            // last_write_time throws for a missing file, so a first copy must exist before the
            // times are compared. The next line then replaces an archive that is older than the
            // installation's.
            if (!platform::fileExists(dst.string())) copyOver(src, dst);
            if (fs::last_write_time(src) > fs::last_write_time(dst)) copyOver(src, dst);
        }
        copyIfMissing(exe / "lib" / "bgimg.jpg", fs::path(f.DIR_HTML) / "bgimg.jpg");
        copyIfMissing(exe / "url.txt", fs::path(f.DIR_APP) / "url.txt");
    } catch (const fs::filesystem_error& e) {
        // filesystem_error derives from std::exception, so its handler has to stand before the
        // general one.
        std::string d = e.code().message() + ": " + e.path1().string();
        platform::dialogs().msgBox("Error: " + d, platform::vbCritical, "Userfolder Error");
        platform::writeLog("Error in checkDataDir = " + d);
    } catch (const std::exception& e) {
        platform::dialogs().msgBox(std::string("Error: ") + e.what(), platform::vbCritical,
                                   "Userfolder Error");
        platform::writeLog(std::string("Error in checkDataDir = ") + e.what());
    }
}

std::optional<StartFile> chooseStartFile(const std::vector<std::string>& args,
                                         const std::vector<std::string>& history,
                                         std::string* complaint) {
    // A path with blanks may arrive in pieces: "My" and "quartz.hbr" become "My quartz.hbr". Two
    // documents given at once are therefore read as one name.
    std::string line;
    for (const std::string& a : args) line += (line.empty() ? "" : " ") + a;
    line.erase(std::remove(line.begin(), line.end(), '"'), line.end());
    line = conv::trim(line, " \t");
    if (line.size() >= 4) {
        std::string ext = line.substr(line.size() - 4);
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (ext == ".hbr" && platform::fileExists(line)) return StartFile{line, 0};
    }
    // A document the user asked for and did not get is worth a word; any other file type on
    // the command line is passed over as it always was.
    if (complaint && !line.empty()) {
        std::error_code ec;
        if (fs::is_directory(line, ec))
            *complaint = "Unable to open " + line + "\nThis is a folder, not a crystal document.";
        else if (!fs::exists(line, ec))
            *complaint = "Unable to open " + line + "\n" + err::describe(err::FileNotFound);
        else if (!platform::fileExists(line))
            *complaint = "Unable to open " + line + "\nThe file is empty.";
    }
    // Reached also after a complaint was set, so the caller can get both the message and the most
    // recent document. Only the first entry is tried; later ones are not searched.
    if (!history.empty() && platform::fileExists(history.front()))
        return StartFile{history.front(), 1};
    return std::nullopt;
}

}  // namespace shell
