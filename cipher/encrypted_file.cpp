#include "cipher/encrypted_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include "cipher/sha1.h"
#include "platform/com/com.h"
#include "platform/conv.h"
#include "platform/errors.h"

namespace cipher {

namespace {

constexpr size_t kPiece = 8192;

class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    void reset(int fd) {
        close();
        fd_ = fd;
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // False when the data could not be flushed to the file.
    bool close() {
        if (fd_ < 0) return true;
        int r = ::close(fd_);
        fd_ = -1;
        return r == 0;
    }

  private:
    int fd_;
};

// Removes the temporary file unless it became the file itself.
class TempFile {
  public:
    TempFile() = default;
    ~TempFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Creates a new file of a random name "NNNNNNNN.TMP" in `folder`, readable by the owner
    // only; never opens one that already exists. Null when no file can be created there.
    bool create(const std::string& folder, Fd& fd) {
        std::mt19937 rng(static_cast<uint32_t>(
            std::chrono::steady_clock::now().time_since_epoch().count() ^ std::random_device{}()));
        std::uniform_int_distribution<int32_t> pick(0, 99999999);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string path = folder + conv::str(static_cast<long long>(pick(rng))) + ".TMP";
            int f = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (f >= 0) {
                path_ = path;
                fd.reset(f);
                return true;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }
    const std::string& path() const { return path_; }
    void release() { path_.clear(); }

  private:
    std::string path_;
};

// Fills the buffer unless the file ends first; a short count therefore means the end.
size_t readPiece(int fd, uint8_t* buf, size_t size) {
    size_t got = 0;
    while (got < size) {
        ssize_t n = ::read(fd, buf + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw HabError(err::PathFileAccess, err::describe(err::PathFileAccess));
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return got;
}

void writeAll(int fd, const uint8_t* buf, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, buf, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw HabError(err::PathFileAccess, err::describe(err::PathFileAccess));
        buf += n;
        size -= static_cast<size_t>(n);
    }
}

struct Target {
    std::string path;    // the file itself, links resolved
    std::string folder;  // its folder, ending in "/"
};

// The name the caller gave, as the file system knows it. A link is followed so that the
// new content replaces the file it points to and the link stays.
bool resolve(std::string_view fileName, Target& t) {
    std::string utf8 = com::ansiToUtf8(fileName);
    char* real = ::realpath(utf8.c_str(), nullptr);
    if (!real) return false;
    t.path = real;
    std::free(real);
    t.folder = t.path.substr(0, t.path.rfind('/') + 1);
    return true;
}

// Opens a plain file for reading and writing; a pipe or device could block or never end.
int openRegular(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Gives the finished temporary file the original's permissions and makes sure every byte
// reached the disk before anything depends on it; then closes both files.
void finish(Fd& tmpFd, Fd& src) {
    struct stat st;
    if (::fstat(src.get(), &st) == 0) {
        // Owner first: a change of owner clears the set-id bits that the mode then restores.
        // Only root may give a file away; anyone else keeps the file as their own.
        [[maybe_unused]] int given = ::fchown(tmpFd.get(), st.st_uid, st.st_gid);
        ::fchmod(tmpFd.get(), st.st_mode & 07777);
    }
    if (::fsync(tmpFd.get()) != 0 || !tmpFd.close())
        throw HabError(err::PathFileAccess, err::describe(err::PathFileAccess));
    src.close();
}

// One rename: the file holds either its old or its new content at every moment.
void replace(TempFile& tmp, const Target& t) {
    if (::rename(tmp.path().c_str(), t.path.c_str()) != 0)
        throw HabError(err::PathFileAccess, err::describe(err::PathFileAccess));
    tmp.release();
}

struct Wiped {
    uint8_t check[32];
    uint8_t buffer[kPiece];
    ~Wiped() {
        secureWipe(check, sizeof check);
        secureWipe(buffer, sizeof buffer);
    }
};

}  // namespace

void prepareCipher(TDCP_blockcipher& cipher, std::string_view passPhrase, uint8_t checkBlock[32]) {
    std::memset(checkBlock, 0xFF, 32);
    {
        TDCP_sha1 hash;
        hash.Init();
        hash.UpdateStr(passPhrase);
        hash.Final(checkBlock);
    }
    cipher.Init(checkBlock, 256, nullptr);
    cipher.EncryptCBC(checkBlock, checkBlock, 32);
    cipher.Reset();
}

namespace {

// The key schedule is wiped however the run ends: finished, refused or failed.
struct BurnAtEnd {
    TDCP_blockcipher& cipher;
    ~BurnAtEnd() { cipher.Burn(); }
};

// Runs the rest of the source through the cipher into out, one piece at a time.
void transformRest(TDCP_blockcipher& cipher, int src, int out, uint8_t* buffer, bool encrypt) {
    for (;;) {
        size_t n = readPiece(src, buffer, kPiece);
        if (encrypt)
            cipher.EncryptCBC(buffer, buffer, n);
        else
            cipher.DecryptCBC(buffer, buffer, n);
        writeAll(out, buffer, n);
        if (n < kPiece) break;
    }
}

}  // namespace

std::string encryptFile(TDCP_blockcipher& cipher, std::string_view fileName,
                        std::string_view passPhrase, const std::function<void()>& complete) {
    Target t;
    if (!resolve(fileName, t)) throw HabError(err::FileNotFound, err::describe(err::FileNotFound));
    Fd src(openRegular(t.path));
    if (!src.valid()) throw HabError(err::PathFileAccess, err::describe(err::PathFileAccess));

    TempFile tmp;
    Fd out;
    if (!tmp.create(t.folder, out)) return kUnableToOpen;

    {
        Wiped w;
        BurnAtEnd burn{cipher};
        prepareCipher(cipher, passPhrase, w.check);
        writeAll(out.get(), w.check, sizeof w.check);
        transformRest(cipher, src.get(), out.get(), w.buffer, true);
    }
    finish(out, src);
    if (complete) complete();
    replace(tmp, t);
    return kSuccess;
}

std::string decryptFile(TDCP_blockcipher& cipher, std::string_view fileName,
                        std::string_view passPhrase, const std::function<void()>& complete) {
    Target t;
    if (!resolve(fileName, t)) return kUnableToRead;
    Fd src(openRegular(t.path));
    if (!src.valid()) return kUnableToRead;

    TempFile tmp;
    Fd out;
    if (!tmp.create(t.folder, out)) return kUnableToRead;

    {
        Wiped w;
        BurnAtEnd burn{cipher};
        prepareCipher(cipher, passPhrase, w.check);
        if (readPiece(src.get(), w.buffer, 32) != 32)
            throw HabError(err::InputPastEnd, err::describe(err::InputPastEnd));
        if (std::memcmp(w.buffer, w.check, 32) != 0) return kBadKey;
        transformRest(cipher, src.get(), out.get(), w.buffer, false);
    }
    finish(out, src);
    if (complete) complete();
    replace(tmp, t);
    return kSuccess;
}

}  // namespace cipher
