// The point group of a space group, from its number, its Hermann-Mauguin symbol (every way
// files write it) and its Hall symbol.
#include "files/space_group.h"

#include <gtest/gtest.h>

#include <string>

using namespace mCIF;

namespace {

// List numbers of the face editor's point groups.
enum : int16_t {
    // Zero stands for no point group, and it is what the parsers must return for text they cannot
    // place. The rest count up from G1 = 1 in list order, ending at Gmbar3m = 32, so inserting or
    // reordering a name shifts every later expectation. The slash is dropped from names: G4m is
    // 4/m while G4mm is 4mm.
    None = 0,
    G1 = 1,
    Gbar1,
    G2,
    Gm,
    G2m,
    G222,
    Gmm2,
    Gmmm,
    G3,
    Gbar3,
    G32,
    G3m,
    Gbar3m,
    G4,
    Gbar4,
    G422,
    G4m,
    G4mm,
    Gbar42m,
    G4mmm,
    G6,
    Gbar6,
    Gbar6m2,
    G622,
    G6m,
    G6mm,
    G6mmm,
    G23,
    G432,
    Gmbar3,
    Gbar43m,
    Gmbar3m
};

// One row for either parser. The same name may occur in both tables, because each suite has its
// own set of test names.
struct Symbol {
    const char* name;
    const char* text;
    // None here means the text must be refused by the return value, not by an exception.
    int16_t group;
};

// GoogleTest builds the test name from this, so a row's name must be unique within its suite and
// hold only letters, digits and underscores. That is why the symbol itself cannot serve as the
// name.
std::string caseName(const ::testing::TestParamInfo<Symbol>& info) {
    return info.param.name;
}

class HermannMauguin : public ::testing::TestWithParam<Symbol> {};
TEST_P(HermannMauguin, GivesItsPointGroup) {
    // The symbol is added to the failure message because the test name shows only the row's label.
    EXPECT_EQ(pointGroupOfHermannMauguin(GetParam().text), GetParam().group) << GetParam().text;
}
// Screw axes and glide planes reduce to their rotation or mirror, so P 21/c gives 2/m. Without
// blanks the digits must be split correctly: P32 is the single screw axis 32, but R32 is 3
// followed by 2, and P4332 is 43 3 2. Axis choices such as :H, quotes and a remark in brackets do
// not change the result. Symbols that fit no group, such as P 2 2 or P 4 2 m, give None and not
// the nearest match.
INSTANTIATE_TEST_SUITE_P(
    Symbols, HermannMauguin,
    ::testing::Values(
        Symbol{"P1", "P 1", G1}, Symbol{"Pbar1", "P -1", Gbar1}, Symbol{"P21c", "P 21/c", G2m},
        Symbol{"FullMonoclinic", "P 1 21/c 1", G2m}, Symbol{"CUniqueAxis", "P 1 1 21/a", G2m},
        Symbol{"Cc", "C c", Gm}, Symbol{"C2", "C 2", G2}, Symbol{"P212121", "P 21 21 21", G222},
        Symbol{"Pnma", "P n m a", Gmmm}, Symbol{"PnmaCompact", "Pnma", Gmmm},
        Symbol{"Pmn21", "P m n 21", Gmm2}, Symbol{"Aba2", "A b a 2", Gmm2},
        Symbol{"Cmcm", "C 2/m 2/c 21/m", Gmmm}, Symbol{"P41", "P 41", G4},
        Symbol{"Ibar4", "I -4", Gbar4}, Symbol{"P4n", "P 4/n", G4m},
        Symbol{"P4212", "P 4 21 2", G422}, Symbol{"P4212Compact", "P4212", G422},
        Symbol{"P4mm", "P 4 m m", G4mm}, Symbol{"Pbar4m2", "P -4 m 2", Gbar42m},
        Symbol{"Ibar42d", "I -4 2 d", Gbar42m}, Symbol{"I41amd", "I 41/a m d", G4mmm},
        Symbol{"I41amdCompact", "I41/amd", G4mmm}, Symbol{"P42mnmUnderscore", "P 4_2/m n m", G4mmm},
        Symbol{"P3", "P 3", G3}, Symbol{"P32Screw", "P32", G3}, Symbol{"Rbar3", "R -3", Gbar3},
        Symbol{"P321", "P 3 2 1", G32}, Symbol{"P321Compact", "P321", G32},
        Symbol{"P3121", "P 31 2 1", G32}, Symbol{"R32", "R 3 2", G32},
        Symbol{"R32Compact", "R32", G32}, Symbol{"P31m", "P 3 1 m", G3m},
        Symbol{"R3m", "R 3 m", G3m}, Symbol{"Rbar3cHexAxes", "R -3 c :H", Gbar3m},
        Symbol{"Pbar3m1", "P -3 m 1", Gbar3m}, Symbol{"Pbar31c", "P-31c", Gbar3m},
        Symbol{"P63", "P 63", G6}, Symbol{"Pbar6", "P -6", Gbar6}, Symbol{"P63m", "P 63/m", G6m},
        Symbol{"P6122", "P 61 2 2", G622}, Symbol{"P622Compact", "P622", G622},
        Symbol{"P63mc", "P 63 m c", G6mm}, Symbol{"Pbar62m", "P -6 2 m", Gbar6m2},
        Symbol{"P63mmc", "P 63/m m c", G6mmm}, Symbol{"P63mmcCompact", "P63/mmc", G6mmm},
        Symbol{"P23", "P 2 3", G23}, Symbol{"I213", "I 21 3", G23},
        Symbol{"Pabar3", "P a -3", Gmbar3}, Symbol{"Pm3Old", "P m 3", Gmbar3},
        Symbol{"F432", "F 4 3 2", G432}, Symbol{"P432Compact", "P432", G432},
        Symbol{"P4332Compact", "P4332", G432}, Symbol{"Ibar43d", "I -4 3 d", Gbar43m},
        Symbol{"Fmbar3m", "F m -3 m", Gmbar3m}, Symbol{"Fm3mOld", "Fm3m", Gmbar3m},
        Symbol{"Fdbar3mOrigin", "F d -3 m :2", Gmbar3m},
        Symbol{"WithRemark", "P 21/c (No. 14)", G2m}, Symbol{"Quoted", "'P 21 21 2'", G222},
        Symbol{"NoLattice", "X 1", None}, Symbol{"FiveFold", "P 5", None},
        Symbol{"TwoTwos", "P 2 2", None}, Symbol{"Empty", "", None}, Symbol{"Question", "?", None},
        Symbol{"Mixed", "P 4 2 m", None}),
    caseName);

class Hall : public ::testing::TestWithParam<Symbol> {};
TEST_P(Hall, GivesItsPointGroup) {
    EXPECT_EQ(pointGroupOfHall(GetParam().text), GetParam().group) << GetParam().text;
}
// A minus before the lattice letter adds an inversion centre, so P 4 gives 4 but -P 4bc gives 4/m.
// A minus before an axis belongs to that axis alone: in P 4 -2 the -2 is a mirror, giving 4mm.
// Translation letters, screw digits and the shift in P 61 2 (0 0 -1) leave the point group
// unchanged. P 6 4x combines a sixfold and a fourfold axis that generate no finite group, so the
// result must be None.
INSTANTIATE_TEST_SUITE_P(
    Symbols, Hall,
    ::testing::Values(
        Symbol{"P1", "P 1", G1}, Symbol{"Pbar1", "-P 1", Gbar1}, Symbol{"P2y", "P 2y", G2},
        Symbol{"P21c", "-P 2ybc", G2m}, Symbol{"Cc", "C -2yc", Gm},
        Symbol{"P212121", "P 2ac 2ab", G222}, Symbol{"Pnma", "-P 2ac 2n", Gmmm},
        Symbol{"Pmc21", "P 2c -2", Gmm2}, Symbol{"P41", "P 4w", G4}, Symbol{"Pbar4", "P -4", Gbar4},
        Symbol{"P42n", "-P 4bc", G4m}, Symbol{"P422", "P 4 2", G422},
        Symbol{"P4mm", "P 4 -2", G4mm}, Symbol{"Pbar42m", "P -4 2", Gbar42m},
        Symbol{"Pbar4m2", "P -4 -2", Gbar42m}, Symbol{"I41amd", "-I 4bd 2", G4mmm},
        Symbol{"P3", "P 3", G3}, Symbol{"R3RhombAxes", "P 3*", G3}, Symbol{"Pbar3", "-P 3", Gbar3},
        Symbol{"P321", "P 3 2\"", G32}, Symbol{"P312", "P 3 2", G32},
        Symbol{"P3m1", "P 3 -2\"", G3m}, Symbol{"Rbar3m", "-R 3 2\"", Gbar3m},
        Symbol{"P6", "P 6", G6}, Symbol{"Pbar6", "P -6", Gbar6}, Symbol{"P6m", "-P 6", G6m},
        Symbol{"P6122", "P 61 2 (0 0 -1)", G622}, Symbol{"P6mm", "P 6 -2", G6mm},
        Symbol{"Pbar6m2", "P -6 2", Gbar6m2}, Symbol{"P63mmc", "-P 6c 2c", G6mmm},
        Symbol{"P23", "P 2 2 3", G23}, Symbol{"Pmbar3", "-P 2 2 3", Gmbar3},
        Symbol{"P432", "P 4 2 3", G432}, Symbol{"F4132", "F 4d 2 3", G432},
        Symbol{"Pbar43m", "P -4 2 3", Gbar43m}, Symbol{"Pmbar3m", "-P 4 2 3", Gmbar3m},
        Symbol{"Fdbar3m", "-F 4vw 2vw 3", Gmbar3m}, Symbol{"BadLattice", "Q 1", None},
        Symbol{"FiveFold", "P 5", None}, Symbol{"NoOperator", "-P", None},
        Symbol{"AxesThatNeverClose", "P 6 4x", None}, Symbol{"Words", "not a symbol", None}),
    caseName);

// Each of the 32 point groups is met once, by one number from its range. The ranges do not follow
// the list order: 88 gives G4m (17) while 92 gives G422 (16). Valid numbers run from 1 to 230, so
// 0, 231 and -5 must give None.
TEST(SpaceGroupNumber, EveryRangeAndBeyond) {
    const std::pair<int, int16_t> cases[] = {
        {1, G1},        {2, Gbar1},     {4, G2},      {9, Gm},      {14, G2m},     {19, G222},
        {33, Gmm2},     {62, Gmmm},     {76, G4},     {82, Gbar4},  {88, G4m},     {92, G422},
        {107, G4mm},    {122, Gbar42m}, {141, G4mmm}, {144, G3},    {148, Gbar3},  {154, G32},
        {160, G3m},     {167, Gbar3m},  {173, G6},    {174, Gbar6}, {176, G6m},    {178, G622},
        {186, G6mm},    {187, Gbar6m2}, {194, G6mmm}, {198, G23},   {205, Gmbar3}, {213, G432},
        {220, Gbar43m}, {227, Gmbar3m}, {0, None},    {231, None},  {-5, None}};
    // The number goes into the message because all cases share one test and a failed EXPECT lets
    // the loop go on.
    for (auto [n, g] : cases) EXPECT_EQ(pointGroupOfNumber(n), g) << n;
}

}  // namespace
