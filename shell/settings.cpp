/*
 * Turns the program's settings into short texts under one registry key and back.
 * readStoredSettings fetches the key's values in one read and starts from a default
 * StoredSettings, which the parsers then fill; numbers that do not convert fall back instead of
 * failing the start. writeStoredSettings collects name and text pairs in the same formats and
 * hands them over together. reportSettingsNotWritten is called after a write, since it looks at
 * the outcome the registry kept of the last one.
 */
#include "shell/settings.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/services.h"
#include "shell/registry.h"

namespace shell {

namespace {

// Only the space separates: runs of spaces give no empty pieces, while a tab stays inside its
// piece.
std::vector<std::string> splitBlanks(const std::string& text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        size_t j = i;
        while (j < text.size() && text[j] != ' ') ++j;
        if (j > i) out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

int16_t int16Value(const std::string& text, int16_t fallback) {
    try {
        return conv::cint(conv::val(text));
    } catch (const HabError&) {
        return fallback;
    }
}

// A placement coordinate in twips: a finite number whose pixel position still fits a window
// coordinate. An overflowing or absurd value ("1e999", "1e30") is as good as missing.
bool usableTwips(double v) {
    return std::isfinite(v) && std::fabs(v) < 1.0e9;
}

}  // namespace

// Looks only at how the piece begins: "-.5" and "12abc" pass, "-" and "abc" do not. Callers must
// still expect the conversion to throw, as "1e999" passes too.
bool isNumberText(const std::string& piece) {
    size_t i = 0;
    while (i < piece.size() && std::isspace(static_cast<unsigned char>(piece[i]))) ++i;
    if (i < piece.size() && (piece[i] == '-' || piece[i] == '+')) ++i;
    if (i < piece.size() && piece[i] == '.') ++i;
    if (i < piece.size() && piece[i] == '&') return true;  // &H / &O forms
    return i < piece.size() && std::isdigit(static_cast<unsigned char>(piece[i]));
}

int32_t colourValue(const std::string& text) {
    return int32Value(text, 0);
}

int32_t int32Value(const std::string& text, int32_t fallback) {
    try {
        return conv::clng(conv::val(text));
    } catch (const HabError&) {
        return fallback;
    }
}

// The order of the four numbers is the format, as parsePlacement assigns them by position. Extra
// blanks between them do no harm there.
std::string placementText(const std::array<float, 4>& p) {
    return conv::strLead(p[0]) + " " + conv::strLead(p[1]) + " " + conv::strLead(p[2]) + " " +
           conv::strLead(p[3]);
}

// Each piece is judged alone, and a rejected one leaves the caller's value in p. With "100 x 1200
// 9000", p[0] becomes 100, "x" is skipped, 1200 is below the 1500 minimum for a size, and p[3]
// becomes 9000. The result is true once one piece was taken.
bool parsePlacement(const std::string& text, std::array<float, 4>& p) {
    auto pieces = splitBlanks(text);
    bool any = false;
    for (size_t i = 0; i < 4 && i < pieces.size(); ++i) {
        if (!isNumberText(pieces[i])) continue;
        double v = 0;
        try {
            v = conv::val(pieces[i]);
        } catch (const HabError&) {
            continue;  // beyond any number ("1e999")
        }
        if (!usableTwips(v)) continue;
        // A width or height that cannot show a window is as good as missing.
        if (i >= 2 && !(v >= 1500.0)) continue;
        p[i] = static_cast<float>(v);
        any = true;
    }
    return any;
}

// Eight fields in the order parseAppletText expects. The two switches are reduced to 1 or 0, so a
// stored -1 is written as 1.
std::string appletText(const exports::AppletOptions& o) {
    return conv::str(static_cast<long long>(o.width)) + " " +
           conv::str(static_cast<long long>(o.height)) + " " + (o.useBgImage ? "1" : "0") + " " +
           (o.animate ? "1" : "0") + " " + conv::str(static_cast<long long>(o.colors[0])) + " " +
           conv::str(static_cast<long long>(o.colors[1])) + " " +
           conv::str(static_cast<long long>(o.colors[2])) + " " +
           conv::str(static_cast<long long>(o.colors[3]));
}

// Fields go by position, so a piece that is no number still holds its place and the ones after it
// do not shift.
void parseAppletText(const std::string& text, StoredSettings& s) {
    auto p = splitBlanks(text);
    auto has = [&](size_t i) { return i < p.size() && isNumberText(p[i]); };
    // The page's width and height are whole pixel counts: a text that does not fit one
    // ("1e300", "1e999") keeps the default size.
    auto fitsInt32 = [](const std::string& t) {
        try {
            conv::clng(conv::val(t));
            return true;
        } catch (const HabError&) {
            return false;
        }
    };
    if (has(0) && fitsInt32(p[0])) s.appletWidthText = p[0];
    if (has(1) && fitsInt32(p[1])) s.appletHeightText = p[1];
    if (has(2)) s.appletUseBgImage = int16Value(p[2], 0);
    if (has(3)) s.appletAnimate = int16Value(p[3], 0);
    // A colour that looks like a number but does not convert gets the default of its own slot, not
    // 0.
    const StoredSettings defaults;
    for (size_t c = 0; c < 3; ++c)
        if (has(4 + c)) s.appletColors[c] = int32Value(p[4 + c], defaults.appletColors[c]);
    // Older texts had seven fields: the fourth colour then keeps its default.
    s.appletColors[3] =
        has(7) ? int32Value(p[7], defaults.appletColors[3]) : defaults.appletColors[3];
}

StoredSettings readStoredSettings() {
    // One read of the settings file for all of them.
    const auto values = reg::queryValuesHKCU(reg::kSettingsKey);
    // The first value of a name wins and a missing one reads as "", as with queryValueHKCU, but
    // without reading the file again for each name.
    auto q = [&values](const std::string& name) {
        for (const auto& [n, v] : values)
            if (n == name) return v;
        return std::string();
    };
    StoredSettings s;
    s.path = q("PATH");
    s.dataFolder = q("D1");
    for (int i = 1; i <= 20; ++i) s.sceneColors[i] = colourValue(q("C" + std::to_string(i)));
    for (int i = 0; i < 3; ++i) s.lights[i] = colourValue(q("L" + std::to_string(i)));
    int n = int16Value(q("NLUF"), 0);
    // At most 100 entries are read whatever the stored count says, and a negative count reads
    // none. Blank entries are dropped, so the history can be shorter than the count.
    for (int i = 1; i <= n && i <= 100; ++i) {
        std::string e = conv::trim(q("LUF" + std::to_string(i)));
        if (!e.empty()) s.history.push_back(e);
    }
    std::string htm1 = q("HTM1");
    if (!conv::trim(htm1).empty()) parseAppletText(htm1, s);
    s.appletBgImage = q("HTM2");
    // True when at least one coordinate was usable; the others keep the defaults of
    // StoredSettings.
    s.placementStored = parsePlacement(q("WNDO"), s.placement);
    int16_t st = int16Value(q("WNDS"), 0);
    s.windowState = (st >= 0 && st <= 2) ? st : 0;
    return s;
}

void writeStoredSettings(const StoredSettings& s) {
    // Collected and written at once: one replacement of the settings file, not one per value.
    std::vector<std::pair<std::string, std::string>> values;
    auto w = [&values](const std::string& name, const std::string& text) {
        values.emplace_back(name, text);
    };
    // Saving merges into the key, so leaving WNDO out keeps the placement already in the file.
    if (s.placementStored) w("WNDO", placementText(s.placement));
    w("WNDS", conv::str(static_cast<long long>(s.windowState)));
    w("PATH", s.path);
    w("D1", s.dataFolder);
    for (int i = 1; i <= 20; ++i)
        w("C" + std::to_string(i), conv::trim(conv::str(static_cast<long long>(s.sceneColors[i]))));
    for (int i = 0; i < 3; ++i)
        w("L" + std::to_string(i), conv::str(static_cast<long long>(s.lights[i])));
    // The count is what ends the list for the reader. When the history shrinks from 5 entries to
    // 3, LUF4 and LUF5 stay in the file, but a count of 3 keeps them from being read.
    w("NLUF", conv::str(static_cast<long long>(s.history.size())));
    for (size_t i = 0; i < s.history.size(); ++i)
        w("LUF" + std::to_string(i + 1), conv::trim(s.history[i]));
    exports::AppletOptions o;
    // colourValue serves here as the plain conversion to 32 bits, giving 0 for a text that does
    // not convert.
    o.width = colourValue(s.appletWidthText);
    o.height = colourValue(s.appletHeightText);
    o.useBgImage = s.appletUseBgImage;
    o.animate = s.appletAnimate;
    for (int i = 0; i < 4; ++i) o.colors[i] = s.appletColors[i];
    w("HTM1", appletText(o));
    w("HTM2", s.appletBgImage);
    reg::saveSettingsHKCU(reg::kSettingsKey, values);
}

SettingsState& settingsState() {
    static SettingsState state;
    return state;
}

// Returns true only for the call that tells the failure. Nothing here clears the flag, so later
// failures return false.
bool reportSettingsNotWritten(bool quiet) {
    bool& told = settingsState().writeFailureTold;
    const std::string& why = reg::lastWriteFailure();
    if (why.empty() || told) return false;
    // Set before the message is shown, so a call arriving while the box is open does not put up a
    // second one.
    told = true;
    const std::string text =
        "The settings could not be saved in\n" + reg::registryFile() + "\n" + why;
    if (quiet)
        std::fprintf(stderr, "Habitor: %s\n", text.c_str());
    else
        platform::dialogs().msgBox(text, platform::vbOKOnly | platform::vbExclamation, "Settings");
    return true;
}

}  // namespace shell
