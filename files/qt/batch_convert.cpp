#include "files/qt/batch_convert.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "engine/apply.h"
#include "engine/grid.h"
#include "engine/links.h"
#include "engine/model.h"
#include "engine/util.h"
#include "files/native_file.h"
#include "files/qt/data_browser.h"
#include "files/record_model.h"
#include "files/text_file.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/frame.h"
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

// Why a text crystal file is no crystal, before the engine is touched; empty when it is one.
std::string notACrystal(const TextCrystal& t) {
    if (t.count == 0) return "it holds no faces";
    if (t.count > mBFDHQV4::kMaxFaces)
        return "it holds " + conv::str(t.count) + " faces, more than a crystal may have (" +
               conv::str(mBFDHQV4::kMaxFaces) + ")";
    for (const std::string& v : t.cell)
        if (!numeric(v)) return "its cell is not six numbers";
    for (const auto& f : t.faces)
        if (!numeric(f.h) || !numeric(f.k) || !numeric(f.l) || !numeric(f.d))
            return "its faces are not numbers";
    return {};
}

// The open document while files are converted: the engine's crystal, the table's callback
// into the window, the edited mark and the status line come back as they were, however the
// run ends. The files are calculated in a table of their own, so the window's table, fields
// and view never change.
class DocumentKept {
  public:
    DocumentKept()
        : engine_(mBFDHQV4::engine()),
          doneEditCell_(links::mainWindow().doneEditCell),
          dataEdited_(links::documentState().dataEdited),
          status_(platform::mainFrame().panelText(1)) {
        // Neither the cell being typed into the window's table nor the BFDH viewer belongs
        // to the files being converted.
        links::mainWindow().doneEditCell = [] {};
        mBFDHQV4::engine().bfdhOptions.launchViewer = 0;
    }
    ~DocumentKept() {
        mBFDHQV4::engine() = engine_;
        links::mainWindow().doneEditCell = doneEditCell_;
        links::documentState().dataEdited = dataEdited_;
        platform::mainFrame().setPanelText(1, status_);
    }
    DocumentKept(const DocumentKept&) = delete;
    DocumentKept& operator=(const DocumentKept&) = delete;

  private:
    mBFDHQV4::EngineState engine_;
    std::function<void()> doneEditCell_;
    int16_t dataEdited_;
    std::string status_;
};

// The crystal of a text crystal file, calculated as the editor would: rows of h, k, l and
// the distance with the file's colours (white without one). HabError when it cannot be built.
void calculate(const TextCrystal& t) {
    links::MemoryGrid grid(t.count + 1);
    for (int r = 0; r < t.count; ++r) {
        const auto& f = t.faces[static_cast<size_t>(r)];
        grid.setFace(r + 1, f.h, f.k, f.l, f.d, f.colour.value_or(0xFFFFFF));
    }
    mBFDHQV4::CellArray cell{};
    for (int i = 0; i < 6; ++i)
        cell[i] = static_cast<float>(conv::val(conv::fixDecimalPoint(t.cell[i])));
    mBFDHQV4::setPointGroup(t.pointGroup);
    mBFDHQV4::applyEditorFaces(cell, grid, 0);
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

long convertToHBR(FileListBox& File1) {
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
        DocumentKept kept;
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
            try {
                calculate(t);
            } catch (const HabError& e) {
                skipped.push_back({name, e.description});
                continue;
            }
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
                saveNativeFile(target, collectRecord(t.title, t.pointGroup));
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
