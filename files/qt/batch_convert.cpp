#include "files/qt/batch_convert.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/links.h"
#include "engine/model.h"
#include "engine/util.h"
#include "files/qt/data_browser.h"
#include "files/qt/documents.h"
#include "files/text_file.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/services.h"

namespace mQV4IMPORT {

namespace {

std::string caseOf(std::string s, int (*f)(int)) {
    for (char& c : s) c = static_cast<char>(f(static_cast<unsigned char>(c)));
    return s;
}

// A number as the editor will read it: an optional sign, then a digit or a decimal point
// (a decimal comma is turned into a point before the cell and the table are read).
bool numeric(const std::string& item) {
    size_t i = item[0] == '-' || item[0] == '+' ? 1 : 0;
    if (i < item.size() && (item[i] == '.' || item[i] == ',')) ++i;
    return i < item.size() && std::isdigit(static_cast<unsigned char>(item[i]));
}

// Why a text crystal file is no crystal, before the editor is touched; empty when it is one.
std::string notACrystal(const TextCrystal& t) {
    if (t.count == 0) return "it holds no faces";
    for (const std::string& v : t.cell)
        if (!numeric(v)) return "its cell is not six numbers";
    for (const auto& f : t.faces)
        if (!numeric(f.h) || !numeric(f.k) || !numeric(f.l) || !numeric(f.d))
            return "its faces are not numbers";
    return {};
}

struct Skipped {
    std::string name;
    std::string why;
};

std::string report(long count, const std::vector<Skipped>& skipped) {
    std::string text = conv::str(static_cast<long long>(count)) + " Files converted to (*.hbr)";
    if (skipped.empty()) return text;
    text += "\n\n" + conv::str(static_cast<long long>(skipped.size())) + " skipped:";
    // A long list is cut short; the box must still fit on the screen.
    constexpr size_t kShown = 20;
    for (size_t i = 0; i < skipped.size() && i < kShown; ++i)
        text += "\n" + skipped[i].name + ": " + skipped[i].why;
    if (skipped.size() > kShown)
        text += "\n... and " + conv::str(static_cast<long long>(skipped.size() - kShown)) + " more";
    return text;
}

}  // namespace

long convertToHBR(DocumentCommands& docs, FileListBox& File1) {
    const std::string current = links::documentState().currentFile;
    const std::string tail4 = current.size() >= 4 ? current.substr(current.size() - 4) : current;
    if (caseOf(tail4, std::toupper) == ".HBR") {
        platform::dialogs().msgBox("Current file already in *.hbr format", platform::vbOKOnly, "");
        return -1;
    }
    if (platform::dialogs().msgBox(
            "Convert all files in the current data folder to the Habitor format (*.hbr)?",
            platform::vbYesNo | platform::vbQuestion,
            "Convert File to HBR Format") != platform::vbYes)
        return -1;
    const size_t slash = current.rfind('/');
    if (slash == std::string::npos) return -1;
    const std::string folder = current.substr(0, slash + 1);
    if (!platform::folderExists(folder)) return -1;
    if (File1.path() != folder) File1.setPath(folder);
    const std::string tail3 = current.size() >= 3 ? current.substr(current.size() - 3) : current;
    File1.setPattern("*." + caseOf(tail3, std::tolower));
    if (File1.listCount() == 0) File1.setPattern("*.*");

    // The list is taken as it stands: the native files written below do not join it.
    const std::vector<std::string> names = File1.names();
    long count = 0;
    std::vector<Skipped> skipped;
    bool stopped = false;
    {
        // Esc stops the run: between two files, or inside a file's build (which it stops too;
        // that file is then not written).
        platform::Interruptible stoppable;
        for (const std::string& name : names) {
            if (platform::escPressed()) {
                stopped = true;
                break;
            }
            const std::string source = folder + name;
            const std::string target = folder + mQV4UTIL::replaceExtension(name, ".hbr");
            // A native file is its own target whatever the letter case of its extension: "X.HBR"
            // never gets an "X.hbr" written from its bytes read as text.
            const std::string ext =
                name.size() >= 4 ? caseOf(name.substr(name.size() - 4), std::toupper) : "";
            if (source == target || ext == ".HBR") continue;
            // Only a file that reads as a crystal is converted; it is read whole and checked
            // before the editor changes.
            TextCrystal t;
            try {
                t = readTextCrystalFile(source);
            } catch (const HabError& e) {
                skipped.push_back({name, e.description});
                continue;
            }
            if (std::string why = notACrystal(t); !why.empty()) {
                skipped.push_back({name, why});
                continue;
            }
            if (!platform::askOverwrite(target)) continue;
            docs.loadTextCrystal(source, t);
            platform::desktop().processEvents();
            if (platform::escPressed()) {
                stopped = true;
                break;
            }
            if (mBFDHQV4::engine().solidValid == 0 || mBFDHQV4::getVertexCount() == 0) {
                skipped.push_back({name, "no crystal shape could be built from it"});
                continue;
            }
            try {
                docs.EXPORT_editorHBR(target, false);
            } catch (const HabError& e) {
                skipped.push_back({name, "not written: " + e.description});
                continue;
            }
            platform::desktop().processEvents();
            ++count;
        }
    }
    platform::dialogs().msgBox(report(count, skipped) + (stopped ? "\n\nStopped by Esc." : ""),
                               platform::vbOKOnly, "");
    return count;
}

}  // namespace mQV4IMPORT
