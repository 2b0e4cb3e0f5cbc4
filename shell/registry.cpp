#include "shell/registry.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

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
        if (c == '%') out += "%25";
        else if (c == '\n') out += "%0A";
        else if (c == '\r') out += "%0D";
        else out += c;
    }
    return out;
}

std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            std::string h = s.substr(i + 1, 2);
            if (h == "25") { out += '%'; i += 2; continue; }
            if (h == "0A") { out += '\n'; i += 2; continue; }
            if (h == "0D") { out += '\r'; i += 2; continue; }
        }
        out += s[i];
    }
    return out;
}

Store load() {
    Store st;
    std::ifstream in(registryFile(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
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

// Written beside the target and renamed over it: a failure never loses the old settings.
void store(const Store& st) {
    std::string path = registryFile();
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::string tmp = path + ".new" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return;
        for (const Section& s : st) {
            out << '[' << s.key << "]\n";
            for (const auto& [n, v] : s.values) out << escape(n) << '=' << escape(v) << '\n';
            out << '\n';
        }
        if (!out.flush()) {
            fs::remove(tmp, ec);
            return;
        }
    }
    fs::rename(tmp, path, ec);
    if (ec) fs::remove(tmp, ec);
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

void saveSettingHKCU(const std::string& key, const std::string& name, const std::string& text) {
    Store st = load();
    Section& s = section(st, key);
    for (auto& [n, v] : s.values) {
        if (n == name) {
            v = text;
            store(st);
            return;
        }
    }
    s.values.emplace_back(name, text);
    store(st);
}

std::string queryValueHKCU(const std::string& key, const std::string& name) {
    for (const Section& s : load()) {
        if (s.key != key) continue;
        for (const auto& [n, v] : s.values)
            if (n == name) return v;
    }
    return {};
}

}  // namespace shell::reg
