// Tsealk, ServerState: the file cipher control and its library's object count.
#pragma once
// The file cipher control `sealk`: the object behind Isealk, with its event connection.
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "cipher/archive.h"
#include "cipher/blowfish.h"
#include "cipher/sha1.h"
#include "platform/com/dispatch.h"

namespace cipher {

// Settings every instance of one loaded library shares.
struct ServerState {
    std::vector<std::string> pendingFiles;  // queued by AddFiles, zipped by CreateZipFile
    int32_t packLevel = 9;
    bool recurse = false;
    std::atomic<int> objects{0};  // live objects, class factories included
    std::atomic<int> locks{0};
};
ServerState& serverState();

class Tsealk final : public com::IDispatch, public com::IConnectionPointContainer {
  public:
    // Created with one reference held by the caller.
    Tsealk();

    com::HRESULT QueryInterface(const com::GUID& iid, void** out) override;
    com::ULONG AddRef() override { return ++refs_; }
    com::ULONG Release() override;
    com::HRESULT GetIDsOfNames(const char16_t* const* names, uint32_t count,
                               com::DISPID* ids) override;
    com::HRESULT Invoke(com::DISPID id, uint16_t kind, com::DISPPARAMS* params,
                        com::VARIANT* result, com::EXCEPINFO* excep) override;
    com::HRESULT FindConnectionPoint(const com::GUID& iid, com::IConnectionPoint** out) override;

    // Members of Isealk; texts arrive as single-byte Windows-1252 text.
    std::string EncryptFile(const std::string& fileName, const std::string& key);
    std::string DeCryptFile(const std::string& fileName, const std::string& key);
    void Compress(const std::string& fileName, const std::string& directory,
                  const std::string& password);
    std::string UnCompress(const std::string& fileName, const std::string& directory,
                           const std::string& pattern, const std::string& password);
    void AddFile(const std::string& fileName);
    void UnCompressDir(const std::string& directory);
    void ViewFiles(const std::string& fileName);
    std::string GetCRC32(const std::string& fileName);
    void CreateZipFile(const std::string& fileName, const std::string& password);
    void AddFiles(const std::string& files);
    void Pack(int32_t value);
    void DeleteFiles(const std::string& fileName, const std::string& password,
                     const std::string& entry);
    void recurse(bool value);
    void AboutBox();

    bool Visible = false;
    bool Enabled = true;

  private:
    ~Tsealk();
    TDCP_blockcipher& selectedCipher();

    std::atomic<com::ULONG> refs_{1};
    com::SingleSinkPoint events_;
    TDCP_blowfish DCP_blowfish1;
    TDCP_sha1 DCP_sha11;
    // The cipher and hash lists by algorithm name, sorted; the cipher in use is the one
    // selected, which is Blowfish.
    std::vector<std::pair<std::string, TDCP_blockcipher*>> CAlgorithmCBx;
    std::vector<std::pair<std::string, TDCP_hash*>> HAlgorithmCBx;
    size_t cipherIndex_ = 0;
    ArchiveEvents archiveEvents_;
    ZipWriter VCLZip1;
    ZipReader VCLUnZip1;
};

}  // namespace cipher
