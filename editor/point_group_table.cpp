/*
 * Expands a face into the form its point group's generators make of it, and builds face forms, the
 * colour key and the forms file around that. loadPointGroup and setupCellMatrix must both have
 * filled a PointGroupContext before formOf, which turns indices into a Cartesian pole, multiplies
 * it and turns the poles back into indices. The context is also working memory: each formOf call
 * overwrites its poles and poleHKL. For the colour key, setKeyCorners comes first, then
 * checkCorners, then keyColour.
 */
#include "editor/point_group_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/util.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/file_io.h"

namespace mQV4EDITOR {

namespace {

// A blank-free text of exactly three characters is read one character per index.
std::string spreadThree(std::string t) {
    // "111" becomes "1 1 1"; a text that already has a blank passes through unchanged.
    if (t.find(' ') == std::string::npos && t.size() == 3)
        t = std::string{t[0], ' ', t[1], ' ', t[2]};
    return t;
}

// Pieces between runs of blanks; none for a text without pieces.
std::vector<std::string> pieces(const std::string& text) {
    auto p = mQV4UTIL::splitBlanks(text);
    // Splitting can give one empty piece; dropping it lets callers test size() alone to see
    // whether enough pieces are there.
    if (p.size() == 1 && p[0].empty()) p.clear();
    return p;
}

float mulRow(const std::array<float, 3>& row, const Vec3f& p) {
    float s = 0;
    s = s + row[0] * p[0];
    s = s + row[1] * p[1];
    s = s + row[2] * p[2];
    return s;
}

bool samePole(const Vec3f& a, const Vec3f& b) {
    const float limit = 0.01f;
    // The limit holds for each component separately, and the negated test makes a NaN component
    // count as different.
    for (int c = 0; c < 3; ++c)
        if (!(std::fabs(a[c] - b[c]) < limit)) return false;
    return true;
}

}  // namespace

// A row holds the symbol between points, the group order, the number of generators, then nine
// entries per generator, row by row, with # as separator. Row 0 is empty so that the point group
// number is the index. Other functions test these numbers, so the order of the rows must not
// change.
const std::array<std::string, 35>& pointGroupTable() {
    static const std::array<std::string, 35> rows = {
        "",
        ".1.#1#1#1 0 0 0 1 0 0 0 1#",
        ".-1.#2#1#-1 0 0 0 -1 0 0 0 -1#",
        ".2.#2#1#-1 0 0 0 1 0 0 0 -1#",
        ".m.#2#1#1 0 0 0 -1 0 0 0 1#",
        ".2/m.#4#2#-1 0 0 0 1 0 0 0 -1#1 0 0 0 -1 0 0 0 1#",
        ".222.#4#2#1 0 0 0 -1 0 0 0 -1#-1 0 0 0 -1 0 0 0 1#",
        ".mm2.#4#2#-1 0 0 0 1 0 0 0 1#-1 0 0 0 -1 0 0 0 1#",
        ".mmm.#8#3#-1 0 0 0 1 0 0 0 1#1 0 0 0 -1 0 0 0 1#1 0 0 0 1 0 0 0 -1#",
        ".3.#3#1#-0.5 0.8660254038 0 -0.8660254038 -0.5 0 0 0 1#",
        ".-3.#6#1#0.5 -0.8660254038 0 0.8660254038 0.5 0 0 0 -1#",
        ".32.#6#2#1 0 0 0 -1 0 0 0 -1#-0.5 0.8660254038 0 -0.8660254038 -0.5 0 0 0 1#",
        ".3m.#6#2#-0.5 0.8660254038 0 -0.8660254038 -0.5 0 0 0 1#-1 0 0 0 1 0 0 0 1#",
        ".-3m.#12#2#0.5 -0.8660254038 0 0.8660254038 0.5 0 0 0 -1#-1 0 0 0 1 0 0 0 1#",
        ".4.#4#1#0 1 0 -1 0 0 0 0 1#",
        ".-4.#4#1#0 -1 0 1 0 0 0 0 -1#",
        ".422.#8#2#0 1 0 -1 0 0 0 0 1#1 0 0 0 -1 0 0 0 -1#",
        ".4/m.#8#2#0 1 0 -1 0 0 0 0 1#1 0 0 0 1 0 0 0 -1#",
        ".4mm.#8#2#0 1 0 -1 0 0 0 0 1#-1 0 0 0 1 0 0 0 1#",
        ".-42m.#8#2#0 -1 0 1 0 0 0 0 -1#1 0 0 0 -1 0 0 0 -1#",
        ".4/mmm.#16#3#0 1 0 -1 0 0 0 0 1#1 0 0 0 1 0 0 0 -1#-1 0 0 0 1 0 0 0 1#",
        ".6.#6#1#0.5 0.8660254038 0 -0.8660254038 0.5 0 0 0 1#",
        ".-6.#6#1#-0.5 -0.8660254038 0 0.8660254038 -0.5 0 0 0 -1#",
        ".-6m2.#12#2#-0.5 -0.8660254038 0 0.8660254038 -0.5 0 0 0 -1#-1 0 0 0 1 0 0 0 1#",
        ".622.#12#2#0.5 0.8660254038 0 -0.8660254038 0.5 0 0 0 1#1 0 0 0 -1 0 0 0 -1#",
        ".6/m.#12#2#0.5 0.8660254038 0 -0.8660254038 0.5 0 0 0 1#1 0 0 0 1 0 0 0 -1#",
        ".6mm.#12#2#0.5 0.8660254038 0 -0.8660254038 0.5 0 0 0 1#-1 0 0 0 1 0 0 0 1#",
        ".6/mmm.#24#3#0.5 0.8660254038 0 -0.8660254038 0.5 0 0 0 1#1 0 0 0 1 0 0 0 -1#"
        "-1 0 0 0 1 0 0 0 1#",
        ".23.#12#3#-1 0 0 0 -1 0 0 0 1#1 0 0 0 -1 0 0 0 -1#0 1 0 0 0 1 1 0 0#",
        ".432.#24#3#0 1 0 0 0 1 1 0 0#1 0 0 0 -1 0 0 0 -1#0 1 0 -1 0 0 0 0 1#",
        ".m-3.#24#3#0 -1 0 0 0 -1 -1 0 0#1 0 0 0 1 0 0 0 -1#0 0 1 1 0 0 0 1 0#",
        ".-43m.#24#3#0 1 0 0 0 1 1 0 0#0 -1 0 1 0 0 0 0 -1#0 0 -1 0 -1 0 1 0 0#",
        ".m-3m.#48#3#0 1 0 1 0 0 0 0 -1#0 1 0 -1 0 0 0 0 1#0 -1 0 0 0 -1 -1 0 0#",
        ".235.#120#4#0.5 0.30902 -0.80902 0.30902 0.80902 0.5 0.80902 -0.5 0.30902#"
        "0 0 1 1 0 0 0 1 0#-1 0 0 0 -1 0 0 0 1#1 0 0 0 -1 0 0 0 -1#",
        ".m-3-5.#120#5#0.5 0.30902 -0.80902 0.30902 0.80902 0.5 0.80902 -0.5 0.30902#"
        "0 0 1 1 0 0 0 1 0#-1 0 0 0 -1 0 0 0 1#1 0 0 0 -1 0 0 0 -1#-1 0 0 0 -1 0 0 0 -1#",
    };
    return rows;
}

// ---- context ------------------------------------------------------------------------------

void PointGroupContext::loadPointGroup() {
    // Number 0 is refused although the table has that row, because it holds no pieces to read.
    if (pointGroupNumber < 1 || pointGroupNumber > 34) err::raise(err::Subscript);
    std::string row = pointGroupTable()[static_cast<size_t>(pointGroupNumber)];
    // With # turned into blanks the whole row splits in one pass. The row of 2/m then has 21
    // pieces: symbol, order 4, count 2 and two times nine entries.
    for (char& c : row)
        if (c == '#') c = ' ';
    const auto p = pieces(row);
    groupOrder = conv::cint(conv::val(p.at(1)));
    generatorCount = conv::cint(conv::val(p.at(2)));
    generators.assign(static_cast<size_t>(std::max<int16_t>(0, generatorCount)), Mat3f{});
    // Pieces 0 to 2 are the symbol and the two counts. The reads below go through at(), so a row
    // with too few entries throws instead of reading past the end.
    size_t n = 3;
    for (auto& g : generators)
        for (auto& r : g)
            for (auto& e : r) e = static_cast<float>(conv::val(p.at(n++)));
}

// Only the three angles are used. The edges are taken as unit length, so the axial ratios have no
// influence on the poles computed from this matrix.
bool PointGroupContext::setupCellMatrix(const CellValues& cell) {
    const double toRad = 0.017453292519943;
    const double alpha = cell[3] * toRad, beta = cell[4] * toRad, gamma = cell[5] * toRad;
    const double ca = std::cos(alpha), cb = std::cos(beta), cg = std::cos(gamma),
                 sg = std::sin(gamma);
    // The squared volume of the cell with unit edges: 1 when all angles are 90 degrees, negative
    // when the three angles cannot meet in a corner.
    const double under = 2 * ca * cb * cg + (1 - square(ca) - square(cb) - square(cg));
    // Such angles describe no cell; the matrices keep what they held.
    if (std::fabs(sg) < 1e-9 || under < 0) return false;
    const double V = std::sqrt(under);
    // The rows are the edges a along x, b in the x-y plane and c with whatever z part gives the
    // cell its volume V.
    Mat3f m{};
    m[0] = {1.f, 0.f, 0.f};
    m[1] = {static_cast<float>(cg), static_cast<float>(sg), 0.f};
    m[2] = {static_cast<float>(cb), static_cast<float>((ca - cb * cg) / sg),
            static_cast<float>(V / sg)};
    cellMatrix = m;
    // The columns of the inverse are the reciprocal axes, which is why toCartesian can multiply
    // indices by it. Both matrices must always come from the same cell, or MAKEHKL_I would not
    // undo toCartesian.
    invert3x3(cellMatrix, inverseCellMatrix);
    return true;
}

void PointGroupContext::toCartesian(Vec3f& v) const {
    // A copy is needed because v is overwritten row by row while the later rows still read all
    // three inputs.
    const Vec3f in = v;
    for (int r = 0; r < 3; ++r) v[r] = mulRow(inverseCellMatrix[r], in);
}

void PointGroupContext::MULTIPLY_POLES(const Vec3f& pole, int16_t count) {
    // At most 120 poles are stored, as many as the largest order in the table, that of row 34.
    poles.assign(121, Vec3f{0.f, 0.f, 0.f});
    poles[0] = pole;
    int last = 0;
    for (int g = 0; g < count && g < static_cast<int>(generators.size()); ++g) {
        const Mat3f& G = generators[static_cast<size_t>(g)];
        const int first = last;
        // A snapshot of the poles known before this generator. Those it adds are not run through
        // it again here, since the loop over its powers already follows them; the next generator
        // starts from all of them.
        const std::vector<Vec3f> copies(poles.begin(), poles.begin() + first + 1);
        for (const Vec3f& s : copies) {
            Vec3f cur = s;
            // A generator's powers return to s; a cycle of at most 120 steps guards
            // against matrices that are no symmetry.
            for (int step = 0; step < 240; ++step) {
                // For the generator of point group 4, the pole 1 0 0 goes to 0 -1 0, then -1 0 0,
                // then 0 1 0, and the next step is the start again: four poles.
                const Vec3f nw{mulRow(G[0], cur), mulRow(G[1], cur), mulRow(G[2], cur)};
                if (samePole(nw, s)) break;
                bool listed = false;
                for (int j = 0; j <= last && !listed; ++j)
                    listed = samePole(nw, poles[static_cast<size_t>(j)]);
                // On reaching a pole that is already listed, the rest of this cycle is not
                // followed.
                if (listed) break;
                const bool zero = nw[0] == 0.f && nw[1] == 0.f && nw[2] == 0.f;
                // A zero product is not stored, and once the list is full further poles are
                // dropped while the cycle still runs on.
                if (!zero && last < 119) poles[static_cast<size_t>(++last)] = nw;
                cur = nw;
            }
        }
    }
    // The start pole counts too, so a pole that every generator leaves in place gives a form of
    // one face.
    poleCount = static_cast<int16_t>(last + 1);
}

void PointGroupContext::MAKEHKL_I(int16_t i) {
    const Vec3f& p = poles.at(static_cast<size_t>(i));
    // The dot products with the cell edges give the indices back, the reverse of toCartesian.
    const Vec3f v{mulRow(cellMatrix[0], p), mulRow(cellMatrix[1], p), mulRow(cellMatrix[2], p)};
    Vec3f out{};
    Vec3f rounded{};
    for (int c = 0; c < 3; ++c) rounded[c] = static_cast<float>(conv::roundHalfEven(v[c]));
    // Rows 33 and 34, the groups with fivefold axes, have faces whose indices are no whole
    // numbers; the lower rows are always rounded.
    if (pointGroupNumber < 33) {
        out = rounded;
    } else {
        bool whole = true;
        // All or nothing: one component off by more than 0.01 keeps all three unrounded. So
        // 0.30902 is not pulled to 0, and its neighbours keep their exact values as well.
        for (int c = 0; c < 3; ++c) whole = whole && std::fabs(v[c] - rounded[c]) <= 0.01f;
        out = whole ? rounded : v;
    }
    poleHKL.at(static_cast<size_t>(i)) = out;
}

std::vector<Vec3f> PointGroupContext::formOf(const Vec3f& hkl) {
    Vec3f v = hkl;
    toCartesian(v);
    // The first pole is the given face itself, so the form that is returned begins with it.
    MULTIPLY_POLES(v, generatorCount);
    poleHKL.assign(static_cast<size_t>(poleCount) + 1, Vec3f{});
    for (int16_t i = 0; i < poleCount; ++i) MAKEHKL_I(i);
    // poleHKL has one entry more than there are poles; the spare is left out of the result.
    return {poleHKL.begin(), poleHKL.begin() + poleCount};
}

bool invert3x3(const Mat3f& a, Mat3f& b) {
    // The products are formed in double, since the differences of nearly equal float products
    // would lose digits.
    const double det =
        static_cast<double>(a[0][0]) *
            (static_cast<double>(a[1][1]) * a[2][2] - static_cast<double>(a[1][2]) * a[2][1]) -
        static_cast<double>(a[0][1]) *
            (static_cast<double>(a[1][0]) * a[2][2] - static_cast<double>(a[1][2]) * a[2][0]) +
        static_cast<double>(a[0][2]) *
            (static_cast<double>(a[1][0]) * a[2][1] - static_cast<double>(a[1][1]) * a[2][0]);
    // Nothing is written to b in this case, so the caller's previous matrix stays.
    if (std::fabs(det) < 1e-6) return false;
    for (int i = 0; i < 3; ++i) {
        // Taking the next two indices cyclically puts the cofactor's sign into the order of the
        // factors, so no separate sign step is needed. For i 0 and j 1 the result is already the
        // negated minor.
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const double cof = static_cast<double>(a[i1][j1]) * a[i2][j2] -
                               static_cast<double>(a[i1][j2]) * a[i2][j1];
            // Stored transposed, as the inverse needs. b must not be the same matrix as a, whose
            // entries are still read in later rounds.
            b[j][i] = static_cast<float>(cof / det);
        }
    }
    return true;
}

