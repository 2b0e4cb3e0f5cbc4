// MainFrame, ShellState: the main window as the rest of the program sees it.
#pragma once
// The main window as the rest of the program sees it: its status line and the key and page
// state it keeps. The main window implements MainFrame; models, views and writers call it
// without knowing a toolkit. Tests install a recording frame.
#include <cstdint>
#include <string>

namespace platform {

class MainFrame {
  public:
    virtual ~MainFrame() = default;
    // Status line panel 1 with an optional tooltip.
    virtual void Msg(const std::string& text, const std::string& tooltip = "") = 0;
    // Status bar panels are numbered from 1.
    virtual void setPanelText(int panel, const std::string& text) = 0;
    virtual std::string panelText(int panel) const = 0;
    // The face count of the crystal on view ("12 Faces" in panel 2), told with every crystal
    // built or cleared: the main window also brings its pages that show the crystal up to date.
    virtual void showFaceCount(int count);
    // The message area at the right end of the menu bar (showStatusText). A frame without
    // one keeps the text in status panel 1.
    virtual void setMessageArea(const std::string& text) { setPanelText(1, text); }
    virtual std::string messageArea() const { return panelText(1); }
};

// The key and page state kept by the main window's handlers and read elsewhere.
struct ShellState {
    int16_t keyShift = 0;
    int16_t keyCtrl = 0;
    int16_t keyAlt = 0;
    int16_t sidePage = 1;     // 1..5 of the side tab strip
    int16_t displayMode = 1;  // 1..5 of the main tab strip
};

MainFrame& mainFrame();
// Null restores the default frame, which keeps the panel texts in memory (tests read them).
void installMainFrame(MainFrame* f);
ShellState& shellState();

// Sets the status text only when it changed; five blanks are appended first.
void showStatusText(std::string& text);
// Takes ten texts and writes nothing: the log keeps its name only.
void writeLog(const std::string& a = "", const std::string& b = "", const std::string& c = "",
              const std::string& d = "", const std::string& e = "", const std::string& f = "",
              const std::string& g = "", const std::string& h = "", const std::string& i = "",
              const std::string& j = "");

}  // namespace platform
