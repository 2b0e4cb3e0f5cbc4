#include "platform/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "platform/errors.h"
#include "platform/services.h"

namespace fs = std::filesystem;

namespace {

class FileIoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every case is a run of its own: its folder is looked through for leftovers again.
        platform::fileWriting() = {};
        dir = fs::temp_directory_path() / ("habitor_fileio_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }
    std::string read(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    size_t entries() { return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {})); }
    fs::path dir;
};

TEST_F(FileIoTest, ReplacesKeepingModeAndLeavesNoTemporary) {
    fs::path t = dir / "a.txt";
    std::ofstream(t) << "old";
    ::chmod(t.c_str(), 0640);
    platform::writeFileReplacing(t.string(), std::string_view("new content"));
    EXPECT_EQ(read(t), "new content");
    struct stat st {};
    ASSERT_EQ(::stat(t.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(), 1u);
}

TEST_F(FileIoTest, ReadOnlyTargetIsRefusedAndUntouched) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    fs::path t = dir / "ro.hbr";
    std::ofstream(t) << "keep";
    ::chmod(t.c_str(), 0444);
    try {
        platform::writeFileReplacing(t.string(), std::string_view("x"));
        FAIL() << "a read-only file was replaced";
    } catch (const HabError& e) {
        EXPECT_EQ(e.number, err::PermissionDenied);
    }
    EXPECT_EQ(read(t), "keep");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(FileIoTest, ReadOnlyTargetIsRefusedEvenForRoot) {
    // The permission check must not rely on the kernel refusing root: access() answers for
    // the real user, and for root a 0444 file is still one the user marked read-only.
    fs::path t = dir / "ro2.hbr";
    std::ofstream(t) << "keep";
    ::chmod(t.c_str(), 0444);
    EXPECT_THROW(platform::checkWritableTarget(t.string()), HabError);
}

TEST_F(FileIoTest, LinkPlantedAtATemporaryNameIsNotFollowed) {
    fs::path victim = dir / "victim";
    std::ofstream(victim) << "precious";
    fs::path t = dir / "doc.hbn";
    // Plant links at every name a fixed-name writer might use.
    for (const char* suffix : {".tmp", ".tmp~", ".new", ".XXXXXX"})
        fs::create_symlink(victim, dir / ("doc.hbn" + std::string(suffix)));
    platform::writeFileReplacing(t.string(), std::string_view("net"));
    EXPECT_EQ(read(victim), "precious");
    EXPECT_EQ(read(t), "net");
    EXPECT_FALSE(fs::is_symlink(t));
}

TEST_F(FileIoTest, UncommittedWriterRemovesItsTemporary) {
    fs::path t = dir / "scene.pov";
    std::ofstream(t) << "old";
    {
        platform::ReplacingFile f(t.string());
        f.write(std::string_view("half"));
        EXPECT_TRUE(fs::exists(f.tempPath()));
    }
    EXPECT_EQ(read(t), "old");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(FileIoTest, WriterKilledHalfWayLeavesNothingBeside) {
    fs::path t = dir / "doc.hbr";
    std::ofstream(t) << "previous";
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::ReplacingFile f(t.string());
        f.write(std::string(1 << 16, 'x'));
        ::kill(::getpid(), SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(read(t), "previous");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(FileIoTest, LibraryWritingByPathThenCommit) {
    fs::path t = dir / "pic.png";
    platform::ReplacingFile f(t.string());
    std::ofstream(f.tempPath(), std::ios::trunc) << "written by a library";
    f.commit();
    EXPECT_EQ(read(t), "written by a library");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(FileIoTest, ReadErrorsSayWhatHappened) {
    struct Case {
        std::string path;
        int number;
    };
    fs::path big = dir / "big";
    std::ofstream(big) << std::string(2048, 'x');
    try {
        platform::readWholeFile(big.string(), 1024);
        FAIL();
    } catch (const HabError& e) {
        EXPECT_NE(e.description.find("too large"), std::string::npos) << e.description;
    }
    try {
        platform::readWholeFile((dir / "missing").string());
        FAIL();
    } catch (const HabError& e) {
        EXPECT_EQ(e.number, err::FileNotFound);
    }
    EXPECT_THROW(platform::readWholeFile(dir.string()), HabError);
}

TEST(FileDialogText, FilterCaptionShowsPatternsOnce) {
    EXPECT_EQ(platform::filterCaption("Habitor Net Files (*.hbn)", "*.hbn"),
              "Habitor Net Files (*.hbn)");
    EXPECT_EQ(platform::filterCaption("Text", "*.qvr;*.txt"), "Text (*.qvr *.txt)");
    EXPECT_EQ(platform::filterCaption("Text (*.qvr *.txt)", "*.qvr;*.txt"), "Text (*.qvr *.txt)");
    EXPECT_EQ(platform::filterCaption("Quarvel Files (*.hkl,*.qvr,*.txt)", "*.hkl;*.qvr;*.txt"),
              "Quarvel Files (*.hkl *.qvr *.txt)");
    EXPECT_EQ(platform::filterCaption("Crystal (Habitor)", "*.hbr"), "Crystal (Habitor) (*.hbr)");
}

TEST(FileDialogText, SavedNameGetsTheChosenFiltersExtension) {
    const std::string f = "Crystal (*.hbr)|*.hbr|Text (*.qvr)|*.qvr|All Files (*.*)|*.*";
    struct Case {
        std::string typed;
        int index;
        std::string ext;
        std::string expected;
    } cases[] = {
        {"/d/garnet", 1, "", "/d/garnet.hbr"},
        {"/d/garnet_text", 2, "", "/d/garnet_text.qvr"},
        {"/d/garnet", 3, "hbr", "/d/garnet.hbr"},
        {"/d/garnet", 3, "", "/d/garnet"},
        {"/d/garnet.HBR", 2, "", "/d/garnet.HBR"},
        {"/my.folder/garnet", 2, "", "/my.folder/garnet.qvr"},
        {"/d/a.b", 1, "", "/d/a.b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::withFilterExtension(c.typed, f, c.index, c.ext), c.expected) << c.typed;
}

// ---- what a killed writer left ------------------------------------------------------------

// The writer's temporary names are the ones its clean-up looks for.
TEST_F(FileIoTest, TheWritersTemporaryNamesAreKnownAsItsOwn) {
    platform::ReplacingFile f((dir / "doc.hbr").string());
    const std::string temp = fs::path(f.tempPath()).filename().string();
    EXPECT_TRUE(platform::isWriterLeftoverName(temp)) << temp;
    EXPECT_EQ(temp.rfind(".~doc.hbr.", 0), 0u) << temp;
}

struct LeftoverCase {
    const char* name;
    const char* file;
    enum Kind { plainFile, link, folder, readOnly, secondName, beingWritten } kind;
    bool removed;
};
class Leftovers : public ::testing::TestWithParam<LeftoverCase> {};

// Only whole copies of the writer's own naming go; what merely looks like one stays: names
// other programs and people give their files, a file the user made read-only, a second name
// of a file, and a copy another running writer holds.
TEST_P(Leftovers, OnlyTheWritersOwnGo) {
    const fs::path dir =
        fs::temp_directory_path() / ("habitor_leftovers_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const LeftoverCase& c = GetParam();
    const fs::path p = dir / c.file;
    std::ofstream(dir / "elsewhere") << "linked to";
    if (c.kind == LeftoverCase::link)
        fs::create_symlink(dir / "elsewhere", p);
    else if (c.kind == LeftoverCase::folder)
        fs::create_directory(p);
    else if (c.kind == LeftoverCase::secondName)
        fs::create_hard_link(dir / "elsewhere", p);
    else
        std::ofstream(p) << "a whole copy";
    if (c.kind == LeftoverCase::readOnly) ::chmod(p.c_str(), 0444);
    int writer = -1;
    if (c.kind == LeftoverCase::beingWritten) {
        writer = ::open(p.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    }
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec += 1;
    EXPECT_EQ(platform::removeWriterLeftovers(dir.string(), now), c.removed ? 1 : 0);
    EXPECT_EQ(fs::exists(fs::symlink_status(p)), !c.removed);
    std::ifstream kept(dir / "elsewhere");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "linked to");
    if (writer >= 0) ::close(writer);
    fs::remove_all(dir);
}
INSTANTIATE_TEST_SUITE_P(
    Names, Leftovers,
    ::testing::Values(
        LeftoverCase{"Document", ".~doc.hbr.habitor-Ab3xYz", LeftoverCase::plainFile, true},
        LeftoverCase{"Settings", ".~registry.ini.habitor-0a9Z8q", LeftoverCase::plainFile, true},
        LeftoverCase{"UsersBackupNote", ".~notes.backup", LeftoverCase::plainFile, false},
        LeftoverCase{"UsersDraft", ".~thesis.draft2", LeftoverCase::plainFile, false},
        LeftoverCase{"AnotherProgramsCache", ".~cache.sqlite", LeftoverCase::plainFile, false},
        LeftoverCase{"SixLettersAfterAPoint", ".~a.b.c.XYZ123", LeftoverCase::plainFile, false},
        LeftoverCase{"EarlierWritersForm", ".~doc.hbr.Ab3xYz", LeftoverCase::plainFile, false},
        LeftoverCase{"WithoutTheMarks", "doc.hbr.Ab3xYz", LeftoverCase::plainFile, false},
        LeftoverCase{"FiveLetters", ".~doc.hbr.habitor-Ab3xY", LeftoverCase::plainFile, false},
        LeftoverCase{"SevenLetters", ".~doc.hbr.habitor-Ab3xYzQ", LeftoverCase::plainFile, false},
        LeftoverCase{"NotALetter", ".~doc.hbr.habitor-Ab-xYz", LeftoverCase::plainFile, false},
        LeftoverCase{"NoName", ".~.habitor-Ab3xYz", LeftoverCase::plainFile, false},
        LeftoverCase{"WithoutTilde", ".doc.hbr.habitor-Ab3xYz", LeftoverCase::plainFile, false},
        LeftoverCase{"ReadOnly", ".~ro.hbr.habitor-abc123", LeftoverCase::readOnly, false},
        LeftoverCase{"SecondNameOfAFile", ".~doc.hbr.habitor-Ab3xYz", LeftoverCase::secondName,
                     false},
        LeftoverCase{"AnotherCopyWritingIt", ".~doc.hbr.habitor-Ab3xYz", LeftoverCase::beingWritten,
                     false},
        LeftoverCase{"Link", ".~doc.hbr.habitor-Ab3xYz", LeftoverCase::link, false},
        LeftoverCase{"Folder", ".~doc.hbr.habitor-Ab3xYz", LeftoverCase::folder, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A copy made after the cut-off (another copy of the program writing now) is not a leftover.
TEST_F(FileIoTest, ACopyNewerThanTheRunStays) {
    struct timespec before {};
    ::clock_gettime(CLOCK_REALTIME, &before);
    before.tv_sec -= 1;
    std::ofstream(dir / ".~doc.hbr.habitor-Ab3xYz") << "being written";
    EXPECT_EQ(platform::removeWriterLeftovers(dir.string(), before), 0);
    EXPECT_TRUE(fs::exists(dir / ".~doc.hbr.habitor-Ab3xYz"));
}

// A killed run's copy is removed before the first file the run replaces in its folder; one
// that turns up later in the run is no longer looked for there, until the next run.
TEST_F(FileIoTest, EachFolderIsLookedThroughOnceARun) {
    const fs::path leftover = dir / ".~doc.hbr.habitor-Ab3xYz";
    for (const char* run : {"first run", "next run"}) {
        SCOPED_TRACE(run);
        platform::fileWriting() = {};
        // the copies made here count as older than the run
        ::clock_gettime(CLOCK_REALTIME, &platform::fileWriting().runStart);
        platform::fileWriting().runStart.tv_sec += 60;
        std::ofstream(leftover) << "left by a killed run";
        platform::writeFileReplacing((dir / "a.txt").string(), std::string_view("one"));
        EXPECT_FALSE(fs::exists(leftover));
        std::ofstream(leftover) << "left by a killed run";
        platform::writeFileReplacing((dir / "a.txt").string(), std::string_view("two"));
        EXPECT_TRUE(fs::exists(leftover));
    }
}

// The writer's own copy, named for a library that writes by path, is held while it is being
// written: a sweep meanwhile (another copy of the program) leaves it, and the write goes on.
TEST_F(FileIoTest, ACopyBeingWrittenIsNoLeftover) {
    platform::ReplacingFile f((dir / "scene.pov").string());
    std::ofstream(f.tempPath(), std::ios::trunc) << "half a scene";
    struct timespec later {};
    ::clock_gettime(CLOCK_REALTIME, &later);
    later.tv_sec += 60;
    EXPECT_EQ(platform::removeWriterLeftovers(dir.string(), later), 0);
    ASSERT_TRUE(fs::exists(f.tempPath()));
    std::ofstream(f.tempPath(), std::ios::app) << " and the rest";
    f.commit();
    EXPECT_EQ(read(dir / "scene.pov"), "half a scene and the rest");
    EXPECT_EQ(entries(), 1u);
}

// The longest name a file may have still leaves room for the writer's temporary copy.
TEST_F(FileIoTest, TheLongestNameIsWritten) {
    const std::string name = std::string(250, 'n') + ".hbr";
    platform::ReplacingFile f((dir / name).string());
    const std::string temp = fs::path(f.tempPath()).filename().string();
    EXPECT_LE(temp.size(), 255u);
    EXPECT_TRUE(platform::isWriterLeftoverName(temp)) << temp;
    std::ofstream(f.tempPath(), std::ios::trunc) << "x";
    f.commit();
    EXPECT_EQ(read(dir / name), "x");
}

// A missing folder is named as one, never taken for a missing file; a plain file where the
// folder (or one above it) belongs is named as the file it is.
TEST_F(FileIoTest, AFolderThatIsNotThereIsNamed) {
    std::ofstream(dir / "plain") << "the user's";
    const std::string d = dir.string();
    const struct {
        const char* target;
        std::string said;
    } cases[] = {
        {"gone/doc.hbr", "The folder " + d + "/gone/ does not exist"},
        {"gone/deeper/doc.hbr", "The folder " + d + "/gone/deeper/ does not exist"},
        {"plain/doc.hbr", d + "/plain is a file, not a folder"},
        {"plain/deeper/doc.hbr", d + "/plain is a file, not a folder"},
    };
    for (const auto& c : cases) {
        try {
            platform::writeFileReplacing((dir / c.target).string(), std::string_view("x"));
            ADD_FAILURE() << "written into no folder: " << c.target;
        } catch (const HabError& e) {
            EXPECT_EQ(e.number, err::PathNotFound) << c.target;
            EXPECT_EQ(e.description, c.said) << c.target;
        }
    }
    EXPECT_EQ(read(dir / "plain"), "the user's");
}

}  // namespace
