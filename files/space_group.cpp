/*
 * Reduces space-group numbers, Hermann-Mauguin symbols and Hall symbols to a position in kNames,
 * with 0 meaning failure throughout. A number is looked up in ranges. A Hermann-Mauguin symbol is
 * cut into directions by takeDirection, with readings trying the alternatives when there are no
 * blanks, and classify matches the resulting list. A Hall symbol is turned into rotation matrices,
 * which are multiplied out to the full group and recognised by how many operations of each kind it
 * holds. Translations are dropped on both symbol paths, since they do not affect the point group.
 */
#include "files/space_group.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace mCIF {

namespace {

// The 32 crystallographic point groups by their list number, written as the list writes them.
constexpr std::array<std::string_view, 33> kNames = {
    "",   "1",    "-1",  "2",   "m",   "2/m",   "222", "mm2", "mmm",  "3",     "-3",
    "32", "3m",   "-3m", "4",   "-4",  "422",   "4/m", "4mm", "-42m", "4/mmm", "6",
    "-6", "-6m2", "622", "6/m", "6mm", "6/mmm", "23",  "432", "m-3",  "-43m",  "m-3m"};

// The search starts at 1, so the empty placeholder at 0 never matches and 0 stays free to mean
// "not found".
int16_t byName(std::string_view name) {
    for (size_t i = 1; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<int16_t>(i);
    return 0;
}

// ---- Hermann-Mauguin symbols ------------------------------------------------------------------

bool glideOrMirror(char c) {
    return std::string_view("mabcnde").find(static_cast<char>(
               std::tolower(static_cast<unsigned char>(c)))) != std::string_view::npos;
}

// Cuts the next symmetry direction off the front of s and gives what it means for the point
// group: "1", "-1", "2", "m", "2/m", "3", "-3", "4", "-4", "4/m", "6", "-6", "6/m". A screw
// axis counts as its rotation, a glide plane as a mirror; screw says whether a following
// smaller digit is read as the screw part (21, 31, 32, 41 ... 65). Empty when s does not
// start with a direction.
std::string takeDirection(std::string_view& s, bool screw) {
    if (s.empty()) return {};
    if (glideOrMirror(s[0])) {
        s.remove_prefix(1);
        return "m";
    }
    bool bar = s[0] == '-';
    size_t i = bar ? 1 : 0;
    if (i >= s.size() || std::string_view("12346").find(s[i]) == std::string_view::npos) return {};
    const char n = s[i++];
    // A screw digit must be from 1 to n - 1, which is why "21" can be one direction but "22"
    // cannot. In "63/mmc" the 3 is skipped here and the "/m" is then taken below, giving "6/m"
    // with "mc" left over.
    if (screw && !bar && i < s.size() && s[i] >= '1' && s[i] < n) ++i;
    std::string out = std::string(bar ? "-" : "") + n;
    // The slash is taken only together with a plane letter after it; otherwise it stays in s and
    // the caller's next step fails on it.
    if (!bar && i + 1 < s.size() && s[i] == '/' && glideOrMirror(s[i + 1])) {
        out += "/m";
        i += 2;
    }
    // s is shortened only on success, so after an empty result the caller still has the whole
    // text.
    s.remove_prefix(i);
    return out;
}

// Every way of reading a symbol written without blanks as a list of directions: each digit
// that may be a screw part is tried both as one and as a direction of its own.
void readings(std::string_view rest, std::vector<std::string>& sofar,
              std::vector<std::vector<std::string>>& out) {
    if (rest.empty()) {
        out.push_back(sofar);
        return;
    }
    // No group needs more than three directions, so this stops the branching on long input. A list
    // of four can still come out, and classify rejects it.
    if (sofar.size() > 3) return;
    for (bool screw : {true, false}) {
        std::string_view r = rest;
        std::string d = takeDirection(r, screw);
        if (d.empty()) return;
        // sofar is shared by the whole recursion: each push is undone after the nested call, so
        // the next attempt starts from the same prefix.
        sofar.push_back(d);
        readings(r, sofar, out);
        sofar.pop_back();
        // Reading it without the screw part only differs when there was one to read.
        std::string_view plain = rest;
        takeDirection(plain, false);
        if (plain.size() == r.size()) break;
    }
}

bool isAny(const std::string& f, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), f) != names.end();
}

