// Every writer that replaces a file of the user's: the settings, the file type, the forms list,
// the CIF cleaner, native and text documents and the cipher control's in-place encryption. Each
// goes through one temporary file made exclusively beside its target, so a link planted at a
// name it might use is never followed; a read-only target is refused; a replaced file keeps its
// mode; and a write that fails half-way leaves the old file and no temporary file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "../files/test_support.h"
#include "editor/point_group_table.h"
#include "files/cif_cleaner.h"
#include "files/native_file.h"
#include "files/text_file.h"
#include "platform/errors.h"
#include "shell/filetype.h"
#include "shell/registry.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}
void put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}
unsigned modeOf(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}
// The files of a folder, less the desktop's own cache that the file-type registration updates.
std::set<std::string> names(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename() != "mimeinfo.cache") out.insert(e.path().filename().string());
    return out;
}

// One writer: where it writes in a folder, how to run it (true when it says it wrote), the
// fixed temporary names writers used to take (after the target's name when they begin with
// "." or "_", else in its folder), and the content it finds there (which it rewrites).
struct Writer {
    const char* name;
    std::function<fs::path(const fs::path& folder)> target;
    std::function<bool(const fs::path& target)> write;
    std::vector<std::string> oldTemporaryNames;
    std::string old = "old";
};

fs::path temporaryName(const fs::path& target, const std::string& name) {
    return name[0] == '.' || name[0] == '_' ? fs::path(target.string() + name)
                                            : target.parent_path() / name;
}

std::string bigText() {
    return std::string(20000, 'x');
}

mQV4IMPORT::FileRecord bigRecord() {
    return filestest::cubeRecord(std::string(10000, 'T'));
}

std::vector<Writer> writers() {
    return {
        {"Settings",
         [](const fs::path& d) {
             ::setenv("XDG_CONFIG_HOME", (d / "config").c_str(), 1);
             return fs::path(shell::reg::registryFile());
         },
         [](const fs::path&) {
             shell::reg::saveSettingHKCU(shell::reg::kSettingsKey, "LUF1", bigText());
             return shell::reg::queryValueHKCU(shell::reg::kSettingsKey, "LUF1") == bigText();
         },
         {".new" + std::to_string(::getpid()), ".tmp"}},
        {"FileType",
         [](const fs::path& d) {
             return fs::path(shell::fileTypeFiles((d / "data/").string()).desktopEntry);
         },
         [](const fs::path& t) {
             // the data home is the folder above "applications/"
             return shell::registerFileType(t.parent_path().parent_path().string() + "/",
                                            "/opt/" + bigText() + "/");
         },
         {".new", ".tmp"}},
        {"FormsList",
         [](const fs::path& d) { return d / "forms.ini"; },
         [](const fs::path& t) {
             mQV4EDITOR::FormsIni ini;
             ini.rows.fill(" 1 1 1 " + bigText());
             return mQV4EDITOR::writeFormsIni(t.string(), true, ini);
         },
         {".tmp", ".new"}},
        {"CifCleaner",
         [](const fs::path& d) { return d / "dirty.cif"; },
         [](const fs::path& t) {
             try {
                 mCIF::cleanCIFFile(t.string(), '#');
                 return slurp(t) == "data_x\r\n" + bigText() + "\r\n";
             } catch (const HabError&) {
                 return false;
             }
         },
         {"_", ".tmp"},
         "data_x\n# comment\n" + bigText() + "\n"},
        {"NativeDocument",
         [](const fs::path& d) { return d / "doc.hbr"; },
         [](const fs::path& t) {
             try {
                 mQV4IMPORT::saveNativeFile(t.string(), bigRecord());
                 return true;
             } catch (const HabError&) {
                 return false;
             }
         },
         {".tmp", ".bak"}},
        {"TextDocument",
         [](const fs::path& d) { return d / "doc.qvr"; },
         [](const fs::path& t) {
             try {
                 mQV4IMPORT::writeQVRFile(t.string(), bigRecord());
                 return true;
             } catch (const HabError&) {
                 return false;
             }
         },
         {".tmp", ".new"}},
        {"CipherInPlace",
         [](const fs::path& d) { return d / "sealed.bin"; },
         [](const fs::path& t) {
             try {
                 return mQV4IMPORT::nativeFileContext().cipherControl->EncryptFile(
                            t.string(), "MT7RW") == "success";
             } catch (const HabError&) {
                 return false;
             }
         },
         {".TMP", "00000001.TMP"},
         bigText()},
    };
}

class EveryWriter : public ::testing::TestWithParam<Writer> {
  protected:
    void SetUp() override {
        folder = fs::path(dir.path) / "w";
        fs::create_directories(folder);
        target = GetParam().target(folder);
        fs::create_directories(target.parent_path());
    }
    void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }
    filestest::TempFolder dir;
    filestest::CipherEnvironment cipher;
    fs::path folder, target;
};

TEST_P(EveryWriter, FollowsNoLinkPlantedAtATemporaryName) {
    ASSERT_TRUE(cipher.control);
    const fs::path victim = fs::path(dir.path) / "victim.txt";
    put(victim, "precious");
    put(target, GetParam().old);
    for (const std::string& n : GetParam().oldTemporaryNames)
        fs::create_symlink(victim, temporaryName(target, n));
    EXPECT_TRUE(GetParam().write(target));
    EXPECT_EQ(slurp(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_NE(slurp(target), GetParam().old);
    for (const std::string& n : GetParam().oldTemporaryNames)
        EXPECT_TRUE(fs::is_symlink(temporaryName(target, n))) << n;
}

TEST_P(EveryWriter, RefusesAReadOnlyTargetAndKeepsTheModeOfAReplacedOne) {
    ASSERT_TRUE(cipher.control);
    put(target, GetParam().old);
    ::chmod(target.c_str(), 0444);
    const auto before = names(target.parent_path());
    EXPECT_FALSE(GetParam().write(target));
    EXPECT_EQ(slurp(target), GetParam().old);
    EXPECT_EQ(modeOf(target), 0444u);
    EXPECT_EQ(names(target.parent_path()), before);

    ::chmod(target.c_str(), 0640);
    EXPECT_TRUE(GetParam().write(target));
    EXPECT_NE(slurp(target), GetParam().old);
    EXPECT_EQ(modeOf(target), 0640u);
}

// A write that stops half-way (here the process may not make files longer than 4 kB) keeps
// the file as it was and leaves no temporary file beside it or in the scratch folder.
TEST_P(EveryWriter, FailedWriteLeavesTheOldFileAndNoTemporary) {
    ASSERT_TRUE(cipher.control);
    put(target, GetParam().old);
    const auto before = names(target.parent_path());
    const auto scratchBefore = names(cipher.scratch.path);
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool wrote = GetParam().write(target);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(slurp(target), GetParam().old);
    EXPECT_EQ(names(target.parent_path()), before);
    EXPECT_EQ(names(cipher.scratch.path), scratchBefore);
}

INSTANTIATE_TEST_SUITE_P(Writers, EveryWriter, ::testing::ValuesIn(writers()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
