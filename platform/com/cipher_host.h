// SealkHost: the program's one file cipher control, called late-bound.
#pragma once
// The program's one file cipher control: loads sealkit1 from a path, creates a `sealk` and
// calls it late-bound the way the native crystal files need it.
#include <memory>
#include <string>

#include "platform/com/cipher_ids.h"
#include "platform/com/host.h"

namespace sealkid {

// The pass phrase of the encrypted crystal files when the user set none: files stored by
// every earlier version used it, so it stays the setting's default for them to open.
// Never log or show it.
inline constexpr char kDefaultPassPhrase[] = "MT7RW";

class SealkHost {
  public:
    // Null when the library cannot be loaded or makes no `sealk`; `error` says why.
    static std::unique_ptr<SealkHost> load(const std::string& libraryPath, std::string* error);
    // Where the program looks for the library: its own folder (ending in "/").
    static std::string libraryBeside(const std::string& programFolder) {
        return programFolder + kLibraryFile;
    }

    // Rewrite `path` in place; the answer's text is "success", "Bad Key", "Unable to open
    // file." or "Unable to read file"; a failure has a failing status and the error text.
    com::CallResult encryptFile(const std::string& path, const std::string& passPhrase) {
        return com::callDispatch(control_.get(), DISPID_EncryptFile, {path, passPhrase});
    }
    com::CallResult decryptFile(const std::string& path, const std::string& passPhrase) {
        return com::callDispatch(control_.get(), DISPID_DeCryptFile, {path, passPhrase});
    }
    com::IDispatch* control() const { return control_.get(); }

    ~SealkHost() { control_.reset(); }  // the object goes before its library

  private:
    SealkHost() = default;
    std::unique_ptr<com::ServerLibrary> library_;
    com::ComPtr<com::IDispatch> control_;
};

inline std::unique_ptr<SealkHost> SealkHost::load(const std::string& libraryPath,
                                                  std::string* error) {
    std::unique_ptr<SealkHost> h(new SealkHost());
    h->library_ = com::ServerLibrary::load(libraryPath, error);
    if (!h->library_) return nullptr;
    com::HRESULT hr = h->library_->createInstance(CLSID_sealk, h->control_);
    if (com::failed(hr)) {
        if (error) *error = libraryPath + " makes no sealk control";
        return nullptr;
    }
    return h;
}

}  // namespace sealkid