double square(double x) {
    return x * x;
}

std::string commaToPoint(const std::string& text) {
    return conv::fixDecimalPoint(text);
}

std::string indexText(float x) {
    return conv::fixDecimalPoint(conv::str(x));
}

float readIndex(const std::string& piece) {
    return conv::asField(indexField(), [&piece] {
        const float x = conv::entry(piece);
        // Called only for the error it raises out of range; the unrounded x is returned, so an
        // index such as 0.30902 survives.
        conv::cint(x);  // the table holds an index as a 16-bit number
        return x;
    });
}

float readFormDistance(const std::string& text) {
    return conv::asField(distanceField(), [&text] {
        const float d = conv::entry(text);
        // The negated comparison refuses NaN along with zero and negative distances.
        if (!(d > 0)) err::raise(err::InvalidCall);
        conv::cint(d);  // written into the table as an index is
        return d;
    });
}

std::optional<Vec3f> readHKL(const std::string& text) {
    const auto p = pieces(spreadThree(conv::trim(text)));
    // Too few pieces is an ordinary answer, while a piece readIndex rejects still raises. Pieces
    // after the third are ignored.
    if (p.size() < 3) return std::nullopt;
    return Vec3f{readIndex(p[0]), readIndex(p[1]), readIndex(p[2])};
}

