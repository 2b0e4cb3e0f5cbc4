/*
 * Turns a list of MIME types and one target into a command line ready to be started.
 * desktopOpenCommand first gathers the installed entries and the association lists from the given
 * folders, then walks the types in order and hands each candidate to commandFor. That checks that
 * the program exists, has execArguments build the arguments from the entry's Exec text, and puts a
 * terminal in front where the entry wants one. A candidate that fails at any of these steps yields
 * nullopt and the search goes on. Nothing is cached: each call reads the folders and lists afresh,
 * so the results follow what is on disk.
 */
#include "platform/desktop_apps.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/conv.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A key file (.desktop, mimeapps.list) is small; anything larger is not one.
constexpr std::uintmax_t kMostKeyFileBytes = 1 << 20;

using Group = std::map<std::string, std::string>;
using KeyFile = std::map<std::string, Group>;

// An unset variable and an empty one both come back as "", so callers need one test for either.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Empty pieces are dropped, so a closing separator or a doubled one adds nothing: "a;;b;" at ';'
// gives "a" and "b".
std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, separator))
        if (!piece.empty()) out.push_back(piece);
    return out;
}

// The size test keeps the root folder "/" from becoming an empty string.
std::string withoutFinalSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// The value escapes of the Desktop Entry standard; an escape it does not know stays as
// it is, so the Exec quoting below still sees its backslash.
std::string unescapeValue(const std::string& v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is kept as it is.
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        switch (v[++i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                out += '\\';
                out += v[i];
        }
    }
    return out;
}

KeyFile readKeyFile(const std::string& path) {
    KeyFile groups;
    std::error_code ec;
    // A missing file, a folder or an oversized file gives an empty KeyFile, the same as a file
    // without groups. mimeAppsLists counts on this, since it asks for lists that need not exist.
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > kMostKeyFileBytes || ec)
        return groups;
    std::ifstream in(path, std::ios::binary);
    std::string line, group;
    while (std::getline(in, line)) {
        // A file written on Windows leaves a CR at each line's end; tabs count as blanks here.
        line = conv::trim(line, conv::kWhiteSpace);
        if (line.empty() || line[0] == '#') continue;
        // Both brackets are needed, so the line has at least two characters and the substr length
        // cannot wrap. "[]" sets an empty group name, and the keys after it are skipped until the
        // next header.
        if (line.front() == '[' && line.back() == ']') {
            group = line.substr(1, line.size() - 2);
            continue;
        }
        const auto eq = line.find('=');
        if (group.empty() || eq == std::string::npos) continue;
        const std::string key = conv::trim(line.substr(0, eq), conv::kWhiteSpace);
        // Translations ("Name[de]") are not needed to start a program.
        if (key.empty() || key.find('[') != std::string::npos) continue;
        // emplace keeps the first value when a key comes twice in a group, and a group header that
        // comes again adds to the same group. Only the first '=' divides the line, so "Exec=app
        // --x=1" keeps "app --x=1" whole.
        groups[group].emplace(key, conv::trim(line.substr(eq + 1), conv::kWhiteSpace));
    }
    return groups;
}

std::string valueOf(const Group& g, const char* key) {
    const auto it = g.find(key);
    return it == g.end() ? std::string() : it->second;
}

std::vector<std::string> listOf(const Group& g, const std::string& key) {
    const auto it = g.find(key);
    return it == g.end() ? std::vector<std::string>{} : splitAt(unescapeValue(it->second), ';');
}

// The installed entries by desktop file ID: the first folder that has an ID holds it, and
// an entry marked Hidden there hides it everywhere. In folder order, each folder's entries
// by ID, so the choice among associations does not depend on how a folder is listed.
struct Installed {
    std::vector<DesktopApp> apps;
    std::map<std::string, size_t> byId;  // usable entries only
    std::set<std::string> taken;         // every ID seen, hidden ones too
};

