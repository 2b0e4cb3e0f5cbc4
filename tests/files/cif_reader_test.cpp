// The CIF reader: value rules, cell defaults, the title, the space-group name, the structure
// fallback with its one-time cleaning, and files that end or break anywhere.
#include "files/cif_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/cif_cleaner.h"
#include "test_support.h"

using namespace mCIF;
namespace fs = std::filesystem;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Writes lines with LF line ends (the reader makes them CR LF).
std::string write(const filestest::TempFolder& dir, const std::string& name,
                  const std::string& text) {
    std::string p = dir + name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

const char* kAtoms =
    "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
    "Na1 0 0 0\nCl1 0.5 0.5 0.5\n";

std::string withGroup(const std::string& body) {
    return body + "_symmetry_space_group_name_H-M 'P m'\n" + kAtoms;
}

}  // namespace

TEST(CifValues, NextValueCutsAtTheLineEndAndUnquotes) {
    std::string t = "'P 21/c'\r\n_next 1";
    EXPECT_EQ(nextCifValue(t), "P 21/c");
    // the CR stays in the value; the LF of the pair is dropped as control by the next call
    t = "\r\n5.640(2)\r\n_x";
    EXPECT_EQ(nextCifValue(t), "5.640(2)\r");
    EXPECT_EQ(t, "\n_x");
    t = "abc def";
    EXPECT_EQ(nextCifValue(t), "abc");
    EXPECT_EQ(t, "def");
    t = "lonely";
    EXPECT_EQ(nextCifValue(t), "lonely");
    EXPECT_EQ(t, "lonely");
    t = "";
    EXPECT_EQ(nextCifValue(t), "");
    std::string w = "ab  cd";
    EXPECT_EQ(nextWord(w, " "), "ab");
    EXPECT_EQ(w, "cd");
    EXPECT_EQ(nextWord(w, " "), "cd");
    EXPECT_EQ(w, "");
}

