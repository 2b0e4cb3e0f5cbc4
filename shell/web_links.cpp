/*
 * Keeps the web page's link list, builds addresses from typed text, and saves the JPEG pictures of
 * a page into a folder. downloadImages drives a run: it filters the page's images and links,
 * passes them one by one to fetchPicture, and gathers a PictureResult for each attempt, from which
 * downloadSummary words the status line. The limits in g_limits and the table behind webAddresses
 * are shared state, read at the time of use.
 */
#include "shell/web_links.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <optional>

#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/frame.h"
#include "platform/services.h"
#include "platform/transfer.h"
#include "shell/crc32.h"
#include "shell/web_addresses.h"

namespace shell {

namespace {

// Only s is lowered, so prefix has to be given in lower case.
bool startsWithNoCase(const std::string& s, const std::string& prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// "5 minutes", "2 seconds": a deadline as the status line names it.
std::string durationText(int ms) {
    // Only whole minutes are named as such: 300000 gives "5 minutes", while 90000 falls through
    // and gives "90 seconds".
    if (ms >= 60000 && ms % 60000 == 0) {
        const int m = ms / 60000;
        return std::to_string(m) + (m == 1 ? " minute" : " minutes");
    }
    // Rounded up, so 1500 ms reads "2 seconds" and a deadline of 1 ms does not read as zero.
    const int sec = (ms + 999) / 1000;
    return std::to_string(sec) + (sec == 1 ? " second" : " seconds");
}

DownloadLimits g_limits;

}  // namespace

// Changes through this reference act on later work: pictureMs is read anew for each picture, runMs
// once when a run begins.
DownloadLimits& downloadLimits() {
    return g_limits;
}

std::vector<std::string> loadUrlList(const std::string& urlFile) {
    std::vector<std::string> list;
    if (platform::fileExists(urlFile)) {
        try {
            std::vector<uint8_t> bytes = platform::readWholeFile(urlFile, 1u << 20);
            std::string text(bytes.begin(), bytes.end());
            size_t start = 0;
            // A text ending in a line feed gives one last empty line here; it has no point and is
            // dropped below.
            while (start <= text.size()) {
                size_t end = text.find('\n', start);
                std::string line =
                    text.substr(start, end == std::string::npos ? std::string::npos : end - start);
                for (size_t at = line.find("http://"); at != std::string::npos;
                     at = line.find("http://", at))
                    line.erase(at, 7);
                // The point is the sole test for an address, so blank lines and plain words are
                // passed over.
                if (line.find('.') != std::string::npos)
                    list.push_back(conv::trim(line, conv::kWhiteSpace));
                if (end == std::string::npos) break;
                start = end + 1;
            }
        } catch (const HabError&) {
            // What was read so far stays listed.
        }
        // A file that exists decides alone, even when it gives no usable line or cannot be read;
        // the built-in list stands in only when fileExists says no.
        return list;
    }
    return webAddresses().builtInLinks;
}

// Content already in the file is kept, as it may hold the user's own list. A write that fails
// raises HabError to the caller.
void ensureUrlFile(const std::string& urlFile) {
    if (platform::fileExists(urlFile)) return;
    std::string text;
    for (const std::string& line : webAddresses().defaultUrlFile) text += line + "\r\n";
    platform::writeFileReplacing(urlFile, text);
}

// An address without a scheme gets the http one, which also restores what loadUrlList cut off.
std::string linkAddress(const std::string& text) {
    std::string t = conv::trim(text, conv::kWhiteSpace);
    if (startsWithNoCase(t, "http://") || startsWithNoCase(t, "https://")) return t;
    return "http://" + t;
}

std::string percentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte, so a UTF-8 letter gives one group per byte. A blank, 0x20, has the
    // halves 2 and 0 and becomes "%20". The unsigned type keeps bytes above 127 from giving a
    // negative index into hex.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string imageSearchAddress(const std::string& words) {
    return webAddresses().imageSearch + percentEncode(conv::trim(words, conv::kWhiteSpace));
}

// An address ending in a slash gives an empty name, which isPlainFileName refuses later. One
// without a slash raises InvalidCall, which downloadImages records as badName.
std::string urlFileName(const std::string& url) {
    if (url.empty()) return {};
    size_t slash = url.rfind('/');
    if (slash == std::string::npos) err::raise(err::InvalidCall);
    return url.substr(slash + 1);
}

// The name comes from a web address and is appended to the download folder's path, so separators,
// a leading point and double points are refused, as are control characters. "a..b.jpg" is refused
// too, although it names no other folder.
bool isPlainFileName(const std::string& name) {
    if (name.empty() || name.front() == '.') return false;
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
    if (name.find("..") != std::string::npos) return false;
    return std::none_of(name.begin(), name.end(),
                        [](unsigned char c) { return c < 32 || c == 127; });
}

// Only the last four characters count: ".jpeg" does not match, nor does an address with a query
// after ".jpg".
bool isJpegAddress(const std::string& url) {
    if (url.size() < 4) return false;
    std::string tail = url.substr(url.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    return tail == ".JPG";
}

PictureResult fetchPicture(const std::string& url, const std::string& folder,
                           const std::string& name, int deadlineMs) {
    if (!isPlainFileName(name)) return {PictureOutcome::badName, name};
    // The name is refused before its picture is fetched: the file could never be made.
    if (name.size() > kLongestPictureName) return {PictureOutcome::nameTooLong, name};
    using Failure = platform::Download::Failure;
    // A deadlineMs of 0 or less selects the shared picture deadline, so a caller with no time left
    // must not pass its 0 on.
    platform::Download d = platform::transfer().openURL(
        url, platform::kMaxReplyBytes, deadlineMs > 0 ? deadlineMs : g_limits.pictureMs);
    if (!d.ok) {
        switch (d.failure) {
            case Failure::http:
                return {PictureOutcome::httpError, std::to_string(d.httpStatus)};
            case Failure::timedOut:
                return {PictureOutcome::timedOut, d.error};
            case Failure::tooLarge:
                return {PictureOutcome::tooLarge, d.error};
            case Failure::stopped:
                return {PictureOutcome::stopped, d.error};
            default:
                return {PictureOutcome::notFetched, d.error};
        }
    }
    // The limit itself still counts as too small; a picture needs at least one byte more.
    if (d.bytes.size() <= kSmallestPicture) return {PictureOutcome::tooSmall, {}};
    // The checksum of the bytes goes before the name, so different pictures that share a name
    // normally get files of their own, while the same picture fetched again replaces its earlier
    // copy.
    try {
        platform::writeFileReplacing(
            platform::addSlash(folder) + clCRC32().GetCrc32HexStringBytes(d.bytes) + "_" + name,
            d.bytes);
    } catch (const HabError& e) {
        return {PictureOutcome::notWritten, e.description};
    }
    return {PictureOutcome::saved, {}};
}

// Uses fetchPicture's default deadline and folds every reason for failure into false; callers that
// need the reason call fetchPicture.
bool downloadToFile(const std::string& url, const std::string& folder, const std::string& name) {
    return fetchPicture(url, folder, name).outcome == PictureOutcome::saved;
}

std::string downloadSummary(const std::vector<PictureResult>& results, size_t total, bool stopped,
                            int outOfTimeMs) {
    // Indexed by outcome and sized by notWritten, so that value has to stay the highest one.
    size_t counts[static_cast<int>(PictureOutcome::notWritten) + 1] = {};
    std::vector<std::string> statuses;
    std::string writeError;
    // Each HTTP status is listed once, in the order first met: 404, 403, 404 gives "HTTP 404,
    // 403". Of the write errors only the first is shown.
    for (const PictureResult& r : results) {
        ++counts[static_cast<int>(r.outcome)];
        if (r.outcome == PictureOutcome::httpError &&
            std::find(statuses.begin(), statuses.end(), r.detail) == statuses.end())
            statuses.push_back(r.detail);
        if (r.outcome == PictureOutcome::notWritten && writeError.empty()) writeError = r.detail;
    }
    auto count = [&](PictureOutcome o) { return counts[static_cast<int>(o)]; };
    std::string http = "HTTP";
    for (size_t i = 0; i < statuses.size(); ++i) http += (i ? ", " : " ") + statuses[i];
    // Pictures without a result were never tried and are counted as stopped. The comparison comes
    // first because an unsigned difference below zero would wrap to a huge count. With a total of
    // 10 and 8 results, one of them stopped, the line says "3 stopped".
    const size_t left = total > results.size() ? total - results.size() : 0;
    const std::pair<size_t, std::string> reasons[] = {
        {count(PictureOutcome::tooSmall), "too small"},
        {count(PictureOutcome::httpError), "refused (" + http + ")"},
        {count(PictureOutcome::notFetched), "no answer"},
        {count(PictureOutcome::timedOut), "timed out"},
        {count(PictureOutcome::tooLarge), "too large"},
        {count(PictureOutcome::badName), "unusable name"},
        {count(PictureOutcome::nameTooLong),
         "name over " + std::to_string(kLongestPictureName) + " characters"},
        {count(PictureOutcome::notWritten), "not written (" + writeError + ")"},
        {count(PictureOutcome::stopped) + left, "stopped"},
    };
    // A run out of time is also marked stopped, so the deadline is asked first to give the more
    // exact wording.
    std::string text = outOfTimeMs > 0
                           ? "Download stopped after " + durationText(outOfTimeMs) + ": "
                       : stopped ? "Download stopped: "
                                 : "";
    text += std::to_string(count(PictureOutcome::saved)) + " of " + std::to_string(total) +
            " pictures saved";
    std::string others;
    for (const auto& [n, why] : reasons)
        if (n > 0) others += (others.empty() ? "" : ", ") + std::to_string(n) + " " + why;
    if (!others.empty()) text += "; not saved: " + others;
    return text;
}

int downloadImages(const std::string& pageUrl, const PageContent& page, const std::string& folder,
                   const std::function<void(int)>& progress) {
    const std::string& searchHost = webAddresses().imageSearchHost;
    // find meets an empty text at position 0, so without the first test an empty host would match
    // every page.
    if (!searchHost.empty() && pageUrl.find(searchHost) != std::string::npos) {
        platform::dialogs().msgBox(
            "Google Images are not automatically downloadable.\nRight-Click at an image and select "
            "'Save Picture as..'",
            platform::vbInformation, "Image Download");
        return 0;
    }
    // Nothing could be kept: say so rather than fetch every picture for nothing.
    if (!platform::folderExists(folder)) {
        platform::mainFrame().Msg("No pictures saved: the download folder " + folder +
                                  " is missing");
        return 0;
    }
    // Links need a full address with a scheme; images are judged by their ending alone.
    auto wanted = [](const std::string& link) {
        return isJpegAddress(link) && link.find("://") != std::string::npos;
    };
    // Counted with the same tests the loops use below, so the "of" number in the summary matches
    // the pictures the run would try.
    const size_t pictures =
        static_cast<size_t>(std::count_if(page.images.begin(), page.images.end(), isJpegAddress) +
                            std::count_if(page.links.begin(), page.links.end(), wanted));
    // Optional so that it can be ended by hand before the closing box; an exception on the way
    // ends it as well.
    std::optional<platform::BusyPointer> busy(std::in_place);
    if (progress) progress(0);
    // Counts every image and link, pictures or not, since the progress moves on for each item
    // looked at.
    const size_t total = page.images.size() + page.links.size();
    size_t examined = 0;
    std::vector<PictureResult> results;
    // The run has a deadline of its own: a page of many slow pictures would otherwise hold
    // the program for the picture deadline times their count.
    const int runMs = std::max(g_limits.runMs, 1);
    const auto began = std::chrono::steady_clock::now();
    // The time spent is capped at runMs before it is narrowed to int, so the result runs from
    // runMs down to 0, never below.
    auto msLeft = [&] {
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - began);
        return runMs - static_cast<int>(std::min<long long>(spent.count(), runMs));
    };
    // Decides whether downloadSummary gets runMs or 0, and 0 means in time there; hence runMs is
    // held at 1 or more.
    bool outOfTime = false;
    auto fetch = [&](const std::string& url) {
        const int left = msLeft();
        // Leaves no result, so the picture lands among the stopped ones. Passing 0 on would give
        // it the full picture deadline instead.
        if (left <= 0) {
            outOfTime = true;
            return;
        }
        // urlFileName raises for an address without a slash; caught here, it costs that one
        // picture and not the run. The picture's time is the smaller of its own deadline and what
        // the run has left: with 10000 ms left, a 60000 ms limit shrinks to 10000.
        try {
            results.push_back(
                fetchPicture(url, folder, urlFileName(url), std::min(g_limits.pictureMs, left)));
        } catch (const HabError&) {
            results.push_back({PictureOutcome::badName, url});
        }
    };
    // After every item: the progress, then Esc or the deadline ends the run with what is
    // saved so far.
    bool stopped = false;
    auto next = [&] {
        ++examined;
        if (progress)
            progress(static_cast<int>(std::lround(100.0 * double(examined) / double(total))));
        // Out of time only with items left: a run whose last picture came in late is whole.
        outOfTime = outOfTime || (examined < total && msLeft() <= 0);
        // Esc can end the run between two items or break off a transfer; the latter shows as a
        // last result of stopped.
        stopped = outOfTime || platform::escPressed() ||
                  (!results.empty() && results.back().outcome == PictureOutcome::stopped);
        return !stopped;
    };
    {
        // Esc pressed before the run does not count; other input waits until it is done.
        platform::Interruptible run;
        // Carries the stop from the first loop into the second, so a run ended among the images
        // does not start on the links.
        bool going = true;
        for (size_t i = 0; going && i < page.images.size(); ++i) {
            if (isJpegAddress(page.images[i])) fetch(page.images[i]);
            going = next();
        }
        for (size_t i = 0; going && i < page.links.size(); ++i) {
            const std::string& link = page.links[i];
            if (wanted(link)) fetch(link);
            going = next();
        }
    }
    // -1 tells the receiver that the run is over, where 0 to 100 are percentages.
    if (progress) progress(-1);
    // The box below waits for the user, so the busy pointer has to be gone by then.
    busy.reset();
    const int saved =
        static_cast<int>(std::count_if(results.begin(), results.end(), [](const PictureResult& r) {
            return r.outcome == PictureOutcome::saved;
        }));
    // The line is cut where the status bar ends; its tip shows it whole.
    const std::string summary = downloadSummary(results, pictures, stopped, outOfTime ? runMs : 0);
    // Shown also when nothing was saved, whereas the box comes only with at least one picture.
    platform::mainFrame().Msg(summary, summary);
    if (saved > 0)
        platform::dialogs().msgBox(std::to_string(saved) + (saved == 1 ? " image" : " images") +
                                       " downloaded to folder\n" + folder,
                                   platform::vbOKOnly, "");
    return saved;
}

}  // namespace shell
