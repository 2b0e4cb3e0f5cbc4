/*
 * Builds a two-frame browser for a folder of saved pages and opens it. browseHTMLFolder deletes
 * the old index.htm and dir.htm, lists the remaining pages, writes both files anew and opens the
 * index. The index shows dir.htm beside the first page, and the links in dir.htm load into the
 * frame called mainwindow, so that name must agree in both writers. The folder path is joined to
 * the file names directly and must end with a separator.
 */
#include "exports/html_index.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "engine/util.h"
#include "exports/html_text.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/services.h"

namespace exports {

namespace {

namespace fs = std::filesystem;

constexpr const char kMaker[] = "Habitor";
// The listing keeps room for this many pages.
constexpr size_t kMaxPages = 5556;

// tm_year counts from 1900, so 126 means 2026. localtime_r fills the local tm and not a buffer
// shared between calls.
int thisYear() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm.tm_year + 1900;
}

void writeLines(const std::string& file, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    platform::writeFileReplacing(file, text);
}

// Compares the last four characters without regard to case: A.HTM matches, a.html does not.
bool endsWithHtm(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char above 127 can have.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return ext == ".htm";
}

}  // namespace

// A folder that is missing or cannot be opened gives an empty list, not an exception. An error in
// the middle of the walk ends it, and the names found so far are returned.
std::vector<std::string> listHTMLPages(const std::string& htmlFolder) {
    std::vector<std::string> pages;
    std::error_code ec;
    for (fs::directory_iterator it(htmlFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || !endsWithHtm(name)) continue;
        // A separate error code, so that a failed check on one entry skips that entry without
        // ending the loop, which tests ec.
        std::error_code tec;
        if (!it->is_regular_file(tec)) continue;
        if (platform::isPreviewPageName(name)) continue;
        pages.push_back(name);
    }
    // Sorting comes before the cut, so the pages kept are the first by name and not by folder
    // order. The order is by byte value: Zinc.htm comes before amber.htm.
    std::sort(pages.begin(), pages.end());
    if (pages.size() > kMaxPages) pages.resize(kMaxPages);
    return pages;
}

// pages must not be empty: the first entry fills the main frame, and at(0) throws if there is
// none.
void writeIndexPage(const std::string& file, const std::vector<std::string>& pages) {
    // The list page is named as it is written: file names here differ by case.
    writeLines(
        file,
        {"<HTML>", "<FRAMESET COLS=\"150,*\" BORDER=0>",
         "  <FRAME NAME=\"navigation\" MARGINWIDTH=0 MARGINHEIGHT=0  SCROLLING=AUTO    "
         "SRC=\"dir.htm\" >",
         "  <FRAME NAME=\"mainwindow\" MARGINWIDTH=0 MARGINHEIGHT=20 SCROLLING=AUTO    SRC=\"" +
             percentEncode(pages.at(0)) + "\" >",
         "</FRAMESET>", "</HTML>"});
}

// B is the page background, T the text and link colour and R the colour of the rule. They go into
// the markup unescaped, so they must be valid HTML colours. A year of 0 means the current one; a
// fixed year makes the text repeatable.
void writeDirPage(const std::string& file, const std::vector<std::string>& pages,
                  const std::string& B, const std::string& T, const std::string& R, int year) {
    if (year == 0) year = thisYear();
    std::vector<std::string> l{
        "<html>",
        "<head>",
        "<meta name=\"GENERATOR\" content=\"" + std::string(kMaker) + ", " + conv::str(year) +
            "\">",
        "<title>Browse Folder</title>",
        "</head>",
        "<body  bgcolor=\"" + B + "\" link=" + T + " vlink=" + T + " alink=\"#ff0000\" text=" + T +
            " topmargin=\"10\" leftmargin=\"10\">",
        "<p align=\"center\"><font color=\"" + T + "\" size=\"4\"><strong>" +
            conv::str(static_cast<int>(pages.size())) + " files</strong></font></p>",
        "<ol>"};
    // The visible name stops at the first point while the link keeps the full name, so
    // quartz.2.htm is shown as quartz.
    for (const auto& p : pages)
        l.push_back("<li><p align=\"Left\"><a href=\"" + percentEncode(p) +
                    "\" target=\"mainwindow\"><strong>" + htmlEscape(p.substr(0, p.find('.'))) +
                    "</strong></a><strong></strong></p></li>");
    l.push_back("</ol>");
    l.push_back("<hr size=\"1\" noshade width=\"90\" color=\"" + R + "\">");
    l.push_back("<p align=\"center\"><font size=\"2\">" + std::string(kMaker) + "</font>");
    l.push_back("</body>");
    l.push_back("</html>");
    writeLines(file, l);
}

void browseHTMLFolder(const std::string& htmlFolder, int year) {
    // Both files end in .htm, so they must be gone before the listing or they would appear as
    // pages in it. When no pages are found, the old pair stays deleted.
    mQV4UTIL::deleteFile(htmlFolder + "index.htm");
    mQV4UTIL::deleteFile(htmlFolder + "dir.htm");
    const std::vector<std::string> pages = listHTMLPages(htmlFolder);
    if (pages.empty()) {
        platform::dialogs().msgBox("No saved HTML Files found",
                                   platform::vbExclamation | platform::vbOKOnly);
        return;
    }
    // Holds the file being worked on, so that the message below names the one that failed.
    std::string writing = htmlFolder + "index.htm";
    try {
        writeIndexPage(writing, pages);
        writing = htmlFolder + "dir.htm";
        writeDirPage(writing, pages, "#69528e", "#ffffff", "#ffffff", year);
    } catch (const HabError& e) {
        platform::dialogs().msgBox(
            "Unable to write " + mQV4UTIL::getFileName(writing) + "\n" + e.description,
            platform::vbOKOnly | platform::vbCritical);
        return;
    }
    // Reached only after both files are written, since the index loads dir.htm as soon as it
    // opens.
    mQV4UTIL::openURL(htmlFolder + "index.htm");
}

}  // namespace exports
