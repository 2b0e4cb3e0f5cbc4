#include "platform/services.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <map>
#include <string>

#include "platform/conv.h"
#include "platform/file_io.h"
#include "platform/frame.h"
#include "platform/transfer.h"

// POSIX leaves this declaration to the program; it is passed on below so that a started helper
// inherits the whole environment.
extern char** environ;

namespace platform {
namespace {

// Without a desktop the program still runs: boxes take their first button, nothing shows.
class QuietDialogs final : public Dialogs {
  public:
    int msgBox(const std::string&, int style, const std::string&) override {
        // The low three bits hold the button set, and icon and default-button flags lie above
        // them. vbYesNo | vbQuestion is 36, and 36 & 7 gives 4, so the answer is vbYes;
        // askOverwrite therefore goes ahead when no dialogs are installed.
        switch (style & 7) {
            case vbOKCancel:
            case vbOKOnly:
                return vbOK;
            case vbAbortRetryIgnore:
                return vbAbort;
            case vbYesNoCancel:
            case vbYesNo:
                return vbYes;
            case vbRetryCancel:
                return vbRetry;
        }
        return vbOK;
    }
    std::optional<std::string> inputBox(const std::string&, const std::string&,
                                        const std::string& d) override {
        return d;
    }
    bool openFile(FileDialog&) override { return false; }
    bool saveFile(FileDialog&) override { return false; }
    std::optional<long> chooseColor(long) override { return std::nullopt; }
};

class QuietDesktop final : public Desktop {
  public:
    void setBusy(bool) override {}
    bool escDown() override { return false; }
    void clearEsc() override {}
    void processEvents() override {}
    void pause(double) override {}
    std::string openWithAssociated(const std::string&) override {
        return "There is no desktop to open it on.";
    }
    bool startProgram(const std::string&, const std::vector<std::string>&) override {
        return false;
    }
    // A twip is 1/1440 inch, so 15 to the pixel amounts to 96 pixels per inch.
    int twipsPerPixelX() override { return 15; }
    int twipsPerPixelY() override { return 15; }
};

class MemoryFrame final : public MainFrame {
  public:
    // A message lands in panel 1, the same slot setPanelText(1, ...) writes, so the later of the
    // two wins.
    void Msg(const std::string& text, const std::string&) override { panels_[1] = text; }
    void setPanelText(int panel, const std::string& text) override { panels_[panel] = text; }
    std::string panelText(int panel) const override {
        // Looking up with find keeps this const and adds no entry for a panel that was never set;
        // such a panel reads as empty.
        auto it = panels_.find(panel);
        return it == panels_.end() ? std::string() : it->second;
    }