// Works folder by folder, the user's own data folder before the system ones: it first collects the
// folder's files sorted by ID, then parses those whose ID is still free.
Installed installedApps(const XdgFolders& where) {
    Installed out;
    std::vector<std::string> dataDirs{where.dataHome};
    dataDirs.insert(dataDirs.end(), where.dataDirs.begin(), where.dataDirs.end());
    for (const std::string& dir : dataDirs) {
        const fs::path base = fs::path(dir) / "applications";
        std::error_code ec;
        if (!fs::is_directory(base, ec)) continue;
        std::map<std::string, std::string> here;  // ID -> file
        // The walk reports errors through ec instead of throwing. A failed step ends this folder's
        // walk, and the files found up to then are still used.
        for (fs::recursive_directory_iterator
                 it(base, fs::directory_options::skip_permission_denied, ec),
             end;
             !ec && it != end; it.increment(ec)) {
            if (it->path().extension() != ".desktop" || !it->is_regular_file(ec)) continue;
            // The ID is the path below "applications" with each '/' made a '-':
            // "applications/kde/viewer.desktop" becomes "kde-viewer.desktop".
            std::string id = it->path().lexically_relative(base).generic_string();
            std::replace(id.begin(), id.end(), '/', '-');
            here.emplace(id, it->path().string());
        }
        for (const auto& [id, file] : here) {
            // The ID is taken before the file is read. An entry that turns out hidden, malformed
            // or without an Exec therefore still blocks the same ID in later folders.
            if (!out.taken.insert(id).second) continue;
            const KeyFile kf = readKeyFile(file);
            const auto g = kf.find("Desktop Entry");
            if (g == kf.end()) continue;
            const Group& e = g->second;
            if (valueOf(e, "Type") != "Application" || valueOf(e, "Hidden") == "true") continue;
            DesktopApp app;
            app.id = id;
            app.file = file;
            app.name = unescapeValue(valueOf(e, "Name"));
            app.exec = unescapeValue(valueOf(e, "Exec"));
            app.tryExec = unescapeValue(valueOf(e, "TryExec"));
            app.icon = unescapeValue(valueOf(e, "Icon"));
            app.workingDir = unescapeValue(valueOf(e, "Path"));
            app.terminal = valueOf(e, "Terminal") == "true";
            app.mimeTypes = listOf(e, "MimeType");
            if (app.exec.empty()) continue;
            // The index is read before push_back, so it is the place the entry is about to get.
            // Indexes stay valid while the vector grows, where pointers into it would not.
            out.byId.emplace(id, out.apps.size());
            out.apps.push_back(std::move(app));
        }
    }
    return out;
}

// The MIME applications lists, the most important first.
std::vector<KeyFile> mimeAppsLists(const XdgFolders& where) {
    std::vector<KeyFile> lists;
    // Within a folder the lists named for a desktop come before the plain one, in the order of
    // where.desktops: with "ubuntu" and "gnome" that is ubuntu-mimeapps.list, gnome-mimeapps.list,
    // mimeapps.list.
    auto add = [&](const std::string& dir, bool legacy) {
        for (const std::string& d : where.desktops)
            lists.push_back(readKeyFile(dir + "/" + d + "-mimeapps.list"));
        lists.push_back(readKeyFile(dir + "/mimeapps.list"));
        // The older name of the defaults, still read by the desktop's own tools.
        if (legacy) lists.push_back(readKeyFile(dir + "/defaults.list"));
    };
    add(where.configHome, false);
    for (const std::string& d : where.configDirs) add(d, false);
    add(where.dataHome + "/applications", true);
    for (const std::string& d : where.dataDirs) add(d + "/applications", true);
    return lists;
}

// Gives nullopt, never an error, when the entry cannot be used here, so the caller can move on to
// the next candidate.
std::optional<DesktopCommand> commandFor(const DesktopApp& app, const std::string& target) {
    if (!app.tryExec.empty() && findProgram(app.tryExec).empty()) return std::nullopt;
    auto argv = execArguments(app, target);
    if (!argv) return std::nullopt;
    const std::string program = findProgram(argv->front());
    if (program.empty()) return std::nullopt;
    // The bare name gives way to the full path just found, so the program started is the very one
    // that was checked.
    argv->front() = program;
    if (app.terminal) {
        const std::string terminal = findProgram("x-terminal-emulator");
        if (terminal.empty()) return std::nullopt;
        // The entry's own command follows "-e": {"/usr/bin/vim", "a.txt"} becomes {terminal, "-e",
        // "/usr/bin/vim", "a.txt"}.
        argv->insert(argv->begin(), {terminal, "-e"});
    }
    return DesktopCommand{std::move(*argv), app.workingDir, app.name};
}

