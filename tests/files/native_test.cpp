// Native files at rest: the encrypted envelope, the private scratch copy, saving that never
// loses the previous file, refusal of foreign and damaged files, and collecting the solid.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "cipher/blowfish.h"
#include "cipher/sha1.h"
#include "engine/apply.h"
#include "engine/grid.h"
#include "engine/links.h"
#include "engine/loaded.h"
#include "engine/model.h"
#include "engine/twin.h"
#include "files/file_io.h"
#include "files/native_file.h"
#include "files/record_model.h"
#include "platform/errors.h"
#include "test_support.h"

using namespace mQV4IMPORT;

namespace {

std::vector<uint8_t> fileBytes(const std::string& path) {
    return readWholeFile(path);
}

void putFile(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}

// The envelope built from the primitives alone: SHA-1 of the pass phrase and twelve 0xFF as
// key, the key block encrypted as check block, then the content with the chain restarted.
std::vector<uint8_t> sealByHand(const std::vector<uint8_t>& plain, const std::string& phrase) {
    uint8_t key[32];
    std::memset(key, 0xFF, 32);
    cipher::TDCP_sha1 sha;
    sha.Init();
    sha.UpdateStr(phrase);
    sha.Final(key);
    cipher::TDCP_blowfish bf;
    bf.Init(key, 256, nullptr);
    std::vector<uint8_t> out(32 + plain.size());
    bf.EncryptCBC(key, out.data(), 32);
    bf.Reset();
    bf.EncryptCBC(plain.data(), out.data() + 32, plain.size());
    return out;
}

class NativeFile : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NE(env.control, nullptr) << "libsealkit1.so beside the test"; }
    filestest::CipherEnvironment env;
    filestest::TempFolder dir;
};

TEST_F(NativeFile, CubeFileIsTheEncryptedPlainImage) {
    saveNativeFile(dir + "cube.hbr", filestest::cubeRecord());
    auto stored = fileBytes(dir + "cube.hbr");
    ASSERT_EQ(stored.size(), 376u);
    EXPECT_EQ(stored, sealByHand(encodeRecord(filestest::cubeRecord()), "MT7RW"));

    auto back = readNativeFile(dir + "cube.hbr");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title, "Cube");
    EXPECT_EQ(back->vertices, filestest::cubeRecord().vertices);
    // The decrypted copy is gone once read.
    EXPECT_FALSE(std::filesystem::exists(decryptTempFile()));
}

// Wraps the real control and looks at the scratch copy while it is being decrypted.
struct WatchingCipher : FileCipher {
    FileCipher* inner;
    std::string seenPath;
    mode_t seenMode = 0;
    std::string seenKey;
    explicit WatchingCipher(FileCipher* c) : inner(c) {}
    std::string EncryptFile(const std::string& p, const std::string& k) override {
        return inner->EncryptFile(p, k);
    }
    std::string DeCryptFile(const std::string& p, const std::string& k) override {
        struct stat st {};
        ::stat(p.c_str(), &st);
        seenPath = p;
        seenMode = st.st_mode & 0777;
        seenKey = k;
        return inner->DeCryptFile(p, k);
    }
};

TEST_F(NativeFile, ScratchCopyIsPrivateAndThePassPhraseIsASetting) {
    nativeFileContext().passPhrase = "another phrase";
    saveNativeFile(dir + "own.hbr", filestest::cubeRecord());
    WatchingCipher watch(env.control.get());
    nativeFileContext().cipherControl = &watch;
    ASSERT_TRUE(readNativeFile(dir + "own.hbr"));
    EXPECT_EQ(watch.seenPath.rfind(env.scratch.path, 0), 0u);
    EXPECT_EQ(watch.seenMode, 0600u);
    EXPECT_EQ(watch.seenKey, "another phrase");

    // Under the built-in phrase the same file is refused, and the copy is still removed.
    nativeFileContext().passPhrase = "MT7RW";
    EXPECT_THROW(readNativeFile(dir + "own.hbr"), HabError);
    EXPECT_FALSE(std::filesystem::exists(decryptTempFile()));
}

TEST_F(NativeFile, PlainImageOpensMissingAndEmptyGiveNothing) {
    putFile(dir + "plain.hbr", encodeRecord(filestest::cubeRecord("Plain")));
    auto r = readNativeFile(dir + "plain.hbr");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->title, "Plain");
    putFile(dir + "empty.hbr", {});
    EXPECT_FALSE(readNativeFile(dir + "empty.hbr"));
    EXPECT_FALSE(readNativeFile(dir + "missing.hbr"));
}

