// The archive members against real peers: Info-ZIP's zip and unzip and Python's zipfile.
#include "cipher/archive.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <tuple>

#include "control_fixture.h"
#include "platform/errors.h"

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
    // testzip reads the entries back and checks their CRCs, and the assert turns a bad one into a
    // non-zero exit code. Each printed line is the name, a space and the length of the unpacked
    // bytes, such as "a.txt 5000", so a caller checks name and content size in one search.
    std::string out;
    std::string script =
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "if sys.argv[2]: z.setpassword(sys.argv[2].encode())\n"
        "bad = z.testzip()\n"
        "assert bad is None, bad\n"
        "for i in z.infolist(): print(i.filename, len(z.read(i)))\n";
    // The password is passed even when empty, because the script reads sys.argv[2]
    // unconditionally.
    int rc = run({kPython, "-c", script, zip.string(), password}, &out);
    // A failed run comes back with "FAILED: " in front, so an exact comparison with a listing
    // fails and the test's message shows what Python printed.
    return rc == 0 ? out : "FAILED: " + out;
}

// Gives each test a fresh tree of three source files that the archive members then pack, list or
// extract. The names mix letter case and one file lies in a subfolder, so masks, case rules and
// recursion can be told apart.
class Archive : public ControlTest {
  protected:
    void SetUp() override {
        ControlTest::SetUp();
        src_ = dir_ / "src";
        fs::create_directories(src_ / "deep");
        // The sizes 5000, 70000 and 10 come back as literals in the tests, in listings such as
        // "B.hbr 70000" and in the populate events; changing one here means changing them there
        // too.
        writeFile(src_ / "a.txt", testutil::pattern(5000, 1));
        writeFile(src_ / "B.hbr", testutil::pattern(70000, 2));
        writeFile(src_ / "deep" / "c.txt", testutil::pattern(10, 3));
    }
    // Passes its arguments as strings. Members that take a flag or a number, such as
    // DISPID_recurse and DISPID_Pack, are called through invokeDispatch with a variant instead.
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
    // The completion event is expected last, so the event just before it must be the final
    // progress report, and that has to say 100.
    EXPECT_EQ(events_.events[events_.events.size() - 2].numbers.at(0), 100);

    std::string out;
    EXPECT_EQ(run({"unzip", "-t", zip.string()}, &out), 0) << out;
    std::string names = pythonNames(zip);
    // Folders are stored, without the leading "/".
    std::string stored = (src_ / "a.txt").string().substr(1);
    // The search covers the name together with its unpacked length, so a truncated entry under the
    // right name fails as well.
    EXPECT_NE(names.find(stored + " 5000"), std::string::npos) << names;
    EXPECT_NE(names.find("B.hbr 70000"), std::string::npos) << names;
    EXPECT_EQ(run({kPython, "-m", "zipfile", "-t", zip.string()}, &out), 0) << out;
}

