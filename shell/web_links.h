#pragma once
// What the web page does apart from its widgets: the link list of "url.txt", the addresses
// typed or searched, and the download of a page's JPEG pictures into the download folder.
#include <functional>
#include <string>
#include <vector>

namespace shell {

// The entries of the link list: the lines of urlFile with every "http://" removed, trimmed,
// those holding a "." (the built-in list when the file is missing or empty).
std::vector<std::string> loadUrlList(const std::string& urlFile);
// Writes the default "url.txt" when it is missing.
void ensureUrlFile(const std::string& urlFile);

// The address the browser goes to for a typed or chosen link: "http://" in front unless
// the text already starts with "http://" or "https://".
std::string linkAddress(const std::string& text);
// The image-search address for the words (trimmed, percent-encoded as UTF-8).
std::string imageSearchAddress(const std::string& words);
std::string percentEncode(const std::string& text);

// The characters after the last "/" ("" for ""); HabError InvalidCall without any "/".
std::string urlFileName(const std::string& url);
// A name that can be stored as it is inside the download folder: not empty, no "/" or "\",
// no "..", not starting with "." and no control characters.
bool isPlainFileName(const std::string& name);
// The address ends in ".JPG" (any letter case).
bool isJpegAddress(const std::string& url);

// Only replies longer than this are pictures worth keeping.
inline constexpr size_t kSmallestPicture = 2048;

// Fetches url; a reply of more than kSmallestPicture bytes is written to
// folder + CRC-32 (8 hex digits) + "_" + name and gives true. Anything else, and any failure
// (a name that is not a plain file name included), gives false and writes nothing.
bool downloadToFile(const std::string& url, const std::string& folder, const std::string& name);

// The images and links of a shown page, as absolute addresses in document order.
struct PageContent {
    std::vector<std::string> images;
    std::vector<std::string> links;
};

// Downloads the JPEG pictures of a page (pageUrl is the page's address) into folder:
// refuses result pages of the image search with a message; otherwise shows the progress
// through `progress` (0..100, and -1 when done), polls Esc after every item and ends with
// the count of saved pictures in a message box when any was saved. Returns that count.
int downloadImages(const std::string& pageUrl, const PageContent& page, const std::string& folder,
                   const std::function<void(int)>& progress);

}  // namespace shell
