/*
 * Reads regular files whole, and replaces a file by writing the new bytes to a temporary file in
 * the same folder and renaming it over the target. writeFileReplacing depends on that order:
 * writeTempBeside returns a name only once the bytes are written, flushed and closed, then
 * replaceWith sets the permissions and renames. Until the rename the target keeps its old
 * contents.
 */
#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/errors.h"

namespace mQV4IMPORT {

std::vector<uint8_t> readWholeFile(const std::string& path, size_t maxBytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) err::raise(errno == ENOENT ? err::FileNotFound : err::PathFileAccess);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<size_t>(st.st_size) > maxBytes) {
        ::close(fd);
        err::raise(err::PathFileAccess);
    }
    std::vector<uint8_t> data(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < data.size()) {
        ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    data.resize(got);
    return data;
}

std::string writeTempBeside(const std::string& target, const std::vector<uint8_t>& bytes) {
    // The target's own folder keeps the later rename within one file system. mkstemp fills in the
    // six X's in place, hence the writable, NUL-terminated buffer.
    std::string pattern = target + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) err::raise(err::PathFileAccess);
    std::string tmp(name.data());
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Flushing before the rename keeps the target name from pointing at data that has not reached
    // the disk.
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        ::unlink(tmp.c_str());
        err::raise(err::PathFileAccess);
    }
    return tmp;
}

void replaceWith(const std::string& tmp, const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        ::chmod(tmp.c_str(), st.st_mode & 07777);
    } else {
        // umask can only be read by setting it, so it is put back at once. mkstemp creates an
        // owner-only file; with mask 022 a new target gets 0644.
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(tmp.c_str(), 0666 & ~mask);
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        ::unlink(tmp.c_str());
        err::raise(err::PathFileAccess);
    }
}

void writeFileReplacing(const std::string& target, const std::vector<uint8_t>& bytes) {
    replaceWith(writeTempBeside(target, bytes), target);
}

void removeQuietly(const std::string& path) {
    if (!path.empty()) ::unlink(path.c_str());
}

}  // namespace mQV4IMPORT