// Matches a list of directions to a group, 0 when none fits. The order of the tests matters: the
// cubic test comes first because "4 3 2" also begins with a fourfold and would otherwise be
// rejected in the tetragonal branch.
int16_t classify(const std::vector<std::string>& f, char lattice) {
    const size_t n = f.size();
    if (n == 1)
        return isAny(f[0],
                     {"1", "-1", "2", "m", "2/m", "3", "-3", "4", "-4", "4/m", "6", "-6", "6/m"})
                   ? byName(f[0])
                   : 0;
    if (n != 2 && n != 3) return 0;
    // Cubic: the threefold stands in the second place.
    if (isAny(f[1], {"3", "-3"})) {
        if (n == 2) {
            if (f[0] == "2" && f[1] == "3") return byName("23");
            // A plain "3" is accepted as well as "-3", which lets the old cubic spelling "m 3"
            // through; the "m-3m" test below does the same for "m 3 m".
            if (isAny(f[0], {"m", "2/m"})) return byName("m-3");
            return 0;
        }
        if (f[0] == "4" && f[2] == "2") return byName("432");
        if (f[0] == "-4" && f[2] == "m") return byName("-43m");
        if (isAny(f[0], {"m", "4/m"}) && isAny(f[2], {"m", "2/m"})) return byName("m-3m");
        return 0;
    }
    const std::string& p = f[0];
    auto both = [&](std::initializer_list<std::string_view> names) {
        return n == 3 && isAny(f[1], names) && isAny(f[2], names);
    };
    if (isAny(p, {"4", "-4", "4/m", "6", "-6", "6/m"})) {
        // The digit is first in "4/m" but last in "4" and "-4", so the final character decides
        // where to look.
        const char order = p.back() == 'm' ? p[0] : p.back();
        const std::string o(1, order);
        if (p == o && both({"2"})) return byName(o + "22");
        if (p == o && both({"m"})) return byName(o + "mm");
        // One axis and one plane are required, in either order, so "-4 2 m" and "-4 m 2" both give
        // "-42m".
        if (p == "-" + o && both({"2", "m"}) && f[1] != f[2])
            return byName(order == '4' ? "-42m" : "-6m2");
        if (p == o + "/m" && both({"m", "2/m"})) return byName(o + "/mmm");
        return 0;
    }
    if (isAny(p, {"3", "-3"})) {
        // Hexagonal axes name two further directions, one of them "1"; the rhombohedral
        // lattice names one.
        std::string other;
        // "R -3 c" arrives as "-3", "m" and gives "-3m", while the same two fields on a P lattice
        // are refused.
        if (n == 2 && lattice == 'R')
            other = f[1];
        else if (n == 2)
            return 0;
        else if (f[1] == "1")
            other = f[2];
        else if (f[2] == "1")
            other = f[1];
        else
            return 0;
        if (p == "3" && other == "2") return byName("32");
        if (p == "3" && other == "m") return byName("3m");
        if (p == "-3" && isAny(other, {"m", "2/m"})) return byName("-3m");
        return 0;
    }
    if (n != 3) return 0;
    // What is left is triclinic, monoclinic or orthorhombic. Dropping the "1" placeholders makes
    // "P 1 21/c 1" the single entry "2/m".
    std::vector<std::string> set;
    for (const auto& x : f)
        if (x != "1") set.push_back(x);
    if (set.empty()) return byName("1");
    if (set.size() == 1) return isAny(set[0], {"-1", "2", "m", "2/m"}) ? byName(set[0]) : 0;
    if (set.size() != 3) return 0;
    const auto count = [&](std::string_view x) { return std::count(set.begin(), set.end(), x); };
    // Counting ignores the order of the axes, so "P c a 21" and "P 21 m a" both come out as "mm2".
    if (count("2") == 3) return byName("222");
    if (count("2") == 1 && count("m") == 2) return byName("mm2");
    if (count("m") + count("2/m") == 3) return byName("mmm");
    return 0;
}

