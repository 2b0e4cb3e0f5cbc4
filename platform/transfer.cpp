/*
 * Builds failed results and recognises http and https addresses by their prefix alone; the rest of
 * the address is not examined.
 */
#include "platform/transfer.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

bool startsWithNoCase(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

}  // namespace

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
