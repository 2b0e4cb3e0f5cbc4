// StoredSettings, SettingsState: the settings as stored, read and written.
#pragma once
// The settings as they are stored under the settings key, and their reading and writing.
// What a value turns into in the program (window, scene, recent files, applet panel) is the
// main window's business; here is only the text of each value and its rules, so that
// broken values cannot stop the program: what is readable is taken, the rest defaulted.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "exports/applet_options.h"

namespace shell {

// The default placement (twips) when "WNDO" is missing or broken.
inline constexpr float kDefaultPlacement[4] = {600, 450, 13500, 9600};

struct StoredSettings {
    // "WNDO": restored left, top, width, height in twips.
    std::array<float, 4> placement{kDefaultPlacement[0], kDefaultPlacement[1], kDefaultPlacement[2],
                                   kDefaultPlacement[3]};
    bool placementStored = false;           // false: nothing to write (the window was not normal)
    int16_t windowState = 0;                // "WNDS": 0 normal, 1 minimized, 2 maximized
    std::string path;                       // "PATH": empty means a first start
    std::string dataFolder;                 // "D1"
    std::array<int32_t, 21> sceneColors{};  // "C1".."C20" into [1]..[20]
    std::array<int32_t, 3> lights{};        // "L0".."L2"
    std::vector<std::string> history;       // "NLUF", "LUF1".."LUFn", most recent first
    // "HTM1": the width and height texts as stored (the panel shows them unchanged), the two
    // flags as ticks, four colours.
    std::string appletWidthText = "450";
    std::string appletHeightText = "350";
    int16_t appletUseBgImage = 0;
    int16_t appletAnimate = 0;
    std::array<int32_t, 4> appletColors{0xFFFFFF, 0, 0, 0xFFFF00};
    std::string appletBgImage;  // "HTM2"
};

// "WNDO" text: each number with a leading blank when not negative, joined by single blanks.
std::string placementText(const std::array<float, 4>& p);
// Reads what it can of "WNDO"; false when no piece was a number.
bool parsePlacement(const std::string& text, std::array<float, 4>& p);
// "HTM1" text of applet options.
std::string appletText(const exports::AppletOptions& o);
// Applies a "HTM1" text onto s (fields that are missing or not numbers keep their values).
void parseAppletText(const std::string& text, StoredSettings& s);

// Reads every value of the settings key. Recent files are returned as stored (the caller
// drops missing files).
StoredSettings readStoredSettings();
// Writes the values in their order; "WNDO" only when placementStored.
void writeStoredSettings(const StoredSettings& s);

// After writeStoredSettings: when the settings could not be written, tells the user once a
// run which file and why (in a box; on the error output when quiet, as at a logout, where no
// box can wait for an answer). True when it told.
bool reportSettingsNotWritten(bool quiet = false);

// The settings' state, one for the program; a test starts from a fresh run with
// settingsState() = {}.
struct SettingsState {
    bool writeFailureTold = false;  // reportSettingsNotWritten told this run
};
SettingsState& settingsState();

// Reading rules on their own, for values that may be broken.
bool isNumberText(const std::string& piece);
int32_t colourValue(const std::string& text);  // leading number rounded; 0 when unreadable
// The leading number rounded to a 32-bit integer; fallback when it does not fit (or is NaN).
int32_t int32Value(const std::string& text, int32_t fallback);

}  // namespace shell
