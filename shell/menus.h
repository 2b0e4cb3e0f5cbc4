// MenuNode, TabInfo, ToolButtonInfo: the main window's command surface as data.
#pragma once
// The main window's command surface as data: the menu tree, the two tab strips and the
// toolbar, with their captions, shortcuts, tooltips and start states. The window builds its
// widgets from these tables, and the tests compare what the window shows against them.
#include <string>
#include <vector>

namespace shell {

struct MenuNode {
    std::string control;   // "mnu1", "mnu10", "mnuE2D" ...
    int index = -1;        // index in an indexed menu control, -1 for a single control
    std::string caption;   // "-" is a separator
    std::string shortcut;  // as the menu shows it ("Ctrl+N", "Shift+F1", "Del")
    bool visible = true;
    bool enabled = true;
    bool checkable = false;
    std::vector<MenuNode> children;

    // "mnu1(5)" or "mnu10".
    std::string id() const {
        return index < 0 ? control : control + "(" + std::to_string(index) + ")";
    }
};

// The menu bar, top-level menus in order, the message area mnuMSG last. Every caption marks
// its access key with '&' (Alt+F opens "&File"), none shared within one menu.
const std::vector<MenuNode>& menuBar();

// The access key a caption marks, in lower case ("&&" is a plain '&'); 0 when it has none.
char accessKey(const std::string& caption);
// A caption that comes from outside (a file name in History) as a menu shows it: its '&'
// doubled, and its first letter or digit that taken does not hold marked as its access key
// (taken gains it); none is marked when every one is taken.
std::string markAccessKey(const std::string& caption, std::string& taken);

struct TabInfo {
    std::string caption, tooltip, title;
    int mode;  // sidePage for tab1, displayMode for tab2
};
const std::vector<TabInfo>& sideTabs();     // tab1
const std::vector<TabInfo>& displayTabs();  // tab2

struct ToolButtonInfo {
    int number;  // 1..23
    bool separator;
    std::string tooltip;
    bool onlyInMainDisplay;  // enabled only while displayMode is 1
    bool hasRightClick;
};
const std::vector<ToolButtonInfo>& toolButtons();

// The toolbar button hit by a right-button release at x (toolbar coordinates): the first
// button, in order 1 to 23, whose left < x < left + width; 0 when none.
struct ButtonSpan {
    int left, width;
};
int toolbarHit(const std::vector<ButtonSpan>& buttons, int x);

// displayMode of a tab2 position (1-based): the position, plus one after the first.
int displayModeOf(int tabPosition);

}  // namespace shell
