// The web page's rules without a browser: the link list, typed and searched addresses,
// download names, the picture download through a scripted transfer, the update check's
// verdicts and the wheel's notches.
#include "shell/web_links.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "cipher/crc32.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/testing/scripted.h"
#include "platform/transfer.h"
#include "shell/update_check.h"
#include "shell/web_addresses.h"
#include "shell/wheel.h"

namespace fs = std::filesystem;

namespace {

// Answers from a table; counts the requests.
class TableTransfer : public platform::Transfer {
  public:
    std::map<std::string, platform::Download> replies;
    // Filled before the table is looked up, so refused, missing and oversized addresses are listed
    // too. A test can therefore tell "asked for and failed" from "never asked for" and can check
    // the order of the requests.
    std::vector<std::string> asked;
    // Applies the caller's size limit itself, as a whole-body check after the lookup, so an entry
    // larger than maxBytes fails even though the table holds it. The deadline argument is ignored;
    // the test about deadlines brings its own transfer for that reason.
    platform::Download openURL(const std::string& url, size_t maxBytes, int) override {
        asked.push_back(url);
        auto it = replies.find(url);
        if (it == replies.end()) return {false, {}, "not found"};
        if (it->second.bytes.size() > maxBytes) return {false, {}, "too large"};
        return it->second;
    }
    // Stores a successful reply of n equal bytes. Size decides whether a picture is kept, and the
    // fill byte decides its checksum, so pictures with different fills get different file name
    // prefixes. A second call for the same address replaces the first reply.
    void bytes(const std::string& url, size_t n, uint8_t fill = 0xD8) {
        replies[url] = {true, std::vector<uint8_t>(n, fill), ""};
    }
};

// Gives the prefix expected in front of a saved picture's name: eight lower-case hex digits with
// leading zeros kept. The buffer holds those eight digits and the closing zero byte.
std::string hexCrc(const std::vector<uint8_t>& b) {
    char s[9];
    std::snprintf(s, sizeof s, "%08x", crc32::of(b.data(), b.size()));
    return s;
}

// Gives each test an empty folder and a known global state. The transfer, the web addresses and
// the download limits live outside the fixture, so SetUp puts them in place and TearDown takes
// back the transfer and the limits. The process id in the folder name keeps test programs that run
// side by side apart.
struct Scratch : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("hab-web-" + std::to_string(::getpid()));
    TableTransfer transfer;
    platform::testing::Scripted scripted;
    void SetUp() override {
        // A run that was broken off may have left files behind under the same process id, and they
        // would spoil the exact file lists compared below.
        fs::remove_all(dir);
        fs::create_directories(dir / "download");
        platform::installTransfer(&transfer);
        shell::resetWebAddresses();
        shell::downloadLimits() = {};
    }
    void TearDown() override {
        shell::downloadLimits() = {};
        // The installed pointer refers to a member of this fixture, so it has to be withdrawn
        // before the fixture is destroyed.
        platform::installTransfer(nullptr);
        fs::remove_all(dir);
    }
    // Ends with a slash because the messages checked below show the folder in exactly this form.
    std::string folder() const { return (dir / "download").string() + "/"; }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir / "download"))
            out.push_back(e.path().filename().string());
        // A directory iterator promises no order, so the names are sorted to make whole-list
        // comparisons repeatable.
        std::sort(out.begin(), out.end());
        return out;
    }
};

// ---- link list and addresses ----

TEST_F(Scratch, UrlFileLinesLoseTheirPrefixAndNeedADot) {
    std::ofstream(dir / "url.txt", std::ios::binary)
        << "http://www.mindat.org\r\n  webmineral.com  "
           "\r\nlocalhost\r\n\r\nhttps://secure.example.org/x\n"
           "http://a.example/http://b\n";
    auto list = shell::loadUrlList((dir / "url.txt").string());
    std::vector<std::string> want = {"www.mindat.org", "webmineral.com",
                                     "https://secure.example.org/x", "a.example/b"};
    EXPECT_EQ(list, want);
}