TEST_F(NativeFile, ForeignShortAndDamagedFilesAreRefused) {
    putFile(dir + "short.hbr", {1, 2, 3, 4, 5});
    EXPECT_THROW(readNativeFile(dir + "short.hbr"), HabError);
    std::string text = "Halite\r\n5.64 5.64 5.64 90 90 90\r\n0\r\n";
    putFile(dir + "text.hbr", std::vector<uint8_t>(text.begin(), text.end()));
    EXPECT_THROW(readNativeFile(dir + "text.hbr"), HabError);
    // An encrypted file with one byte of its body changed decrypts to a damaged image.
    saveNativeFile(dir + "cube.hbr", filestest::cubeRecord());
    auto b = fileBytes(dir + "cube.hbr");
    b[32 + 5] ^= 0x40;
    putFile(dir + "cube.hbr", b);
    EXPECT_THROW(readNativeFile(dir + "cube.hbr"), HabError);
    // Cut short.
    b = fileBytes(dir + "cube.hbr");
    b.resize(200);
    putFile(dir + "cube.hbr", b);
    EXPECT_THROW(readNativeFile(dir + "cube.hbr"), HabError);
}

TEST_F(NativeFile, SavingOverALongerFileLeavesOnlyTheNewRecord) {
    FileRecord big = filestest::cubeRecord(std::string(300, 'x'));
    saveNativeFile(dir + "d.hbr", big);
    saveNativeFile(dir + "d.hbr", filestest::cubeRecord());
    EXPECT_EQ(fileBytes(dir + "d.hbr").size(), 376u);
    EXPECT_EQ(readNativeFile(dir + "d.hbr")->title, "Cube");
}

struct FailingCipher : FileCipher {
    std::string EncryptFile(const std::string&, const std::string&) override {
        err::raise(err::PathFileAccess, "cipher failed");
    }
    std::string DeCryptFile(const std::string&, const std::string&) override { return "success"; }
};

// The cipher library is loaded by the first file that needs it; one that cannot be loaded
// fails that file and every later one with the reason, and leaves the file as it was.
TEST_F(NativeFile, ACipherLibraryThatCannotBeLoadedSaysWhyAtEveryUse) {
    saveNativeFile(dir + "keep.hbr", filestest::cubeRecord("Old"));
    const auto before = fileBytes(dir + "keep.hbr");
    auto missing = cipherControlOnFirstUse(dir + "no-such-library.so");
    nativeFileContext().cipherControl = missing.get();
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            saveNativeFile(dir + "keep.hbr", filestest::cubeRecord("New"));
            ADD_FAILURE() << "saved without a cipher library";
        } catch (const HabError& e) {
            EXPECT_NE(e.description.find("The file cipher control is not available: "),
                      std::string::npos)
                << e.description;
            EXPECT_NE(e.description.find("no-such-library.so"), std::string::npos) << e.description;
        }
    }
    nativeFileContext().cipherControl = env.control.get();
    EXPECT_EQ(fileBytes(dir + "keep.hbr"), before);
}

TEST_F(NativeFile, AFailedSaveKeepsThePreviousFile) {
    saveNativeFile(dir + "keep.hbr", filestest::cubeRecord("Old"));
    auto before = fileBytes(dir + "keep.hbr");

    FailingCipher failing;
    nativeFileContext().cipherControl = &failing;
    EXPECT_THROW(saveNativeFile(dir + "keep.hbr", filestest::cubeRecord("New")), HabError);
    nativeFileContext().cipherControl = env.control.get();
    EXPECT_EQ(fileBytes(dir + "keep.hbr"), before);

    // A folder that cannot be written.
    ::chmod(dir.path.c_str(), 0500);
    if (::access((dir + "probe").c_str(), F_OK) != 0 && ::geteuid() != 0) {
        EXPECT_THROW(saveNativeFile(dir + "keep.hbr", filestest::cubeRecord("New")), HabError);
        EXPECT_EQ(fileBytes(dir + "keep.hbr"), before);
    }
    ::chmod(dir.path.c_str(), 0700);
    // No temporary files are left behind.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path)) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
    EXPECT_TRUE(std::filesystem::is_empty(env.scratch.path));
}

