/*
 * Builds the menu tree, the two tab strips and the toolbar as constant tables, and answers small
 * questions about captions, clicks and tab positions. Each table is made on the first call of its
 * accessor and then handed out by const reference, so callers share one copy. The menu tree grows
 * from nested item calls, with hidden, disabled and checkable adjusting a node's start state
 * before it is placed. The remaining functions keep no state of their own: markAccessKey works on
 * a set of used keys that its caller carries from one caption to the next.
 */
#include "shell/menus.h"

#include <cctype>

namespace shell {

namespace {

// Flags not passed here keep the MenuNode defaults: visible, enabled and not checkable. The
// children come by value and are moved in, so a whole submenu can be written in place as a nested
// list. The text arguments must not be null, because each is assigned to a std::string.
MenuNode item(const char* control, int index, const char* caption, const char* shortcut = "",
              std::vector<MenuNode> children = {}) {
    MenuNode n;
    n.control = control;
    n.index = index;
    n.caption = caption;
    n.shortcut = shortcut;
    n.children = std::move(children);
    return n;
}

// Takes the node by value and returns the changed one, so it can wrap an item call inside a list;
// a node passed by name stays as it was.
MenuNode hidden(MenuNode n) {
    n.visible = false;
    return n;
}

MenuNode disabled(MenuNode n) {
    n.enabled = false;
    return n;
}

MenuNode checkable(MenuNode n) {
    n.checkable = true;
    return n;
}

std::vector<MenuNode> build() {
    std::vector<MenuNode> bar;
    bar.push_back(item(
        "mnu10", -1, "&File", "",
        {item("mnu1", 0, "&New", "Ctrl+N"), item("mnu1", 1, "&Open", "Ctrl+O"),
         item("mnu1", 2, "&Save", "Ctrl+S"), item("mnu1", 3, "&Reload", "Ctrl+R"),
         item("mnu1", 4, "-"), item("mnu1", 5, "&Copy Image"), item("mnu1", 6, "Save &Image"),
         item("mnu1", 7, "&Print Image"), item("mnu1", 8, "-"),
         item("mnu1", 9, "&2D Export", "",
              {item("mnuE2D", 0, "&JPG Image (*.jpg)"), item("mnuE2D", 1, "&GIF Image (*.gif)"),
               item("mnuE2D", 2, "&BMP Image (*.bmp)"), item("mnuE2D", 3, "&PNG Image (*.png)"),
               item("mnuE2D", 4, "&Acrobat File (*.pdf)")}),
         item(
             "mnu1", 10, "&3D Export", "",
             {item("mnuE3D", 0, "&Webpage (*.htm)"), item("mnuE3D", 1, "&VRML2 (*.wrl)"),
              item("mnuE3D", 2, "&Povray File (*.pov)"), item("mnuE3D", 3, "&Quarvel File (*.qvr)"),
              item("mnuE3D", 4, "&Animated GIF (*.gif)")}),
         item("mnu1", 11, "3D I&mport", "",
              {item("mnuI3D", 0, "&Wavefront OBJ File (*.obj)"),
               item("mnuI3D", 1, "&Object File Format (*.off)")}),
         item("mnu1", 12, "-"),
         item("mnu1", 13, "&View", "",
              {item("mnuEXPLORE", 0, "&User Folder"), item("mnuEXPLORE", 1, "&Data Folder"),
               item("mnuEXPLORE", 2, "&Image Folder"), item("mnuEXPLORE", 3, "&Photo Folder"),
               item("mnuEXPLORE", 4, "&HTML Folder"), item("mnuEXPLORE", 5, "&VRML Folder"),
               item("mnuEXPLORE", 6, "&Nets Folder"), item("mnuEXPLORE", 7, "P&ovray Folder"),
               item("mnuEXPLORE", 8, "Do&wnload Folder")}),
         item("mnu1", 14, "-"), item("mnu1", 15, "E&xit")}));
    // Indices identify items and are not positions. This menu goes from 11 to 14, so mnu2(14) is
    // the thirteenth child, and Help goes from 4 to 6. Look an item up by its id, not by counting
    // children.
    bar.push_back(item(
        "mnu20", -1, "&Edit", "",
        {item("mnu2", 0, "&Recalculate", "Ctrl+Z"), item("mnu2", 1, "-"),
         item("mnu2", 2, "Cl&ear Table", "Ctrl+D"), item("mnu2", 3, "&Select All Faces", "Ctrl+A"),
         item("mnu2", 4, "&Unselect All Faces", "Ctrl+X"),
         item("mnu2", 5, "&Delete Selected Faces", "Del"), item("mnu2", 6, "Delete Absen&t Faces"),
         item("mnu2", 7, "-"), item("mnu2", 8, "&BFDH Prediction"),
         item("mnu2", 9, "Ra&ndomize Distances"), item("mnu2", 10, "&Auto-Adjust Distances"),
         item("mnu2", 11, "Sca&le Distances"), item("mnu2", 14, "-"),
         item("mnu2", 15, "&Copy Selected Faces "), item("mnu2", 16, "&Paste Copied Faces"),
         item("mnu2", 17, "-"), item("mnu2", 18, "Edit &Form", "Ctrl+F"),
         item("mnu2", 19, "Color &Key", "Ctrl+K")}));
    bar.push_back(
        item("mnu30", -1, "&View", "",
             {item("mnu3", 0, "&1 - Face Colors", "Shift+F1"),
              item("mnu3", 1, "&2 - Mono Color", "Shift+F2"),
              item("mnu3", 2, "&3 - Drawing (Tran)", "Shift+F3"),
              item("mnu3", 3, "&4 - Drawing (Solid)", "Shift+F4"),
              item("mnu3", 4, "&5 - Cartoon", "Shift+F5"), item("mnu3", 5, "-"),
              item("mnu3", 6, "&Clinographic View"), item("mnu3", 7, "&Paper Model (Net) "),
              item("mnu3", 8, "&Angle Calculator "), item("mnu3", 9, "&Distance Slider"),
              item("mnu3", 10, "&Snowflake Generator")}));
    bar.push_back(
        item("mnu40", -1, "&Options", "",
             {item("mnu4", 0, "&Save Image Sequence"), item("mnu4", 1, "-"),
              item("mnu4", 2, "Browse &Image Folder"), item("mnu4", 3, "Browse &Photo Folder"),
              item("mnu4", 4, "Browse &Download Folder"), item("mnu4", 5, "Browse &HTML Folder"),
              item("mnu4", 6, "-"), item("mnu4", 7, "&Convert to *.hbr")}));
    // Ten empty, hidden slots come first, so showing an entry needs only a caption and the visible
    // flag, and the separator and the clear command keep the fixed indices 10 and 11. A caption
    // put into a slot has to avoid the key c, which the clear command marks.
    std::vector<MenuNode> history;
    for (int i = 0; i <= 9; ++i) history.push_back(hidden(item("mnu5", i, "")));
    history.push_back(item("mnu5", 10, "-"));
    history.push_back(item("mnu5", 11, "&Clear History"));
    bar.push_back(item("mnu50", -1, "Hi&story", "", history));
    std::vector<MenuNode> applets;
    // Applets 1 to 9 take their digit, 10 its nought, the rest a letter no other item has.
    const char* const appletCaptions[13] = {"Applet &1", "Applet &2",  "Applet &3",  "Applet &4",
                                            "Applet &5", "Applet &6",  "Applet &7",  "Applet &8",
                                            "Applet &9", "Applet 1&0", "&Applet 11", "A&pplet 12",
                                            "App&let 13"};
    // The index is one less than the number in the caption: mnu7(0) is Applet 1 and mnu7(12) is
    // Applet 13.
    for (int i = 0; i <= 12; ++i) applets.push_back(item("mnu7", i, appletCaptions[i]));
    applets.push_back(item("mnu7", 13, "-"));
    applets.push_back(checkable(item("mnu7", 14, "Launch Applet&Viewer")));
    // Shown only for a program file whose name holds a "2"; the window decides at start.
    bar.push_back(item("mnu70", -1, "&Applets", "", applets));
    bar.push_back(item(
        "mnu60", -1, "&Help", "",
        {item("mnu6", 0, "&Contents"), item("mnu6", 1, "Check for &Update"), item("mnu6", 2, "-"),
         item("mnu6", 3, "&Links", "",
              {item("mnuLINK", 0, "&QuarvelSoft "), item("mnuLINK", 1, "Submit &Bug Report"),
               item("mnuLINK", 2, "-"), item("mnuLINK", 3, "&Mindat Mineral Data"),
               item("mnuLINK", 4, "&POVRAY Website"), item("mnuLINK", 5, "&VRML Viewer GLView"),
               item("mnuLINK", 6, "&Java Plugin Download"), item("mnuLINK", 7, "&IUCr Journals"),
               item("mnuLINK", 8, "&Smithsonian Mineral Gallery"), item("mnuLINK", 9, "-"),
               item("mnuLINK", 10, "&Edit URL List")}),
         item("mnu6", 4, "-"), item("mnu6", 6, "&About")}));
    // Disabled because it only displays text in the bar and is no command to choose.
    bar.push_back(disabled(item("mnuMSG", -1, "")));
    return bar;
}

}  // namespace

char accessKey(const std::string& caption) {
    // Writing the bound as i + 1 keeps the look-ahead inside the string, avoids the unsigned wrap
    // that size() - 1 would give for an empty caption, and makes a lone '&' at the end mark
    // nothing.
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        // The cast to unsigned char inside tolower is needed because a byte above 127 may be a
        // negative char, for which tolower is undefined.
        if (caption[i + 1] != '&')
            return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i + 1])));
        // Steps over the second half of a doubled '&'. In "A&&B&c" the result is c; without this
        // step the second '&' would pair with B and give b.
        ++i;
    }
    return 0;
}

