#include "cipher/encrypted_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "cipher/sha1.h"
#include "platform/com/com.h"
#include "platform/errors.h"
#include "platform/file_io.h"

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

struct Target {
    std::string path;  // the file itself, links resolved
};

// The name the caller gave, as the file system knows it. A link is followed so that the
// new content replaces the file it points to and the link stays.
bool resolve(std::string_view fileName, Target& t) {
    std::string utf8 = com::ansiToUtf8(fileName);
    char* real = ::realpath(utf8.c_str(), nullptr);
    if (!real) return false;
    t.path = real;
    std::free(real);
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
void transformRest(TDCP_blockcipher& cipher, int src, platform::ReplacingFile& out, uint8_t* buffer,
                   bool encrypt) {
    for (;;) {
        size_t n = readPiece(src, buffer, kPiece);
        if (encrypt)
            cipher.EncryptCBC(buffer, buffer, n);
        else
            cipher.DecryptCBC(buffer, buffer, n);
        out.write(buffer, n);
        if (n < kPiece) break;
    }
}

// The new content goes to a file beside the original through the shared replacing writer:
// created exclusively, renamed over the original only when whole, removed on every failure,
// given the original's mode; a file the user may not write is refused. Null when no such
// file can be made there.
std::unique_ptr<platform::ReplacingFile> replacementFor(const std::string& path) {
    try {
        return std::make_unique<platform::ReplacingFile>(path);
    } catch (const HabError&) {
        return nullptr;
    }
}

}  // namespace

std::string encryptFile(TDCP_blockcipher& cipher, std::string_view fileName,
                        std::string_view passPhrase, const std::function<void()>& complete) {
    Target t;
    if (!resolve(fileName, t)) throw HabError(err::FileNotFound, err::describe(err::FileNotFound));
    Fd src(openRegular(t.path));
    if (!src.valid()) throw HabError(err::PathFileAccess, err::describe(err::PathFileAccess));

    auto out = replacementFor(t.path);
    if (!out) return kUnableToOpen;

    {
        Wiped w;
        BurnAtEnd burn{cipher};
        prepareCipher(cipher, passPhrase, w.check);
        out->write(w.check, sizeof w.check);
        transformRest(cipher, src.get(), *out, w.buffer, true);
    }
    src.close();
    if (complete) complete();
    out->commit();
    return kSuccess;
}

std::string decryptFile(TDCP_blockcipher& cipher, std::string_view fileName,
                        std::string_view passPhrase, const std::function<void()>& complete) {
    Target t;
    if (!resolve(fileName, t)) return kUnableToRead;
    Fd src(openRegular(t.path));
    if (!src.valid()) return kUnableToRead;

    auto out = replacementFor(t.path);
    if (!out) return kUnableToRead;

    {
        Wiped w;
        BurnAtEnd burn{cipher};
        prepareCipher(cipher, passPhrase, w.check);
        if (readPiece(src.get(), w.buffer, 32) != 32)
            throw HabError(err::InputPastEnd, err::describe(err::InputPastEnd));
        if (std::memcmp(w.buffer, w.check, 32) != 0) return kBadKey;
        transformRest(cipher, src.get(), *out, w.buffer, false);
    }
    src.close();
    if (complete) complete();
    out->commit();
    return kSuccess;
}

}  // namespace cipher