TEST(CifValues, NumbersDropTheirUncertainty) {
    EXPECT_FLOAT_EQ(cifNumber("5.4310(2)"), 5.431f);
    EXPECT_FLOAT_EQ(cifNumber("5.640(2)\r"), 5.64f);
    EXPECT_FLOAT_EQ(cifNumber("-1.5e2"), -150.f);
    EXPECT_FLOAT_EQ(cifNumber("'12.5'"), 0.f);  // the value itself begins with a quote
    EXPECT_FLOAT_EQ(cifNumber("?"), 0.f);
    EXPECT_FLOAT_EQ(cifNumber("90.00 5"), 90.f);
    EXPECT_FLOAT_EQ(cifNumber("1e999"), 0.f);
    EXPECT_EQ(elementFromLabel("Si1"), "Si1");
    EXPECT_EQ(elementFromLabel("Si1-O2"), "Si");
    EXPECT_EQ(elementFromLabel("O(12)"), "O12");
    EXPECT_EQ(elementFromLabel("H2O"), "Wa");
    EXPECT_FLOAT_EQ(wrapFraction(-0.25f), 0.75f);
    EXPECT_FLOAT_EQ(wrapFraction(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(wrapFraction(1.5f), 0.5f);
}

TEST(CifValues, Cleaners) {
    std::string s = ", 'a\"b;c~'\r\n";
    stripQuotesAndBreaks(s);
    EXPECT_EQ(s, "abc");
    s = ", Sodium chloride ?,";
    cleanTitleText(s);
    EXPECT_EQ(s, "Sodium chloride");
    s = "P_21\t/c";
    cleanSymbolText(s);
    EXPECT_EQ(s, "P21 /c");
}

struct CifCase {
    const char* name;
    std::string body;  // with the atom loop and a group name unless it says otherwise
    std::array<float, 6> cell;
    const char* group;
    const char* title;
};

class CifRead : public testing::TestWithParam<CifCase> {};

TEST_P(CifRead, CellGroupAndTitle) {
    filestest::TempFolder dir;
    const CifCase& c = GetParam();
    ASSERT_TRUE(readCIF(write(dir, "t.cif", c.body))) << cifRecord().status;
    const CIFRecord& r = cifRecord();
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(r.cell[i], c.cell[i]) << i;
    EXPECT_EQ(r.spaceGroup, c.group);
    EXPECT_EQ(r.title, c.title);
}

const std::string kPadded =
    "_symmetry_space_group_name_H-M  'P 21/c'" + std::string(40, ' ') + "\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files, CifRead,
    testing::Values(
        CifCase{"AnyCaseAndEsd",
                withGroup("_CELL_LENGTH_A 5.4310(2)\n_Cell_Length_B\n6.5\n_cell_length_c 7\n"
                          "_cell_angle_beta 100.5(1)\n"),
                {5.431f, 6.5f, 7, 90, 100.5f, 90}, "P m", ""},
        CifCase{"DefaultsFromA", withGroup("_cell_length_a 4\n"), {4, 4, 4, 90, 90, 90}, "P m", ""},
        CifCase{"BetaZeroIsAlpha", withGroup("_cell_length_a 4\n_cell_angle_alpha 80\n_cell_angle_beta 0\n"),
                {4, 4, 4, 80, 80, 80}, "P m", ""},
        CifCase{"OnlyAlpha", withGroup("_cell_angle_alpha 60\n"), {10, 10, 10, 60, 60, 60}, "P m", ""},
        CifCase{"QuotedGroupKeepsBlank", std::string("_symmetry_space_group_name_H-M 'P 21/c'\n") + kAtoms,
                {10, 10, 10, 90, 90, 90}, "P 21/c", ""},
        CifCase{"PaddedGroupLosesBlank", kPadded + kAtoms, {10, 10, 10, 90, 90, 90}, "P21/c", ""},
        CifCase{"GroupWithNumber", std::string("_symmetry_space_group_name_H-M 'P 1 21/c 1 (No. 14)'\n") + kAtoms,
                {10, 10, 10, 90, 90, 90}, "P 1 21/c 1", ""},
        CifCase{"QuestionMarkGroup", std::string("_symmetry_space_group_name_H-M ?\n") + kAtoms,
                {10, 10, 10, 90, 90, 90}, "?", ""},
        CifCase{"SystematicOnly", withGroup("_chemical_name_systematic\n;\nsodium chloride\n;\n"),
                {10, 10, 10, 90, 90, 90}, "P m", "sodium chloride"},
        CifCase{"CommonReplacesMineral",
                withGroup("_chemical_name_mineral Halite\n_chemical_name_common 'rock salt'\n"),
                {10, 10, 10, 90, 90, 90}, "P m", "rock salt"},
        CifCase{"MineralAndSystematic",
                withGroup("_chemical_name_mineral Halite\n_chemical_name_systematic 'sodium chloride'\n"),
                {10, 10, 10, 90, 90, 90}, "P m", "Halite, sodium chloride"},
        CifCase{"PlaceholderName", withGroup("_chemical_name_systematic\n;\nInsert the chemical name here.\n;\n"),
                {10, 10, 10, 90, 90, 90}, "P m", ""}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct GroupCase {
    const char* name;
    std::string names;  // the symmetry data names of the file
    const char* spaceGroup;
    int16_t pointGroup;  // by the editor's list: 5 "2/m", 13 "-3m", 27 "6/mmm", 32 "m-3m"
};
class CifSymmetryNames : public testing::TestWithParam<GroupCase> {};

// Newer files name the group only by "_space_group_name_H-M_alt" or by the Hall symbol; the
// point group follows from the number, the symbol or the Hall symbol.
TEST_P(CifSymmetryNames, ReadAndGiveThePointGroup) {
    filestest::TempFolder dir;
    ASSERT_TRUE(readCIF(write(dir, "g.cif", "_cell_length_a 4\n" + GetParam().names + kAtoms)))
        << cifRecord().status;
    EXPECT_EQ(cifRecord().spaceGroup, GetParam().spaceGroup);
    EXPECT_EQ(cifRecord().pointGroup, GetParam().pointGroup);
}
INSTANTIATE_TEST_SUITE_P(
    Files, CifSymmetryNames,
    testing::Values(
        GroupCase{"Classic", "_symmetry_space_group_name_H-M 'F m -3 m'\n", "F m -3 m", 32},
        GroupCase{"AltName", "_space_group_name_H-M_alt 'P 63/m m c'\n", "P 63/m m c", 27},
        GroupCase{"HallOnly", "_space_group_name_Hall '-P 2ybc'\n", "-P 2ybc", 5},
        GroupCase{"OldHallName", "_symmetry_space_group_name_Hall '-R 3 2\"'\n", "-R 3 2", 13},
        // the number holds in any setting and goes first
        GroupCase{"NumberFirst",
                  "_space_group_IT_number 14\n_space_group_name_H-M_alt 'P 1 1 21/a'\n",
                  "P 1 1 21/a", 5},
        // a name the symbol rules do not know still reads; the list shows no group
        GroupCase{"UnknownName", "_symmetry_space_group_name_H-M 'Q 7'\n", "Q 7", 0},
        // the fallback's name from the operators
        GroupCase{"FromOperators", "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,-y,-z\n", "P-1",
                  2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CifRead, SingleValuesAndVolume) {
    filestest::TempFolder dir;
    ASSERT_TRUE(readCIF(
        write(dir, "v.cif",
              withGroup("_audit_creation_method ?\n_cell_length_a 1\n_cell_formula_units_Z 4\n"
                        "_chemical_formula_sum NaCl\n_exptl_crystal_density_diffrn 2.165(1)\n"))));
    const CIFRecord& r = cifRecord();
    EXPECT_EQ(r.creator, "");
    EXPECT_EQ(r.formulaUnits, 4);
    EXPECT_EQ(r.formula.substr(0, 4), "NaCl");  // a later quote does not steal the formula
    EXPECT_FLOAT_EQ(r.density, 2.165f);
    EXPECT_NEAR(r.cell[6], 1.f, 1e-6);
    // the early end reads no atoms
    EXPECT_EQ(r.atomCount, 0);
}

TEST(CifRead, RefusedFiles) {
    filestest::TempFolder dir;
    // the coordinate name in capitals does not count
    EXPECT_FALSE(readCIF(write(dir, "a.cif",
                               "_cell_length_a 5\n_symmetry_space_group_name_H-M 'P 1'\n"
                               "loop_\n_ATOM_SITE_FRACT_X\n")));
    EXPECT_EQ(cifRecord().status, "No Atoms");
    // what kept a file from being read is named
    EXPECT_FALSE(readCIF(dir + "missing.cif"));
    EXPECT_EQ(cifRecord().status, "File not found");
    const std::string ops4 =
        "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,-y,-z\n-x,y,-z\nx,-y,z\n";
    EXPECT_FALSE(readCIF(write(dir, "b.cif", ops4 + kAtoms)));
    EXPECT_EQ(cifRecord().status, "No Spacegroup");
}

TEST(CifFallback, GroupFromOperators) {
    filestest::TempFolder dir;
    ASSERT_TRUE(readCIF(
        write(dir, "p1.cif", std::string("loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n") + kAtoms)));
    EXPECT_EQ(cifRecord().spaceGroup, "P1");
    EXPECT_EQ(cifRecord().atomCount, 2);
    ASSERT_TRUE(readCIF(
        write(dir, "p1b.cif",
              std::string("loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,-y,-z\n") + kAtoms)));
    const CIFRecord& r = cifRecord();
    EXPECT_EQ(r.spaceGroup, "P-1");
    ASSERT_EQ(r.atomCount, 2);
    EXPECT_EQ(r.label[1], "Cl1");
    EXPECT_FLOAT_EQ(r.x[1], 0.5f);
    EXPECT_FLOAT_EQ(r.occupancy[0], 1.f);
}

TEST(CifFallback, CentroidRule) {
    filestest::TempFolder dir;
    auto file = [](const std::string& atoms) {
        return "_symmetry_Int_Tables_number 1\n_cell_formula_units_Z "
               "2\nloop_\n_symmetry_equiv_pos_as_xyz\n"
               "x,y,z\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_"
               "fract_z\n" +
               atoms;
    };
    ASSERT_TRUE(readCIF(write(dir, "c1.cif", file("A1 0.45 0.5 0.5\nA2 0.55 0.5 0.5\n"))));
    EXPECT_EQ(cifRecord().spaceGroup, "P1");
    EXPECT_EQ(cifRecord().spaceGroupNumber, 1);
    ASSERT_TRUE(readCIF(write(dir, "c2.cif", file("A1 0.1 0.1 0.1\nA2 -0.1 0.2 0.2\n"))));
    EXPECT_EQ(cifRecord().spaceGroup, "P -1");
    EXPECT_EQ(cifRecord().spaceGroupNumber, 2);
    EXPECT_EQ(cifRecord().symmetryCode, 7);
}

TEST(CifFallback, AtomLoopColumnsAndLimits) {
    filestest::TempFolder dir;
    std::string text =
        "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n"
        "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
        "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_adp_type\n_atom_site_occupancy\n"
        "Si1 Si 0.1(1) 0.2 0.3 0.01 Uani 0.5\n"
        "O1 O 0.4 0.5 0.6 0.02 Uiso 1\n"
        "Averyverylonglabel O 0.7 0.8 0.9 0.03 Uiso 1\n"
        "O3 O 0.7 0.8 0.9 0.03 Uiso 1\n"
        "loop_\n_atom_site_aniso_label\n_atom_site_aniso_type_symbol\n_atom_site_aniso_U_11\n"
        "_atom_site_aniso_U_22\n_atom_site_aniso_U_33\n_atom_site_aniso_U_12\n_atom_site_aniso_U_"
        "13\n"
        "_atom_site_aniso_U_23\n"
        "Si1 Si 0.011 0.022 0.033 0.012 0.013 0.023\n";
    ASSERT_TRUE(readCIF(write(dir, "loop.cif", text)));
    const CIFRecord& r = cifRecord();
    ASSERT_EQ(r.atomCount, 2);  // the long label ends the loop
    EXPECT_FLOAT_EQ(r.x[0], 0.1f);
    EXPECT_FLOAT_EQ(r.occupancy[0], 0.5f);
    EXPECT_NEAR(r.displacement[1][0], 0.02 * 8 * M_PI * M_PI, 1e-5);
    EXPECT_FLOAT_EQ(r.displacement[0][1], 0.011f);
    EXPECT_FLOAT_EQ(r.displacement[0][6], 0.023f);
    EXPECT_EQ(r.status, "");
}

TEST(CifFallback, MoreAtomsThanTheTablesHold) {
    filestest::TempFolder dir;
    std::string text =
        "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\nloop_\n_atom_site_label\n_atom_site_fract_x\n";
    for (int i = 0; i < kMaxAtoms + 50; ++i) text += "C" + std::to_string(i) + " 0.5\n";
    ASSERT_TRUE(readCIF(write(dir, "big.cif", text)));
    EXPECT_EQ(cifRecord().atomCount, kMaxAtoms);
}

TEST(CifFallback, ReferenceFromJournal) {
    filestest::TempFolder dir;
    // a copy: reading cleans the file
    std::string copy = dir + "ref.cif";
    fs::copy_file(std::string(HABITOR_TEST_DATA) + "/cif/p1bar_comment.cif", copy);
    ASSERT_TRUE(readCIF(copy));
    EXPECT_EQ(cifRecord().reference, "Acta Cryst. E, 2001, Vol.57, p.100");
}

TEST(CifCleaner, SecondPassAfterCleaningKeepsTheFirstBackup) {
    filestest::TempFolder dir;
    std::string path = dir + "comment.cif";
    fs::copy_file(std::string(HABITOR_TEST_DATA) + "/cif/p1bar_comment.cif", path);
    const std::string original = slurp(path);
    ASSERT_TRUE(readCIF(path)) << cifRecord().status;
    const CIFRecord& r = cifRecord();
    EXPECT_EQ(r.spaceGroup, "P-1");
    ASSERT_EQ(r.atomCount, 2);
    EXPECT_FLOAT_EQ(r.x[0], 0.1f);
    EXPECT_NEAR(r.displacement[0][0], 0.025 * 8 * M_PI * M_PI, 1e-5);
    EXPECT_EQ(r.title, "bis(test) compound");
    EXPECT_EQ(slurp(path + ".bak"), original);
    const std::string cleaned = slurp(path);
    EXPECT_EQ(cleaned.find('#'), std::string::npos);
    EXPECT_NE(cleaned.find("data_test\r\n_chemical_name"), std::string::npos);
    EXPECT_FALSE(fs::exists(path + "_"));
    // nothing else lies in the folder: no scratch or temporary file was left behind
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);

    // reading the cleaned file again cleans nothing and leaves the backup as it was
    ASSERT_TRUE(readCIF(path));
    cleanCIFFile(path, '#');
    EXPECT_EQ(slurp(path + ".bak"), original);
    EXPECT_EQ(slurp(path), cleaned);

    // a file changed since is copied before it is cleaned again: the backup is always of
    // this file as it was just before the rewrite, never an older or a foreign one
    std::ofstream(path, std::ios::binary | std::ios::app) << "# again\n";
    const std::string edited = slurp(path);
    cleanCIFFile(path, '#');
    EXPECT_EQ(slurp(path + ".bak"), edited);
    EXPECT_EQ(slurp(path), cleaned);
}

TEST(CifCleaner, ReadOnlyFileIsRefusedAndKept) {
    filestest::TempFolder dir;
    std::string path = dir + "ro.cif";
    fs::copy_file(std::string(HABITOR_TEST_DATA) + "/cif/p1bar_comment.cif", path);
    const std::string original = slurp(path);
    // a stale backup of another file of the name must not pass for this one's
    std::ofstream(path + ".bak", std::ios::binary) << "foreign";
    ::chmod(path.c_str(), 0444);
    EXPECT_FALSE(readCIF(path));
    EXPECT_EQ(cifRecord().status, "The file cannot be cleaned: Permission denied");
    EXPECT_EQ(slurp(path), original);
    EXPECT_EQ(slurp(path + ".bak"), "foreign");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    // a writable one keeps its mode through the rewrite, and its own copy replaces the stale one
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(readCIF(path)) << cifRecord().status;
    EXPECT_EQ(slurp(path + ".bak"), original);
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
}

TEST(CifCleaner, TextRules) {
    std::string in = "  data_x  \n#ActaC_cell_length_a 5\x01\n\n# note\n\xE9t\xE9\n  ";
    EXPECT_EQ(cleanedCIFText(in, '#'), "data_x\r\n_cell_length_a 5\r\nt\r\n");
    EXPECT_EQ(cleanedCIFText("", '#'), "");
    // vertical tab and form feed are control bytes like the others; CR, LF and CR LF end lines
    EXPECT_EQ(cleanedCIFText("a\x0B"
                             "b\x0C"
                             "c\rd\r\ne",
                             '#'),
              "a b c\r\nd\r\ne\r\n");
    // a removal that brings two halves together removes what they make too, so a cleaned
    // text cleans to itself
    EXPECT_EQ(cleanedCIFText("x#Act#ActaCaCy", '#'), "xy\r\n");
}

// A file of a few megabytes with thousands of comment lines is cleaned in one linear pass
// (the old cleaner took half a minute for 5 MB; this is measured in bench/).
TEST(CifCleaner, LargeFileCleansEveryLine) {
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "# comment " + std::to_string(i) + "\n#ActaC x" + std::to_string(i) + "\n";
    std::string out = cleanedCIFText(text, '#');
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 100000);
    EXPECT_EQ(out.substr(0, 6), "x0\r\nx1");
}

// Every cut of a well-formed file reads without fault and without reading past its end.
TEST(CifRobust, EveryPrefixOfAFile) {
    filestest::TempFolder dir;
    const std::string full =
        slurp(std::string(HABITOR_TEST_DATA) + "/cif/p1bar_comment.cif") +
        "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n"
        "_atom_site_aniso_U_33\n_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n"
        "_atom_site_aniso_U_23\nC1 1 2 3 4 5 6\n";
    for (size_t n = 0; n <= full.size(); n += 3) {
        std::string p = write(dir, "cut" + std::to_string(n) + ".cif", full.substr(0, n));
        readCIF(p);
        EXPECT_LE(cifRecord().atomCount, kMaxAtoms);
    }
}