// Works in one pass over the bytes. With taken "c1" and caption "1 cat&dog", the 1 and the c are
// refused, a is free, and the result is "1 c&at&&dog" with taken now "c1a". Keys are compared in
// lower case, so taken has to hold lower-case characters.
std::string markAccessKey(const std::string& caption, std::string& taken) {
    std::string out;
    bool marked = false;
    for (char c : caption) {
        const auto u = static_cast<unsigned char>(c);
        const char key = static_cast<char>(std::tolower(u));
        // The test against 0x80 limits keys to ASCII, so no '&' is inserted between the bytes of a
        // multi-byte UTF-8 character.
        if (!marked && u < 0x80 && std::isalnum(u) && taken.find(key) == std::string::npos) {
            out += '&';
            taken += key;
            marked = true;
        }
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

// The local static is initialised once, even with several threads calling, and the reference stays
// valid until the program ends. The tree is const, so changes at run time, such as shown History
// entries, must be kept elsewhere.
const std::vector<MenuNode>& menuBar() {
    static const std::vector<MenuNode> bar = build();
    return bar;
}

const std::vector<TabInfo>& sideTabs() {
    static const std::vector<TabInfo> t = {
        {"Editor", "HKL Table", "Edit Crystal Shape", 1},
        {"Browse", "Crystal File Browser", "Browse Data Files", 2},
        {"Display", "Display Options", "Display Options", 3},
        {"HTML", "Applet Options", "Applet Options", 4},
        {"Poles", "Stereographic Projection", "Stereographic Net", 5},
    };
    return t;
}

// Mode 2 is not used, so positions 1 to 4 carry modes 1, 3, 4 and 5. displayModeOf computes the
// same sequence and has to change together with this table.
const std::vector<TabInfo>& displayTabs() {
    static const std::vector<TabInfo> t = {
        {"Crystal", "OpenGL Rendering (Pixel Graphics)", "Main Display", 1},
        {"HTML", "Applet Preview (Requires Java Plugin)", "Applet Preview", 3},
        {"Web", "Webbrowser", "Webbrowser", 4},
        // The hidden-line view, drawn without OpenGL.
        {"Vector", "Hidden-Line Rendering (Vector Graphics)", "Vector Graphics", 5},
    };
    return t;
}

// Numbers run without a gap and separators have their own, so an entry's number is its vector
// index plus one. toolbarHit counts in the same way, which makes its result a button number here
// only if its spans follow this order and include the separators.
const std::vector<ToolButtonInfo>& toolButtons() {
    static const std::vector<ToolButtonInfo> b = {
        {1, false, "Create New Shape", false, false},
        {2, false, "Open File", false, false},
        {3, false, "Save File", false, false},
        {4, true, "", false, false},
        {5, false, "Copy Image", true, false},
        {6, false, "Print Image", true, false},
        {7, true, "", false, false},
        {8, false, "Calculate Shape", false, false},
        {9, true, "", false, false},
        {10, false, "L-Animate about horizontal axis; R-Rotate by 90 deg", true, true},
        {11, false, "L-Animate about vertical axis; R-Rotate by 90 deg", true, true},
        {12, false, "L-Animate about view-axis; R-Rotate by 90 deg", true, true},
        {13, true, "", false, false},
        {14, false, "Reset View; R-Clinographic view", true, true},
        {15, false, "Toggle Editor Controls", false, false},
        {16, false, "Toggle Projection Mode", true, false},
        {17, false, "Toggle 4 Stereo Modes; R-Reverse", true, true},
        {18, true, "", false, false},
        {19, false, "Toggle Crystal Axes; R-Twinning Options", true, true},
        {20, false, "Toggle Unit Cell", true, false},
        {21, false, "Toggle Face Numbers", true, false},
        {22, false, "Toggle HKL Labels", true, false},
        {23, false, "Toggle Face Normals", false, false},
    };
    return b;
}

// Both edges are excluded: a button at left 10 with width 20 is hit from 11 to 29, while 10 and 30
// miss. Where two buttons touch, the shared edge belongs to neither.
int toolbarHit(const std::vector<ButtonSpan>& buttons, int x) {
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].left < x && x < buttons[i].left + buttons[i].width)
            return static_cast<int>(i) + 1;
    return 0;
}

// Position 1 stays 1, 2 becomes 3 and 4 becomes 5. There is no range check, so 0 comes back as 0.
int displayModeOf(int tabPosition) {
    return tabPosition > 1 ? tabPosition + 1 : tabPosition;
}

}  // namespace shell
