// Dialogs, Desktop, BusyPointer, Interruptible: what the program asks of its desktop.
#pragma once
// What the program asks of its desktop: modal boxes, the pointer, the keyboard, the event
// loop, the screen and the shell. Models and writers call these and never a toolkit, so a
// test installs a scripted implementation and no test ever waits on a dialog.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace platform {

// The program's title, used on its message boxes.
inline constexpr const char* kProgramTitle = "Habitor";

// Buttons and icons of a message box, and its answers, with the values the program's
// callers compare against.
enum MsgStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton2 = 256,
};
enum MsgAnswer : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // Modal message box; title empty means the program's name. A Yes/No box closed by Esc
    // or its close button answers vbCancel: the question was left unanswered.
    virtual int msgBox(const std::string& prompt, int style = vbOKOnly,
                       const std::string& title = "") = 0;
    // Modal input box; nullopt when cancelled.
    virtual std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                                const std::string& defaultText) = 0;
    struct FileDialog {
        std::string title;
        std::string filter;   // "Text (*.txt)|*.txt|All (*.*)|*.*"
        int filterIndex = 1;  // 1-based, as the common dialog counts
        std::string initDir;
        std::string fileName;  // initial name in, chosen path out
        std::string defaultExt;
        bool overwritePrompt = false;
    };
    // Open / save dialogs: true with `fileName` (and `filterIndex`) set, false when cancelled.
    virtual bool openFile(FileDialog& d) = 0;
    virtual bool saveFile(FileDialog& d) = 0;
    // Colour dialog on 32-bit RGB (red in the low byte); nullopt when cancelled.
    virtual std::optional<long> chooseColor(long initial) = 0;
};

class Desktop {
  public:
    virtual ~Desktop() = default;
    virtual void setBusy(bool on) = 0;  // the hourglass pointer
    virtual bool escDown() = 0;         // Esc pressed since the last poll
    virtual void clearEsc() = 0;
    // A computation that keeps the window alive only through its Esc polls starts (true) or
    // ends (false). While it runs the desktop repaints and takes Esc, but holds back the
    // user's other input, so no command can start inside it; a window asked to close meanwhile
    // counts as Esc and is closed once the computation has ended.
    virtual void holdInput(bool on) { (void)on; }
    virtual void processEvents() = 0;        // keep the window alive in long runs
    virtual void pause(double seconds) = 0;  // waits while processing events
    // Starts the desktop's program for the file's (or the address's) type on it, detached:
    // the answer comes at once and the program's own end is never waited for or reported.
    // Empty when the program was started, otherwise why nothing could be (in words for the
    // user: no program for the type, the file is not there, the program would not start).
    virtual std::string openWithAssociated(const std::string& pathOrUrl) = 0;
    virtual bool startProgram(const std::string& program, const std::vector<std::string>& args) = 0;
    // The same, started in workingDir (outside programs that only write below their folder).
    virtual bool startProgramIn(const std::string& program, const std::vector<std::string>& args,
                                const std::string& workingDir) {
        (void)workingDir;
        return startProgram(program, args);
    }
    // Started like startProgramIn, without waiting; when the program has ended, finished is
    // called on the user-interface thread with its exit code (-1 when it could not run or
    // crashed) and the end of what it wrote on its outputs. False when it cannot be started.
    using ProgramFinished = std::function<void(int exitCode, const std::string& output)>;
    virtual bool startProgramWatched(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const std::string& workingDir, ProgramFinished finished) {
        (void)finished;
        return startProgramIn(program, args, workingDir);
    }
    virtual int twipsPerPixelX() = 0;
    virtual int twipsPerPixelY() = 0;
};

// The caption a filter item shows: its description, followed by its patterns in brackets
// unless the description already names them ("Net Files (*.hbn)"); patterns it names in
// another form give way to the filter's own.
std::string filterCaption(const std::string& description, const std::string& patterns);
// A saved name typed without an extension gets the one of the chosen filter (its first
// pattern "*.ext"; a "*.*" filter gives defaultExt), as a desktop's own save dialog does.
std::string withFilterExtension(const std::string& path, const std::string& filter, int filterIndex,
                                const std::string& defaultExt);

// Tells the user what went wrong: the error's description (the program's error message) in a
// stop box with the program's title. Every command that refuses an input or fails reports
// through here.
void showError(const HabError& e);
// The same under the title of the window whose field was refused.
void showError(const HabError& e, const std::string& title);

// Asked before a command writes path. A missing or empty file gives true without a question;
// a file that holds something gives the answer to "File already exists. Do you want to
// overwrite it?". A file that may not be replaced (read-only, or in a folder closed to the
// user) is refused with its error message naming it and gives false: it is never made
// writable, and a file replaced after "Yes" keeps its mode. Anything else at path (a folder)
// is left to the writer, which reports it.
bool askOverwrite(const std::string& path);

// Esc stops the long operation that is running when it is pressed, and nothing else. Every
// operation the user may stop (a solid build, the automatic adjustment, a BFDH run, a batch
// conversion) holds an Interruptible while it runs. The outermost one forgets any earlier
// press (Esc that closed a menu or a dialog), and a press seen inside it stays seen until it
// ends, so each level of a nested operation stops. While one is held the desktop takes no
// other input (holdInput).
class Interruptible {
  public:
    Interruptible();
    ~Interruptible();
    Interruptible(const Interruptible&) = delete;
    Interruptible& operator=(const Interruptible&) = delete;
};
// True when Esc was pressed: inside an Interruptible since the outermost one began, outside
// any since the previous poll.
bool escPressed();
// Forgets a press made so far.
void clearEsc();
// True while an Interruptible is held.
bool interruptibleRunning();

// What the desktop's opener may be handed: a file path, or an http, https or file address.
// Other schemes, and texts the opener would take as an option ("-..."), are refused.
bool isOpenableTarget(const std::string& target);

// Why the desktop could not open a file or an address, in words for the user.
using OpenFailed = std::function<void(const std::string& why)>;
// Opens a file or an address with the desktop's program for it. When that cannot be done
// (nothing on the desktop opens that kind of file, the file is gone, its program would not
// start) failed gets the reason before this returns; without failed the user is told which
// target could not be opened and why (tellOpenFailure). Once started, the program is on its
// own: how it ends is not reported.
void openOnDesktop(const std::string& target, OpenFailed failed = {});
// "Unable to open" with the target and the reason, in a stop box.
void tellOpenFailure(const std::string& target, const std::string& why);
// For a file the program only offers to show beside a result that is already there (the
// source of an import, an exported scene): a viewer that is missing is one line on the
// status bar, naming the file, never a box after the success.
void showOnDesktopIfPossible(const std::string& path);

// Runs a program found on PATH (a name with a "/" as it stands) with an argument vector, its
// output and error output discarded, and waits for its end: a helper whose work the next step
// needs (a desktop database brought up to date). False when it could not be started.
bool runProgramAndWait(const std::vector<std::string>& argv);

Dialogs& dialogs();
Desktop& desktop();

// The busy pointer for the guard's life, also when the work in it fails; guards nest.
class BusyPointer {
  public:
    BusyPointer() { desktop().setBusy(true); }
    ~BusyPointer() { desktop().setBusy(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};
// Installs the implementation (Qt in the program, scripted in tests); null restores the
// quiet default, which answers every box with its first button and shows nothing.
void installDialogs(Dialogs* d);
void installDesktop(Desktop* d);

}  // namespace platform