// The field codes inside one argument's text; targetUsed is set when one took the target.
std::string expandInline(const std::string& arg, const DesktopApp& app, const std::string& target,
                         bool& targetUsed) {
    // One pass over arg, and inserted text is not scanned again: a target named "50%f.txt" comes
    // through unchanged. The result stays one argument, so "--file=%f" with "/tmp/a b" gives
    // "--file=/tmp/a b".
    std::string out;
    for (size_t i = 0; i < arg.size(); ++i) {
        if (arg[i] != '%' || i + 1 == arg.size()) {
            out += arg[i];
            continue;
        }
        switch (arg[++i]) {
            case '%':
                out += '%';
                break;
            case 'f':
            case 'F':
            case 'u':
            case 'U':
                out += target;
                targetUsed = true;
                break;
            case 'c':
                out += app.name;
                break;
            case 'k':
                out += app.file;
                break;
            case 'i':
                // Inside a longer or quoted argument only the icon name is put in; the separate
                // "--icon" argument comes from execArguments, for an unquoted %i standing alone.
                out += app.icon;
                break;
            default:
                break;  // deprecated or unknown: dropped
        }
    }
    return out;
}

}  // namespace

XdgFolders XdgFolders::fromEnvironment() {
    XdgFolders f;
    const std::string home = env("HOME");
    auto orDefault = [](std::string v, const std::string& fallback) {
        return v.empty() ? fallback : v;
    };
    f.configHome = withoutFinalSlash(orDefault(env("XDG_CONFIG_HOME"), home + "/.config"));
    f.dataHome = withoutFinalSlash(orDefault(env("XDG_DATA_HOME"), home + "/.local/share"));
    // The order of the folders is kept, because it is their order of importance in the searches.
    for (const std::string& d : splitAt(orDefault(env("XDG_CONFIG_DIRS"), "/etc/xdg"), ':'))
        f.configDirs.push_back(withoutFinalSlash(d));
    for (const std::string& d :
         splitAt(orDefault(env("XDG_DATA_DIRS"), "/usr/local/share/:/usr/share/"), ':'))
        f.dataDirs.push_back(withoutFinalSlash(d));
    for (std::string d : splitAt(env("XDG_CURRENT_DESKTOP"), ':')) {
        // tolower is defined only for unsigned char values and EOF, so a plain char that may be
        // negative is cast first. The lower case matches the list file names: "GNOME" leads to
        // "gnome-mimeapps.list".
        for (char& c : d) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        f.desktops.push_back(d);
    }
    return f;
}

