// ScriptedDialogs, ScriptedDesktop, RecordingFrame: the scripted desktop of the tests.
#pragma once
// Scripted desktop for tests: answers come from queues, everything shown is recorded.
// Install with ScriptedDesktop guard; the destructor restores the quiet defaults.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/frame.h"
#include "platform/services.h"

namespace platform::testing {

struct ShownBox {
    std::string prompt;
    int style;
    std::string title;
};

class ScriptedDialogs : public Dialogs {
  public:
    std::deque<int> msgAnswers;                           // empty: first button
    std::deque<std::optional<std::string>> inputAnswers;  // empty: default text
    std::deque<std::optional<std::string>> fileAnswers;   // open/save: path or cancel
    std::deque<std::optional<long>> colorAnswers;
    std::vector<ShownBox> shown;
    std::vector<FileDialog> fileDialogs;

    int msgBox(const std::string& prompt, int style, const std::string& title) override {
        shown.push_back({prompt, style, title});
        if (!msgAnswers.empty()) {
            int a = msgAnswers.front();
            msgAnswers.pop_front();
            return a;
        }
        switch (style & 7) {
            case vbYesNo:
            case vbYesNoCancel:
                return vbYes;
            case vbAbortRetryIgnore:
                return vbAbort;
            case vbRetryCancel:
                return vbRetry;
            default:
                return vbOK;
        }
    }
    std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                        const std::string& def) override {
        shown.push_back({prompt, -1, title});
        if (inputAnswers.empty()) return def;
        auto a = inputAnswers.front();
        inputAnswers.pop_front();
        return a;
    }
    bool openFile(FileDialog& d) override { return answerFile(d); }
    bool saveFile(FileDialog& d) override { return answerFile(d); }
    std::optional<long> chooseColor(long initial) override {
        if (colorAnswers.empty()) return initial;
        auto a = colorAnswers.front();
        colorAnswers.pop_front();
        return a;
    }

  private:
    bool answerFile(FileDialog& d) {
        fileDialogs.push_back(d);
        if (fileAnswers.empty()) return false;
        auto a = fileAnswers.front();
        fileAnswers.pop_front();
        if (!a) return false;
        d.fileName = *a;
        return true;
    }
};

class ScriptedDesktop : public Desktop {
  public:
    int busyOn = 0, busyOff = 0;
    bool busy = false;
    int busyDepth = 0;
    int escAfterPolls = -1;  // Esc found pressed at this poll (0 = the first), -1 never
    int polls = 0;
    bool escPending = false;  // Esc pressed and not yet polled or cleared
    int holds = 0;            // computations that held the input
    int eventsProcessed = 0;
    double paused = 0;
    std::vector<std::string> opened;
    std::vector<std::vector<std::string>> started;
    int twipsX = 15, twipsY = 15;

    // Spans nest as on the real desktop: busy until the outermost one ends.
    void setBusy(bool on) override {
        (on ? busyOn : busyOff)++;
        if (on)
            ++busyDepth;
        else if (busyDepth > 0)
            --busyDepth;
        busy = busyDepth > 0;
    }
    bool escDown() override {
        if (escPending) {
            escPending = false;
            return true;
        }
        return escAfterPolls >= 0 && polls++ >= escAfterPolls;
    }
    void clearEsc() override {
        polls = 0;
        escPending = false;
    }
    void holdInput(bool on) override { holds += on ? 1 : 0; }
    void processEvents() override { ++eventsProcessed; }
    void pause(double s) override { paused += s; }
    std::string openFailure;  // what the desktop answers every open with; empty: opened
    std::string openWithAssociated(const std::string& p) override {
        opened.push_back(p);
        return openFailure;
    }
    bool startProgram(const std::string& prog, const std::vector<std::string>& args) override {
        std::vector<std::string> v{prog};
        v.insert(v.end(), args.begin(), args.end());
        started.push_back(v);
        return true;
    }
    // Programs started to be watched: where they run, and their ending, which a test calls.
    std::vector<std::string> startedIn;
    std::vector<ProgramFinished> watchers;
    bool startProgramWatched(const std::string& prog, const std::vector<std::string>& args,
                             const std::string& dir, ProgramFinished finished) override {
        startProgram(prog, args);
        startedIn.push_back(dir);
        watchers.push_back(std::move(finished));
        return true;
    }
    int twipsPerPixelX() override { return twipsX; }
    int twipsPerPixelY() override { return twipsY; }
};

class RecordingFrame : public MainFrame {
  public:
    std::vector<std::pair<std::string, std::string>> messages;
    std::vector<std::string> panels = std::vector<std::string>(8);
    std::string tooltip;
    void Msg(const std::string& text, const std::string& tip) override {
        messages.emplace_back(text, tip);
        panels[1] = text;
        if (!tip.empty()) tooltip = tip;
    }
    void setPanelText(int panel, const std::string& text) override {
        if (panel >= static_cast<int>(panels.size())) panels.resize(panel + 1);
        panels.at(panel) = text;
    }
    std::string panelText(int panel) const override {
        return panel < static_cast<int>(panels.size()) ? panels[panel] : std::string();
    }
};

// Installs all three for the lifetime of a test.
struct Scripted {
    ScriptedDialogs dialogs;
    ScriptedDesktop desktop;
    RecordingFrame frame;
    Scripted() {
        installDialogs(&dialogs);
        installDesktop(&desktop);
        installMainFrame(&frame);
    }
    ~Scripted() {
        installDialogs(nullptr);
        installDesktop(nullptr);
        installMainFrame(nullptr);
    }
};

}  // namespace platform::testing