  private:
    std::map<int, std::string> panels_;
};

class NoTransfer final : public Transfer {
  public:
    Download openURL(const std::string&, size_t, int) override {
        return failedDownload(Download::Failure::network, "No network connection");
    }
};

QuietDialogs g_quietDialogs;
QuietDesktop g_quietDesktop;
NoTransfer g_noTransfer;

// The Esc state of the operations the user may stop.
struct EscState {
    int depth = 0;         // Interruptibles held
    bool latched = false;  // Esc seen inside the outermost one
};

// The services' state: what is installed (the quiet defaults until then), the status line
// kept when no window shows one, the shell's settings, and Esc.
struct ServiceState {
    Dialogs* dialogs = &g_quietDialogs;
    Desktop* desktop = &g_quietDesktop;
    Transfer* transfer = &g_noTransfer;
    MainFrame* frame = nullptr;  // null: the memory frame
    MemoryFrame memoryFrame;
    ShellState shell;
    EscState esc;
};
// The pointers are borrowed: nothing here deletes what was installed, so an installed object must
// outlive its use.
ServiceState g_services;

MainFrame& frame() {
    return g_services.frame ? *g_services.frame : g_services.memoryFrame;
}
}  // namespace

Interruptible::Interruptible() {
    // Only the step from 0 to 1 resets Esc and holds input. A nested guard merely counts, since
    // clearing there would lose a press the outer operation has yet to see.
    if (g_services.esc.depth++ == 0) {
        g_services.esc.latched = false;
        desktop().clearEsc();
        desktop().holdInput(true);
    }
}

Interruptible::~Interruptible() {
    // Going from 2 to 1 keeps the latch, so the outer level also finds the press and stops; the
    // last guard drops it and releases input.
    if (--g_services.esc.depth == 0) {
        g_services.esc.latched = false;
        desktop().holdInput(false);
    }
}

bool escPressed() {
    // The desktop reports a press only once, so the latch answers first and repeats it to each
    // level that polls. With no guard held nothing is latched, and the next poll starts afresh.
    if (g_services.esc.latched) return true;
    const bool pressed = desktop().escDown();
    if (pressed && g_services.esc.depth > 0) g_services.esc.latched = true;
    return pressed;
}

void clearEsc() {
    g_services.esc.latched = false;
    desktop().clearEsc();
}

bool interruptibleRunning() {
    return g_services.esc.depth > 0;
}

void showError(const HabError& e) {
    dialogs().msgBox(e.description, vbOKOnly | vbCritical);
}

void showError(const HabError& e, const std::string& title) {
    dialogs().msgBox(e.description, vbOKOnly | vbCritical, title);
}

bool askOverwrite(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    try {
        // This runs before the size test, so an empty file that may not be replaced is refused as
        // well. Its HabError becomes a box here and does not reach the caller.
        checkWritableTarget(path);
    } catch (const HabError& e) {
        dialogs().msgBox(e.description + "\n" + path, vbOKOnly | vbCritical, kProgramTitle);
        return false;
    }
    if (st.st_size == 0) return true;
    // Comparing with vbYes makes a box closed by Esc, which answers vbCancel, count as a refusal.
    return dialogs().msgBox("File already exists. Do you want to overwrite it?\n" + path,
                            vbYesNo | vbQuestion, kProgramTitle) == vbYes;
}

std::string filterCaption(const std::string& description, const std::string& patterns) {
    std::string shown = patterns;
    for (char& c : shown)
        if (c == ';') c = ' ';
    if (description.find("(" + shown + ")") != std::string::npos ||
        description.find("(" + patterns + ")") != std::string::npos)
        return description;
    // A description that names its patterns in another form ("(*.hkl,*.qvr,*.txt)") shows
    // them once, in the blank-separated form the dialog reads its patterns from.
    std::string name = description;
    // "Data (*.hkl,*.qvr)" with "*.hkl;*.qvr" loses its bracket and becomes "Data (*.hkl *.qvr)".
    // A closing bracket without a wildcard, as in "Data (old)", is part of the name and stays.
    const size_t open = name.rfind('(');
    if (!name.empty() && name.back() == ')' && open != std::string::npos &&
        name.find_first_of("*?", open) != std::string::npos) {
        name.erase(open);
        name.resize(conv::trimEndView(name).size());
    }
    return name + " (" + shown + ")";
}

std::string withFilterExtension(const std::string& path, const std::string& filter, int filterIndex,
                                const std::string& defaultExt) {
    size_t slash = path.rfind('/');
    std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last path component is searched, so a dot in a folder name does not count as an
    // extension. A leading or trailing dot in the name does, and leaves the path unchanged.
    if (leaf.empty() || leaf.find('.') != std::string::npos) return path;
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t bar = filter.find('|', start);
        parts.push_back(
            filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::string ext;
    // Descriptions and patterns alternate, so the patterns of 1-based filter n sit at index 2(n -
    // 1) + 1: filter 2 of "Text (*.txt)|*.txt|All (*.*)|*.*" is item 3, "*.*". An index of 0 or
    // less counts as 1.
    size_t item = static_cast<size_t>(filterIndex > 0 ? filterIndex - 1 : 0) * 2 + 1;
    if (item < parts.size()) {
        std::string first = parts[item].substr(0, parts[item].find_first_of("; "));
        // "*.txt" yields "txt", while "*.*" has a wildcard after its dot and falls through to
        // defaultExt.
        if (first.size() > 2 && first.compare(0, 2, "*.") == 0 &&
            first.find_first_of("*?", 2) == std::string::npos)
            ext = first.substr(2);
    }
    if (ext.empty()) {
        ext = defaultExt;
        if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    }
    return ext.empty() ? path : path + "." + ext;
}

bool isOpenableTarget(const std::string& target) {
    if (target.empty() || target.front() == '-') return false;
    size_t colon = target.find(':');
    // A scheme must begin with a letter, so "/a:b" and "12:30.txt" are paths. "a:b.txt" reads as
    // scheme "a" and is refused; "./a:b.txt" gets through.
    if (colon == std::string::npos || !std::isalpha(static_cast<unsigned char>(target.front())))
        return true;
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(target[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return true;  // a path, not a scheme
        scheme += static_cast<char>(std::tolower(c));
    }
    return scheme == "http" || scheme == "https" || scheme == "file";
}

void tellOpenFailure(const std::string& target, const std::string& why) {
    dialogs().msgBox("Unable to open\n" + target + "\n" + why, vbOKOnly | vbCritical,
                     kProgramTitle);
}

void openOnDesktop(const std::string& target, OpenFailed failed) {
    // The fallback is filled in first, so both failure exits below can call failed without testing
    // it.
    if (!failed) failed = [target](const std::string& why) { tellOpenFailure(target, why); };
    if (!isOpenableTarget(target)) {
        failed("Only files and http, https or file addresses are opened.");
        return;
    }
    const std::string why = desktop().openWithAssociated(target);
    if (!why.empty()) failed(why);
}

void showOnDesktopIfPossible(const std::string& path) {
    openOnDesktop(path, [path](const std::string& why) {
        // The status line carries the bare file name, and the full path goes along as the second
        // argument of Msg.
        const size_t slash = path.rfind('/');
        frame().Msg(
            (slash == std::string::npos ? path : path.substr(slash + 1)) + " is not shown: " + why,
            path);
    });
}

bool runProgramAndWait(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    // The pointers refer to argv's own strings, which outlive the call; posix_spawnp does not
    // modify them but wants a char* array closed by a null.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) == 0;
    if (started) {
        int status = 0;
        // A signal can interrupt the wait, so it is repeated on EINTR. The exit status is dropped:
        // true means the program was started, even if it ended with an error.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&fa);
    return started;
}

Dialogs& dialogs() {
    return *g_services.dialogs;
}
Desktop& desktop() {
    return *g_services.desktop;
}
void installDialogs(Dialogs* d) {
    g_services.dialogs = d ? d : &g_quietDialogs;
}
// A guard looks the desktop up again when it ends, so a change made while an Interruptible or
// BusyPointer is held sends the release to the new desktop.
void installDesktop(Desktop* d) {
    g_services.desktop = d ? d : &g_quietDesktop;
}

Transfer& transfer() {
    return *g_services.transfer;
}
void installTransfer(Transfer* t) {
    g_services.transfer = t ? t : &g_noTransfer;
}

void MainFrame::showFaceCount(int count) {
    setPanelText(2, conv::str(count) + " Faces");
}

MainFrame& mainFrame() {
    return frame();
}
void installMainFrame(MainFrame* f) {
    // Texts already kept in the memory frame are not carried over to the new one.
    g_services.frame = f;
}
ShellState& shellState() {
    return g_services.shell;
}

void showStatusText(std::string& text) {
    // The caller's own string grows by five blanks, and this padded text is what is compared; an
    // equal text is not set again.
    text += "     ";
    if (frame().messageArea() != text) frame().setMessageArea(text);
}

void writeLog(const std::string&, const std::string&, const std::string&, const std::string&,
              const std::string&, const std::string&, const std::string&, const std::string&,
              const std::string&, const std::string&) {}

}  // namespace platform