std::vector<std::string> formFaceTexts(PointGroupContext& ctx, const Vec3f& hkl) {
    std::vector<std::string> out;
    for (const Vec3f& f : ctx.formOf(hkl))
        out.push_back(indexText(f[0]) + " " + indexText(f[1]) + " " + indexText(f[2]));
    return out;
}

std::string formListText(PointGroupContext& ctx, const Vec3f& hkl) {
    std::string out;
    for (const Vec3f& f : ctx.formOf(hkl))
        out += indexText(f[0]) + "\t" + indexText(f[1]) + "\t" + indexText(f[2]) + "\r\n";
    return out;
}

std::vector<std::string> formFaceList(PointGroupContext& ctx, const std::string& text) {
    const auto p = pieces(text);
    // Unlike readHKL, a short text is an error here.
    if (p.size() < 3) err::raise(err::Subscript);
    return formFaceTexts(
        ctx, Vec3f{static_cast<float>(conv::val(p[0])), static_cast<float>(conv::val(p[1])),
                   static_cast<float>(conv::val(p[2]))});
}

// ---- forms of the face table -------------------------------------------------------------

const FormFace* FormList::faceOf(const std::string& key) const {
    // Compares the text exactly and returns the first match. The pointer leads into faces, so
    // changing that vector can leave it dangling.
    for (const auto& f : faces)
        if (f.indices == key) return &f;
    return nullptr;
}

