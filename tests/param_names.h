// testnames: readable names for the cases of parameterised tables.
#pragma once
// Names for the cases of parameterised tables, so that ctest lists every case by a name a
// reader can find in the table. gtest takes only letters, digits and '_' in a name: a case
// named from its values spells out everything else ("a.txt" gives "aDottxt", the number -2.5
// "Minus2p5").
#include <sstream>
#include <string>
#include <string_view>

namespace testnames {

inline std::string spell(std::string_view text) {
    struct Word {
        char c;
        const char* word;
    };
    static constexpr Word kWords[] = {{'-', "Minus"}, {'+', "Plus"}, {'.', "Dot"}, {',', "Comma"},
                                      {'&', "Amp"},   {'#', "Hash"}, {'%', "Pct"}, {'|', "Bar"},
                                      {'/', "Slash"}, {'\t', "Tab"}, {'\r', "CR"}, {'\n', "LF"}};
    if (text.empty()) return "Empty";
    std::string out;
    for (const char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
            c == '_') {
            out += c;
            continue;
        }
        const char* word = "_";
        for (const Word& w : kWords)
            if (w.c == c) word = w.word;
        out += word;
    }
    return out;
}

// A number as the stream writes it (six significant digits), its decimal point a 'p'.
template <class T>
std::string number(T value) {
    std::ostringstream s;
    s << value;
    std::string text = s.str();
    for (char& c : text)
        if (c == '.') c = 'p';
    return spell(text);
}

// Pieces already spelled out, joined by '_'.
template <class... Pieces>
std::string join(const std::string& first, const Pieces&... rest) {
    std::string out = first;
    ((out += "_", out += rest), ...);
    return out;
}

}  // namespace testnames
