// TempFolder, CipherEnvironment: shared fixtures of the document tests.
#pragma once
// Shared fixtures of the document tests: a cube record, the cipher control beside the test
// executable, and a private scratch folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/file_record.h"
#include "files/native_file.h"

namespace filestest {

// Cube of edge 2 around the origin; faces +x, -x, +y, -y, +z, -z with four corners each.
inline mQV4IMPORT::FileRecord cubeRecord(const std::string& title = "Cube") {
    mQV4IMPORT::FileRecord r;
    r.nIndividuals = 1;
    r.nVertices = 8;
    r.nPolygons = r.nRows = 6;
    r.pointGroup = 32;
    r.cell = {5, 5, 5, 90, 90, 90};
    for (int v = 0; v < 8; ++v) {
        r.vertices.push_back(v & 1 ? 1.f : -1.f);
        r.vertices.push_back(v & 2 ? 1.f : -1.f);
        r.vertices.push_back(v & 4 ? 1.f : -1.f);
    }
    const int16_t faces[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3},
                                 {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    const float hkl[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
        mQV4IMPORT::FilePolygon p;
        p.tag = 1;
        p.colour = 0x0000FF + f * 0x1000;
        p.indices = {4, faces[f][0], faces[f][1], faces[f][2], faces[f][3]};
        r.polygons.push_back(p);
        r.rows.insert(r.rows.end(), {hkl[f][0], hkl[f][1], hkl[f][2], 1.f});
    }
    r.title = title;
    return r;
}

inline std::string exeFolder() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/";
}

// A fresh folder under the system's temporary folder, removed at the end of the test.
struct TempFolder {
    std::string path;
    TempFolder() {
        std::string t = std::filesystem::temp_directory_path().string() + "/habfiles.XXXXXX";
        path = std::string(::mkdtemp(t.data())) + "/";
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string operator+(const std::string& name) const { return path + name; }
};

// The real cipher control and a private scratch folder for the lifetime of a test.
struct CipherEnvironment {
    TempFolder scratch;
    std::unique_ptr<mQV4IMPORT::FileCipher> control;
    CipherEnvironment() {
        std::string error;
        control = mQV4IMPORT::loadCipherControl(exeFolder() + "libsealkit1.so", &error);
        ::chmod(scratch.path.c_str(), 0700);
        auto& ctx = mQV4IMPORT::nativeFileContext();
        ctx.cipherControl = control.get();
        ctx.scratchFolder = scratch.path;
        ctx.passPhrase = "MT7RW";
    }
    ~CipherEnvironment() { mQV4IMPORT::nativeFileContext() = {}; }
};

}  // namespace filestest
