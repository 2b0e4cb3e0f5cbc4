// A helper program run to its end: its work is done when the call returns, nothing it writes
// reaches the program's own output, and one that is not there is answered with false.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/services.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct RunProgram : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("run_program_test_" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(RunProgram, ReturnsWhenTheProgramHasDoneItsWork) {
    const fs::path out = dir / "done";
    ASSERT_TRUE(platform::runProgramAndWait(
        {"sh", "-c", "sleep 0.2; echo written > \"$0\"", out.string()}));
    EXPECT_EQ(readFile(out), "written\n");
}

TEST_F(RunProgram, ItsOutputGoesNowhere) {
    // Our own output and error output go to a file while the program runs.
    const fs::path caught = dir / "caught";
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = ::dup(1), savedErr = ::dup(2);
    std::FILE* f = std::fopen(caught.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ::dup2(::fileno(f), 1);
    ::dup2(::fileno(f), 2);
    const bool ran = platform::runProgramAndWait({"sh", "-c", "echo out; echo err >&2"});
    ::dup2(savedOut, 1);
    ::dup2(savedErr, 2);
    ::close(savedOut);
    ::close(savedErr);
    std::fclose(f);
    EXPECT_TRUE(ran);
    EXPECT_EQ(readFile(caught), "");
}

TEST_F(RunProgram, AMissingProgramIsFalse) {
    EXPECT_FALSE(platform::runProgramAndWait({"habitor-no-such-helper-program"}));
    EXPECT_FALSE(platform::runProgramAndWait({(dir / "missing").string()}));
    EXPECT_FALSE(platform::runProgramAndWait({}));
}

}  // namespace
