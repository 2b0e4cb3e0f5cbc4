// Two copies of the program run by one user, with the same per-user folders, each saving or
// opening its own document (same size, other title) hundreds of times at the same moment.
// Each copy is a real process (document_copy) going through the program's own start and
// native-file reader and writer; neither may ever read the other's document back, nor be
// refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A started copy: its input (the starting signal) and its output (its report).
struct Copy {
    pid_t pid = -1;
    int in = -1;
    int out = -1;
    std::string said;
};

std::string readLine(int fd) {
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

std::string readRest(int fd) {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    return text;
}

Copy start(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    int toCopy[2];
    int fromCopy[2];
    EXPECT_EQ(::pipe2(toCopy, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(fromCopy, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toCopy[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromCopy[1], 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    Copy c;
    EXPECT_EQ(::posix_spawn(&c.pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toCopy[0]);
    ::close(fromCopy[1]);
    c.in = toCopy[1];
    c.out = fromCopy[0];
    return c;
}

struct TwoCopies : ::testing::TestWithParam<const char*> {};

TEST_P(TwoCopies, NeitherEverGetsTheOthersDocumentNorIsRefused) {
    const std::string mode = GetParam();
    filestest::TempFolder home;
    const std::string h = home.path;
    fs::create_directories(h + "data/Habitor/data");
    // The runtime folder on a memory disk where there is one, as a desktop session has it.
    std::string run = h + "run";
    if (fs::is_directory("/dev/shm")) {
        std::string made = "/dev/shm/hab-run-XXXXXX";
        if (::mkdtemp(made.data())) run = made;
    }
    fs::create_directories(run);
    ::chmod(run.c_str(), 0700);
    struct RemovedAtEnd {
        std::string path;
        ~RemovedAtEnd() { fs::remove_all(path); }
    } runRemoved{run};
    // The user's whole environment but the folders, which both copies share.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("XDG_", 0) != 0 && v.rfind("HOME=", 0) != 0 && v.rfind("TMPDIR=", 0) != 0)
            env.push_back(v);
    }
    for (const char* s :
         {"HOME=", "XDG_CONFIG_HOME=config", "XDG_DATA_HOME=data", "XDG_CACHE_HOME=cache"}) {
        std::string v = s;
        const size_t eq = v.find('=') + 1;
        env.push_back(v.substr(0, eq) + h + v.substr(eq));
    }
    env.push_back("XDG_RUNTIME_DIR=" + run);
    const std::string exe = filestest::exeFolder() + "document_copy";
    constexpr int kTimes = 300;
    std::array<Copy, 2> copies;
    for (int i = 0; i < 2; ++i) {
        // Same size, other title; each its own file in the user's data folder.
        const std::string title = i == 0 ? "Copy A" : "Copy B";
        copies[i] = start({exe, mode, h + "data/Habitor/data/" + (i == 0 ? "a.hbr" : "b.hbr"),
                           title, std::to_string(kTimes)},
                          env);
    }
    for (Copy& c : copies) ASSERT_EQ(readLine(c.out), "ready");
    for (Copy& c : copies) ASSERT_EQ(::write(c.in, "go\n", 3), 3);
    for (Copy& c : copies) {
        c.said = readRest(c.out);
        int status = 0;
        ASSERT_EQ(::waitpid(c.pid, &status, 0), c.pid);
        ::close(c.in);
        ::close(c.out);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.said;
        EXPECT_EQ(c.said.substr(0, c.said.find('\n')),
                  std::to_string(kTimes) + " " + mode + "s: 0 mixed, 0 refused");
    }
}

INSTANTIATE_TEST_SUITE_P(SameFolders, TwoCopies, ::testing::Values("save", "open"),
                         [](const auto& info) { return std::string(info.param) + "s"; });

}  // namespace