namespace {
// The same face by its numbers: the table writes an index with six decimals at most, the
// form lists with seven significant digits, so 0.09016994 and 0.09017 are one index.
bool sameIndices(const std::string& a, const std::string& b) {
    const auto p = pieces(a), q = pieces(b);
    // An incomplete index text equals nothing, not even itself.
    if (p.size() < 3 || q.size() < 3) return false;
    for (size_t i = 0; i < 3; ++i)
        if (!(std::fabs(conv::val(p[i]) - conv::val(q[i])) <= 1e-4)) return false;
    return true;
}
}  // namespace

FormList buildFormList(PointGroupContext& ctx, const std::vector<TableFace>& rows) {
    FormList list;
    for (const auto& r : rows) {
        // The first row with at most three characters in its four cells ends the table, and rows
        // below it are not read. A row 1 0 0 without a distance ends it too.
        if (conv::trim(r.h + conv::trim(r.k) + r.l + r.distance).size() <= 3) break;
        // Faces are numbered from 1. The empty key marks a face that no form has claimed yet,
        // which the next loop relies on.
        list.faces.push_back({static_cast<int>(list.faces.size()) + 1,
                              conv::trim(r.h) + " " + conv::trim(r.k) + " " + conv::trim(r.l), "",
                              conv::str(static_cast<long long>(r.colour)), conv::trim(r.distance)});
    }
    for (auto& face : list.faces) {
        // Faces claimed by an earlier form are skipped, so the form is computed once for each head
        // and not for each face.
        if (!face.key.empty()) continue;
        const std::string key = face.indices;
        for (const std::string& member : formFaceList(ctx, key)) {
            for (auto& m : list.faces) {
                // A member claims one row at most. If 1 0 0 stands twice, the second row is left
                // over, heads a pass of its own and receives the same key text, so both still end
                // in one form.
                if (m.key.empty() && sameIndices(m.indices, member)) {
                    m.key = key;
                    break;
                }
            }
        }
        // A face no earlier form holds heads a form of its own.
        if (face.key.empty()) face.key = key;
    }
    for (const auto& face : list.faces) {
        bool known = false;
        // Keys are collected in the order in which their forms first appear in the table, each one
        // once.
        for (const auto& k : list.keys) known = known || k == face.key;
        if (!known) list.keys.push_back(face.key);
    }
    return list;
}