// ---- Hall symbols ------------------------------------------------------------------------------

using Mat = std::array<int, 9>;
constexpr Mat kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Matrices are stored row by row, and this is the ordinary product a times b.
Mat mul(const Mat& a, const Mat& b) {
    Mat r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i * 3 + j] += a[i * 3 + k] * b[k * 3 + j];
    return r;
}

// The rotation of order n about an axis, in the axes the Hall symbols are written for.
bool rotation(char n, char axis, char reference, Mat& m) {
    if (n == '1') {
        m = kIdentity;
        return true;
    }
    if (axis == '*') {
        if (n != '3') return false;
        // Cycles the axes, taking (x, y, z) to (z, x, y): the threefold along the body diagonal of
        // a cube.
        m = {0, 0, 1, 1, 0, 0, 0, 1, 0};
        return true;
    }
    if (axis == '\'' || axis == '"') {
        if (n != '2') return false;
        // These are twofolds along face diagonals perpendicular to the reference axis. For z, the
        // single prime maps (x, y, z) to (-y, -x, -z), which leaves a - b in place; the double
        // prime leaves a + b in place.
        const bool prime = axis == '\'';
        switch (reference) {
            case 'x':
                m = prime ? Mat{-1, 0, 0, 0, 0, -1, 0, -1, 0} : Mat{-1, 0, 0, 0, 0, 1, 0, 1, 0};
                break;
            case 'y':
                m = prime ? Mat{0, 0, -1, 0, -1, 0, -1, 0, 0} : Mat{0, 0, 1, 0, -1, 0, 1, 0, 0};
                break;
            default:
                m = prime ? Mat{0, -1, 0, -1, 0, 0, 0, 0, -1} : Mat{0, 1, 0, 1, 0, 0, 0, 0, -1};
                break;
        }
        return true;
    }
    static const Mat x[4] = {{1, 0, 0, 0, -1, 0, 0, 0, -1},
                             {1, 0, 0, 0, 0, -1, 0, 1, -1},
                             {1, 0, 0, 0, 0, -1, 0, 1, 0},
                             {1, 0, 0, 0, 1, -1, 0, 1, 0}};
    static const Mat y[4] = {{-1, 0, 0, 0, 1, 0, 0, 0, -1},
                             {-1, 0, 1, 0, 1, 0, -1, 0, 0},
                             {0, 0, 1, 0, 1, 0, -1, 0, 0},
                             {0, 0, 1, 0, 1, 0, -1, 0, 1}};
    static const Mat z[4] = {{-1, 0, 0, 0, -1, 0, 0, 0, 1},
                             {0, -1, 0, 1, -1, 0, 0, 0, 1},
                             {0, -1, 0, 1, 0, 0, 0, 0, 1},
                             {1, -1, 0, 1, 0, 0, 0, 0, 1}};
    // The four matrices of each axis are for orders 2, 3, 4 and 6. Anything else would land on the
    // sixfold, so callers must pass only 1, 2, 3, 4 or 6.
    const int k = n == '2' ? 0 : n == '3' ? 1 : n == '4' ? 2 : 3;
    switch (axis) {
        case 'x':
            m = x[k];
            return true;
        case 'y':
            m = y[k];
            return true;
        case 'z':
            m = z[k];
            return true;
        default:
            return false;
    }
}

