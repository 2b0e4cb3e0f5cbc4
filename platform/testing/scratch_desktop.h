// ScratchDesktop: a test's own XDG desktop in a scratch folder.
#pragma once
// A desktop of a test's own: the XDG configuration and data folders in a scratch folder, so
// no default application, list or entry of the machine's desktop is asked. Only the MIME
// database (shared-mime-info) is the machine's, reached through a link, since the types of
// files are no choice of the desktop. The environment is put back when the guard goes.
#include <stdlib.h>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace platform::testing {

class ScratchDesktop {
  public:
    // root: a folder of the test's, which outlives the guard.
    explicit ScratchDesktop(const std::string& root) : root_(root) {
        const std::string& mime = mimeOnlyFolder();
        for (size_t i = 0; i < kNames.size(); ++i) {
            const char* v = std::getenv(kNames[i]);
            if (v) saved_[i] = v;
        }
        ::setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (root_ + "/etc").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (root_ + "/share:" + mime).c_str(), 1);
        ::unsetenv("XDG_CURRENT_DESKTOP");
    }
    ~ScratchDesktop() {
        for (size_t i = 0; i < kNames.size(); ++i)
            saved_[i] ? ::setenv(kNames[i], saved_[i]->c_str(), 1) : ::unsetenv(kNames[i]);
    }
    ScratchDesktop(const ScratchDesktop&) = delete;
    ScratchDesktop& operator=(const ScratchDesktop&) = delete;

    std::string path(const std::string& rel) const { return root_ + "/" + rel; }
    void put(const std::string& rel, const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(path(rel)).parent_path());
        std::ofstream(path(rel), std::ios::binary | std::ios::trunc) << text;
    }
    // A shell script of the test's, made executable.
    void script(const std::string& rel, const std::string& body) const {
        put(rel, "#!/bin/sh\n" + body);
        ::chmod(path(rel).c_str(), 0755);
    }
    // An installed application whose Exec is exec, the default for type.
    void defaultApplication(const std::string& type, const std::string& exec) const {
        put("data/applications/test-viewer.desktop",
            "[Desktop Entry]\nType=Application\nName=Test Viewer\nExec=" + exec +
                "\nMimeType=" + type + ";\n");
        put("config/mimeapps.list", "[Default Applications]\n" + type + "=test-viewer.desktop\n");
    }

  private:
    // A data folder that holds nothing but a link to the machine's MIME database, found where
    // the data folders named it first. One for the whole test program: the toolkit keeps the
    // database it found for a while, so the link must not go with one test's scratch folder.
    static const std::string& mimeOnlyFolder() {
        struct Folder {
            std::string path;
            Folder() {
                const char* dirs = std::getenv("XDG_DATA_DIRS");
                std::istringstream in(dirs && *dirs ? dirs : "/usr/local/share:/usr/share");
                std::string mime;
                for (std::string d; mime.empty() && std::getline(in, d, ':');)
                    if (!d.empty() && std::filesystem::exists(d + "/mime/mime.cache"))
                        mime = d + "/mime";
                std::string templ =
                    (std::filesystem::temp_directory_path() / "habitor-mime-XXXXXX").string();
                if (!::mkdtemp(templ.data())) return;
                path = templ;
                std::error_code ec;
                if (!mime.empty())
                    std::filesystem::create_directory_symlink(mime, path + "/mime", ec);
            }
            ~Folder() {
                std::error_code ec;
                if (!path.empty()) std::filesystem::remove_all(path, ec);
            }
        };
        static const Folder folder;
        return folder.path;
    }
    static constexpr std::array<const char*, 5> kNames = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                                                          "XDG_DATA_HOME", "XDG_DATA_DIRS",
                                                          "XDG_CURRENT_DESKTOP"};
    std::string root_;
    std::array<std::optional<std::string>, 5> saved_;
};

}  // namespace platform::testing