std::string formsPresentText(int formCount, const std::string& symbol) {
    return conv::str(formCount) + " forms present  (Class \"" + symbol + "\")";
}

std::string pointGroupSymbolOf(const std::string& entry) {
    const auto p = pieces(entry);
    // An entry with fewer than two pieces yields an empty symbol rather than an error.
    return p.size() >= 2 ? p[1] : std::string();
}

// ---- colour key ---------------------------------------------------------------------------

std::string reduceHKL(int16_t h, int16_t k, int16_t l) {
    // The divisor tried is the largest absolute index: 2 2 0 becomes 1 1 0, while 4 2 0 stays
    // because 4 does not divide 2. Working in int lets the absolute value of -32768 fit.
    const int g = std::max({std::abs(int{h}), std::abs(int{k}), std::abs(int{l})});
    int a = h, b = k, c = l;
    if (g != 0 && g != 1 && a % g == 0 && b % g == 0 && c % g == 0) {
        a /= g;
        b /= g;
        c /= g;
    }
    return conv::str(a) + " " + conv::str(b) + " " + conv::str(c);
}

std::optional<std::array<std::string, 3>> defaultKeyCorners(int n) {
    // The bounds are rows of pointGroupTable: 28 to 34 run from 23 to m-3-5, 9 to 27 from 3 to
    // 6/mmm, and 6 to 8 are 222, mm2 and mmm. Rows 1 to 5 have no default. The corner texts are in
    // the blank-free form that readCorner spreads.
    if (n >= 28 && n <= 34) return std::array<std::string, 3>{"100", "110", "111"};
    if (n >= 9 && n <= 27) return std::array<std::string, 3>{"001", "100", "110"};
    if (n >= 6 && n <= 8) return std::array<std::string, 3>{"001", "100", "010"};
    return std::nullopt;
}