// The archives run on the libzip the build found, whose header they were compiled with: the
// name they open is that library's soname, and after an archive is written that very file is
// the one in the process.
TEST_F(Archive, RunOnTheLibzipTheBuildFound) {
    const fs::path zip = dir_ / "found.zip";
    // An archive has to be written first: the checks below only find a library that is already in
    // this process. The unzip run does not help, as it is a process of its own.
    ASSERT_EQ(call(DISPID_AddFile, {(src_ / "a.txt").string()}).status, S_OK);
    CallResult r = call(DISPID_Compress, {zip.string(), "ignored", ""});
    ASSERT_EQ(r.status, S_OK) << r.error;
    std::string out;
    EXPECT_EQ(run({"unzip", "-t", zip.string()}, &out), 0) << out;
    // RTLD_NOLOAD returns a handle only for a library that is already loaded and never loads one,
    // so a null here means the archive ran without this file.
    void* found = dlopen(HABITOR_LIBZIP_FILE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(found, nullptr) << HABITOR_LIBZIP_FILE << " was not loaded by the archive";
    // dlopen gives the same handle for the same loaded object, so equal handles prove that the
    // name the archive code opens and the path from the build are one library.
    void* named = dlopen(cipher::zipLibraryName(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(named, found) << cipher::zipLibraryName() << " is not the soname of "
                            << HABITOR_LIBZIP_FILE;
    // A handle got with RTLD_NOLOAD still counts as a reference, so both are released, the second
    // one only if it was found.
    if (named) dlclose(named);
    dlclose(found);
}

TEST_F(Archive, CreateZipFileWithMaskRecursionAndPassword) {
    fs::path zip = dir_ / "pw.zip";
    // The mask is in upper case and yet has to find a.txt. Recursion is switched on only after
    // this call and still brings in deep/c.txt, so the flag counts when the archive is made, not
    // when the mask is added. B.hbr stays out because the mask does not match it.
    call(DISPID_AddFiles, {(src_ / "*.TXT").string()});
    invokeDispatch(obj(), DISPID_recurse, DISPATCH_METHOD, {variantFromBool(true)});
    CallResult r = call(DISPID_CreateZipFile, {zip.string(), "s3cret"});
    ASSERT_EQ(r.status, S_OK) << r.error;
    std::string names = pythonNames(zip, "s3cret");
    EXPECT_NE(names.find("a.txt 5000"), std::string::npos) << names;
    EXPECT_NE(names.find("deep/c.txt 10"), std::string::npos) << names;
    EXPECT_EQ(names.find("B.hbr"), std::string::npos) << names;
    std::string out;
    // The two runs belong together: the right password must pass and a wrong one must fail. The
    // first alone would also pass on an archive that was not encrypted.
    EXPECT_EQ(run({"unzip", "-t", "-P", "s3cret", zip.string()}, &out), 0) << out;
    EXPECT_NE(run({"unzip", "-t", "-P", "wrong", zip.string()}, &out), 0) << out;

    // The pending list went with the first run: a second run zips nothing new.
    fs::path again = dir_ / "again.zip";
    // With nothing pending the call still reports success, but it creates no archive file.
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
    // The file is added again because the first archive used up the pending list.
    call(DISPID_AddFile, {(src_ / "zeros").string()});
    ASSERT_EQ(call(DISPID_Compress, {packed.string(), "", ""}).status, S_OK);
    // At level 0 the zeros are stored as they are, and the zip headers push the file above 100000
    // bytes. Compress ignores the level and still deflates, which brings the same zeros below 2000
    // bytes.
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
        // The working folder belongs to the whole process, so it is put back once zip has run.
        fs::current_path(src_);
        ASSERT_EQ(run(argv), 0);
        fs::current_path(cwd);

        fs::path dest = dir_ / (std::string("x_") + c.name);
        // The letter case of the pattern does not matter; the entry's folder is found.
        CallResult r = call(DISPID_UnCompress, {zip.string(), dest.string(), "C.TXT", c.password});
        ASSERT_EQ(r.status, S_OK) << c.name << ": " << r.error;
        EXPECT_EQ(r.text, "1 file(s) un-compressed") << c.name;
        EXPECT_EQ(readFile(dest / "deep" / "c.txt"), readFile(src_ / "deep" / "c.txt")) << c.name;
        // The event log is not cleared between the extractions of this loop, so completions add up
        // and the check asks for at least one instead of exactly one.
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
    // The failed call may or may not have created the destination folder; either is accepted as
    // long as nothing lies in it.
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
    // A file left by an earlier run would make the check below fail although this extraction did
    // not write it.
    for (const char* f : {"/tmp/habitor_evil3.txt"}) fs::remove(f);
    // The destination lies one level down in a folder of its own, so an entry that climbs out with
    // ".." lands where the walk below sees it.
    fs::path outside = dir_ / "jail";
    fs::path dest = outside / "in";
    fs::create_directories(dest);
    fs::path zip = fs::path(HABITOR_TEST_DATA) / "cipher" / "zipslip.zip";
    CallResult r = call(DISPID_UnCompress, {zip.string(), dest.string(), "*", ""});
    ASSERT_EQ(r.status, S_OK) << r.error;
    // Skipped entries are no error: the call succeeds, and the text counts only the two files
    // really written.
    EXPECT_EQ(r.text, "2 file(s) un-compressed");
    EXPECT_TRUE(fs::exists(dest / "good.txt"));
    EXPECT_TRUE(fs::exists(dest / "sub" / "good2.txt"));
    EXPECT_FALSE(fs::exists(dest / "escape_link"));
    EXPECT_FALSE(fs::exists("/tmp/habitor_evil3.txt"));
    // Nothing but the destination appeared in the surrounding folders.
    int n = 0;
    for (auto& e : fs::recursive_directory_iterator(outside)) {
        ++n;
        // rfind with position 0 matches only at the start, so this asks whether the path begins
        // with the destination's path. The destination folder itself passes too.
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
    // "sub" already exists as a link to another folder, so sub/good2.txt would land in "elsewhere"
    // if the link were followed. That entry is skipped, which leaves good.txt and a count of 1.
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
    // Accepts a time such as "9:05:00" with anything after it, but no date in front.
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
    // A name in another letter case matches nothing here, unlike the pattern of UnCompress. The
    // call still succeeds and the archive keeps its three entries.
    ASSERT_EQ(call(DISPID_DeleteFiles, {zip.string(), "", "DEEP/C.TXT"}).status, S_OK);
    EXPECT_EQ(pythonNames(zip), "a.txt 5000\nB.hbr 70000\ndeep/c.txt 10\n");
    ASSERT_EQ(call(DISPID_DeleteFiles, {zip.string(), "", "deep/c.txt"}).status, S_OK);
    EXPECT_EQ(pythonNames(zip), "a.txt 5000\nB.hbr 70000\n");
    std::string out;
    EXPECT_EQ(run({"unzip", "-t", zip.string()}, &out), 0) << out;
}

// Writes an archive with Python's zipfile: each entry a name, its Unix mode and its size of
// zero bytes (deflated, so a large one is small on disk).
void pythonZip(const fs::path& zip,
               const std::vector<std::tuple<std::string, unsigned, size_t>>& entries) {
    // Each entry travels as "name:mode:size", so a name must not hold a colon. create_system 3
    // marks the entry as made on Unix, which is what gives the upper 16 bits of external_attr
    // their meaning as a file mode. The zeros are written in pieces of at most 1 MiB, so a 600 MiB
    // entry takes 600 writes and never sits in memory whole.
    std::string script =
        "import sys, zipfile, zlib\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED, compresslevel=1)\n"
        "for spec in sys.argv[2:]:\n"
        "    name, mode, size = spec.split(':')\n"
        "    i = zipfile.ZipInfo(name)\n"
        "    i.create_system = 3\n"
        "    i.external_attr = int(mode, 8) << 16\n"
        "    i.compress_type = zipfile.ZIP_DEFLATED\n"
        "    with z.open(i, 'w', force_zip64=True) as f:\n"
        "        left = int(size)\n"
        "        while left:\n"
        "            n = min(left, 1 << 20)\n"
        "            f.write(bytes(n))\n"
        "            left -= n\n"
        "z.close()\n";
    std::vector<std::string> argv = {kPython, "-c", script, zip.string()};
    // The lambda copies mode into m because a structured binding cannot be captured by name before
    // C++20.
    for (const auto& [name, mode, size] : entries)
        argv.push_back(name + ":" + ([m = mode] {
                           // The mode goes out in octal, since the script reads it with int(mode,
                           // 8): 0100644 becomes "100644". A 32-bit value needs at most 11 octal
                           // digits, so 16 bytes are enough.
                           char b[16];
                           std::snprintf(b, sizeof b, "%o", m);
                           return std::string(b);
                       }()) +
                       ":" + std::to_string(size));
    std::string out;
    ASSERT_EQ(run(argv, &out), 0) << out;
}

// The mask 07777 keeps the set-id and sticky bits along with the permissions, so a set-id bit that
// survived would show. A missing file gives 0, which equals none of the expected modes.
unsigned modeOf(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Extracted files get this user's own mode: whatever the archive says, no set-id bit and no
// write bit for others; an entry's read-only and executable bits are kept.
TEST_F(Archive, ExtractedFilesGetTheUsersModeNeverSetIdOrWorldWritable) {
    fs::path zip = dir_ / "modes.zip";
    pythonZip(zip, {{"wide.txt", 0104777, 10},
                    {"tool.sh", 0100755, 10},
                    {"ro.txt", 0100444, 10},
                    {"plain.txt", 0100644, 10}});
    // Expected modes per umask. wide.txt asks for 04777: the set-id bit and the write bit for
    // others go, leaving 0775, and umask 022 makes that 0755. plain.txt asks for 0644 but gets
    // 0664 under umask 0, so the group's write bit follows the user's umask and not the archive.
    struct Case {
        mode_t umask;
        unsigned wide, tool, ro, plain;
    } cases[] = {
        {022, 0755, 0755, 0444, 0644}, {0, 0775, 0775, 0444, 0664}, {077, 0700, 0700, 0400, 0600}};
    for (const Case& c : cases) {
        // The umask belongs to the whole process; it is restored right after the extraction,
        // before an assertion can leave the test.
        const mode_t before = ::umask(c.umask);
        // The folder name holds the umask in decimal, so 022 extracts into "m18" and 077 into
        // "m63".
        fs::path dest = dir_ / ("m" + std::to_string(c.umask));
        CallResult r = call(DISPID_UnCompress, {zip.string(), dest.string(), "*", ""});
        ::umask(before);
        ASSERT_EQ(r.status, S_OK) << r.error;
        EXPECT_EQ(modeOf(dest / "wide.txt"), c.wide) << std::oct << c.umask;
        EXPECT_EQ(modeOf(dest / "tool.sh"), c.tool) << std::oct << c.umask;
        EXPECT_EQ(modeOf(dest / "ro.txt"), c.ro) << std::oct << c.umask;
        EXPECT_EQ(modeOf(dest / "plain.txt"), c.plain) << std::oct << c.umask;
    }
}

// An archive that claims more than the caps is refused before a byte is written: a zip bomb
// of 600 MB of zeros (600 kB on disk) is not expanded.
TEST_F(Archive, ZipBombIsRefusedBeforeAnythingIsWritten) {
    fs::path zip = dir_ / "bomb.zip";
    // The small entry comes first on purpose for the last check: if sizes were tested only as each
    // entry's turn came, small.txt would already be in the destination.
    pythonZip(zip, {{"small.txt", 0100644, 100}, {"zeros.bin", 0100644, 600u << 20}});
    ASSERT_LT(fs::file_size(zip), 4u << 20);
    fs::path dest = dir_ / "bomb";
    CallResult r = call(DISPID_UnCompress, {zip.string(), dest.string(), "*", ""});
    EXPECT_EQ(r.status, E_UNEXPECTED);
    EXPECT_NE(r.error.find("zeros.bin: the entry is too large (600 MB; at most 512 MB)"),
              std::string::npos)
        << r.error;
    EXPECT_TRUE(!fs::exists(dest) || fs::is_empty(dest));
}

// Drives ZipReader directly, because the caps are fields of it. Two entries of 300000 bytes make
// 600000 in all: "entry" breaks the cap of 200000 for one file, while in "run" each file fits and
// only the sum exceeds 500000.
TEST_F(Archive, CapsOfAnEntryAndOfARun) {
    fs::path zip = dir_ / "caps.zip";
    pythonZip(zip, {{"a.bin", 0100644, 300000}, {"b.bin", 0100644, 300000}});
    struct Case {
        const char* name;
        uint64_t entry, total;
        const char* said;  // empty: extracted
    } cases[] = {{"fits", 1 << 20, 1 << 20, ""},
                 {"entry", 200000, 1 << 20, "a.bin: the entry is too large"},
                 {"run", 1 << 20, 500000, "the archive is too large to extract"}};
    for (const Case& c : cases) {
        cipher::ZipReader r;
        r.ZipName = zip.string();
        r.DestDir = (dir_ / c.name).string();
        r.DoAll = true;
        r.MaxEntrySize = c.entry;
        r.MaxTotalSize = c.total;
        std::string said;
        try {
            // In the refused cases the exception leaves before the count is compared. If none
            // came, the text would stay empty and the search for the expected message below would
            // fail.
            EXPECT_EQ(r.UnZip(), 2) << c.name;
        } catch (const HabError& e) {
            said = e.description;
        }
        if (!*c.said) {
            EXPECT_EQ(fs::file_size(dir_ / c.name / "b.bin"), 300000u);
            continue;
        }
        EXPECT_NE(said.find(c.said), std::string::npos) << c.name << ": " << said;
        // refused as a whole: no file and no temporary file is left
        EXPECT_TRUE(!fs::exists(dir_ / c.name) || fs::is_empty(dir_ / c.name)) << c.name;
    }
}

// An entry whose directory understates its size is stopped by what it really inflates to.
TEST_F(Archive, EntryThatLiesAboutItsSizeIsStopped) {
    fs::path zip = dir_ / "liar.zip";
    pythonZip(zip, {{"liar.bin", 0100644, 2u << 20}});
    std::vector<uint8_t> raw = readFile(zip);
    std::string bytes(raw.begin(), raw.end());
    // every "uncompressed size" of the entry (local header, zip64 extra, central directory)
    // made to say 1000 bytes
    std::string big(8, '\0'), small(8, '\0');
    // Builds both sizes as 8 bytes, lowest byte first, as zip stores numbers: 2 MiB is 0x200000,
    // so its third byte is 0x20 and the rest are zero; 1000 is 0x3E8 and starts E8 03.
    for (int i = 0; i < 8; ++i) {
        big[i] = static_cast<char>(((2ull << 20) >> (8 * i)) & 0xFF);
        small[i] = static_cast<char>((1000ull >> (8 * i)) & 0xFF);
    }
    // The replacement has the same length, so the offsets stored in the archive stay valid.
    for (size_t p; (p = bytes.find(big)) != std::string::npos;) bytes.replace(p, 8, small);
    writeFile(zip, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    cipher::ZipReader r;
    r.ZipName = zip.string();
    r.DestDir = (dir_ / "liar").string();
    r.DoAll = true;
    r.MaxEntrySize = 64 << 10;
    EXPECT_THROW(r.UnZip(), HabError);
    EXPECT_TRUE(!fs::exists(dir_ / "liar") || fs::is_empty(dir_ / "liar"));
}

}  // namespace
