// Build-time tool: turns a sample crystal's text source into a native document with the
// program's own engine, writer and cipher control.
//   make_sample <source.qvr> <target.hbr> <libsealkit1.so>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/apply.h"
#include "engine/grid.h"
#include "engine/model.h"
#include "files/native_file.h"
#include "files/record_model.h"
#include "files/text_file.h"
#include "platform/conv.h"
#include "platform/errors.h"

int main(int argc, char** argv) {
    // The exit status is 2 for wrong usage, 1 for a failed build and 0 once the document is
    // written.
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_sample source.qvr target.hbr libsealkit1.so\n");
        return 2;
    }
    std::string scratch;
    try {
        mQV4IMPORT::TextCrystal c = mQV4IMPORT::readTextCrystalFile(argv[1]);
        // Faces are stored from row 1, hence the extra row: a count of 120 gives max(99, 130) + 1
        // = 131 rows, a count of 20 gives 100.
        links::MemoryGrid grid(std::max<int>(99, c.count + 10) + 1, 6);
        for (size_t r = 0; r < c.faces.size(); ++r) {
            const auto& f = c.faces[r];
            grid.setFace(static_cast<int>(r) + 1, f.h, f.k, f.l, f.d,
                         f.colour.value_or(0x00FFFF00));
        }
        mBFDHQV4::CellArray cell{};
        // A decimal comma in the cell text becomes a point before the number is read.
        for (int i = 0; i < 6; ++i)
            cell[i] = static_cast<float>(conv::val(conv::fixDecimalPoint(c.cell[i])));
        mBFDHQV4::setPointGroup(c.pointGroup);
        mBFDHQV4::applyEditorFaces(cell, grid, 0);
        // This is a reference to the engine's shared state, so it is read after the faces are
        // applied and again for the closing summary.
        const auto& e = mBFDHQV4::engine();
        int present = 0;
        for (int i = 0; i < e.faceCount; ++i) present += e.faceList[i].present != 0;
        // Fewer than four planes cannot enclose a volume, so such a source is refused before
        // anything is written.
        if (!e.solidValid || present < 4) {
            std::fprintf(stderr, "%s: no solid\n", argv[1]);
            return 1;
        }

        std::string error;
        // Loading comes before the scratch folder is made, so this failure can return with nothing
        // to remove.
        auto control = mQV4IMPORT::loadCipherControl(argv[3], &error);
        if (!control) {
            std::fprintf(stderr, "%s: %s\n", argv[3], error.c_str());
            return 1;
        }
        // mkdtemp replaces the X's in place, so the template has to be a writable string.
        std::string t = std::filesystem::temp_directory_path().string() + "/habsample.XXXXXX";
        scratch = std::string(::mkdtemp(t.data())) + "/";
        auto& ctx = mQV4IMPORT::nativeFileContext();
        // The context only borrows the pointer; control keeps ownership and must outlive the save.
        ctx.cipherControl = control.get();
        ctx.scratchFolder = scratch;

        mQV4IMPORT::FileRecord record = mQV4IMPORT::collectRecord(c.title, c.pointGroup);
        std::filesystem::create_directories(std::filesystem::path(argv[2]).parent_path());
        mQV4IMPORT::saveNativeFile(argv[2], record);
        // The shared context must not keep a pointer to the control, which is destroyed when this
        // block ends.
        ctx.cipherControl = nullptr;
        std::filesystem::remove_all(scratch);
        std::printf("%s: %d faces (%d present), %d vertices\n", argv[2], e.faceCount, present,
                    record.nVertices);
        return 0;
    } catch (const HabError& ex) {
        // An empty scratch means the error came before the folder was made.
        if (!scratch.empty()) std::filesystem::remove_all(scratch);
        std::fprintf(stderr, "%s: %s\n", argv[1], ex.description.c_str());
        return 1;
    }
}
