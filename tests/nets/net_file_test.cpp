// The net file: exact bytes, read back, damaged files refused; the paper-model header.
#include "nets/net_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "net_fixture.h"
#include "nets/net_page.h"
#include "nets/paper_header.h"
#include "platform/errors.h"

namespace {

namespace fs = std::filesystem;
using nets::NetFace;

// Low byte first, of the low 16 bits alone, so a negative count can be written too: -2 gives FE
// FF.
std::string le16(int v) {
    return {char(v & 0xFF), char((v >> 8) & 0xFF)};
}
// The float's own bits, low byte first whatever the machine's byte order: 1.0f is 0x3F800000 and
// gives 00 00 80 3F. Comparing these bytes is stricter than comparing rounded numbers.
std::string le32f(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char(u >> 24)};
}
// Puts a zero byte behind each character, which is right for ASCII alone. A letter such as ü takes
// two bytes in UTF-8 and would come out as two characters, so titles with one are spelled out by
// hand.
std::string utf16(const std::string& ascii) {
    std::string s;
    for (char c : ascii) s += std::string{c, '\0'};
    return s;
}

// A folder named after the process, removed with all its contents at the end of the scope. Two
// alive at once in one process would share the folder, and the first to go would delete the
// other's files.
struct TempDir {
    fs::path dir = fs::temp_directory_path() / ("nets_test_" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(dir); }
    ~TempDir() { fs::remove_all(dir); }
    std::string file(const std::string& n) const { return (dir / n).string(); }
};

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison.
std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Four corners but five points: the first corner is repeated to close the outline. The third
// number of a point is the corner's id, here 0 to 3.
NetFace square() {
    NetFace f;
    f.vertexCount = 4;
    f.color = 0x0000FF;
    f.label = "001";
    f.points = {{0, 0, 0}, {10, 0, 1}, {10, 10, 2}, {0, 10, 3}, {0, 0, 0}};
    return f;
}

TEST(NetFile, OneSquareByteByByte) {
    const std::string bytes = nets::netFileBytes({square()}, 1, "Cube");
    // The explicit length keeps the zero bytes, at which a plain literal would end. In order: one
    // face, four bytes of colour, 4 corners, and 5 as the index of the label's last byte (3
    // characters * 2 - 1).
    std::string expected =
        std::string("\x01\x00\xFF\x00\x00\x00\x04\x00\x05\x00", 10) + utf16("001");
    for (const auto& p : square().points) expected += le32f(p[0]) + le32f(p[1]) + le32f(p[2]);
    expected += le16(7) + utf16("Cube");
    // 10 bytes up to the label, 6 of label, 5 points of 12 bytes, then 2 + 8 for the title: 86.
    EXPECT_EQ(bytes.size(), 86u);
    EXPECT_EQ(bytes, expected);
}

TEST(NetFile, CubeNetWrittenExactlyAndReadBack) {
    platform::testing::Scripted scripted;
    nettest::cube();
    nets::NetState net;
    nets::NetTexts texts;
    net.netTitle = "Würfel";
    nets::PolyNet(net, nettest::faces(), nettest::faceCount(), 600, 400, texts);
    TempDir tmp;
    const std::string path = tmp.file("cube.hbn");
    // An older, longer file at the same place is replaced whole.
    { std::ofstream(path, std::ios::binary) << std::string(5000, 'x'); }
    nets::writeNetFile(path, net.netFaces, net.unfoldedCount, net.netTitle);
    const std::string bytes = slurp(path);

    std::string expected = le16(6);
    for (int i = 0; i < 6; ++i) {
        const NetFace& f = net.netFaces[i];
        const uint32_t c = static_cast<uint32_t>(f.color);
        expected += std::string{char(c & 0xFF), char((c >> 8) & 0xFF), char((c >> 16) & 0xFF),
                                char(c >> 24)};
        expected += le16(4) + le16(static_cast<int>(f.label.size()) * 2 - 1) + utf16(f.label);
        // Runs to 4 inclusive, since the closing point is stored as well.
        for (int k = 0; k <= 4; ++k)
            expected += le32f(f.points[k][0]) + le32f(f.points[k][1]) + le32f(f.points[k][2]);
    }
    // Six characters make 12 bytes, so the index is 11. The ü is the single unit 00FC, although it
    // is two bytes in the UTF-8 title.
    expected += le16(11) + std::string("W\0\xFC\0r\0f\0e\0l\0", 12);
    EXPECT_EQ(bytes, expected);
    EXPECT_FALSE(fs::exists(path + ".tmp~"));

    const nets::NetFileContent back = nets::readNetFile(path);
    EXPECT_EQ(back.title, "Würfel");
    // Edges are counted face by face, 6 * 4 = 24, so each of the cube's 12 edges counts twice. Ids
    // start at 0, so the largest, 7, stands for the 8 vertices in the text below.
    EXPECT_EQ(back.edges, 24);
    EXPECT_EQ(back.maxId, 7);
    ASSERT_EQ(back.faces.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(back.faces[i].label, net.netFaces[i].label);
        EXPECT_EQ(back.faces[i].color, net.netFaces[i].color);
        EXPECT_EQ(back.faces[i].points, net.netFaces[i].points);
    }
    EXPECT_EQ(nets::detailsText(6, back.edges, back.maxId), "6 Faces, 24 Edges, 8 Vertices");
}

