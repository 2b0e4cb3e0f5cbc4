// Transfer, Download: the whole resource at a web address as bytes.
#pragma once
// Internet transfer: the whole resource at a web address as bytes, for the update check and
// the picture download. One request at a time, answered before the call returns; a test
// installs its own implementation or serves the real one from a loopback server.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// No reply the program reads is larger than this; a longer one is refused, not cut.
inline constexpr size_t kMaxReplyBytes = 50u << 20;
// How long a request may take in all, from asking to the last byte, unless the caller
// states its own.
inline constexpr int kDefaultDeadlineMs = 30000;

struct Download {
    bool ok = false;
    std::vector<uint8_t> bytes;
    std::string error;  // why it failed, in words the user can read
    // How a failed request ended, for callers that count the reasons.
    enum class Failure { none, refused, http, network, timedOut, stopped, tooLarge };
    Failure failure = Failure::none;
    int httpStatus = 0;  // the server's status code, 0 when none came
};

class Transfer {
  public:
    virtual ~Transfer() = default;
    // Fetches an http or https address, following redirects that do not leave https.
    // Fails on a transfer error, an HTTP error status, another kind of address, a reply of
    // more than maxBytes, when the whole request takes longer than deadlineMs ("timed out"),
    // and when the user stops it with Esc or by closing the window ("stopped"). While it
    // waits the pointer is busy and the program takes no other input.
    virtual Download openURL(const std::string& url, size_t maxBytes = kMaxReplyBytes,
                             int deadlineMs = kDefaultDeadlineMs) = 0;
};

// The installed transfer, kept with the other installed services (services.cpp): this
// file's own code holds no state, so the network module links it as the program does.
Transfer& transfer();
// Null restores the default, which has no network and fails every request.
void installTransfer(Transfer* t);

// True for an address the transfer may fetch: "http://" or "https://" (any letter case).
bool isWebAddress(const std::string& url);

// A failed download with its reason.
Download failedDownload(Download::Failure why, std::string error, int httpStatus = 0);

}  // namespace platform
