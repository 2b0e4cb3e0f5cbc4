// PageContent, PictureResult, DownloadLimits: the web page's links and picture download.
#pragma once
// What the web page does apart from its widgets: the link list of "url.txt", the addresses
// typed or searched, and the download of a page's JPEG pictures into the download folder.
#include <functional>
#include <string>
#include <vector>

#include "platform/file_io.h"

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
// Each picture may take this long in all, from asking for it to its last byte, and the whole
// download this long: the program takes no other input meanwhile.
inline constexpr int kPictureDeadlineMs = 30000;
inline constexpr int kDownloadDeadlineMs = 5 * 60 * 1000;
// The deadlines the download keeps; tests shorten them.
struct DownloadLimits {
    int pictureMs = kPictureDeadlineMs;
    int runMs = kDownloadDeadlineMs;
};
DownloadLimits& downloadLimits();
// The longest picture name the download keeps: with the CRC-32 and "_" in front it must
// still be a file name the folder takes (bytes, as the file system counts them).
inline constexpr size_t kLongestPictureName = platform::kLongestReplaceableName - 9;

// What became of one picture of the download.
enum class PictureOutcome {
    saved,
    tooSmall,     // a reply of kSmallestPicture bytes or less
    badName,      // no plain file name at the end of its address
    nameTooLong,  // longer than kLongestPictureName
    httpError,    // the server answered with an error status
    notFetched,   // no answer, or the transfer failed
    timedOut,
    tooLarge,
    stopped,  // Esc, or the window's close
    notWritten,
};
struct PictureResult {
    PictureOutcome outcome;
    std::string detail;  // the error text (for httpError its status code)
};

// Fetches url within deadlineMs (0: the picture's deadline of downloadLimits()); a reply of
// more than kSmallestPicture bytes is written to folder + CRC-32 (8 hex digits) + "_" + name.
// A name that cannot be a file name of the folder is refused before anything is fetched.
PictureResult fetchPicture(const std::string& url, const std::string& folder,
                           const std::string& name, int deadlineMs = 0);
// The same, true when the picture was saved.
bool downloadToFile(const std::string& url, const std::string& folder, const std::string& name);

// The images and links of a shown page, as absolute addresses in document order.
struct PageContent {
    std::vector<std::string> images;
    std::vector<std::string> links;
};

// Downloads the JPEG pictures of a page (pageUrl is the page's address) into folder:
// refuses result pages of the image search with a message; otherwise shows the progress
// through `progress` (0..100, and -1 when done), stops at once on Esc (or the window's
// close) and when the run's deadline has passed (the picture then coming gets only what is
// left of it), ends with the count of saved pictures in a message box when any was saved, and puts
// on the status line how many were saved and why the others were not (downloadSummary). A
// missing folder is said before anything is fetched. Returns the count of saved pictures.
int downloadImages(const std::string& pageUrl, const PageContent& page, const std::string& folder,
                   const std::function<void(int)>& progress);

// The status line after a download: "3 of 5 pictures saved; not saved: 1 too small, 1
// refused (HTTP 404)". total counts the page's JPEG pictures; those never tried because the
// download was stopped count as stopped. outOfTimeMs > 0: the download was stopped by its
// deadline of that many milliseconds, which the line names.
std::string downloadSummary(const std::vector<PictureResult>& results, size_t total, bool stopped,
                            int outOfTimeMs = 0);

}  // namespace shell
