/*
 * Turns the engine's current face list into an HTML page that carries the solid in numbered PARAM
 * rows. gatherSolid first builds a table of distinct corners and describes each face by numbers
 * into that table; pageText then writes the rows, most of them through scrambleParam. pageText
 * goes back to the engine for the face count, normals and labels, so the face list must not change
 * between the two steps. appletPageText lets errors through to its caller, while writeAppletPage
 * reports them in message boxes and returns false.
 */
#include "exports/applet_page.h"

#include <cmath>
#include <vector>

#include "engine/colors.h"
#include "engine/model.h"
#include "engine/util.h"
#include "exports/html_text.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/services.h"

namespace exports {

namespace {

// The applet decodes with the same pair; characters outside the source pass unchanged.
constexpr const char kSource[] = "0123456789. ";
constexpr const char kTarget[] = "hbrqvaxyzmkw";
// 12 characters plus the terminating zero. The tables are matched by position and scrambleParam
// searches exactly 12 characters, so a change to one table needs the same change in the other.
static_assert(sizeof kSource == 13 && sizeof kTarget == 13);

// numberedRow fills only the ### and keeps the p, while namedRow replaces p### as a whole.
constexpr const char kParamRow[] = "<PARAM name=\"p###\" value=\"@@@\">";

// Replaces the first match only and returns the text unchanged if there is none. The row builders
// put the value in last, so a value that itself contains ### or @@@ is left as it is.
std::string replaceFirst(std::string text, const std::string& what, const std::string& with) {
    const size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

// Values stand in a quoted attribute: escaped after scrambling, so the applet reads them back
// exactly as they were scrambled.
std::string numberedRow(int n, const std::string& value) {
    return replaceFirst(replaceFirst(kParamRow, "###", conv::str(n)), "@@@", htmlEscape(value));
}

std::string namedRow(const std::string& name, const std::string& value) {
    return replaceFirst(replaceFirst(kParamRow, "p###", name), "@@@", htmlEscape(value));
}

std::string number(float x) {
    return conv::str(x);
}

struct Corner {
    float x, y, z;
};

// faceIndex and faceColour run parallel to the engine's face list. Each faceIndex entry starts
// with its corner count, followed by corner numbers counted from 0: a triangle on the first three
// corners is 3 0 1 2.
struct SolidTables {
    std::vector<Corner> corners;
    std::vector<std::vector<int16_t>> faceIndex;
    std::vector<int32_t> faceColour;
};

// Near-duplicate corners (closer than 0.05) share the number of the first one seen.
SolidTables gatherSolid() {
    const auto& e = mBFDHQV4::engine();
    SolidTables t;
    // Upper limit on distinct corners: 1000 for up to 99 vertices, otherwise the vertex count plus
    // 11, so 200 vertices allow 211 corners.
    size_t capacity = 1000;
    if (mBFDHQV4::getVertexCount() > 99)
        capacity = static_cast<size_t>(mBFDHQV4::getVertexCount()) + 11;
    // Returns the lowest matching number, or -1. Points are compared with stored corners only, so
    // closeness does not chain: with points at 0, 0.04 and 0.08 on a line, the second shares the
    // number of the first, but the third is 0.08 away from it and gets its own.
    auto find = [&](const mBFDHQV4::PolygonVertex& p) -> int {
        for (size_t k = 0; k < t.corners.size(); ++k) {
            const Corner& q = t.corners[k];
            const float d = static_cast<float>(std::sqrt(
                (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z)));
            if (d < 0.05) return static_cast<int>(k);
        }
        return -1;
    };
    const int faces = e.faceCount;
    for (int i = 0; i < faces; ++i) {
        const auto& face = e.faceList.at(i);
        for (int j = 0; j < face.cornerCount; ++j) {
            const auto& p = face.polygon.at(j);
            if (find(p) >= 0) continue;
            if (t.corners.size() >= capacity) err::raise(err::Subscript);
            t.corners.push_back(
                {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
        }
    }
    // The table grew only at its end, so a lookup now finds the same lowest match as it did in the
    // first pass.
    for (int i = 0; i < faces; ++i) {
        const auto& face = e.faceList.at(i);
        // The braces make a list with one element, the count itself; parentheses would make a list
        // of that many zeros.
        std::vector<int16_t> list{face.cornerCount};
        for (int j = 0; j < face.cornerCount; ++j)
            list.push_back(static_cast<int16_t>(find(face.polygon.at(j))));
        t.faceIndex.push_back(std::move(list));
        t.faceColour.push_back(face.colour);
    }
    return t;
}

// Of the colours, 0 is the page background (unless an image is used), 1 the heading, 2 the text
// below the applet and 3 the polycolor parameter.
std::string pageText(const SolidTables& t, bool withTitle, AppletOptions& o,
                     const std::string& title) {
    const auto& e = mBFDHQV4::engine();
    // Only the width is tested, and the height is overwritten with it. A non-zero width leaves the
    // height as given.
    if (o.width == 0) {
        o.width = 450;
        o.height = 350;
    }
    std::string out;
    auto line = [&](const std::string& s) {
        out += s;
        out += "\r\n";
    };
    line("<HTML><TITLE>Habitor-Applet</TITLE>");
    if (o.useBgImage != 0)
        line("<BODY BACKGROUND=\"" + percentEncode(o.bgImage) + "\"><CENTER >");
    else
        line("<BODY bgcolor=" + mCOLOR::colorToHTML(o.colors[0]) + "><CENTER >");
    if (withTitle)
        line("<H2><font color=" + mCOLOR::colorToHTML(o.colors[1]) + ">" + htmlEscape(title) +
             "</font></H2>");
    else
        line("<H2><font color=" + mCOLOR::colorToHTML(o.colors[1]) + ">Applet Preview</font></H2>");
    line(o.useBgImage != 0 ? "<TABLE BORDER=0><TR><TD>" : "<TABLE BORDER=1><TR><TD>");
    line("<APPLET CODE=\"QVA.class\" archive=\"habitor.jar\" width=\"" +
         conv::str(static_cast<float>(o.width)) + "\" height=\"" +
         conv::str(static_cast<float>(o.height)) + "\">");

    // One counter runs through all numbered rows, and the counts in p1 tell where each group ends.
    // With 8 corners and 6 faces, p2 to p9 are corners, p10 to p15 faces and p16 the menu row.
    int n = 1;
    std::string v = conv::str(static_cast<int>(t.corners.size())) + " " + conv::str(e.faceCount);
    line(numberedRow(n++, scrambleParam(v)));
    for (const Corner& c : t.corners) {
        v = number(c.x) + " " + number(c.y) + " " + number(c.z);
        line(numberedRow(n++, scrambleParam(v)));
    }
    for (size_t i = 0; i < t.faceIndex.size(); ++i) {
        // The normal and label come from the engine, the corner numbers from the table, so both
        // must describe the same face at index i.
        const auto& face = e.faceList.at(i);
        v.clear();
        for (int16_t k : t.faceIndex[i]) v += conv::str(k) + " ";
        int32_t colour = t.faceColour[i];
        v += conv::str(mCOLOR::makeColor(colour)) + " ";
        v += number(face.normal[0]) + " " + number(face.normal[1]) + " " + number(face.normal[2]) +
             " ";
        // The label comes last, so spaces inside it cannot shift the fields before it. Its digits,
        // points and spaces are scrambled with the rest of the row.
        v += conv::trim(face.label);
        line(numberedRow(n++, scrambleParam(v)));
    }
    // This row and the named rows below go in as plain text, without scrambling.
    line(numberedRow(n++, "[ Menu ]"));
    if (o.useBgImage != 0) line(namedRow("bg_image", o.bgImage));
    if (o.animate != 0) line(namedRow("animate", "3 3"));
    line(namedRow("polycolor", conv::str(mCOLOR::getRed(o.colors[3])) + " " +
                                   conv::str(mCOLOR::getGreen(o.colors[3])) + " " +
                                   conv::str(mCOLOR::getBlue(o.colors[3]))));
    line("</APPLET>");
    line("</TR></TD></TABLE>");
    line("<font color=" + mCOLOR::colorToHTML(o.colors[2]) + ">");
    // The title and the note may come from an imported file: they show as text, never as markup.
    if (withTitle) {
        if (!o.annotation.empty()) line("<H3>" + htmlEscape(o.annotation) + "</H3>");
    } else {
        // Without withTitle the heading above the applet is the fixed preview text, so the title
        // appears down here instead.
        line("<H3>" + htmlEscape(title) + "</H3>");
        if (!o.annotation.empty()) line(htmlEscape(o.annotation));
    }
    line("</font></CENTER></BODY></HTML>");
    return out;
}

}  // namespace

// The decimal point is settled first because a comma is not in the source table and would pass
// through unswapped. For example, 1,5 2 becomes 1.5 2 and then bkawr.
std::string scrambleParam(std::string& value) {
    value = conv::fixDecimalPoint(value);
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        const char* at = ch != '\0' ? std::char_traits<char>::find(kSource, 12, ch) : nullptr;
        out += at ? kTarget[at - kSource] : ch;
    }
    return out;
}

// One object for the whole process, created on the first call. It is handed out by reference, so a
// default size that pageText fills in stays visible to every later caller.
AppletOptions& appletOptions() {
    static AppletOptions o;
    return o;
}

std::string appletPageText(bool withTitle, AppletOptions& options, const std::string& title) {
    const SolidTables t = gatherSolid();
    return pageText(t, withTitle, options, conv::trim(title));
}

bool writeAppletPage(const std::string& file, bool withTitle, AppletOptions& options,
                     const std::string& title) {
    SolidTables t;
    std::string trimmed;
    // Gathering has its own try block, so a failure here is reported with its own message before
    // the file is touched.
    try {
        t = gatherSolid();
        trimmed = conv::trim(title);
    } catch (const HabError& e) {
        platform::dialogs().msgBox(e.description, platform::vbOKOnly);
        return false;
    } catch (const std::exception& e) {
        platform::dialogs().msgBox(e.what(), platform::vbOKOnly);
        return false;
    }
    // The page text is built completely in memory before writeFileReplacing is called. A HabError
    // from either step is reported as a failed write of this file.
    try {
        // Written beside the old page and renamed over it: the old page stays whole until the
        // new one is complete.
        platform::writeFileReplacing(file, pageText(t, withTitle, options, trimmed));
    } catch (const HabError& e) {
        platform::dialogs().msgBox(
            "Unable to write " + mQV4UTIL::getFileName(file) + "\n" + e.description,
            platform::vbOKOnly | platform::vbCritical);
        return false;
    }
    return true;
}

}  // namespace exports