// Splits Exec into pieces first and replaces field codes afterwards, so blanks or quotes in the
// target, name or file path can neither split an argument nor open a quotation.
std::optional<std::vector<std::string>> execArguments(const DesktopApp& app,
                                                      const std::string& target) {
    struct Piece {
        std::string text;
        // Set when any part of the piece was in quotes. It keeps an argument that is empty on
        // purpose, written "", from being dropped below.
        bool quoted = false;
    };
    std::vector<Piece> pieces;
    bool inQuotes = false, inPiece = false;
    const std::string& e = app.exec;
    for (size_t i = 0; i < e.size(); ++i) {
        const char c = e[i];
        if (!inQuotes && (c == ' ' || c == '\t' || c == '\n')) {
            inPiece = false;
            continue;
        }
        // A piece opens before its character is looked at, so "" alone still makes one. Quoted and
        // bare text that touch join into one piece: a"b c"d gives "ab cd".
        if (!inPiece) {
            pieces.emplace_back();
            inPiece = true;
        }
        if (c == '"') {
            inQuotes = !inQuotes;
            pieces.back().quoted = true;
        } else if (inQuotes && c == '\\' && i + 1 < e.size() &&
                   std::string_view("\"`$\\").find(e[i + 1]) != std::string_view::npos) {
            // Stepping over the escaped character here keeps an escaped quote from ending the
            // quotation.
            pieces.back().text += e[++i];
        } else {
            pieces.back().text += c;
        }
    }
    if (inQuotes || pieces.empty()) return std::nullopt;

    std::vector<std::string> argv;
    bool targetUsed = false;
    for (const Piece& p : pieces) {
        if (!p.quoted && (p.text == "%f" || p.text == "%F" || p.text == "%u" || p.text == "%U")) {
            argv.push_back(target);
            targetUsed = true;
        } else if (!p.quoted && p.text == "%i") {
            // Without an icon the code leaves no argument at all, not a lone "--icon".
            if (!app.icon.empty()) argv.insert(argv.end(), {"--icon", app.icon});
        } else {
            std::string arg = expandInline(p.text, app, target, targetUsed);
            // A deprecated field code standing alone leaves no argument behind.
            if (!arg.empty() || p.quoted) argv.push_back(std::move(arg));
        }
    }
    // Field codes may have left nothing, or the first piece may be an empty "": either way there
    // is no program to run. commandFor relies on this when it reads argv->front().
    if (argv.empty() || argv.front().empty()) return std::nullopt;
    if (!targetUsed) argv.push_back(target);
    return argv;
}

std::string findProgram(const std::string& name) {
    // The check for a regular file matters because access with X_OK also succeeds on a folder that
    // may be searched. stat follows links, so a link to a program counts.
    auto runnable = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
               ::access(path.c_str(), X_OK) == 0;
    };
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return runnable(name) ? name : std::string();
    std::string path = env("PATH");
    if (path.empty()) path = "/usr/local/bin:/usr/bin:/bin";
    // The first match in PATH order wins. Empty PATH entries are skipped by splitAt and do not
    // stand for the current folder.
    for (const std::string& dir : splitAt(path, ':')) {
        const std::string candidate = withoutFinalSlash(dir) + "/" + name;
        if (runnable(candidate)) return candidate;
    }
    return {};
}

std::optional<DesktopCommand> desktopOpenCommand(const std::vector<std::string>& types,
                                                 const std::string& target,
                                                 const XdgFolders& where) {
    const Installed installed = installedApps(where);
    const std::vector<KeyFile> lists = mimeAppsLists(where);
    // An ID that is named in a list but not installed, or whose program is missing, only ends this
    // one attempt.
    auto tryId = [&](const std::string& id) -> std::optional<DesktopCommand> {
        const auto it = installed.byId.find(id);
        if (it == installed.byId.end()) return std::nullopt;
        return commandFor(installed.apps[it->second], target);
    };
    // Joins the IDs that all lists give for the type, the most important list first. An ID may
    // occur twice; it is then simply tried again.
    auto entries = [&](const char* group, const std::string& type) {
        std::vector<std::string> ids;
        for (const KeyFile& list : lists)
            if (const auto g = list.find(group); g != list.end())
                for (const std::string& id : listOf(g->second, type)) ids.push_back(id);
        return ids;
    };
    // The order of types outweighs the kind of association: an entry that merely names the first
    // type is taken before the default application of the second.
    for (const std::string& type : types) {
        for (const std::string& id : entries("Default Applications", type))
            if (auto c = tryId(id)) return c;
        // Removed associations filter the two searches below, not the defaults already tried
        // above.
        const std::vector<std::string> removed = entries("Removed Associations", type);
        auto wanted = [&](const std::string& id) {
            return std::find(removed.begin(), removed.end(), id) == removed.end();
        };
        for (const std::string& id : entries("Added Associations", type))
            if (wanted(id))
                if (auto c = tryId(id)) return c;
        // Last resort, in the order installedApps built: the user's folder first, then by ID
        // within each folder.
        for (const DesktopApp& app : installed.apps)
            if (wanted(app.id) &&
                std::find(app.mimeTypes.begin(), app.mimeTypes.end(), type) != app.mimeTypes.end())
                if (auto c = commandFor(app, target)) return c;
    }
    return std::nullopt;
}

}  // namespace platform
