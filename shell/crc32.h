// clCRC32: the CRC-32 class that names downloads.
#pragma once
// The CRC-32 of a byte array or of a whole file as the picture download names its files:
// eight lower-case hexadecimal digits, or the signed value in decimal. The sums come from
// the program's one CRC-32 core (cipher/crc32.h).
#include <cstdint>
#include <string>
#include <vector>

namespace shell {

class clCRC32 {
  public:
    // HabError "File not found" (53) for a missing file; an empty file gives 0.
    int32_t GetCrc32(const std::string& fileName) const;
    std::string GetCrc32HexString(const std::string& fileName) const;
    std::string GetCrc32HexStringBytes(const std::vector<uint8_t>& bytes) const;
    // The signed value in decimal with "00000000" in front, cut to its last 8 characters.
    std::string GetCrc32LngStringBytes(const std::vector<uint8_t>& bytes) const;

  private:
    static uint32_t fileCrc(const std::string& fileName);
};

}  // namespace shell