std::optional<std::array<int16_t, 3>> readCorner(const std::string& text) {
    const auto p = pieces(spreadThree(conv::trim(text)));
    // Exactly three pieces are wanted here, whereas readHKL accepts more.
    if (p.size() != 3) return std::nullopt;
    return std::array<int16_t, 3>{conv::cint(readIndex(p[0])), conv::cint(readIndex(p[1])),
                                  conv::cint(readIndex(p[2]))};
}

bool setKeyCorners(ColourKey& key, const std::array<std::array<int16_t, 3>, 3>& corners) {
    int s[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c) {
            key.keyCorners[static_cast<size_t>(i)][c] =
                corners[static_cast<size_t>(i)][static_cast<size_t>(c)];
            // The centre is the sum of the corners. For 100, 110 and 111 that is 3 2 1, which
            // cannot be reduced; for 001, 100 and 010 it is 1 1 1.
            s[c] += corners[static_cast<size_t>(i)][static_cast<size_t>(c)];
        }
    const auto centre =
        pieces(reduceHKL(conv::toInt16(s[0]), conv::toInt16(s[1]), conv::toInt16(s[2])));
    for (int c = 0; c < 3; ++c)
        key.keyCorners[3][c] = static_cast<float>(conv::val(centre[static_cast<size_t>(c)]));
    return true;
}

namespace {
Vec3f toCartesianHKL(const PointGroupContext& ctx, float h, float k, float l) {
    Vec3f v{h, k, l};
    ctx.toCartesian(v);
    return v;
}
}  // namespace

float checkCorners(const PointGroupContext& ctx, ColourKey& key) {
    Vec3f c[3];
    for (int i = 0; i < 3; ++i) {
        const auto& k = key.keyCorners[static_cast<size_t>(i)];
        c[i] = toCartesianHKL(ctx, k[0], k[1], k[2]);
    }
    // The triple product of the three corner normals. It is 0 when they lie in one plane and span
    // no triangle; keyInverse then stays as it was, and the caller can tell from the returned
    // value.
    const float d = c[0][0] * (c[1][1] * c[2][2] - c[1][2] * c[2][1]) +
                    c[0][1] * (c[1][2] * c[2][0] - c[1][0] * c[2][2]) +
                    c[0][2] * (c[1][0] * c[2][1] - c[1][1] * c[2][0]);
    if (d != 0.f) {
        Mat3f m{};
        // The corners become the columns, so the inverse times a normal gives the weights with
        // which the three corners add up to that normal.
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col) m[r][col] = c[col][r];
        invert3x3(m, key.keyInverse);
    }
    return d;
}

