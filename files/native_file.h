// FileCipher, NativeFileContext: the native crystal file inside its encrypted envelope.
#pragma once
// The native crystal file at rest: the plain record image inside the cipher control's
// encrypted envelope. The control is reached through FileCipher; the program's one is the
// sealk control of libsealkit1 called by dispatch id, tests may install another.
#include <memory>
#include <optional>
#include <string>

#include "files/file_record.h"
#include "platform/com/cipher_host.h"

namespace mQV4IMPORT {

// The two members of the cipher control the documents use. Both rewrite the file in place
// and answer its text ("success", "Bad Key", "Unable to open file.", "Unable to read file");
// a failure status is raised as HabError.
class FileCipher {
  public:
    virtual ~FileCipher() = default;
    virtual std::string EncryptFile(const std::string& path, const std::string& passPhrase) = 0;
    virtual std::string DeCryptFile(const std::string& path, const std::string& passPhrase) = 0;
};

// The sealk control of the server library at libraryPath, called by dispatch id
// (EncryptFile 0x14, DeCryptFile 0x15). Null with *error set when it cannot be made.
std::unique_ptr<FileCipher> loadCipherControl(const std::string& libraryPath, std::string* error);
// The same control, its library loaded by the first encryption or decryption asked of it.
// A library that cannot be loaded then fails that call and every later one, as a missing
// control does.
std::unique_ptr<FileCipher> cipherControlOnFirstUse(const std::string& libraryPath);

// The program's control (cipherControl) and the scratch folder the documents use; the main
// window sets both at load. Without a control every native read and write fails.
struct NativeFileContext {
    FileCipher* cipherControl = nullptr;
    std::string scratchFolder;  // this copy's own private (0700) TMP folder, ending in "/"
    // The pass phrase of the encrypted crystal files. A setting: it defaults to the one every
    // stored file was written with, so they stay readable. Never shown, logged or stored.
    std::string passPhrase = sealkid::kDefaultPassPhrase;
};
NativeFileContext& nativeFileContext();

// The scratch copy of a document being read ("tmphbr" in the scratch folder).
std::string decryptTempFile();

// Reads and checks a native file. nullopt when the file is missing or empty (nothing to
// open). The file is copied into the private scratch folder (mode 0600), decrypted there,
// read whole and the copy deleted at once. A file that is not encrypted under the pass
// phrase is read as it stands (a plain image still opens). HabError when the file is
// damaged, foreign, encrypted under another pass phrase, or the control fails.
std::optional<FileRecord> readNativeFile(const std::string& path);

// Writes the record as a native file at path. The plain image is encrypted in a private
// scratch file; the encrypted bytes then go to a temporary file beside path that is renamed
// over it, so the previous file stays whole when anything fails (HabError).
void saveNativeFile(const std::string& path, const FileRecord& record);

}  // namespace mQV4IMPORT