// The kind of an operation by its determinant and trace: 1, 2, 3, 4, 6 for rotations,
// -1, -2 (the mirror), -3, -4, -6 for rotoinversions.
int kind(const Mat& m) {
    // The trace of a rotation is 1 + 2 cos of its angle in any axes, so oblique hexagonal matrices
    // work too. An improper matrix is judged by its negative: a mirror has trace 1, which becomes
    // -1, order 2, and the result is -2. A trace that fits no order gives 0.
    const int det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                    m[2] * (m[3] * m[7] - m[4] * m[6]);
    const int trace = m[0] + m[4] + m[8];
    const int t = det > 0 ? trace : -trace;
    int order = t == 3 ? 1 : t == -1 ? 2 : t == 0 ? 3 : t == 1 ? 4 : t == 2 ? 6 : 0;
    return det > 0 ? order : -order;
}

// Operations of each kind in every point group: counts of 1, 2, 3, 4, 6, -1, m, -3, -4, -6.
using Signature = std::array<int, 10>;
// All ten counts must agree. Their sum is the group's order, and no two of the 32 rows are alike,
// so the position in the table does not matter.
int16_t bySignature(const Signature& s) {
    static const std::pair<Signature, std::string_view> table[] = {
        {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "1"},     {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0}, "-1"},
        {{1, 1, 0, 0, 0, 0, 0, 0, 0, 0}, "2"},     {{1, 0, 0, 0, 0, 0, 1, 0, 0, 0}, "m"},
        {{1, 1, 0, 0, 0, 1, 1, 0, 0, 0}, "2/m"},   {{1, 3, 0, 0, 0, 0, 0, 0, 0, 0}, "222"},
        {{1, 1, 0, 0, 0, 0, 2, 0, 0, 0}, "mm2"},   {{1, 3, 0, 0, 0, 1, 3, 0, 0, 0}, "mmm"},
        {{1, 0, 2, 0, 0, 0, 0, 0, 0, 0}, "3"},     {{1, 0, 2, 0, 0, 1, 0, 2, 0, 0}, "-3"},
        {{1, 3, 2, 0, 0, 0, 0, 0, 0, 0}, "32"},    {{1, 0, 2, 0, 0, 0, 3, 0, 0, 0}, "3m"},
        {{1, 3, 2, 0, 0, 1, 3, 2, 0, 0}, "-3m"},   {{1, 1, 0, 2, 0, 0, 0, 0, 0, 0}, "4"},
        {{1, 1, 0, 0, 0, 0, 0, 0, 2, 0}, "-4"},    {{1, 5, 0, 2, 0, 0, 0, 0, 0, 0}, "422"},
        {{1, 1, 0, 2, 0, 1, 1, 0, 2, 0}, "4/m"},   {{1, 1, 0, 2, 0, 0, 4, 0, 0, 0}, "4mm"},
        {{1, 3, 0, 0, 0, 0, 2, 0, 2, 0}, "-42m"},  {{1, 5, 0, 2, 0, 1, 5, 0, 2, 0}, "4/mmm"},
        {{1, 1, 2, 0, 2, 0, 0, 0, 0, 0}, "6"},     {{1, 0, 2, 0, 0, 0, 1, 0, 0, 2}, "-6"},
        {{1, 3, 2, 0, 0, 0, 4, 0, 0, 2}, "-6m2"},  {{1, 7, 2, 0, 2, 0, 0, 0, 0, 0}, "622"},
        {{1, 1, 2, 0, 2, 1, 1, 2, 0, 2}, "6/m"},   {{1, 1, 2, 0, 2, 0, 6, 0, 0, 0}, "6mm"},
        {{1, 7, 2, 0, 2, 1, 7, 2, 0, 2}, "6/mmm"}, {{1, 3, 8, 0, 0, 0, 0, 0, 0, 0}, "23"},
        {{1, 9, 8, 6, 0, 0, 0, 0, 0, 0}, "432"},   {{1, 3, 8, 0, 0, 1, 3, 8, 0, 0}, "m-3"},
        {{1, 3, 8, 0, 0, 0, 6, 0, 6, 0}, "-43m"},  {{1, 9, 8, 6, 0, 1, 9, 8, 6, 0}, "m-3m"},
    };
    for (const auto& [sig, name] : table)
        if (sig == s) return byName(name);
    return 0;
}

