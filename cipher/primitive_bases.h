// TDCP_hash, TDCP_blockcipher: the abstract bases of the hash and block-cipher primitives.
#pragma once
// The abstract bases of the control's hash and block-cipher components. A component starts
// and ends burnt: no key or message material survives construction, Burn or destruction.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cipher {

class TDCP_hash {
  public:
    virtual ~TDCP_hash() = default;
    TDCP_hash(const TDCP_hash&) = delete;
    TDCP_hash& operator=(const TDCP_hash&) = delete;

    const std::string& Algorithm() const { return algorithm_; }
    int32_t HashSize() const { return hashSize_; }
    bool initialized() const { return initialized_; }

    virtual void Init() = 0;
    virtual void Burn() = 0;
    virtual void Update(const void* buffer, size_t count) = 0;
    virtual void Final(void* digest) = 0;
    // The single-byte characters of the text, without a terminator.
    void UpdateStr(std::string_view text) { Update(text.data(), text.size()); }

  protected:
    TDCP_hash(std::string algorithm, int32_t hashSize)
        : algorithm_(std::move(algorithm)), hashSize_(hashSize) {}
    bool initialized_ = false;

  private:
    std::string algorithm_;
    int32_t hashSize_;
};

class TDCP_blockcipher {
  public:
    virtual ~TDCP_blockcipher() = default;
    TDCP_blockcipher(const TDCP_blockcipher&) = delete;
    TDCP_blockcipher& operator=(const TDCP_blockcipher&) = delete;

    const std::string& Algorithm() const { return algorithm_; }
    int32_t BlockSize() const { return blockSize_; }
    int32_t MaxKeySize() const { return maxKeySize_; }
    bool initialized() const { return initialized_; }

    // `iv` null: the starting vector is derived from the key.
    virtual void Init(const void* key, int32_t sizeBits, const void* iv) = 0;
    virtual void Burn() = 0;
    virtual void Reset() = 0;
    virtual void EncryptECB(const void* in, void* out) = 0;
    virtual void DecryptECB(const void* in, void* out) = 0;
    virtual void EncryptCBC(const void* in, void* out, size_t size) = 0;
    virtual void DecryptCBC(const void* in, void* out, size_t size) = 0;

  protected:
    TDCP_blockcipher(std::string algorithm, int32_t blockSize, int32_t maxKeySize)
        : algorithm_(std::move(algorithm)), blockSize_(blockSize), maxKeySize_(maxKeySize) {}
    bool initialized_ = false;

  private:
    std::string algorithm_;
    int32_t blockSize_;
    int32_t maxKeySize_;
};

// Overwrites memory in a way the compiler may not drop as a dead store.
void secureWipe(void* p, size_t n, uint8_t value = 0);

}  // namespace cipher
