// The index of the html folder: a frameset page "index.htm" with a narrow list of links
// ("dir.htm") beside the first page, opened in the desktop's browser.
#pragma once
#include <string>
#include <vector>

namespace exports {

// Lists the ".htm" pages of htmlFolder (ending in "/"), writes both pages there and opens
// "index.htm"; "No saved HTML Files found" when there is none, and the reason when a page
// cannot be written (nothing is opened then). year 0 = this year.
void browseHTMLFolder(const std::string& htmlFolder, int year = 0);

// The pages in the order they are listed: ordinary, non-hidden files whose names end in
// ".htm" (any case), sorted by name, without the applet preview pages (isPreviewPageName).
std::vector<std::string> listHTMLPages(const std::string& htmlFolder);

// Both pages link to the pages by their names percent-encoded and show them HTML-escaped;
// each is written whole or not at all (HabError).
void writeIndexPage(const std::string& file, const std::vector<std::string>& pages);
void writeDirPage(const std::string& file, const std::vector<std::string>& pages,
                  const std::string& backColour, const std::string& textColour,
                  const std::string& ruleColour, int year = 0);

}  // namespace exports