// A control that answers as it is told and leaves the scratch copy as it was handed over.
struct AnsweringCipher : FileCipher {
    std::string answer;
    std::string EncryptFile(const std::string&, const std::string&) override { return answer; }
    std::string DeCryptFile(const std::string&, const std::string&) override { return answer; }
};

struct Refusal {
    const char* name;
    const char* answer;   // the control's answer
    const char* saving;   // what the refusal of a save says
    const char* opening;  // what the refusal of an open says; null: refused as a foreign file
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

class RefusedByTheControl : public NativeFile, public ::testing::WithParamInterface<Refusal> {};

// A save or an open that the control did not carry out is refused with what went wrong, the
// scratch copy named; never with the control's "success", and never over the previous file.
TEST_P(RefusedByTheControl, SaysWhatWentWrong) {
    const Refusal& r = GetParam();
    saveNativeFile(dir + "keep.hbr", filestest::cubeRecord("Old"));
    const auto before = fileBytes(dir + "keep.hbr");
    AnsweringCipher answering;
    answering.answer = r.answer;
    nativeFileContext().cipherControl = &answering;
    try {
        saveNativeFile(dir + "keep.hbr", filestest::cubeRecord("New"));
        ADD_FAILURE() << "saved what the control did not seal";
    } catch (const HabError& e) {
        EXPECT_NE(e.description.find(r.saving), std::string::npos) << e.description;
        EXPECT_NE(e.description, "success");
    }
    EXPECT_EQ(fileBytes(dir + "keep.hbr"), before);
    if (r.opening) {
        try {
            readNativeFile(dir + "keep.hbr");
            ADD_FAILURE() << "opened what the control did not decrypt";
        } catch (const HabError& e) {
            EXPECT_NE(e.description.find(r.opening), std::string::npos) << e.description;
            EXPECT_NE(e.description.find(nativeFileContext().scratchFolder), std::string::npos)
                << e.description;
        }
    }
    nativeFileContext().cipherControl = env.control.get();
    EXPECT_TRUE(std::filesystem::is_empty(env.scratch.path));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Answers, RefusedByTheControl, ::testing::Values(
    Refusal{"SuccessButNothingSealed", "success",
            "is not the one this save made (342 bytes where 374 were expected)", nullptr},
    Refusal{"UnableToOpen", "Unable to open file.",
            "could not be encrypted: Unable to open file.", "could not be decrypted: Unable to open file."},
    Refusal{"UnableToRead", "Unable to read file",
            "could not be encrypted: Unable to read file", "could not be decrypted: Unable to read file"},
    Refusal{"NoAnswer", "", "The file could not be encrypted", "could not be decrypted"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// ---- collecting the solid ----------------------------------------------------------------

class Collect : public ::testing::Test {
  protected:
    void SetUp() override {
        mBFDHQV4::resetEngine();
        links::resetLinks();
    }
    // A cell and faces typed into a table, applied like "Calculate Shape".
    void typeAndApply(const std::vector<std::array<const char*, 4>>& faces,
                      mBFDHQV4::CellArray cell) {
        links::MemoryGrid grid(199, 6);
        int row = 1;
        for (auto& f : faces) {
            grid.setFace(row, f[0], f[1], f[2], f[3], 0x00FF00 + row);
            ++row;
        }
        mBFDHQV4::applyEditorFaces(cell, grid, 0);
        ASSERT_TRUE(mBFDHQV4::engine().solidValid);
    }
};

const std::vector<std::array<const char*, 4>> kCubeFaces = {
    {"1", "0", "0", "1"},  {"-1", "0", "0", "1"}, {"0", "1", "0", "1"},
    {"0", "-1", "0", "1"}, {"0", "0", "1", "1"},  {"0", "0", "-1", "1"}};

TEST_F(Collect, CollectedCubeReopensIntoTheSameSolid) {
    typeAndApply(kCubeFaces, {5, 5, 5, 90, 90, 90});
    FileRecord r = collectRecord("  Cube  ", 32);
    EXPECT_EQ(r.title, "Cube");
    EXPECT_EQ(r.nVertices, 8);
    EXPECT_EQ(r.nPolygons, 6);
    EXPECT_EQ(r.nIndividuals, 1);
    FileRecord back = decodeRecord(encodeRecord(r));

    auto before = mBFDHQV4::engine().faceList;
    mBFDHQV4::resetEngine();
    loadRecordIntoModel(back);
    const auto& e = mBFDHQV4::engine();
    ASSERT_EQ(e.faceCount, 6);
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(e.faceList[f].colour, before[f].colour);
        EXPECT_EQ(e.faceList[f].present, 1);
        ASSERT_EQ(e.faceList[f].polygon.size(), before[f].polygon.size());
        for (size_t j = 0; j < before[f].polygon.size(); ++j) {
            EXPECT_EQ(e.faceList[f].polygon[j].x, static_cast<float>(before[f].polygon[j].x));
            EXPECT_EQ(e.faceList[f].polygon[j].vertex, before[f].polygon[j].vertex);
        }
        EXPECT_EQ(e.planeH[f], r.row(f, 0));
    }
    EXPECT_EQ(e.faceList[1].label, "-100      ");
    EXPECT_EQ(e.crystalTitle, "Cube");
}

TEST_F(Collect, AfterOpeningSaveWritesTheOpenedFaces) {
    typeAndApply(kCubeFaces, {5, 5, 5, 90, 90, 90});
    FileRecord other = filestest::cubeRecord("Other");
    other.rows[3] = 2.5f;  // distance of face 0
    other.rows[0] = 7;     // h of face 0
    loadRecordIntoModel(other);
    FileRecord again = collectRecord("Other", 32);
    EXPECT_EQ(again.rows, other.rows);
}

TEST_F(Collect, AVertexAtTheOriginIsKept) {
    FileRecord tetra;
    tetra.nVertices = 4;
    tetra.nPolygons = tetra.nRows = 4;
    tetra.cell = {1, 1, 1, 90, 90, 90};
    // Vertex 3, the highest index, lies at the origin.
    tetra.vertices = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    const int16_t idx[4][3] = {{0, 1, 2}, {3, 2, 1}, {3, 0, 2}, {3, 1, 0}};
    for (auto& f : idx) {
        FilePolygon p;
        p.indices = {3, f[0], f[1], f[2]};
        tetra.polygons.push_back(p);
        tetra.rows.insert(tetra.rows.end(), {1, 1, 1, 1});
    }
    tetra.title = "T";
    loadRecordIntoModel(tetra);
    for (int i = 0; i < 6; ++i) mBFDHQV4::engine().unitCell[i] = tetra.cell[i];
    FileRecord r = collectRecord("T", 0);
    EXPECT_EQ(r.nVertices, 4);
    EXPECT_EQ(r.vertices, tetra.vertices);
    EXPECT_NO_THROW(decodeRecord(encodeRecord(r)));
}

TEST_F(Collect, ATwinSavesBothIndividualsWithTheirOwnVertices) {
    typeAndApply(kCubeFaces, {5, 5, 5, 90, 90, 90});
    mBFDHQV4::twinByTranslation({0.5f, 0.5f, 0.5f});
    const auto& e = mBFDHQV4::engine();
    ASSERT_EQ(e.faceCount, 12);
    FileRecord r = collectRecord("Twin", 0);
    EXPECT_EQ(r.nPolygons, 12);
    EXPECT_EQ(r.nVertices, 16);
    EXPECT_EQ(r.nIndividuals, 2);
    FileRecord back = decodeRecord(encodeRecord(r));
    // Every corner of every individual comes back where it was.
    auto faces = e.faceList;
    mBFDHQV4::resetEngine();
    loadRecordIntoModel(back);
    for (int f = 0; f < 12; ++f) {
        ASSERT_EQ(mBFDHQV4::engine().faceList[f].polygon.size(), faces[f].polygon.size());
        for (size_t j = 0; j < faces[f].polygon.size(); ++j) {
            EXPECT_EQ(mBFDHQV4::engine().faceList[f].polygon[j].x,
                      static_cast<float>(faces[f].polygon[j].x));
            EXPECT_EQ(mBFDHQV4::engine().faceList[f].polygon[j].z,
                      static_cast<float>(faces[f].polygon[j].z));
        }
    }
    // The copies repeat the rows of the faces they were made from.
    EXPECT_EQ(back.row(7, 0), back.row(1, 0));
}

// A twin saved, opened, saved again and opened again: the second file is the first one, and
// each opened face belongs to the individual it had.
struct TwinCase {
    const char* name;
    std::function<void()> twin;
};
void PrintTo(const TwinCase& c, std::ostream* os) {
    *os << c.name;
}

class ReopenedTwin : public Collect, public ::testing::WithParamInterface<TwinCase> {
  protected:
    static void expectSameFile(const FileRecord& a, const FileRecord& b) {
        EXPECT_EQ(b.nIndividuals, a.nIndividuals);
        EXPECT_EQ(b.nVertices, a.nVertices);
        EXPECT_EQ(b.vertices, a.vertices);
        ASSERT_EQ(b.polygons.size(), a.polygons.size());
        for (size_t p = 0; p < a.polygons.size(); ++p) {
            EXPECT_EQ(b.polygons[p].indices, a.polygons[p].indices) << p;
            EXPECT_EQ(b.polygons[p].colour, a.polygons[p].colour) << p;
        }
        EXPECT_EQ(b.rows, a.rows);
    }
    static void expectIndividuals(const std::vector<mBFDHQV4::FaceRecord>& want) {
        const auto& e = mBFDHQV4::engine();
        ASSERT_EQ(e.faceCount, static_cast<int>(want.size()));
        for (size_t f = 0; f < want.size(); ++f)
            EXPECT_EQ(e.faceList[f].individual, want[f].individual) << f;
    }
    static void open(const FileRecord& r) {
        mBFDHQV4::resetEngine();
        const FileRecord back = decodeRecord(encodeRecord(r));
        loadRecordIntoModel(back);
        mBFDHQV4::CellArray cell = back.cell;
        mBFDHQV4::rebuildFromFileRecord(cell);
    }
};

TEST_P(ReopenedTwin, SavedAgainAfterOpeningKeepsBothIndividuals) {
    // A cube after a face too far out to reach it: twins copy absent faces or leave them out.
    auto faces = kCubeFaces;
    faces.insert(faces.begin(), {"1", "1", "1", "5"});
    typeAndApply(faces, {5, 5, 5, 90, 90, 90});
    GetParam().twin();
    const auto& e = mBFDHQV4::engine();
    const std::vector<mBFDHQV4::FaceRecord> twinned(e.faceList.begin(),
                                                    e.faceList.begin() + e.faceCount);

    FileRecord first = collectRecord("Twin", 0);
    EXPECT_EQ(first.nIndividuals, 2);
    // Every copy's row is that of its own source face: its indices and its distance.
    for (size_t f = 0; f < twinned.size(); ++f) {
        EXPECT_EQ(mBFDHQV4::makeLabel(first.row(f, 0), first.row(f, 1), first.row(f, 2)),
                  twinned[f].label)
            << f;
        EXPECT_EQ(first.row(f, 3), twinned[f].distance) << f;
    }

    open(first);
    expectIndividuals(twinned);
    FileRecord second = collectRecord("Twin", 0);
    expectSameFile(first, second);
    open(second);
    expectIndividuals(twinned);
}

INSTANTIATE_TEST_SUITE_P(
    Twins, ReopenedTwin,
    ::testing::Values(TwinCase{"ParallelGrowth",
                               [] {
                                   mBFDHQV4::twinByTranslation({0.5f, 0.5f, 0.5f});
                               }},
                      TwinCase{"RotationTwin",
                               [] {
                                   mBFDHQV4::twinByRotation({0, 0, 1}, 45);
                               }},
                      TwinCase{"ReflectionTwin",
                               [] {
                                   mBFDHQV4::engine().twinSettings.twinVector = {0.6f, 0.8f, 0};
                                   mBFDHQV4::twinByHalfTurn(0);
                               }},
                      TwinCase{"TwinOfATwin",
                               [] {
                                   mBFDHQV4::twinByTranslation({0.5f, 0, 0});
                                   mBFDHQV4::engine().twinSettings.twinVector = {0, 0, 1};
                                   mBFDHQV4::twinByHalfTurn(0);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// The planes reloaded from the faces (their count differs after a twin) still hold what a
// save writes.
TEST_F(Collect, PlanesReloadedFromTheFacesKeepTheRowsSaveWrites) {
    auto faces = kCubeFaces;
    faces.insert(faces.begin() + 2, {"1", "1", "1", "5"});
    typeAndApply(faces, {5, 5, 5, 90, 90, 90});
    mBFDHQV4::engine().twinSettings.twinVector = {0, 0, 1};
    mBFDHQV4::twinByHalfTurn(0);
    const FileRecord before = collectRecord("Twin", 0);
    mBFDHQV4::loadPlanesFromFaces();
    ASSERT_EQ(mBFDHQV4::engine().planeCount, 13);
    EXPECT_EQ(collectRecord("Twin", 0).rows, before.rows);
}

TEST_F(Collect, NoFacesMeansNoRecord) {
    EXPECT_THROW(collectRecord("x", 0), HabError);
}

}  // namespace
