// The encrypted file format and the in-place rewrite: exact bytes both ways, the answers the
// callers see, and an original that survives every failure.
#include "cipher/encrypted_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "cipher/blowfish.h"
#include "platform/errors.h"
#include "test_util.h"
#include "tests/param_names.h"

namespace fs = std::filesystem;
using testutil::readFile;
using testutil::writeFile;

namespace {

// Runs encryptFile and decryptFile on files in a fresh temporary folder and compares the bytes on
// disk, the answer text and the number of completion calls. The tests share one pattern: write
// known bytes, rewrite them in place, read them back. A sealed file is a 32-byte head followed by
// as many bytes as the plain one had. Each call sets up the key in the shared cipher object and
// clears it before returning, so a test that wants to compute expected bytes itself must prepare
// the cipher again.
const fs::path kData = fs::path(HABITOR_TEST_DATA) / "cipher";

// The completion callback counts successful rewrites in both directions, so a test can tell a
// finished job from one that merely answered with a text.
class EncryptedFile : public ::testing::Test {
  protected:
    std::string encrypt(const fs::path& p, const std::string& key) {
        return cipher::encryptFile(bf_, p.string(), key, [this] { ++completions_; });
    }
    std::string decrypt(const fs::path& p, const std::string& key) {
        return cipher::decryptFile(bf_, p.string(), key, [this] { ++completions_; });
    }
    // Only the file itself: no temporary file stays behind.
    void expectOnlyFile(const fs::path& p) {
        int n = 0;
        for (const auto& e : fs::directory_iterator(dir_.path())) {
            ++n;
            EXPECT_EQ(e.path(), p);
        }
        // Exactly one entry is required, so this also fails when the file itself has vanished.
        EXPECT_EQ(n, 1);
    }
    testutil::TempDir dir_;
    cipher::TDCP_blowfish bf_;
    int completions_ = 0;
};

class RoundTrip : public EncryptedFile, public ::testing::WithParamInterface<size_t> {};

TEST_P(RoundTrip, RestoresEveryByteAndGrowsBy32) {
    const size_t n = GetParam();
    // The seed follows the size, so the cases differ in content as well as in length. The sizes
    // lie on both sides of the 8-byte cipher block and of 8192 bytes, where an error in splitting
    // the data would show.
    auto plain = testutil::pattern(n, static_cast<uint32_t>(n) + 1);
    fs::path p = dir_ / "crystal.hbr";
    writeFile(p, plain);

    ASSERT_EQ(encrypt(p, "MT7RW"), "success");
    auto sealed = readFile(p);
    ASSERT_EQ(sealed.size(), n + 32);
    // Smaller sizes are left out because equality proves nothing there: with 0 bytes both sides
    // are empty, and a single byte stays the same whenever its mask byte happens to be zero.
    if (n >= 8) {
        EXPECT_NE(std::vector<uint8_t>(sealed.begin() + 32, sealed.end()), plain);
    }
    EXPECT_FALSE(bf_.initialized()) << "the key must not outlive the call";

    ASSERT_EQ(decrypt(p, "MT7RW"), "success");
    EXPECT_EQ(readFile(p), plain);
    EXPECT_EQ(completions_, 2);
    expectOnlyFile(p);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RoundTrip,
                         ::testing::Values(0, 1, 5, 7, 8, 9, 8191, 8192, 8193, 16385,
                                           3 * 1024 * 1024 + 3),
                         [](const auto& i) { return "Bytes" + std::to_string(i.param); });

TEST_F(EncryptedFile, MatchesAnIndependentImplementationBothWays) {
    // Fixtures written with Python's SHA-1 and another Blowfish (make_fixtures.py).
    struct Case {
        const char* file;
        std::string key;
    } cases[] = {{"plain_MT7RW.enc", "MT7RW"},
                 {"plain_kristall.enc", "Kristall-\xE9\x80"},  // Windows-1252 bytes
                 {"empty_MT7RW.enc", "MT7RW"}};
    auto plain = readFile(kData / "plain.bin");
    ASSERT_FALSE(plain.empty());
    for (const Case& c : cases) {
        auto expected = readFile(kData / c.file);
        // A fixture of exactly 32 bytes is a head without data, so its plain text is the empty
        // file and not plain.bin.
        bool empty = expected.size() == 32;
        fs::path p = dir_ / "f.hbr";
        writeFile(p, empty ? std::vector<uint8_t>{} : plain);
        ASSERT_EQ(encrypt(p, c.key), "success") << c.file;
        EXPECT_EQ(readFile(p), expected) << c.file;

        // Decryption starts from the stored fixture and not from the output above, so two matching
        // errors in encrypting and decrypting cannot cancel each other out.
        writeFile(p, expected);
        ASSERT_EQ(decrypt(p, c.key), "success") << c.file;
        EXPECT_EQ(readFile(p), empty ? std::vector<uint8_t>{} : plain) << c.file;
    }
}

TEST_F(EncryptedFile, FiveBytesAreXoredWithTheEncryptedStartingVector) {
    fs::path p = dir_ / "five";
    std::vector<uint8_t> plain = {'h', 'e', 'l', 'l', 'o'};
    writeFile(p, plain);
    ASSERT_EQ(encrypt(p, "k"), "success");
    auto sealed = readFile(p);
    ASSERT_EQ(sealed.size(), 37u);

    uint8_t check[32];
    // encryptFile has cleared the key, so the cipher is prepared again from the same pass phrase.
    // The call also yields the 32 head bytes that the file must begin with.
    cipher::prepareCipher(bf_, "k", check);
    EXPECT_EQ(std::vector<uint8_t>(sealed.begin(), sealed.begin() + 32),
              std::vector<uint8_t>(check, check + 32));
    // Five bytes fill no block, so the data is one short tail: the starting vector is encrypted
    // and its first five bytes are XORed onto the text. No padding is added, hence 32 + 5 = 37.
    uint8_t e[8];
    bf_.EncryptECB(bf_.iv().data(), e);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(sealed[32 + i], plain[i] ^ e[i]);
}

TEST_F(EncryptedFile, SameContentAndKeyGiveTheSameFile) {
    auto plain = testutil::pattern(1000);
    fs::path a = dir_ / "a", b = dir_ / "b";
    writeFile(a, plain);
    writeFile(b, plain);
    encrypt(a, "pass");
    encrypt(b, "pass");
    EXPECT_EQ(readFile(a), readFile(b));
    // Encrypting twice needs decrypting twice.
    encrypt(a, "pass");
    // A sealed file is treated like any other data, so each pass adds its own head: 1000 + 32 + 32
    // = 1064.
    EXPECT_EQ(readFile(a).size(), 1064u);
    decrypt(a, "pass");
    decrypt(a, "pass");
    EXPECT_EQ(readFile(a), plain);
}

TEST_F(EncryptedFile, WrongKeyAnswersBadKeyAndTouchesNothing) {
    fs::path p = dir_ / "c.hbr";
    writeFile(p, testutil::pattern(5000));
    encrypt(p, "right");
    auto sealed = readFile(p);
    // The encryption above has already counted once; from here the count must stay at zero.
    completions_ = 0;
    EXPECT_EQ(decrypt(p, "wrong"), "Bad Key");
    EXPECT_EQ(readFile(p), sealed);
    EXPECT_EQ(completions_, 0);
    expectOnlyFile(p);
    // A file that was never encrypted stays as it is, so the caller can read it plainly.
    auto plain = testutil::pattern(300, 4);
    // With 300 bytes there is enough to read a head, and it does not match. That makes the answer
    // "Bad Key", while the 20-byte file in the next test throws.
    writeFile(p, plain);
    EXPECT_EQ(decrypt(p, "right"), "Bad Key");
    EXPECT_EQ(readFile(p), plain);
}

TEST_F(EncryptedFile, ShortFileFailsAndStaysUntouched) {
    fs::path p = dir_ / "short";
    auto bytes = testutil::pattern(20);
    writeFile(p, bytes);
    EXPECT_THROW(decrypt(p, "MT7RW"), HabError);
    EXPECT_EQ(readFile(p), bytes);
    // The key must be gone even when the call leaves by an exception.
    EXPECT_FALSE(bf_.initialized());
    expectOnlyFile(p);
}

TEST_F(EncryptedFile, MissingOrUnopenableFiles) {
    // The two directions report the same trouble differently: encryption throws, while decryption
    // returns a text. Callers have to handle both.
    EXPECT_THROW(encrypt(dir_ / "missing", "k"), HabError);
    EXPECT_EQ(decrypt(dir_ / "missing", "k"), "Unable to read file");
    // A folder cannot be opened for writing, not even by root.
    fs::create_directory(dir_ / "sub");
    EXPECT_THROW(encrypt(dir_ / "sub", "k"), HabError);
    EXPECT_EQ(decrypt(dir_ / "sub", "k"), "Unable to read file");
    // A pipe would block the call: only plain files are rewritten.
    ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    EXPECT_THROW(encrypt(dir_ / "pipe", "k"), HabError);
    EXPECT_EQ(decrypt(dir_ / "pipe", "k"), "Unable to read file");
    EXPECT_EQ(completions_, 0);
    EXPECT_TRUE(fs::is_empty(dir_ / "sub"));
}

TEST_F(EncryptedFile, NoTemporaryFileWhereNoneCanBeCreated) {
    // A file that opens for writing in a folder where no file can be created, for root too:
    // this process's name in /proc.
    fs::path p = "/proc/self/comm";
    auto before = readFile(p);
    // Here encryption answers with a text instead of throwing, because the file itself does open
    // and the failure comes later, at the temporary file.
    EXPECT_EQ(encrypt(p, "k"), "Unable to open file.");
    EXPECT_EQ(decrypt(p, "k"), "Unable to read file");
    EXPECT_EQ(readFile(p), before);
    EXPECT_EQ(completions_, 0);
}

TEST_F(EncryptedFile, LinkStaysALinkAndPermissionsStay) {
    fs::path real = dir_ / "real.hbr", link = dir_ / "link.hbr";
    auto plain = testutil::pattern(777);
    writeFile(real, plain);
    ::chmod(real.c_str(), 0640);
    fs::create_symlink(real, link);
    // The rewrite has to follow the link to its target. Putting the new file at the link's own
    // path would replace the link and leave the real file in plain text.
    ASSERT_EQ(encrypt(link, "k"), "success");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFile(real).size(), 777u + 32);
    struct stat st;
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    // st_mode also holds the file type, so the mask keeps just the permission bits for the
    // comparison.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(decrypt(link, "k"), "success");
    EXPECT_EQ(readFile(real), plain);
}

}  // namespace