TEST(NetFile, EmptyTextsAndEmptyNet) {
    NetFace f = square();
    f.label.clear();
    const std::string b = nets::netFileBytes({f}, 1, "");
    // An empty text has the index 0 * 2 - 1 = -1, written FF FF. Offset 8 is the first label's
    // index, after 2 bytes of face count, 4 of colour and 2 of corner count.
    EXPECT_EQ(b.substr(8, 2), "\xFF\xFF");
    EXPECT_EQ(b.substr(b.size() - 2), "\xFF\xFF");
    const auto back = nets::parseNetFile(b);
    EXPECT_EQ(back.faces.at(0).label, "");
    EXPECT_EQ(back.title, "");
    // The shortest whole file: no faces and an empty title. Its largest id reads as 0, the same as
    // for a net whose one id is 0.
    const auto empty = nets::parseNetFile(std::string("\x00\x00\xFF\xFF", 4));
    EXPECT_TRUE(empty.faces.empty());
    EXPECT_EQ(empty.maxId, 0);
    // Bytes after the title are not read.
    EXPECT_EQ(nets::parseNetFile(b + "trailing junk").title, "");
}

TEST(NetFile, DamagedFilesAreRefused) {
    const std::string good = nets::netFileBytes({square(), square()}, 2, "Cube");
    // Every cut short of the whole file.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_THROW(nets::parseNetFile(good.substr(0, n)), HabError) << n;
    // Overwrites bytes in place without changing the length, so the other fields keep their
    // offsets: face count at 0, corner count at 6, label index at 8, first point at 16 and its id
    // at 24.
    auto patched = [&](size_t at, const std::string& with) {
        std::string b = good;
        b.replace(at, with.size(), with);
        return b;
    };
    // Each entry spoils one field of a good file. Label index 4 would mean five bytes, half a
    // character too many; 32001 has the right parity but runs past the end. The title's index sits
    // 10 bytes before the end, and 99 asks for 100 bytes where 8 are left.
    const std::vector<std::pair<const char*, std::string>> bad = {
        {"negative face count", patched(0, le16(-2))},
        {"face count past the end", patched(0, le16(32767))},
        {"negative corner count", patched(6, le16(-5))},
        {"corner count past the end", patched(6, le16(30000))},
        {"odd label length", patched(8, le16(4))},
        {"label length below -1", patched(8, le16(-7))},
        {"label past the end", patched(8, le16(32001))},
        {"point not a number", patched(16, std::string("\x00\x00\xC0\x7F", 4))},
        {"infinite point", patched(16, std::string("\x00\x00\x80\x7F", 4))},
        {"id beyond 16 bits", patched(16 + 8, le32f(1e6f))},
        {"title past the end", patched(good.size() - 10, le16(99))},
    };
    for (const auto& [what, bytes] : bad) EXPECT_THROW(nets::parseNetFile(bytes), HabError) << what;
    EXPECT_THROW(nets::readNetFile("/nonexistent/net.hbn"), HabError);
    EXPECT_THROW(nets::writeNetFile("/nonexistent/dir/net.hbn", {square()}, 1, "x"), HabError);
}

// A title is stored behind the 16-bit index of its last byte: 16384 characters go, one more
// is refused with the reason and nothing is written.
TEST(NetFile, TitleTheFileCannotHoldIsRefusedWithTheReason) {
    // 16384 * 2 - 1 = 32767, the largest signed 16-bit number; one more character would need
    // 32769.
    const std::string longest(16384, 'T');
    EXPECT_EQ(nets::parseNetFile(nets::netFileBytes({square()}, 1, longest)).title, longest);
    TempDir tmp;
    const std::string path = tmp.file("net.hbn");
    try {
        nets::writeNetFile(path, {square()}, 1, longest + "T");
        // Reached when nothing was thrown; without it a writer that accepted the title would pass
        // this block unnoticed.
        ADD_FAILURE() << "written";
    } catch (const HabError& e) {
        EXPECT_EQ(e.description,
                  "A net file holds a title of at most 16384 characters; this one has 16385.");
    }
    EXPECT_FALSE(fs::exists(path));
}

