#include "platform/transfer.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

class NoTransfer final : public Transfer {
public:
  Download openURL(const std::string&, size_t, int) override {
      return failedDownload(Download::Failure::network, "No network connection");
  }
};

NoTransfer g_none;
Transfer* g_transfer = &g_none;

bool startsWithNoCase(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace

Transfer& transfer() { return *g_transfer; }
void installTransfer(Transfer* t) { g_transfer = t ? t : &g_none; }

bool isWebAddress(const std::string& url) {
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}

Download failedDownload(Download::Failure why, std::string error, int httpStatus) {
    Download d;
    d.failure = why;
    d.error = std::move(error);
    d.httpStatus = httpStatus;
    return d;
}

}  // namespace platform
