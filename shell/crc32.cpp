/*
 * Computes CRC-32 sums of files and byte arrays with the shared core and turns them into
 * fixed-width text. The file methods all go through fileCrc, which returns a complete sum or
 * raises an error, so no partial sum gets out. The text methods end in lastEight, which pads and
 * cuts in one step.
 */
#include "shell/crc32.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "cipher/crc32.h"
#include "platform/errors.h"

namespace shell {

namespace {

// With eight zeros in front, the start passed to substr cannot fall below zero: "ff" becomes
// "00000000ff", then "000000ff".
std::string lastEight(const std::string& s) {
    std::string padded = "00000000" + s;
    return padded.substr(padded.size() - 8);
}

std::string hexText(uint32_t crc) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%x", crc);
    return lastEight(buf);
}

}  // namespace

// The file is summed in pieces, so its size does not matter.
uint32_t clCRC32::fileCrc(const std::string& fileName) {
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) err::raiseErrno(errno);
    uint32_t crc = 0;
    unsigned char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal interrupted the read before it delivered data, so the same piece is asked for
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // close may overwrite errno, so the cause is kept first.
            int e = errno;
            ::close(fd);
            err::raiseErrno(e);
        }
        if (n == 0) break;
        // Feeding the previous sum back in makes the pieces add up to the sum of the whole file.
        crc = crc32::update(crc, buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return crc;
}

int32_t clCRC32::GetCrc32(const std::string& fileName) const {
    // The 32 bits stay the same, so sums from 0x80000000 up turn negative: 0xFFFFFFFF gives -1.
    return static_cast<int32_t>(fileCrc(fileName));
}

std::string clCRC32::GetCrc32HexString(const std::string& fileName) const {
    return hexText(fileCrc(fileName));
}

std::string clCRC32::GetCrc32HexStringBytes(const std::vector<uint8_t>& bytes) const {
    return hexText(crc32::of(bytes.data(), bytes.size()));
}

std::string clCRC32::GetCrc32LngStringBytes(const std::vector<uint8_t>& bytes) const {
    return lastEight(std::to_string(static_cast<int32_t>(crc32::of(bytes.data(), bytes.size()))));
}

}  // namespace shell