// The temporary file is a fresh one of its own: a file or a link that happens to bear a
// name next to the net is neither overwritten, nor followed, nor deleted.
TEST(NetFile, SavingLeavesNeighbouringNamesAloneAndKeepsTheMode) {
    TempDir tmp;
    const std::string path = tmp.file("net.hbn");
    const std::string victim = tmp.file("victim");
    { std::ofstream(victim) << "not yours"; }
    { std::ofstream(path + ".tmp~") << "someone's file"; }
    { std::ofstream(path) << "old net"; }
    // Differs from the mode a new file commonly gets, so the check after saving shows that the old
    // net's mode was carried over to its replacement.
    fs::permissions(path, fs::perms(0640));

    nets::writeNetFile(path, {square()}, 1, "Cube");
    EXPECT_EQ(slurp(path), nets::netFileBytes({square()}, 1, "Cube"));
    EXPECT_EQ(slurp(path + ".tmp~"), "someone's file");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0640));

    fs::remove(path + ".tmp~");
    // Now the neighbouring name leads to another file: writing through it would change the victim,
    // which is compared below.
    fs::create_symlink(victim, path + ".tmp~");
    nets::writeNetFile(path, {square(), square()}, 2, "Two");
    EXPECT_EQ(slurp(path), nets::netFileBytes({square(), square()}, 2, "Two"));
    EXPECT_EQ(slurp(victim), "not yours");
    // Looks at the link itself; a plain existence test would follow it to the victim.
    EXPECT_TRUE(fs::is_symlink(path + ".tmp~"));
    // Nothing else is left in the folder: the net, the victim and the link.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.dir), fs::directory_iterator()), 3);

    // A read-only net is refused and stays as it was.
    fs::permissions(path, fs::perms(0444));
    EXPECT_THROW(nets::writeNetFile(path, {square()}, 1, "Cube"), HabError);
    EXPECT_EQ(slurp(path), nets::netFileBytes({square(), square()}, 2, "Two"));
    // Still three entries, so the refused save left no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.dir), fs::directory_iterator()), 3);
}

struct HeaderCase {
    const char* name;
    std::string text;
    // How many of the five leading setting lines were there; a text that ends after three gives 3.
    int settings;
    // Found anywhere in the second line, in either order: "Italic Semibold" sets both.
    bool bold, italic;
    // The number at the start of the third line. Blanks inside it are skipped, so "1 2" is 12,
    // while a comma ends it, so "12,5" is 12 as well.
    double size;
    // The printed lines, trimmed. A blank first one means no text at all, even if more follows; a
    // blank one after a printed line stays as an empty line.
    std::vector<std::string> lines;
};

class HeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderTest, Reads) {
    const HeaderCase& c = GetParam();
    const nets::PaperHeader h = nets::parsePaperHeader(c.text);
    EXPECT_EQ(h.settingsRead, c.settings);
    EXPECT_EQ(h.bold, c.bold);
    EXPECT_EQ(h.italic, c.italic);
    EXPECT_DOUBLE_EQ(h.fontSize, c.size);
    EXPECT_EQ(h.lines, c.lines);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    PaperModel, HeaderTest,
    ::testing::Values(
        HeaderCase{"FiveLinesNoText", "  Arial \r\nbold\r\n12\r\n20\r\n14\r\n", 5, true, false, 12, {}},
        HeaderCase{"ItalicBoldAnyOrder", "Arial\r\nItalic Semibold\r\n12.5 pt\r\n20\r\n14\r\nA\r\n", 5, true, true, 12.5, {"A"}},
        HeaderCase{"DecimalCommaEndsNumber", "Arial\r\n\r\n12,5\r\n1\r\n1\r\n  A  \r\n\r\nB\r\n", 5, false, false, 12,
                   {"A", "", "B"}},
        HeaderCase{"EmptyFirstLineMeansNoText", "Arial\r\n\r\n1 2\r\n1\r\n1\r\n   \r\nA\r\n", 5, false, false, 12, {}},
        HeaderCase{"BlanksAfterAPrintedLine", "Arial\nx\n8\n1\n1\nA\n    \nB", 5, false, false, 8, {"A", "", "B"}},
        HeaderCase{"ShortFileStops", "Arial\r\nbold\r\n9\r\n", 3, true, false, 9, {}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(PaperModel, FileTestAndAnsiText) {
    TempDir tmp;
    const std::string path = tmp.file("papermodel.txt");
    EXPECT_FALSE(nets::headerFileExists(path));
    { std::ofstream(path, std::ios::binary); }
    // An empty file counts as no header, just like a missing one.
    EXPECT_FALSE(nets::headerFileExists(path));
    { std::ofstream(path, std::ios::binary) << "Arial\r\n\r\n10\r\n20\r\n30\r\nCaf\xE9 \x80\r\n"; }
    EXPECT_TRUE(nets::headerFileExists(path));
    const auto h = nets::readPaperHeader(path);
    EXPECT_EQ(h.fontName, "Arial");
    EXPECT_DOUBLE_EQ(h.x, 20);
    EXPECT_DOUBLE_EQ(h.y, 30);
    // The file's single bytes E9 and 80 are é and € in Windows-1252 and come back as UTF-8. Read
    // as Latin-1, 80 would be a control character.
    EXPECT_EQ(h.lines, std::vector<std::string>{"Café €"});
}

}  // namespace
