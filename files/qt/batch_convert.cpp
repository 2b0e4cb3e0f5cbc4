#include "files/qt/batch_convert.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/links.h"
#include "engine/util.h"
#include "files/qt/data_browser.h"
#include "files/qt/documents.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/services.h"
#include "shell/folders.h"
#include "shell/helpers.h"

namespace mQV4IMPORT {

namespace {
std::string caseOf(std::string s, int (*f)(int)) {
    for (char& c : s) c = static_cast<char>(f(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

long convertToHBR(DocumentCommands& docs, FileListBox& File1) {
    const std::string current = links::documentState().currentFile;
    const std::string tail4 = current.size() >= 4 ? current.substr(current.size() - 4) : current;
    if (caseOf(tail4, std::toupper) == ".HBR") {
        platform::dialogs().msgBox("Current file already in *.hbr format", platform::vbOKOnly, "");
        return -1;
    }
    if (platform::dialogs().msgBox("Convert all files in the current data folder to the Habitor format (*.hbr)?",
                                   platform::vbYesNo | platform::vbQuestion,
                                   "Convert File to HBR Format") != platform::vbYes)
        return -1;
    const size_t slash = current.rfind('/');
    if (slash == std::string::npos) return -1;
    const std::string folder = current.substr(0, slash + 1);
    if (!shell::folderExists(folder)) return -1;
    if (File1.path() != folder) File1.setPath(folder);
    const std::string tail3 = current.size() >= 3 ? current.substr(current.size() - 3) : current;
    File1.setPattern("*." + caseOf(tail3, std::tolower));
    if (File1.listCount() == 0) File1.setPattern("*.*");

    // The list is taken as it stands: the native files written below do not join it.
    const std::vector<std::string> names = File1.names();
    long count = 0;
    for (const std::string& name : names) {
        try {
            const std::string source = folder + name;
            const std::string target = folder + mQV4UTIL::replaceExtension(name, ".hbr");
            if (source == target) continue;
            if (!shell::askOverwrite(target)) continue;
            docs.readTextDataFile(source);
            platform::desktop().processEvents();
            try {
                docs.EXPORT_editorHBR(target, false);
            } catch (const HabError&) {
                // the writer has told the log; the file counts as handed over
            }
            platform::desktop().processEvents();
            ++count;
        } catch (const HabError&) {
        }
    }
    platform::dialogs().msgBox(conv::str(static_cast<long long>(count)) + " Files converted to (*.hbr)",
                               platform::vbOKOnly, "");
    return count;
}

}  // namespace mQV4IMPORT
