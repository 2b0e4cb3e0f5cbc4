#include "shell/registry.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "platform/file_io.h"

namespace fs = std::filesystem;

namespace shell::reg {

namespace {

// Keys keep their order of creation, values their order of first writing, so the file
// reads like the program wrote it.
struct Section {
    std::string key;
    std::vector<std::pair<std::string, std::string>> values;
};
using Store = std::vector<Section>;

// Values may hold anything; line ends and "%" are written as %0D, %0A, %25 so a value
// stays on its line and leading or trailing blanks survive.
std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '%')
            out += "%25";
        else if (c == '\n')
            out += "%0A";
        else if (c == '\r')
            out += "%0D";
        else
            out += c;
    }
    return out;
}

std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            std::string h = s.substr(i + 1, 2);
            if (h == "25") {
                out += '%';
                i += 2;
                continue;
            }
            if (h == "0A") {
                out += '\n';
                i += 2;
                continue;
            }
            if (h == "0D") {
                out += '\r';
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// A settings file is a few kilobytes; a huge one is not ours to wade through.
constexpr size_t kMaxRegistryBytes = 4u << 20;

Store parse(std::string_view text) {
    Store st;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(pos, end - pos));
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            st.push_back({line.substr(1, line.size() - 2), {}});
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string::npos || st.empty()) continue;
        st.back().values.emplace_back(unescape(line.substr(0, eq)), unescape(line.substr(eq + 1)));
    }
    return st;
}

// A missing, unreadable or oversized file reads as no values.
Store load() {
    try {
        std::vector<uint8_t> bytes = platform::readWholeFile(registryFile(), kMaxRegistryBytes);
        return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const HabError&) {
        return {};
    }
}

RegistryState g_state;

// Written through the shared replacing writer: a failure never loses the old settings, and
// nothing planted at a temporary name is followed. A failure is kept for the caller to tell.
void store(const Store& st) {
    std::string path = registryFile();
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::string text;
    for (const Section& s : st) {
        text += '[' + s.key + "]\n";
        for (const auto& [n, v] : s.values) text += escape(n) + '=' + escape(v) + '\n';
        text += '\n';
    }
    try {
        platform::writeFileReplacing(path, std::string_view(text));
        g_state.writeFailure.clear();
    } catch (const HabError& e) {
        g_state.writeFailure = e.description;
    }
}

Section& section(Store& st, const std::string& key) {
    for (Section& s : st)
        if (s.key == key) return s;
    st.push_back({key, {}});
    return st.back();
}

}  // namespace

std::string registryFile() {
    const char* cfg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (cfg && *cfg == '/') {
        base = cfg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home ? home : "") + "/.config";
    }
    if (base.back() != '/') base += '/';
    return base + "Habitor/registry.ini";
}

void createKey(const std::string& key) {
    Store st = load();
    for (const Section& s : st)
        if (s.key == key) return;
    section(st, key);
    store(st);
}

void saveSettingsHKCU(const std::string& key,
                      const std::vector<std::pair<std::string, std::string>>& values) {
    Store st = load();
    Section& s = section(st, key);
    for (const auto& value : values) {
        auto it = std::find_if(s.values.begin(), s.values.end(),
                               [&value](const auto& v) { return v.first == value.first; });
        if (it != s.values.end())
            it->second = value.second;
        else
            s.values.push_back(value);
    }
    store(st);
}

void saveSettingHKCU(const std::string& key, const std::string& name, const std::string& text) {
    saveSettingsHKCU(key, {{name, text}});
}

const std::string& lastWriteFailure() {
    return g_state.writeFailure;
}

RegistryState& registryState() {
    return g_state;
}

std::string queryValueHKCU(const std::string& key, const std::string& name) {
    for (const auto& [n, v] : queryValuesHKCU(key))
        if (n == name) return v;
    return {};
}

std::vector<std::pair<std::string, std::string>> queryValuesHKCU(const std::string& key) {
    std::vector<std::pair<std::string, std::string>> values;
    for (Section& s : load())
        if (s.key == key) values.insert(values.end(), s.values.begin(), s.values.end());
    return values;
}

}  // namespace shell::reg
