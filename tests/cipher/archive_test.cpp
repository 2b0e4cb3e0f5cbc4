// The archive members against real peers: Info-ZIP's zip and unzip and Python's zipfile.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "control_fixture.h"

namespace fs = std::filesystem;
using namespace com;
using namespace sealkid;
using testutil::readFile;
using testutil::run;
using testutil::writeFile;

namespace {

const char kPython[] = "/usr/bin/python3";

// Entry names of an archive as Python's zipfile lists them, one a line.
std::string pythonNames(const fs::path& zip, const std::string& password = "") {
    std::string out;
    std::string script =
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "if sys.argv[2]: z.setpassword(sys.argv[2].encode())\n"
        "bad = z.testzip()\n"
        "assert bad is None, bad\n"
        "for i in z.infolist(): print(i.filename, len(z.read(i)))\n";
    int rc = run({kPython, "-c", script, zip.string(), password}, &out);
    return rc == 0 ? out : "FAILED: " + out;
}

class Archive : public ControlTest {
  protected:
    void SetUp() override {
        ControlTest::SetUp();
        src_ = dir_ / "src";
        fs::create_directories(src_ / "deep");
        writeFile(src_ / "a.txt", testutil::pattern(5000, 1));
        writeFile(src_ / "B.hbr", testutil::pattern(70000, 2));
        writeFile(src_ / "deep" / "c.txt", testutil::pattern(10, 3));
    }
    CallResult call(DISPID id, std::vector<std::string> args) {
        return callDispatch(obj(), id, args);
    }
    fs::path src_;
};

TEST_F(Archive, CompressedArchivePassesUnzipAndPython) {
    fs::path zip = dir_ / "out.zip";
    ASSERT_EQ(call(DISPID_AddFile, {(src_ / "a.txt").string()}).status, S_OK);
    call(DISPID_AddFile, {(src_ / "B.hbr").string()});
    CallResult r = call(DISPID_Compress, {zip.string(), "ignored", ""});
    ASSERT_EQ(r.status, S_OK) << r.error;
    EXPECT_EQ(events_.count(DISPID_OnCompressComplete), 1);
    ASSERT_GT(events_.count(DISPID_onPercentDone), 0);
    EXPECT_EQ(events_.events[events_.events.size() - 2].numbers.at(0), 100);

    std::string out;
    EXPECT_EQ(run({"unzip", "-t", zip.string()}, &out), 0) << out;
    std::string names = pythonNames(zip);
    // Folders are stored, without the leading "/".
    std::string stored = (src_ / "a.txt").string().substr(1);
    EXPECT_NE(names.find(stored + " 5000"), std::string::npos) << names;
    EXPECT_NE(names.find("B.hbr 70000"), std::string::npos) << names;
    EXPECT_EQ(run({kPython, "-m", "zipfile", "-t", zip.string()}, &out), 0) << out;
}

TEST_F(Archive, CreateZipFileWithMaskRecursionAndPassword) {
    fs::path zip = dir_ / "pw.zip";
    call(DISPID_AddFiles, {(src_ / "*.TXT").string()});
    invokeDispatch(obj(), DISPID_recurse, DISPATCH_METHOD, {variantFromBool(true)});
    CallResult r = call(DISPID_CreateZipFile, {zip.string(), "s3cret"});
    ASSERT_EQ(r.status, S_OK) << r.error;
    std::string names = pythonNames(zip, "s3cret");
    EXPECT_NE(names.find("a.txt 5000"), std::string::npos) << names;
    EXPECT_NE(names.find("deep/c.txt 10"), std::string::npos) << names;
    EXPECT_EQ(names.find("B.hbr"), std::string::npos) << names;
    std::string out;
    EXPECT_EQ(run({"unzip", "-t", "-P", "s3cret", zip.string()}, &out), 0) << out;
    EXPECT_NE(run({"unzip", "-t", "-P", "wrong", zip.string()}, &out), 0) << out;

    // The pending list went with the first run: a second run zips nothing new.
    fs::path again = dir_ / "again.zip";
    r = call(DISPID_CreateZipFile, {again.string(), ""});
    EXPECT_EQ(r.status, S_OK);
    EXPECT_FALSE(fs::exists(again));
    invokeDispatch(obj(), DISPID_recurse, DISPATCH_METHOD, {variantFromBool(false)});
}

TEST_F(Archive, PackLevelReachesCreateZipFileButNotCompress) {
    ASSERT_EQ(invokeDispatch(obj(), DISPID_Pack, DISPATCH_METHOD, {variantFromI4(0)}).status, S_OK);
    writeFile(src_ / "zeros", std::vector<uint8_t>(100000, 0));
    fs::path stored = dir_ / "stored.zip", packed = dir_ / "packed.zip";
    call(DISPID_AddFiles, {(src_ / "zeros").string()});
    ASSERT_EQ(call(DISPID_CreateZipFile, {stored.string(), ""}).status, S_OK);
    call(DISPID_AddFile, {(src_ / "zeros").string()});
    ASSERT_EQ(call(DISPID_Compress, {packed.string(), "", ""}).status, S_OK);
    EXPECT_GT(fs::file_size(stored), 100000u);
    EXPECT_LT(fs::file_size(packed), 2000u);
    invokeDispatch(obj(), DISPID_Pack, DISPATCH_METHOD, {variantFromI4(9)});
}

TEST_F(Archive, ArchivesMadeByZipAreRead) {
    struct Case {
        const char* name;
        const char* password;
    } cases[] = {{"plain.zip", ""}, {"secret.zip", "geheim"}};
    for (const Case& c : cases) {
        fs::path zip = dir_ / c.name;
        std::vector<std::string> argv = {"zip", "-q", "-r"};
        if (*c.password) argv.insert(argv.end(), {"-P", c.password});
        argv.insert(argv.end(), {zip.string(), "a.txt", "deep"});
        // zip stores names relative to the folder it runs in.
        std::string cwd = fs::current_path();
        fs::current_path(src_);
        ASSERT_EQ(run(argv), 0);
        fs::current_path(cwd);

        fs::path dest = dir_ / (std::string("x_") + c.name);
        // The letter case of the pattern does not matter; the entry's folder is found.
        CallResult r = call(DISPID_UnCompress, {zip.string(), dest.string(), "C.TXT", c.password});
        ASSERT_EQ(r.status, S_OK) << c.name << ": " << r.error;
        EXPECT_EQ(r.text, "1 file(s) un-compressed") << c.name;
        EXPECT_EQ(readFile(dest / "deep" / "c.txt"), readFile(src_ / "deep" / "c.txt")) << c.name;
        EXPECT_GE(events_.count(DISPID_OnUnCompressComplete), 1);

        r = call(DISPID_UnCompress, {zip.string(), dest.string(), "a.txt", c.password});
        EXPECT_EQ(r.text, "1 file(s) un-compressed");
        EXPECT_EQ(readFile(dest / "a.txt"), readFile(src_ / "a.txt"));
        // Same modification time as the original, to the two seconds of the format.
        auto delta = fs::last_write_time(dest / "a.txt") - fs::last_write_time(src_ / "a.txt");
        EXPECT_LE(std::chrono::abs(delta), std::chrono::seconds(2));
    }
    // A wrong password fails and leaves no file behind.
    fs::path dest = dir_ / "wrong";
    CallResult r =
        call(DISPID_UnCompress, {(dir_ / "secret.zip").string(), dest.string(), "a.txt", "nein"});
    EXPECT_EQ(r.status, E_UNEXPECTED);
    EXPECT_FALSE(fs::exists(dest / "a.txt"));
    if (fs::exists(dest)) {
        EXPECT_TRUE(fs::is_empty(dest));
    }
    // So does a file that is no archive.
    r = call(DISPID_UnCompress, {(src_ / "a.txt").string(), dest.string(), "a.txt", ""});
    EXPECT_EQ(r.status, E_UNEXPECTED);
    EXPECT_FALSE(r.error.empty());
}

TEST_F(Archive, UnCompressDirSetsTheDestination) {
    fs::path zip = dir_ / "d.zip";
    std::string cwd = fs::current_path();
    fs::current_path(src_);
    ASSERT_EQ(run({"zip", "-q", zip.string(), "a.txt"}), 0);
    fs::current_path(cwd);
    // UnCompress brings its own destination; UnCompressDir only answers success here.
    EXPECT_EQ(call(DISPID_UnCompressDir, {(dir_ / "d").string()}).status, S_OK);
}

TEST_F(Archive, ZipSlipEntriesAreSkippedAndNotCounted) {
    for (const char* f : {"/tmp/habitor_evil3.txt"}) fs::remove(f);
    fs::path outside = dir_ / "jail";
    fs::path dest = outside / "in";
    fs::create_directories(dest);
    fs::path zip = fs::path(HABITOR_TEST_DATA) / "cipher" / "zipslip.zip";
    CallResult r = call(DISPID_UnCompress, {zip.string(), dest.string(), "*", ""});
    ASSERT_EQ(r.status, S_OK) << r.error;
    EXPECT_EQ(r.text, "2 file(s) un-compressed");
    EXPECT_TRUE(fs::exists(dest / "good.txt"));
    EXPECT_TRUE(fs::exists(dest / "sub" / "good2.txt"));
    EXPECT_FALSE(fs::exists(dest / "escape_link"));
    EXPECT_FALSE(fs::exists("/tmp/habitor_evil3.txt"));
    // Nothing but the destination appeared in the surrounding folders.
    int n = 0;
    for (auto& e : fs::recursive_directory_iterator(outside)) {
        ++n;
        EXPECT_EQ(e.path().string().rfind(dest.string(), 0), 0u) << e.path();
    }
    EXPECT_EQ(n, 4);  // in, good.txt, sub, sub/good2.txt
    for (auto& e : fs::directory_iterator(dir_.path()))
        EXPECT_EQ(e.path().filename().string().find("habitor_evil"), std::string::npos);
}

TEST_F(Archive, FolderLinkInTheDestinationIsNotFollowed) {
    fs::path elsewhere = dir_ / "elsewhere", dest = dir_ / "dest";
    fs::create_directories(elsewhere);
    fs::create_directories(dest);
    fs::create_directory_symlink(elsewhere, dest / "sub");
    fs::path zip = fs::path(HABITOR_TEST_DATA) / "cipher" / "zipslip.zip";
    CallResult r = call(DISPID_UnCompress, {zip.string(), dest.string(), "*", ""});
    ASSERT_EQ(r.status, S_OK) << r.error;
    EXPECT_EQ(r.text, "1 file(s) un-compressed");
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(Archive, ViewFilesRaisesOnePopulatePerEntryInOrder) {
    fs::path zip = dir_ / "v.zip";
    std::string cwd = fs::current_path();
    fs::current_path(src_);
    ASSERT_EQ(run({"zip", "-q", zip.string(), "a.txt", "B.hbr", "deep/c.txt"}), 0);
    fs::current_path(cwd);
    ASSERT_EQ(call(DISPID_ViewFiles, {zip.string()}).status, S_OK);
    std::vector<EventLog::Event> pop;
    for (auto& e : events_.events)
        if (e.id == DISPID_OnPopulate) pop.push_back(e);
    ASSERT_EQ(pop.size(), 3u);
    const char* names[] = {"a.txt", "B.hbr", "deep/c.txt"};
    const double sizes[] = {5000, 70000, 10};
    std::regex timeOnly(R"(^\d{1,2}:\d{2}:\d{2}.*$)");
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(pop[i].texts.size(), 2u);
        EXPECT_EQ(pop[i].texts[0], names[i]);
        EXPECT_TRUE(std::regex_match(pop[i].texts[1], timeOnly)) << pop[i].texts[1];
        ASSERT_EQ(pop[i].numbers.size(), 2u);
        EXPECT_EQ(pop[i].numbers[0], sizes[i]);
        EXPECT_GT(pop[i].numbers[1], 0);
    }
    EXPECT_EQ(call(DISPID_ViewFiles, {(dir_ / "none.zip").string()}).status, E_UNEXPECTED);
}

TEST_F(Archive, DeleteFilesMatchesTheFullNameExactly) {
    fs::path zip = dir_ / "del.zip";
    std::string cwd = fs::current_path();
    fs::current_path(src_);
    ASSERT_EQ(run({"zip", "-q", zip.string(), "a.txt", "B.hbr", "deep/c.txt"}), 0);
    fs::current_path(cwd);
    ASSERT_EQ(call(DISPID_DeleteFiles, {zip.string(), "", "DEEP/C.TXT"}).status, S_OK);
    EXPECT_EQ(pythonNames(zip), "a.txt 5000\nB.hbr 70000\ndeep/c.txt 10\n");
    ASSERT_EQ(call(DISPID_DeleteFiles, {zip.string(), "", "deep/c.txt"}).status, S_OK);
    EXPECT_EQ(pythonNames(zip), "a.txt 5000\nB.hbr 70000\n");
    std::string out;
    EXPECT_EQ(run({"unzip", "-t", zip.string()}, &out), 0) << out;
}

}  // namespace