double angleBetweenHKL(const PointGroupContext& ctx, const std::array<int16_t, 3>& a,
                       const std::array<int16_t, 3>& b) {
    Vec3f p = toCartesianHKL(ctx, a[0], a[1], a[2]);
    Vec3f q = toCartesianHKL(ctx, b[0], b[1], b[2]);
    auto normalize = [](Vec3f& v) {
        // The length is taken in double, and a zero vector is left as it is instead of being
        // divided by 0.
        const double len = std::sqrt(square(v[0]) + square(v[1]) + square(v[2]));
        if (len != 0)
            for (float& x : v) x = static_cast<float>(x / len);
    };
    normalize(p);
    normalize(q);
    const double dot = static_cast<double>(p[0]) * q[0] + static_cast<double>(p[1]) * q[1] +
                       static_cast<double>(p[2]) * q[2];
    return mQV4UTIL::arcCos(dot) / 0.017453292;
}

int32_t keyColour(const PointGroupContext& ctx, const ColourKey& key,
                  const std::vector<std::string>& formFaces, bool axesRatios,
                  const CellValues& cell) {
    const std::array<int16_t, 3> centre{conv::cint(key.keyCorners[3][0]),
                                        conv::cint(key.keyCorners[3][1]),
                                        conv::cint(key.keyCorners[3][2])};
    // Larger than any angle between two vectors, so the first face is always accepted unless its
    // angle is NaN.
    double best = 999;
    std::array<int16_t, 3> chosen{};
    for (const std::string& f : formFaces) {
        const auto p = pieces(f);
        if (p.size() < 3) err::raise(err::Subscript);
        const std::array<int16_t, 3> hkl{conv::cint(conv::val(p[0])), conv::cint(conv::val(p[1])),
                                         conv::cint(conv::val(p[2]))};
        const double angle = angleBetweenHKL(ctx, hkl, centre);
        // With <= the later of two equally near faces is chosen, so the order of formFaces can
        // decide the colour.
        if (angle <= best) {
            best = angle;
            chosen = hkl;
        }
    }
    // With an empty formFaces chosen is still 0 0 0, its weights are all 0, and the test for m
    // below returns the outside colour.
    const Vec3f n = toCartesianHKL(ctx, chosen[0], chosen[1], chosen[2]);
    Vec3f w{mulRow(key.keyInverse[0], n), mulRow(key.keyInverse[1], n),
            mulRow(key.keyInverse[2], n)};
    if (axesRatios) {
        // The weights are scaled by the cell edges and brought back to unit length.
        w[0] *= cell[0];
        w[1] *= cell[1];
        w[2] *= cell[2];
        const double len = std::sqrt(square(w[0]) + square(w[1]) + square(w[2]));
        if (len != 0)
            for (float& x : w) x = static_cast<float>(x / len);
    }
    const double m = mQV4UTIL::max3(w[0], w[1], w[2]);
    // No largest weight to scale by: the colour of faces outside the triangle.
    if (m == 0) return 0x010101;
    // Scales the largest weight to full intensity: weights 0.5, 0.2 and 0 give f = 510 and the
    // components 255, 102 and 0.
    const double f = 255 / m;
    int32_t rgb[3];
    for (int c = 0; c < 3; ++c) rgb[c] = conv::clng(f * w[c]);
    // A negative weight means the normal lies outside the triangle. The test follows the rounding,
    // so a tiny negative value on an edge has become 0 and still counts as inside.
    if (rgb[0] < 0 || rgb[1] < 0 || rgb[2] < 0) return 0x010101;
    for (auto& x : rgb) x = std::min(x, 255);
    return rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
}

// ---- forms.ini ------------------------------------------------------------------------------