int16_t pointGroupOfOperations(const std::vector<Mat>& generators) {
    std::vector<Mat> group{kIdentity};
    // The list grows while it is walked, so newly found operations are multiplied by the
    // generators in turn. The loop ends once no product is new, and the group is then closed.
    for (size_t i = 0; i < group.size(); ++i) {
        for (const Mat& g : generators) {
            Mat m = mul(group[i], g);
            if (std::find(group.begin(), group.end(), m) != group.end()) continue;
            // A crystallographic point group has at most 48 operations; generators that do
            // not fit one set of axes would never close.
            if (group.size() == 48) return 0;
            group.push_back(m);
        }
    }
    Signature s{};
    for (const Mat& m : group) {
        static constexpr int slot[] = {0, 0, 1, 2, 3, 0, 4};  // by order 1, 2, 3, 4, 6
        const int k = kind(m);
        if (k == 0) return 0;
        // Proper operations fill slots 0 to 4 and improper ones 5 to 9: a mirror, kind -2, goes to
        // 5 + 1 = 6, and kind -6 to 5 + 4 = 9.
        s[(k > 0 ? 0 : 5) + slot[k > 0 ? k : -k]] += 1;
    }
    return bySignature(s);
}

std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        size_t j = i;
        while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j]))) ++j;
        if (j > i) out.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

}  // namespace

int16_t pointGroupOfNumber(int number) {
    // Space groups of one point group are numbered consecutively, so the last number of each run
    // is enough. Number 62 is past 46 and not past 74, hence "mmm". The entries must stay in
    // ascending order.
    static const std::pair<int, std::string_view> lastOf[] = {
        {1, "1"},      {2, "-1"},     {5, "2"},       {9, "m"},    {15, "2/m"},  {24, "222"},
        {46, "mm2"},   {74, "mmm"},   {80, "4"},      {82, "-4"},  {88, "4/m"},  {98, "422"},
        {110, "4mm"},  {122, "-42m"}, {142, "4/mmm"}, {146, "3"},  {148, "-3"},  {155, "32"},
        {161, "3m"},   {167, "-3m"},  {173, "6"},     {174, "-6"}, {176, "6/m"}, {182, "622"},
        {186, "6mm"},  {190, "-6m2"}, {194, "6/mmm"}, {199, "23"}, {206, "m-3"}, {214, "432"},
        {220, "-43m"}, {230, "m-3m"}};
    // Without this, zero and negative numbers would fall into the first run and be reported as
    // "1".
    if (number < 1) return 0;
    for (const auto& [last, name] : lastOf)
        if (number <= last) return byName(name);
    return 0;
}

int16_t pointGroupOfHermannMauguin(std::string_view symbol) {
    // The setting or origin choice after ":" and remarks in brackets do not change the group.
    std::string s;
    for (char c : symbol.substr(0, symbol.find_first_of(":(#={,;"))) {
        // Dropping the subscript mark turns "4_2/m" into "42/m", which takeDirection reads as a
        // screw axis.
        if (c == '_' || c == '\'' || c == '"') continue;
        s += c;
    }
    std::vector<std::string> parts = words(s);
    if (parts.empty() || parts[0].empty()) return 0;
    const char lattice = static_cast<char>(std::toupper(static_cast<unsigned char>(parts[0][0])));
    if (std::string_view("PABCIFRH").find(lattice) == std::string_view::npos) return 0;
    // "Pnma" leaves "nma" as the first part. When the lattice letter stood alone, the emptied part
    // is removed so that only directions remain.
    parts[0].erase(0, 1);
    if (parts[0].empty()) parts.erase(parts.begin());
    // "H", "R" or "S" after the symbol name the axes or the setting.
    while (!parts.empty() && (parts.back() == "H" || parts.back() == "R" || parts.back() == "S"))
        parts.pop_back();
    if (parts.empty()) return 0;

    if (parts.size() == 1) {
        // Written without blanks: the reading with the most directions that makes a group
        // wins, so "P321" is P 3 2 1, "P4332" is P 43 3 2 and "P32" stays the screw axis 32.
        std::vector<std::vector<std::string>> all;
        std::vector<std::string> sofar;
        readings(parts[0], sofar, all);
        int16_t best = 0;
        size_t bestFields = 0;
        for (const auto& r : all) {
            int16_t g = classify(r, lattice);
            // The lattice decides some cases: "R32" reads as "3" and as "3", "2", and the longer
            // one is a group only on an R lattice. On equal length the earlier reading stays.
            if (g && r.size() > bestFields) {
                best = g;
                bestFields = r.size();
            }
        }
        return best;
    }
    std::vector<std::string> fields;
    for (const auto& p : parts) {
        std::string_view rest = p;
        std::string d = takeDirection(rest, true);
        // With blanks each part must be exactly one direction, so leftover characters make the
        // whole symbol invalid.
        if (d.empty() || !rest.empty()) return 0;
        fields.push_back(d);
    }
    return classify(fields, lattice);
}

