// Opening and saving the largest sample document: decrypting, reading and checking the
// record, putting it into the model, completing the solid and building the scene's lists;
// collecting and writing it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/loaded.h"
#include "engine/model.h"
#include "files/cif_cleaner.h"
#include "files/cif_reader.h"
#include "files/native_file.h"
#include "files/record_model.h"
#include "views/list_sink.h"
#include "views/scene_lists.h"

namespace {

namespace fs = std::filesystem;

struct Setup {
    std::unique_ptr<mQV4IMPORT::FileCipher> control;
    std::string largest;
    std::string scratch;
    Setup() {
        fs::path bin = fs::canonical("/proc/self/exe").parent_path();
        std::string error;
        control = mQV4IMPORT::loadCipherControl((bin / "libsealkit1.so").string(), &error);
        uintmax_t size = 0;
        for (auto& e : fs::recursive_directory_iterator(bin / "Data"))
            if (e.path().extension() == ".hbr" && e.file_size() > size) {
                size = e.file_size();
                largest = e.path().string();
            }
        std::string t = (fs::temp_directory_path() / "habbench.XXXXXX").string();
        scratch = std::string(::mkdtemp(t.data())) + "/";
        auto& ctx = mQV4IMPORT::nativeFileContext();
        ctx.cipherControl = control.get();
        ctx.scratchFolder = scratch;
    }
    ~Setup() { fs::remove_all(scratch); }
};

Setup& setup() {
    static Setup s;
    return s;
}

void openLargestSample(benchmark::State& state) {
    Setup& s = setup();
    if (!s.control || s.largest.empty()) {
        state.SkipWithError("no cipher control or no samples");
        return;
    }
    for (auto _ : state) {
        auto record = mQV4IMPORT::readNativeFile(s.largest);
        mQV4IMPORT::loadRecordIntoModel(*record);
        mBFDHQV4::CellArray cell = record->cell;
        mBFDHQV4::rebuildFromFileRecord(cell);
        // The display lists the scene compiles for a document, built without a display.
        views::CountingSink sink;
        views::ListBook book;
        book.reset(mBFDHQV4::engine().faceCount + 101);
        views::buildAxesList(sink, book);
        views::buildCellFrameList(sink, book);
        views::buildEdgeLinesList(sink, book);
        views::buildCylinderList(sink, book, 0.01f);
        views::buildNormalsList(sink, book);
        views::buildFacesList(sink, book, 0);
        benchmark::DoNotOptimize(sink.count);
    }
    state.SetLabel(fs::path(s.largest).filename().string());
}
BENCHMARK(openLargestSample);

void saveLargestSample(benchmark::State& state) {
    Setup& s = setup();
    if (!s.control || s.largest.empty()) {
        state.SkipWithError("no cipher control or no samples");
        return;
    }
    auto record = mQV4IMPORT::readNativeFile(s.largest);
    mQV4IMPORT::loadRecordIntoModel(*record);
    for (int i = 0; i < 6; ++i) mBFDHQV4::engine().unitCell[i] = record->cell[i];
    const std::string target = s.scratch + "saved.hbr";
    for (auto _ : state) {
        auto r = mQV4IMPORT::collectRecord(record->title, record->pointGroup);
        mQV4IMPORT::saveNativeFile(target, r);
    }
}
BENCHMARK(saveLargestSample);

// A CIF file of about 5 MB whose atom loop is hidden behind a comment line, with 40000 remark
// lines the cleaner rewrites ("#ActaC" marks, tabs, form feeds): the reader cleans it and
// reads it a second time. The file is restored before every round, so each round cleans.
// (The cleaner that removed the marks one by one from the front took 7.7 s on this file.)
std::string bigCifText() {
    std::string text = "data_big\n";
    for (int i = 0; i < 40000; ++i)
        text += "#ActaC remark " + std::to_string(i) + " of a long file\t\x0c\r\n";
    text +=
        "_chemical_name_mineral Big\n_cell_length_a "
        "5\nloop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,-y,-z\n";
    text +=
        "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n# "
        "atoms\n";
    while (text.size() < (5u << 20)) text += "C1 0.1 0.2 0.3\n";
    return text;
}

void readCifThatNeedsCleaning(benchmark::State& state) {
    const std::string text = bigCifText();
    const std::string path = setup().scratch + "big.cif";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(path + ".bak");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        state.ResumeTiming();
        benchmark::DoNotOptimize(mCIF::readCIF(path));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(readCifThatNeedsCleaning)->Unit(benchmark::kMillisecond);

void cleanCifText(benchmark::State& state) {
    const std::string text = bigCifText();
    for (auto _ : state) benchmark::DoNotOptimize(mCIF::cleanedCIFText(text, '#'));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(cleanCifText)->Unit(benchmark::kMillisecond);

}  // namespace