const std::array<int32_t, kFormRows>& defaultFormRowColours() {
    auto rgb = [](int r, int g, int b) { return static_cast<int32_t>(r | (g << 8) | (b << 16)); };
    static const std::array<int32_t, kFormRows> c = {
        rgb(255, 0, 0),     rgb(255, 128, 0),   rgb(255, 255, 0),   rgb(0, 255, 0),
        rgb(0, 255, 255),   rgb(0, 0, 255),     rgb(255, 0, 255),   rgb(255, 192, 192),
        rgb(255, 224, 192), rgb(255, 255, 192), rgb(192, 255, 192), rgb(192, 255, 255),
        rgb(192, 192, 255), rgb(255, 192, 255)};
    return c;
}

void parseFormsIni(std::string_view text, FormsIni& ini) {
    size_t pos = 0;
    auto next = [&](std::string& line) {
        // pos moves past each line break, so a last line without one is still delivered, and the
        // following call returns false.
        if (pos >= text.size()) return false;
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        line.assign(text.substr(pos, end - pos));
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    };
    try {
        std::string line;
        // Wherever the text ends, the fields not yet reached keep the values ini came in with, so
        // the caller should fill in defaults first.
        if (!next(line)) return;
        ini.panelFlag = conv::val(line);
        for (int i = 0; i < kFormRows; ++i) {
            if (!next(line)) return;
            ini.colours[static_cast<size_t>(i)] = conv::clng(conv::val(line));
        }
        for (int i = 0; i < kFormRows; ++i) {
            if (!next(line)) return;
            // Shorter lines leave the row unchanged; 1 0 0 1, the shortest complete row, has seven
            // characters.
            if (line.size() > 6) ini.rows[static_cast<size_t>(i)] = line;
        }
    } catch (const HabError&) {
        // what was read stays
    }
}

bool readFormsIni(const std::string& path, FormsIni& ini) {
    if (!mQV4UTIL::fileExists(path)) return false;
    try {
        // The file holds 29 short lines; anything far larger is not the program's.
        std::vector<uint8_t> bytes = platform::readWholeFile(path, 1u << 20);
        parseFormsIni(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                      ini);
    } catch (const HabError&) {
    }
    // True says that the file exists, even if reading it failed and ini is unchanged.
    return true;
}

bool writeFormsIni(const std::string& path, bool panelShown, const FormsIni& ini,
                   std::string* why) {
    std::ostringstream out;
    // Numbers that are not negative get a leading blank, and each one a trailing blank: 1 is
    // written as " 1 ".
    auto number = [&out](long long n) { out << (n >= 0 ? " " : "") << conv::str(n) << " \r\n"; };
    // The order of flag, colours and rows must match parseFormsIni, which knows a line only by its
    // position. The flag comes from the argument, not from ini.panelFlag.
    number(panelShown ? 1 : 0);
    for (int32_t c : ini.colours) number(c);
    for (const auto& r : ini.rows) out << conv::trim(r) << "\r\n";
    // Replaced through the shared writer: a failed write keeps the old rows, a read-only file
    // is refused, and the file keeps its mode.
    try {
        platform::writeFileReplacing(path, std::string_view(out.str()));
    } catch (const HabError& e) {
        if (why) *why = e.description;
        return false;
    }
    return true;
}

std::optional<FormRow> readFormRow(const std::string& text) {
    if (text.size() < 7) return std::nullopt;
    const auto p = pieces(text);
    // Three indices and a distance, nothing more: a fifth piece makes the row invalid.
    if (p.size() != 4) return std::nullopt;
    const float distance = conv::asField(distanceField(), [&p] { return conv::entry(p[3]); });
    FormRow row{{readIndex(p[0]), readIndex(p[1]), readIndex(p[2])}, distance};
    if (!(row.distance > 0)) return std::nullopt;
    // Indices that are all zero name no plane, so such a row is refused.
    if (!(std::fabs(row.hkl[0]) + std::fabs(row.hkl[1]) + std::fabs(row.hkl[2]) > 0))
        return std::nullopt;
    return row;
}

bool isValidFormRow(const std::string& text) {
    try {
        // readFormRow reports a bad row in two ways, by nullopt or by raising; both become false
        // here.
        return readFormRow(text).has_value();
    } catch (const HabError&) {
        return false;
    }
}

}  // namespace mQV4EDITOR
