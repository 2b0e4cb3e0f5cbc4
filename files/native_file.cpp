#include "files/native_file.h"

#include <sys/stat.h>

#include "files/file_io.h"
#include "platform/com/cipher_host.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/folders.h"

namespace mQV4IMPORT {
namespace {

const char* const kNoControl = "The file cipher control is not available";
// The control's answers for a file it rewrote, and for one under another pass phrase.
const std::string kSuccess = "success";
const std::string kBadKey = "Bad Key";

class SealkControl final : public FileCipher {
  public:
    explicit SealkControl(std::unique_ptr<sealkid::SealkHost> host) : host_(std::move(host)) {}
    std::string EncryptFile(const std::string& path, const std::string& key) override {
        return answer(host_->encryptFile(path, key));
    }
    std::string DeCryptFile(const std::string& path, const std::string& key) override {
        return answer(host_->decryptFile(path, key));
    }

  private:
    static std::string answer(const com::CallResult& r) {
        if (!r.ok())
            err::raise(err::PathFileAccess, r.error.empty() ? "File cipher failed" : r.error);
        return r.text;
    }
    std::unique_ptr<sealkid::SealkHost> host_;
};

// The library and its own libraries (libzip, libcrypto) take a noticeable part of a start;
// they are loaded with the first file that needs them instead.
class ControlOnFirstUse final : public FileCipher {
  public:
    explicit ControlOnFirstUse(std::string libraryPath) : libraryPath_(std::move(libraryPath)) {}
    std::string EncryptFile(const std::string& path, const std::string& key) override {
        return loaded().EncryptFile(path, key);
    }
    std::string DeCryptFile(const std::string& path, const std::string& key) override {
        return loaded().DeCryptFile(path, key);
    }

  private:
    FileCipher& loaded() {
        if (!control_ && !tried_) {
            tried_ = true;
            control_ = loadCipherControl(libraryPath_, &why_);
        }
        if (!control_)
            err::raise(err::PathFileAccess, why_.empty() ? std::string(kNoControl)
                                                         : std::string(kNoControl) + ": " + why_);
        return *control_;
    }
    std::string libraryPath_;
    std::string why_;  // why the library could not be loaded
    std::unique_ptr<FileCipher> control_;
    bool tried_ = false;
};

// A scratch copy that does not fit: the scratch folder often lies on a disk of its own (a
// memory disk under /run), which the user would never suspect from "Disk full" alone.
void writeScratchCopy(const std::string& path, const std::vector<uint8_t>& bytes) {
    try {
        platform::writePrivateFile(path, bytes);
    } catch (const HabError& e) {
        if (e.number != err::DiskFull) throw;
        err::raise(err::DiskFull, "The disk that holds the scratch folder " +
                                      path.substr(0, path.rfind('/') + 1) + " is full");
    }
}

// Deletes the scratch file when the scope ends, whatever happened.
struct ScratchFile {
    std::string path;
    ~ScratchFile() { removeQuietly(path); }
};

FileCipher& control() {
    FileCipher* c = nativeFileContext().cipherControl;
    if (!c) err::raise(err::PathFileAccess, kNoControl);
    return *c;
}

std::string scratch(const std::string& name) {
    std::string& folder = nativeFileContext().scratchFolder;
    if (folder.empty()) err::raise(err::PathNotFound, "No scratch folder");
    // A folder that is no longer private (replaced by a link) gives way to a fresh one.
    folder = platform::ensureScratchFolder(folder);
    return folder + name;
}

}  // namespace

std::unique_ptr<FileCipher> loadCipherControl(const std::string& libraryPath, std::string* error) {
    auto host = sealkid::SealkHost::load(libraryPath, error);
    if (!host) return nullptr;
    return std::make_unique<SealkControl>(std::move(host));
}

std::unique_ptr<FileCipher> cipherControlOnFirstUse(const std::string& libraryPath) {
    return std::make_unique<ControlOnFirstUse>(libraryPath);
}

NativeFileContext& nativeFileContext() {
    static NativeFileContext ctx;
    return ctx;
}

std::string decryptTempFile() {
    return scratch("tmphbr");
}

std::optional<FileRecord> readNativeFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
        return std::nullopt;
    std::vector<uint8_t> stored = readWholeFile(path);

    ScratchFile copy{decryptTempFile()};
    writeScratchCopy(copy.path, stored);
    const std::string answer = control().DeCryptFile(copy.path, nativeFileContext().passPhrase);
    // "Bad Key" leaves the copy as it was: a plain image, or a file to be refused below.
    if (answer != kSuccess && answer != kBadKey)
        err::raise(err::PathFileAccess, "The scratch copy " + copy.path +
                                            " could not be decrypted" +
                                            (answer.empty() ? std::string() : ": " + answer));
    std::vector<uint8_t> plain = readWholeFile(copy.path);
    removeQuietly(copy.path);
    try {
        return decodeRecord(plain);
    } catch (const HabError& e) {
        if (answer == kBadKey)
            err::raise(
                e.number,
                "The file is not a crystal document or is encrypted with another pass phrase");
        throw;
    }
}

void saveNativeFile(const std::string& path, const FileRecord& record) {
    std::vector<uint8_t> plain = encodeRecord(record);
    ScratchFile work{scratch("tmphbs")};
    writeScratchCopy(work.path, plain);
    const std::string answer = control().EncryptFile(work.path, nativeFileContext().passPhrase);
    if (answer != kSuccess)
        err::raise(err::PathFileAccess,
                   answer.empty()
                       ? std::string("The file could not be encrypted")
                       : "The scratch copy " + work.path + " could not be encrypted: " + answer);
    // The envelope adds its 32-byte check block: anything else is not what the control made
    // of this image, and never goes over the user's file.
    std::vector<uint8_t> sealed = readWholeFile(work.path);
    if (sealed.size() != plain.size() + 32)
        err::raise(err::PathFileAccess,
                   "The encrypted scratch copy " + work.path + " is not the one this save made (" +
                       conv::str(static_cast<long long>(sealed.size())) + " bytes where " +
                       conv::str(static_cast<long long>(plain.size() + 32)) + " were expected)");
    writeFileReplacing(path, sealed);
}

}  // namespace mQV4IMPORT
