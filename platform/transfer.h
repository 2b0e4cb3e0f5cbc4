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

struct Download {
    bool ok = false;
    std::vector<uint8_t> bytes;
    std::string error;  // why it failed, in words the user can read
};

class Transfer {
public:
    virtual ~Transfer() = default;
    // Fetches an http or https address, following redirects that do not leave https.
    // Fails on a transfer error, an HTTP error status, a time-out, another kind of address
    // or a reply of more than maxBytes.
    virtual Download openURL(const std::string& url, size_t maxBytes = kMaxReplyBytes) = 0;
};

Transfer& transfer();
// Null restores the default, which has no network and fails every request.
void installTransfer(Transfer* t);

// True for an address the transfer may fetch: "http://" or "https://" (any letter case).
bool isWebAddress(const std::string& url);

}  // namespace platform
