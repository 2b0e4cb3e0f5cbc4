// The download's CRC-32 names against zlib's crc32 and the texts of the checksum class.
#include "shell/crc32.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "platform/errors.h"

namespace fs = std::filesystem;

namespace {

// Checks the checksum class against zlib's crc32 over a table of byte patterns, then against fixed
// strings, a sum with a leading zero, and files on disk. Each table entry goes through both the
// hex and the decimal text form, with the expected text rebuilt here from zlib's number. The file
// test ties the path-taking calls to the byte-taking ones and expects an error for a missing path.
std::vector<uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

// The name becomes the suffix of the generated test's name, so it must be unique and hold only
// letters, digits or underscores.
struct Input {
    const char* name;
    std::vector<uint8_t> bytes;
};

std::vector<Input> inputs() {
    std::vector<uint8_t> all(256), big(100000), zeros(4096, 0), ones(1000, 0xFF);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    return {{"Empty", {}},
            {"OneByte", {0x61}},
            {"Abc", bytesOf("abc")},
            {"Digits", bytesOf("123456789")},
            {"AllByteValues", all},
            {"Zeros", zeros},
            {"Ones", ones},
            {"Pseudorandom100k", big},
            {"Text", bytesOf("The quick brown fox jumps over the lazy dog")}};
}

class Crc32Table : public ::testing::TestWithParam<Input> {};

TEST_P(Crc32Table, MatchesZlib) {
    const auto& in = GetParam();
    uLong z = crc32(0L, Z_NULL, 0);
    // For the empty input data() may be null; zlib then returns its start value 0, which is also
    // the sum of no bytes.
    z = crc32(z, in.bytes.data(), static_cast<uInt>(in.bytes.size()));
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08lx", z);
    shell::clCRC32 c;
    EXPECT_EQ(c.GetCrc32HexStringBytes(in.bytes), hex);
    // The decimal form is the signed 32-bit value cut to its last eight characters, zero-padded if
    // shorter. "123456789" sums to 0xcbf43926, which is -873187034 signed, so sign and leading 8
    // drop out and "73187034" remains.
    std::string lng = "00000000" + std::to_string(static_cast<int32_t>(static_cast<uint32_t>(z)));
    EXPECT_EQ(c.GetCrc32LngStringBytes(in.bytes), lng.substr(lng.size() - 8));
}

INSTANTIATE_TEST_SUITE_P(Inputs, Crc32Table, ::testing::ValuesIn(inputs()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Crc32, TheDocumentedExamples) {
    shell::clCRC32 c;
    EXPECT_EQ(c.GetCrc32HexStringBytes(bytesOf("abc")), "352441c2");
    EXPECT_EQ(c.GetCrc32LngStringBytes(bytesOf("abc")), "91568578");
    EXPECT_EQ(c.GetCrc32HexStringBytes(bytesOf("123456789")), "cbf43926");
    EXPECT_EQ(c.GetCrc32LngStringBytes(bytesOf("123456789")), "73187034");
    EXPECT_EQ(c.GetCrc32HexStringBytes({}), "00000000");
}

TEST(Crc32, SmallSumsKeepTheirLeadingZeros) {
    // A sum below 0x10000000 must still give eight digits; search a short input that has one.
    shell::clCRC32 c;
    // No upper bound: the loop ends at the first sum whose top hex digit is 0.
    for (uint32_t i = 0;; ++i) {
        std::vector<uint8_t> b = {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16)};
        if (crc32(0L, b.data(), 3) < 0x10000000u) {
            std::string h = c.GetCrc32HexStringBytes(b);
            EXPECT_EQ(h.size(), 8u);
            EXPECT_EQ(h[0], '0');
            char want[9];
            std::snprintf(want, sizeof want, "%08lx", crc32(0L, b.data(), 3));
            EXPECT_EQ(h, want);
            break;
        }
    }
}

TEST(Crc32, FileAndBytesAgreeAndAMissingFileRaises) {
    fs::path dir = fs::temp_directory_path() / ("hab-crc-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<uint8_t> data(200000);
    // i * 7 alone repeats every 256 bytes; adding i >> 9 makes neighbouring 512-byte blocks
    // differ.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
    // The temporary stream is destroyed at the end of the statement, so the file is closed before
    // it is read.
    std::ofstream(dir / "pic.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), data.size());
    std::ofstream(dir / "empty.jpg").flush();
    shell::clCRC32 c;
    EXPECT_EQ(c.GetCrc32HexString((dir / "pic.jpg").string()), c.GetCrc32HexStringBytes(data));
    EXPECT_EQ(static_cast<uint32_t>(c.GetCrc32((dir / "pic.jpg").string())),
              static_cast<uint32_t>(crc32(0L, data.data(), static_cast<uInt>(data.size()))));
    EXPECT_EQ(c.GetCrc32((dir / "empty.jpg").string()), 0);
    EXPECT_EQ(c.GetCrc32HexString((dir / "empty.jpg").string()), "00000000");
    try {
        c.GetCrc32((dir / "none.jpg").string());
        // Records the failure without leaving the test, so the directory is still removed.
        ADD_FAILURE() << "no error for a missing file";
    } catch (const HabError& e) {
        EXPECT_EQ(e.number, err::FileNotFound);
    }
    fs::remove_all(dir);
}

}  // namespace
