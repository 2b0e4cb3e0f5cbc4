// DesktopApp, DesktopCommand, XdgFolders: the desktop's program for a kind of file.
#pragma once
// The desktop's program for a kind of file, found the way the freedesktop.org standards
// lay it down: the MIME applications lists (mimeapps.list) of the configuration and data
// folders, then the installed .desktop entries that name the type; and the command line an
// entry's Exec key makes for one file or address. The program is then started by the
// caller, detached: whether anything shows the file is known at once, and a viewer that
// runs for an hour or ends with an error is nobody's business but its own.
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The folders the XDG Base Directory standard names (without a final "/"), and the
// desktops of XDG_CURRENT_DESKTOP in lower case.
struct XdgFolders {
    std::string configHome;
    std::vector<std::string> configDirs;
    std::string dataHome;
    std::vector<std::string> dataDirs;
    std::vector<std::string> desktops;
    // From XDG_CONFIG_HOME, XDG_CONFIG_DIRS, XDG_DATA_HOME, XDG_DATA_DIRS, XDG_CURRENT_DESKTOP
    // and HOME, with the standard's defaults for those unset or empty.
    static XdgFolders fromEnvironment();
};

// An installed application as its .desktop file describes it.
struct DesktopApp {
    std::string id;    // the desktop file ID: "org.example.Viewer.desktop"
    std::string file;  // the .desktop file
    std::string name;
    std::string exec;  // the Exec key, its value escapes undone
    std::string tryExec;
    std::string icon;
    std::string workingDir;  // Path
    bool terminal = false;
    std::vector<std::string> mimeTypes;
};

// What the desktop starts to open one target: the program (a full path) and its arguments,
// the folder it runs in ("" for ours), and the application's name.
struct DesktopCommand {
    std::vector<std::string> argv;
    std::string workingDir;
    std::string appName;
};

// The command of the desktop's default application for a target of the given types: the
// target's own type first, then its aliases and the types it is a kind of. For each type in
// turn the lists' default applications are tried, then their added associations, then the
// entries whose MimeType names it (minus removed associations); the first one whose program
// is there (and, for an entry run in a terminal, a terminal) is taken. nullopt when none is.
std::optional<DesktopCommand> desktopOpenCommand(const std::vector<std::string>& types,
                                                 const std::string& target,
                                                 const XdgFolders& where);

// Exec of app split as the Desktop Entry standard quotes it, field codes replaced (%f
// %F %u %U the target, %i the icon option, %c the name, %k the entry's file, %% a percent
// sign, the deprecated ones dropped); the target is appended when Exec has no place for it.
// nullopt when Exec is empty or has an unclosed quote.
std::optional<std::vector<std::string>> execArguments(const DesktopApp& app,
                                                      const std::string& target);

// A program by name as the shell would find it on PATH (a name with a "/" as it stands):
// the full path of an executable file, or "" when there is none.
std::string findProgram(const std::string& name);

}  // namespace platform