TEST_F(Scratch, MissingUrlFileGivesTheBuiltInListAndEditingWritesTheDefault) {
    const std::string file = (dir / "url.txt").string();
    // Reading a missing file falls back to the built-in links; ensureUrlFile is what creates the
    // file. After that the list has six entries again, now read from disk.
    EXPECT_EQ(shell::loadUrlList(file), shell::webAddresses().builtInLinks);
    EXPECT_EQ(shell::loadUrlList(file).size(), 6u);
    shell::ensureUrlFile(file);
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // Six line feeds for six links mean that the last line is ended too, so a line added by hand
    // at the end starts on its own.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
    EXPECT_NE(text.find("\r\n"), std::string::npos);
    EXPECT_EQ(shell::loadUrlList(file).size(), 6u);
    // An existing list is the user's and stays as it is.
    std::ofstream(file, std::ios::binary) << "mine.example.org\n";
    shell::ensureUrlFile(file);
    EXPECT_EQ(shell::loadUrlList(file), std::vector<std::string>{"mine.example.org"});
}

struct AddressCase {
    const char* name;
    const char* typed;
    const char* address;
};
class LinkAddress : public ::testing::TestWithParam<AddressCase> {};
TEST_P(LinkAddress, PrefixOnlyWhenMissing) {
    EXPECT_EQ(shell::linkAddress(GetParam().typed), GetParam().address);
}
INSTANTIATE_TEST_SUITE_P(
    Typed, LinkAddress,
    ::testing::Values(
        AddressCase{"Bare", "www.mindat.org", "http://www.mindat.org"},
        AddressCase{"WithHttp", "http://www.mindat.org/min-3337.html",
                    "http://www.mindat.org/min-3337.html"},
        AddressCase{"WithHttps", "https://www.mindat.org", "https://www.mindat.org"},
        AddressCase{"UpperCaseScheme", "HTTPS://www.mindat.org", "HTTPS://www.mindat.org"},
        AddressCase{"Blanks", "  rruff.info ", "http://rruff.info"},
        AddressCase{"OtherScheme", "file:///etc/passwd", "http://file:///etc/passwd"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageSearch, WordsArePercentEncoded) {
    // This test has no fixture, so it resets the shared addresses itself; an earlier test could
    // have changed them.
    shell::resetWebAddresses();
    const std::string prefix = shell::webAddresses().imageSearch;
    // Blanks around the words are dropped, while the one between them becomes %20. Characters with
    // a meaning in an address are encoded so that they stay part of the search: "&" becomes %26,
    // "=" %3D and "#" %23. Encoding works byte by byte, so the two UTF-8 bytes of one letter give
    // %C3%A4, and a typed "%" becomes %25.
    EXPECT_EQ(shell::imageSearchAddress("  quartz "), prefix + "quartz");
    EXPECT_EQ(shell::imageSearchAddress("rose quartz&x=1#top"),
              prefix + "rose%20quartz%26x%3D1%23top");
    EXPECT_EQ(shell::imageSearchAddress("Fluorit \xC3\xA4/100%"),
              prefix + "Fluorit%20%C3%A4%2F100%25");
}

// ---- names of downloaded pictures ----

TEST(DownloadNames, LastPieceOfTheAddressAsWritten) {
    // The name is what follows the last slash, with percent codes left undecoded. An address that
    // ends in a slash and an empty address both give an empty name, but text without any slash
    // throws, so callers must be ready for both outcomes.
    EXPECT_EQ(shell::urlFileName("http://h/a/b/pic.jpg"), "pic.jpg");
    EXPECT_EQ(shell::urlFileName("http://h/a/my%20pic.JPG"), "my%20pic.JPG");
    EXPECT_EQ(shell::urlFileName("http://h/dir/"), "");
    EXPECT_EQ(shell::urlFileName(""), "");
    EXPECT_THROW(shell::urlFileName("pic.jpg"), HabError);
}

struct NameCase {
    const char* name;
    const char* file;
    bool plain;
};
class PlainName : public ::testing::TestWithParam<NameCase> {};
TEST_P(PlainName, OnlyNamesThatStayInTheFolder) {
    EXPECT_EQ(shell::isPlainFileName(GetParam().file), GetParam().plain);
}
// "a%2Fb%5C.jpg" is plain because names are used undecoded: its %2F never turns into a real slash.
// Two dots in a row are refused even inside a name, as in "a..b.jpg", and so is a leading dot. The
// backslash is refused although it is an ordinary character in Linux file names.
INSTANTIATE_TEST_SUITE_P(
    Names, PlainName,
    ::testing::Values(
        NameCase{"Picture", "pic.jpg", true}, NameCase{"Encoded", "a%2Fb%5C.jpg", true},
        NameCase{"Empty", "", false}, NameCase{"Dot", ".", false}, NameCase{"DotDot", "..", false},
        NameCase{"Hidden", ".bashrc.jpg", false}, NameCase{"Backslash", "..\\x.jpg", false},
        NameCase{"InnerBackslash", "a\\b.jpg", false}, NameCase{"Slash", "a/b.jpg", false},
        NameCase{"TwoDots", "a..b.jpg", false}, NameCase{"Control", "a\nb.jpg", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The test looks at the end of the whole address, so "a.jpg?x=1" fails because of its query. The
// dot belongs to the ending, which is why "jpg" alone fails too.
TEST(DownloadNames, OnlyJpgEndingsInAnyCase) {
    EXPECT_TRUE(shell::isJpegAddress("http://h/a.jpg"));
    EXPECT_TRUE(shell::isJpegAddress("http://h/a.Jpg"));
    EXPECT_TRUE(shell::isJpegAddress("http://h/a.JPG"));
    EXPECT_FALSE(shell::isJpegAddress("http://h/a.jpeg"));
    EXPECT_FALSE(shell::isJpegAddress("http://h/a.png"));
    EXPECT_FALSE(shell::isJpegAddress("http://h/a.jpg?x=1"));
    EXPECT_FALSE(shell::isJpegAddress("jpg"));
}

// The limit itself is still too small: 2048 bytes are dropped and 2049 are kept. The file list
// then shows that neither the small nor the missing picture left an empty or partial file behind.
TEST_F(Scratch, OnlyRepliesAbove2048BytesAreKept) {
    transfer.bytes("http://h/small.jpg", 2048);
    transfer.bytes("http://h/big.jpg", 2049);
    EXPECT_FALSE(shell::downloadToFile("http://h/small.jpg", folder(), "small.jpg"));
    EXPECT_TRUE(shell::downloadToFile("http://h/big.jpg", folder(), "big.jpg"));
    EXPECT_FALSE(shell::downloadToFile("http://h/missing.jpg", folder(), "missing.jpg"));
    const std::vector<uint8_t> big(2049, 0xD8);
    EXPECT_EQ(files(), std::vector<std::string>{hexCrc(big) + "_big.jpg"});
}

TEST_F(Scratch, UnsafeNamesWriteNothingAnywhere) {
    for (const char* name : {"..", ".", "", "..\\..\\evil.jpg", ".hidden.jpg"}) {
        transfer.bytes("http://h/x.jpg", 5000);
        EXPECT_FALSE(shell::downloadToFile("http://h/x.jpg", folder(), name)) << name;
    }
    EXPECT_TRUE(files().empty());
    // Counts the entries of the parent folder as well, since a name such as "..\\..\\evil.jpg" or
    // ".." could otherwise place a file outside the download folder without showing up in files().
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()),
              1);  // only download/
    // A name that is refused is not even fetched.
    EXPECT_TRUE(transfer.asked.empty());
}

TEST_F(Scratch, APageWithThreeBigAndOneSmallPictureSavesThree) {
    shell::PageContent page;
    // Each picture is filled with the first letter of its name, so the three have different
    // contents and therefore different checksums in their file names.
    for (const char* n : {"a.jpg", "b.Jpg", "c.JPG"}) {
        page.images.push_back(std::string("http://h/img/") + n);
        transfer.bytes(page.images.back(), 5000, static_cast<uint8_t>(n[0]));
    }
    page.images.push_back("http://h/img/d.jpg");
    transfer.bytes("http://h/img/d.jpg", 1500);
    page.images.push_back("http://h/img/e.png");
    transfer.bytes("http://h/img/e.png", 5000);
    // None of the three links may be saved: the first is no picture, the second has a JPEG ending
    // but no "://", and the third ends in ".jpeg". The reply stored for "relative.jpg" would be
    // large enough to keep, so only the address rule keeps it out.
    page.links = {"http://h/page.htm", "relative.jpg", "http://h/img/f.jpeg"};
    transfer.bytes("relative.jpg", 5000);
    std::vector<int> progress;
    int saved = shell::downloadImages("http://h/page.htm", page, folder(),
                                      [&](int p) { progress.push_back(p); });
    EXPECT_EQ(saved, 3);
    ASSERT_EQ(files().size(), 3u);
    for (const char* n : {"a.jpg", "b.Jpg", "c.JPG"})
        EXPECT_TRUE(fs::exists(dir / "download" /
                               (hexCrc(std::vector<uint8_t>(5000, uint8_t(n[0]))) + "_" + n)))
            << n;
    // Not a JPEG, or a link without "://", is never asked for.
    for (const std::string& a : transfer.asked) {
        EXPECT_EQ(a.find(".png"), std::string::npos);
        EXPECT_NE(a, "relative.jpg");
    }
    // Progress counts every address of the page, fetched or not: five images and three links make
    // eight steps of 12.5 percent. Halves are rounded up, so 12.5 gives 13 and 37.5 gives 38. The
    // closing -1 comes after 100 and marks the end.
    EXPECT_EQ(progress, (std::vector<int>{0, 13, 25, 38, 50, 63, 75, 88, 100, -1}));
    ASSERT_EQ(scripted.dialogs.shown.size(), 1u);
    EXPECT_EQ(scripted.dialogs.shown[0].prompt, "3 images downloaded to folder\n" + folder());
    // The busy sign must be switched off as often as it is switched on.
    EXPECT_EQ(scripted.desktop.busyOn, 1);
    EXPECT_EQ(scripted.desktop.busyOff, 1);
}

TEST_F(Scratch, EscStopsAfterTheCurrentPictureAndKeepsWhatIsSaved) {
    shell::PageContent page;
    for (int i = 0; i < 5; ++i) {
        page.images.push_back("http://h/p" + std::to_string(i) + ".jpg");
        transfer.bytes(page.images.back(), 3000, static_cast<uint8_t>(i));
    }
    scripted.desktop.escAfterPolls = 1;  // found at the second poll
    // The first poll finds nothing and the second finds Esc, so two pictures are fetched and
    // saved. The other three are never asked for and are counted as stopped.
    EXPECT_EQ(shell::downloadImages("http://h/", page, folder(), nullptr), 2);
    EXPECT_EQ(files().size(), 2u);
    EXPECT_EQ(transfer.asked.size(), 2u);
    EXPECT_EQ(scripted.frame.panels[1],
              "Download stopped: 2 of 5 pictures saved; not saved: 3 stopped");
}

TEST_F(Scratch, APictureStoppedWhileItComesEndsTheDownloadAtOnce) {
    shell::PageContent page{{"http://h/a.jpg", "http://h/b.jpg", "http://h/c.jpg"}, {}};
    transfer.bytes("http://h/a.jpg", 3000);
    // A stopped transfer ends the whole run, unlike a timeout or an HTTP error, after which the
    // next picture is tried. The reply for c.jpg is ready but never requested; b.jpg and c.jpg
    // together make the "2 stopped" of the status line.
    transfer.replies["http://h/b.jpg"] =
        platform::failedDownload(platform::Download::Failure::stopped, "Stopped");
    transfer.bytes("http://h/c.jpg", 3000);
    EXPECT_EQ(shell::downloadImages("http://h/", page, folder(), nullptr), 1);
    EXPECT_EQ(transfer.asked, (std::vector<std::string>{"http://h/a.jpg", "http://h/b.jpg"}));
    EXPECT_EQ(scripted.frame.panels[1],
              "Download stopped: 1 of 3 pictures saved; not saved: 2 stopped");
}

TEST_F(Scratch, NothingSavedShowsNoMessage) {
    shell::PageContent page{{"http://h/tiny.jpg"}, {}};
    transfer.bytes("http://h/tiny.jpg", 100);
    EXPECT_EQ(shell::downloadImages("http://h/", page, folder(), nullptr), 0);
    EXPECT_TRUE(scripted.dialogs.shown.empty());
    // but the status line says why
    EXPECT_EQ(scripted.frame.panels[1], "0 of 1 pictures saved; not saved: 1 too small");
}

// Every picture that is not saved is counted under its reason; names that could never be a
// file of the folder are not even fetched.
TEST_F(Scratch, StatusLineSaysWhatWasSavedAndWhyNotTheRest) {
    using Failure = platform::Download::Failure;
    // 238 letters and ".jpg" make 242 characters, which is over the limit of 237 that the status
    // line names.
    const std::string longName = std::string(238, 'n') + ".jpg";
    shell::PageContent page{
        {"http://h/a.jpg", "http://h/tiny.jpg", "http://h/gone.jpg", "http://h/broken.jpg",
         "http://h/slow.jpg", "http://h/" + longName, "http://h/.hidden.jpg", "http://h/x.png"},
        {"http://h/moved.jpg", "http://h/huge.jpg"}};
    transfer.bytes("http://h/a.jpg", 5000);
    transfer.bytes("http://h/tiny.jpg", 100);
    transfer.replies["http://h/gone.jpg"] =
        platform::failedDownload(Failure::http, "Not Found", 404);
    transfer.replies["http://h/moved.jpg"] =
        platform::failedDownload(Failure::http, "Not Found", 404);
    transfer.replies["http://h/broken.jpg"] =
        platform::failedDownload(Failure::http, "Server error", 500);
    transfer.replies["http://h/slow.jpg"] =
        platform::failedDownload(Failure::timedOut, "timed out");
    transfer.replies["http://h/huge.jpg"] =
        platform::failedDownload(Failure::tooLarge, "The reply is larger than 50 MB");
    transfer.bytes("http://h/" + longName, 5000);
    // Nine addresses count: eight images without the PNG, plus two links. The reasons must add up
    // to the same total: 1 saved, 1 too small, 3 refused, 1 timed out, 1 too large, 1 unusable
    // name and 1 name too long. Two of the refusals are 404, yet each HTTP code is listed once.
    EXPECT_EQ(shell::downloadImages("http://h/", page, folder(), nullptr), 1);
    EXPECT_EQ(scripted.frame.panels[1],
              "1 of 9 pictures saved; not saved: 1 too small, 3 refused (HTTP 404, 500), 1 timed "
              "out, 1 too large, 1 unusable name, 1 name over 237 characters");
    EXPECT_EQ(scripted.frame.tooltip, scripted.frame.panels[1]);
    EXPECT_EQ(std::count(transfer.asked.begin(), transfer.asked.end(), "http://h/" + longName), 0);
    ASSERT_EQ(scripted.dialogs.shown.size(), 1u);
    EXPECT_EQ(scripted.dialogs.shown[0].prompt, "1 image downloaded to folder\n" + folder());
}

// The longest name kept still leaves room for the writer's temporary name beside it.
TEST_F(Scratch, ThePictureNameAtTheLimitIsSaved) {
    // The four characters taken off make room for ".jpg", so the name is exactly as long as
    // allowed. The limit applies to the name from the address; the saved file's name is nine
    // characters longer, for the eight checksum digits and the underscore.
    const std::string name = std::string(shell::kLongestPictureName - 4, 'n') + ".jpg";
    transfer.bytes("http://h/" + name, 5000);
    EXPECT_EQ(shell::fetchPicture("http://h/" + name, folder(), name).outcome,
              shell::PictureOutcome::saved);
    // One more letter is enough to be refused. The table has no reply for this longer address, yet
    // the outcome is nameTooLong and not a failed request.
    EXPECT_EQ(shell::fetchPicture("http://h/n" + name, folder(), "n" + name).outcome,
              shell::PictureOutcome::nameTooLong);
}

TEST_F(Scratch, AMissingDownloadFolderIsSaidBeforeAnythingIsFetched) {
    shell::PageContent page{{"http://h/a.jpg"}, {}};
    transfer.bytes("http://h/a.jpg", 5000);
    fs::remove_all(dir / "download");
    EXPECT_EQ(shell::downloadImages("http://h/", page, folder(), nullptr), 0);
    EXPECT_TRUE(transfer.asked.empty());
    EXPECT_EQ(scripted.frame.panels[1],
              "No pictures saved: the download folder " + folder() + " is missing");
    EXPECT_TRUE(scripted.dialogs.shown.empty());
}

// The whole download has a deadline: a page of many slow pictures ends by it, each picture
// gets no more than what is left of it, and the status line says why the rest was not tried.
TEST_F(Scratch, TheWholeDownloadEndsByItsDeadline) {
    // Takes 60 ms for each picture and records the deadline it was given, which the table transfer
    // does not do.
    struct Slow final : platform::Transfer {
        std::vector<int> deadlines;
        platform::Download openURL(const std::string&, size_t, int deadlineMs) override {
            deadlines.push_back(deadlineMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            return {true, std::vector<uint8_t>(5000, 0xD8), ""};
        }
    } slow;
    platform::installTransfer(&slow);
    shell::downloadLimits().runMs = 200;
    shell::PageContent page;
    for (int i = 0; i < 10; ++i) page.images.push_back("http://h/p" + std::to_string(i) + ".jpg");
    const int saved = shell::downloadImages("http://h/", page, folder(), nullptr);
    ASSERT_GE(saved, 1);
    // With 60 ms a picture, requests can start at about 0, 60, 120 and 180 ms of the 200, so a
    // fifth is never due. A busy machine only makes the sleeps longer and the count smaller, which
    // is why the lower bound is just one.
    EXPECT_LE(saved, 4);
    ASSERT_EQ(slow.deadlines.size(), size_t(saved));
    EXPECT_LE(slow.deadlines.front(), 200);
    // Each deadline must be strictly smaller than the one before, roughly 200, 140, 80 and 20 ms,
    // because the time already used is taken off. A fixed limit for each picture would let the run
    // go past its end.
    for (size_t i = 1; i < slow.deadlines.size(); ++i)
        EXPECT_LT(slow.deadlines[i], slow.deadlines[i - 1]);
    // The run time is given in whole seconds, and 200 ms reads as 1 second and not as 0.
    EXPECT_EQ(scripted.frame.panels[1],
              "Download stopped after 1 second: " + std::to_string(saved) +
                  " of 10 pictures saved; not saved: " + std::to_string(10 - saved) + " stopped");
    ASSERT_EQ(scripted.dialogs.shown.size(), 1u);
    EXPECT_EQ(scripted.dialogs.shown[0].prompt,
              std::to_string(saved) + " images downloaded to folder\n" + folder());
}

TEST_F(Scratch, ImageSearchResultsAreNotDownloaded) {
    shell::PageContent page{{"http://h/a.jpg"}, {}};
    transfer.bytes("http://h/a.jpg", 5000);
    // The page address alone decides here: the page holds a picture that would otherwise be saved,
    // but its address is one that imageSearchAddress built, so a message takes the place of the
    // download.
    EXPECT_EQ(shell::downloadImages(shell::imageSearchAddress("quartz"), page, folder(), nullptr),
              0);
    ASSERT_EQ(scripted.dialogs.shown.size(), 1u);
    EXPECT_EQ(scripted.dialogs.shown[0].title, "Image Download");
    EXPECT_EQ(scripted.dialogs.shown[0].prompt,
              "Google Images are not automatically downloadable.\nRight-Click at an image and "
              "select 'Save Picture as..'");
    EXPECT_EQ(scripted.dialogs.shown[0].style, platform::vbInformation);
    EXPECT_TRUE(transfer.asked.empty());
    EXPECT_TRUE(files().empty());
}

// ---- the update check ----

// What a first line that is no version number is answered with, before the text itself.
const std::string kNoVersion =
    "- Update Check Failed -\r\n\r\nThe version information does not begin with a version number "
    "(three whole numbers joined by points, such as 1.4.0):\r\n\r\n";

struct UpdateCase {
    const char* name;
    // These are strings and not character pointers as in the tables above, because several
    // expected texts are put together from kNoVersion at run time.
    std::string file;
    std::string shown;
};
class UpdateVerdict : public ::testing::TestWithParam<UpdateCase> {};
TEST_P(UpdateVerdict, AgainstVersion140) {
    EXPECT_EQ(shell::updateText(GetParam().file), GetParam().shown);
}
// The numbers are compared from the left and the first difference decides, so 0.9.9 is older than
// 1.4.0 in spite of its 9. Leading zeros do not count: "01.04.001" is 1.4.1, but it is shown as
// written. A number of thirty digits must still compare as larger, so the parts may not be forced
// into an integer type. Bare line feeds are shown as "\r\n".
INSTANTIATE_TEST_SUITE_P(
    Files, UpdateVerdict,
    ::testing::Values(
        UpdateCase{"Same", "1.4.0\r\nnotes", "- No Update Available -"},
        UpdateCase{"Older", "1.3.9\r\nnotes", "- No Update Available -"},
        UpdateCase{"NewerRevision", "1.4.1\r\nfixes", "- Update Available -\r\n\r\n1.4.1\r\nfixes"},
        UpdateCase{"NewerMinor", "1.5.0", "- Update Available -\r\n\r\n1.5.0"},
        UpdateCase{"NewerMajor", "2.0.0\r\n", "- Update Available -\r\n\r\n2.0.0\r\n"},
        UpdateCase{"OlderMajorHigherMinor", "0.9.9", "- No Update Available -"},
        UpdateCase{"LineFeedsOnly", "1.4.1\nfirst\nsecond",
                   "- Update Available -\r\n\r\n1.4.1\r\nfirst\r\nsecond"},
        UpdateCase{"LeadingZeros", "01.04.001", "- Update Available -\r\n\r\n01.04.001"},
        UpdateCase{"BeyondAnyInteger", "1.4.123456789012345678901234567890",
                   "- Update Available -\r\n\r\n1.4.123456789012345678901234567890"},
        UpdateCase{"TwoNumbers", "1.4\r\nnotes", kNoVersion + "1.4\r\nnotes"},
        UpdateCase{"FourNumbers", "1.4.0.1", kNoVersion + "1.4.0.1"},
        UpdateCase{"HugeExponent", "1e999.0.0\r\nnotes", kNoVersion + "1e999.0.0\r\nnotes"},
        UpdateCase{"Signed", "1.-4.0", kNoVersion + "1.-4.0"},
        UpdateCase{"NotAVersion", "<html>moved</html>", kNoVersion + "<html>moved</html>"}),
    [](const auto& info) { return std::string(info.param.name); });

// Notes of any length: only the first line is read for the version.
TEST(UpdateCheck, LongNotesAfterANewerVersion) {
    std::string notes = "1.5.0\r\n";
    while (notes.size() < 40000) notes += "A release note line of the version file.\r\n";
    // Notes of about 40000 bytes are still shown whole; the cut tested further down needs a longer
    // text.
    EXPECT_EQ(shell::updateText(notes), "- Update Available -\r\n\r\n" + notes);
    // Searching backwards from position 0 can match only at the start, so this checks a prefix.
    // 40000 sevens on one line are a single number and not three, which makes the text no version.
    EXPECT_EQ(shell::updateText(std::string(40000, '7')).rfind(kNoVersion, 0), 0u);
}

// A long reply is shown as an excerpt that says how much was left out: a megabyte of what is
// no version file only as far as it tells what it is, notes after a version at more length,
// cut at a line end and never inside a letter.
TEST(UpdateCheck, OnlyAnExcerptOfALongReplyIsShown) {
    const std::string more = " more bytes not shown)";
    std::string garbage(1u << 20, '\0');
    // Runs through 251 different byte values from 2 to 252, so the text has no zero byte but does
    // contain line ends and bytes that are not valid UTF-8.
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919) % 251 + 2);
    std::string shown = shell::updateText(garbage);
    EXPECT_EQ(shown.rfind(kNoVersion, 0), 0u);
    // The 64 bytes of leeway cover the closing remark about the bytes left out. In the notes case
    // below they cover the 24-byte heading as well.
    EXPECT_LE(shown.size(), kNoVersion.size() + shell::kShownOtherBytes + 64);
    EXPECT_NE(shown.find(more), std::string::npos);

    std::string notes = "1.5.0\r\n";
    while (notes.size() < 200000) notes += "A release note line of the version file.\r\n";
    shown = shell::updateText(notes);
    EXPECT_EQ(shown.rfind("- Update Available -\r\n\r\n1.5.0\r\nA release note", 0), 0u);
    EXPECT_LE(shown.size(), shell::kShownNotesBytes + 64);
    // Finds the blank line before the closing remark. Searching from the end matters, since the
    // last note line brings its own line end, which must stay with the excerpt.
    const size_t end = shown.rfind("\r\n\r\n(");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(shown.substr(end - 7, 7), "file.\r\n");
    // The heading "- Update Available -" and its blank line take 24 bytes, so end - 24 is the
    // length of the excerpt, and the rest of the notes is the number the remark must give. The 5
    // skips the two line ends and the opening bracket.
    EXPECT_EQ(shown.substr(end + 5), std::to_string(notes.size() - (end - 24)) + more);

    // two-byte letters on one long line: the cut falls between two of them
    std::string letters = "<";
    for (int i = 0; i < 3000; ++i) letters += "\xC3\xBC";
    shown = shell::updateText(letters);
    const size_t cut = shown.rfind("\r\n\r\n(");
    ASSERT_NE(cut, std::string::npos);
    // After the single "<" every letter takes two bytes, so the length of the excerpt less one
    // must be even. An odd value would mean that a letter was cut in half.
    EXPECT_EQ((cut - kNoVersion.size() - 1) % 2, 0u);
}

TEST(UpdateCheck, CaptionNamesTheRunningVersion) {
    EXPECT_EQ(shell::updateCaption(), " Update Check   (you have version 1.4.0)");
}

TEST_F(Scratch, AFailedCheckSaysSoInsteadOfOpeningAPage) {
    // The table is still empty, so the request fails with "not found". The text has to carry both
    // the address and that reason.
    std::string text = shell::checkUpdateText("http://h/version.txt");
    EXPECT_EQ(text.rfind("- Update Check Failed -", 0), 0u) << text;
    EXPECT_NE(text.find("http://h/version.txt"), std::string::npos);
    EXPECT_NE(text.find("not found"), std::string::npos);
    transfer.replies["http://h/version.txt"] = {true, {'1'}, ""};
    EXPECT_EQ(shell::checkUpdateText("http://h/version.txt").rfind("- Update Check Failed -", 0),
              0u);
    // The five bytes have no line end, so a file that holds nothing but the version number is
    // enough.
    transfer.replies["http://h/version.txt"] = {true, {'1', '.', '4', '.', '1'}, ""};
    EXPECT_EQ(shell::checkUpdateText("http://h/version.txt"), "- Update Available -\r\n\r\n1.4.1");
    EXPECT_TRUE(scripted.desktop.opened.empty());
}

// ---- the wheel ----

struct WheelCase {
    const char* name;
    std::vector<int> deltas;
    std::vector<int> steps;
};
class Wheel : public ::testing::TestWithParam<WheelCase> {};
TEST_P(Wheel, WholeNotchesOnly) {
    // The caller owns the part of a notch not yet used, and wheelSteps updates it through the
    // reference. It therefore has to live across all turns of one case and start at zero for the
    // next.
    int pending = 0;
    std::vector<int> got;
    for (int d : GetParam().deltas) got.push_back(shell::wheelSteps(pending, d));
    EXPECT_EQ(got, GetParam().steps);
}
// A notch is 120 units. Three pieces of 40 give one step at the third; 150 gives one step and
// leaves 30, so the following 90 completes another. Backwards, three times -50 reaches -150 and
// gives -1. Turning back uses up what was pending: 60, 0, 60 never reaches a notch.
INSTANTIATE_TEST_SUITE_P(
    Turns, Wheel,
    ::testing::Values(WheelCase{"OneNotchAway", {120}, {1}},
                      WheelCase{"OneNotchTowards", {-120}, {-1}},
                      WheelCase{"TwoNotchesAtOnce", {240}, {2}},
                      WheelCase{"TouchpadPieces", {40, 40, 40, 40, 40, 40}, {0, 0, 1, 0, 0, 1}},
                      WheelCase{"TouchpadBackwards", {-50, -50, -50}, {0, 0, -1}},
                      WheelCase{"BackAndForthCancels", {60, -60, 60}, {0, 0, 0}},
                      WheelCase{"RestKeptAcrossNotch", {150, 90}, {1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
