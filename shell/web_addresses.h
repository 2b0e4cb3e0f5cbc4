// WebAddresses: every web address the program carries.
#pragma once
// Every web address the program carries, in one table. Tests point them at a loopback server.
#include <array>
#include <string>
#include <vector>

namespace shell {

struct WebAddresses {
    std::string makerSite;        // Links "QuarvelSoft ", the about window's texts
    std::string bugReport;        // Links "Submit Bug Report"
    std::string homePage;         // the product's page: first page of the Web tab
    std::string downloadPage;     // the update dialog's "Open Webpage for Download"
    std::string versionFile;      // "version.txt" of the update check
    std::string imageSearch;      // query prefix; the search words follow, percent-encoded
    std::string imageSearchHost;  // result pages of the image search are recognised by it
    // The Links submenu by item index (empty for separators and "Edit URL List").
    std::array<std::string, 11> links;
    // The web page's link list when "url.txt" is missing, and the lines of a new "url.txt".
    std::vector<std::string> builtInLinks;
    std::vector<std::string> defaultUrlFile;
};

WebAddresses& webAddresses();
// Back to the built-in table.
void resetWebAddresses();

}  // namespace shell