int16_t pointGroupOfHall(std::string_view symbol) {
    // The bracketed change of basis only moves or renames the axes, so it is cut off before
    // splitting.
    std::vector<std::string> parts = words(symbol.substr(0, symbol.find('(')));
    if (parts.empty()) return 0;
    std::string lattice = parts[0];
    const bool centric = !lattice.empty() && lattice[0] == '-';
    if (centric) lattice.erase(0, 1);
    if (lattice.size() != 1 ||
        std::string_view("PABCIRSTF")
                .find(static_cast<char>(std::toupper(static_cast<unsigned char>(lattice[0])))) ==
            std::string_view::npos)
        return 0;
    std::vector<Mat> generators;
    // A minus before the lattice letter means a centre of inversion, added as a generator of its
    // own.
    if (centric) generators.push_back({-1, 0, 0, 0, -1, 0, 0, 0, -1});
    char previousOrder = 0, previousAxis = 0;
    for (size_t i = 1; i < parts.size(); ++i) {
        std::string_view t = parts[i];
        const bool improper = !t.empty() && t[0] == '-';
        if (improper) t.remove_prefix(1);
        if (t.empty() || std::string_view("12346").find(t[0]) == std::string_view::npos) return 0;
        const char order = t[0];
        char axis = 0;
        for (char c : t.substr(1)) {
            const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (std::string_view("xyz'\"*").find(l) != std::string_view::npos) {
                // At most one axis mark is allowed per part. Translation letters and screw digits
                // are checked for validity but otherwise ignored.
                if (axis) return 0;
                axis = l;
            } else if (std::string_view("abcnuvwd12345").find(l) == std::string_view::npos) {
                return 0;  // only translations and screw parts may follow
            }
        }
        // A missing axis follows from the position and the preceding order. In "-F 4vw 2vw 3" the
        // 4 gets z, the 2 after a 4 gets x and the third-place 3 gets the body diagonal; with the
        // inversion this generates 48 operations, "m-3m". A part of order 1 needs no axis.
        if (!axis) {
            const size_t k = i - 1;
            if (k == 0)
                axis = 'z';
            else if (k == 1 && order == '2' && (previousOrder == '2' || previousOrder == '4'))
                axis = 'x';
            else if (k == 1 && order == '2' && (previousOrder == '3' || previousOrder == '6'))
                axis = '\'';
            else if (k == 2 && order == '3')
                axis = '*';
            else if (order != '1')
                return 0;
        }
        Mat m;
        if (!rotation(order, axis, previousAxis ? previousAxis : 'z', m)) return 0;
        if (improper)
            for (int& v : m) v = -v;
        generators.push_back(m);
        previousOrder = order;
        // Only x, y and z become the reference for a later primed axis; a diagonal leaves the
        // earlier one standing.
        if (axis == 'x' || axis == 'y' || axis == 'z') previousAxis = axis;
    }
    // A lattice letter alone is not a full symbol; even the simplest group is written with a
    // rotation part, as in "P 1".
    if (parts.size() == 1) return 0;
    return pointGroupOfOperations(generators);
}

}  // namespace mCIF
