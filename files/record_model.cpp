/*
 * Copies the engine's crystal into a flat FileRecord and a record back into the engine. Both
 * directions share one layout: a polygon is its corner count followed by vertex indices, vertices
 * are flat x, y, z triples, and rows are groups of four holding h, k, l and the distance. Faces,
 * rows, colours and twin flags are matched by position alone, so the face order must not change on
 * the way. The twin tests read the live engine and not a record, which ties firstIndividualOnly to
 * the crystal its record was collected from.
 */
#include "files/record_model.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "engine/model.h"
#include "engine/twin.h"
#include "platform/conv.h"
#include "platform/errors.h"

namespace mQV4IMPORT {

FileRecord collectRecord(const std::string& titleText, int16_t pointGroup) {
    const mBFDHQV4::EngineState& e = mBFDHQV4::engine();
    const int faces = e.faceCount;
    // The list may be longer than faceCount, as loadRecordIntoModel leaves one spare element, so
    // only a shorter one is refused.
    if (faces <= 0 || static_cast<int>(e.faceList.size()) < faces)
        err::raise(err::Subscript, "There are no faces to save");

    FileRecord r;
    using Point = std::tuple<float, float, float>;
    std::vector<Point> points;        // by stored index
    std::vector<char> used;           // the index holds a point
    std::map<Point, int> extraIndex;  // second-individual points that needed an index of their own

    // Indices of the solid first, so a single crystal keeps its own numbering.
    int highest = -1;
    // Corners of faces later stored without a polygon count too, so this bounds every index the
    // main loop meets and used[idx] needs no upper check there.
    for (int i = 0; i < faces; ++i)
        for (const auto& c : e.faceList[i].polygon) highest = std::max<int>(highest, c.vertex);
    points.resize(static_cast<size_t>(highest + 1));
    used.resize(points.size(), 0);

    r.polygons.resize(faces);
    for (int i = 0; i < faces; ++i) {
        const mBFDHQV4::FaceRecord& f = e.faceList[i];
        FilePolygon& poly = r.polygons[i];
        poly.tag = 1;
        poly.colour = f.colour;
        int n = std::min<int>(f.cornerCount, static_cast<int>(f.polygon.size()));
        if (f.present == 0 || n < 3) n = 0;
        poly.indices.assign(static_cast<size_t>(n) + 1, 0);
        // The count goes in front of the indices: a triangle on vertices 4, 5, 6 is stored as 3,
        // 4, 5, 6, and a face without polygon as a single 0.
        poly.indices[0] = static_cast<int16_t>(n);
        for (int j = 0; j < n; ++j) {
            const auto& c = f.polygon[j];
            Point p{static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)};
            int idx = c.vertex;
            if (idx < 0) err::raise(err::Subscript);
            // The first corner to use an index fixes its point, and later ones are compared
            // exactly, as floats. With solid indices 0 to 7, a twin corner naming index 3 at
            // another place gets index 8, and a further clashing corner at that same place finds 8
            // again through extraIndex.
            if (used[idx] && points[idx] != p) {
                auto it = extraIndex.find(p);
                if (it == extraIndex.end()) {
                    it = extraIndex.emplace(p, static_cast<int>(points.size())).first;
                    points.push_back(p);
                    used.push_back(1);
                }
                idx = it->second;
            } else {
                points[idx] = p;
                used[idx] = 1;
            }
            if (idx > 32767) err::raise(err::Overflow, "Too many vertices to save");
            poly.indices[j + 1] = static_cast<int16_t>(idx);
        }
    }
    // Index 32767 passes the check in the loop but means 32768 points, one more than nVertices can
    // hold.
    if (points.size() > 32767) err::raise(err::Overflow, "Too many vertices to save");
    r.nVertices = static_cast<int16_t>(points.size());
    r.vertices.reserve(points.size() * 3);
    for (const auto& [x, y, z] : points) {
        r.vertices.push_back(x);
        r.vertices.push_back(y);
        r.vertices.push_back(z);
    }

    const int planes = std::min<int>(
        {e.planeCount, static_cast<int>(e.planeH.size()), static_cast<int>(e.planeK.size()),
         static_cast<int>(e.planeL.size()), static_cast<int>(e.planeDistance.size())});
    if (planes <= 0) err::raise(err::Subscript, "The crystal has no planes to save");
    // The copies a twin appended repeat the row of the face each was copied from.
    const std::vector<int> rowOf = mBFDHQV4::facePlanes();
    r.rows.resize(static_cast<size_t>(faces) * 4);
    for (int i = 0; i < faces; ++i) {
        const int p = rowOf[i];
        if (p >= planes) err::raise(err::Subscript);
        r.rows[i * 4 + 0] = e.planeH[p];
        r.rows[i * 4 + 1] = e.planeK[p];
        r.rows[i * 4 + 2] = e.planeL[p];
        r.rows[i * 4 + 3] = e.planeDistance[p];
    }

    r.nPolygons = r.nRows = static_cast<int16_t>(faces);
    // Twin copies stand at the end of the list, so the last face carries the highest individual
    // number; an unset 0 is saved as 1.
    r.nIndividuals = std::max<int16_t>(1, e.faceList[faces - 1].individual);
    r.pointGroup = pointGroup;
    for (int i = 0; i < 6; ++i) r.cell[i] = e.unitCell[i];
    r.title = conv::trim(titleText);
    if (r.title.empty()) r.title = "untitled";
    return r;
}

namespace {
// For each face of the engine's crystal: whether a twin made it (its row is another face's,
// or it is marked as the second individual, as a twin read from a file is).
std::vector<bool> twinCopies() {
    const mBFDHQV4::EngineState& e = mBFDHQV4::engine();
    // Unlike collectRecord this clamps instead of raising, so with no crystal loaded the result is
    // empty and crystalHoldsTwin answers false.
    const int faces = std::min<int>(e.faceCount, static_cast<int>(e.faceList.size()));
    const std::vector<int> rowOf = mBFDHQV4::facePlanes();
    std::vector<bool> copy(static_cast<size_t>(std::max(faces, 0)), false);
    for (int i = 0; i < faces; ++i)
        copy[i] =
            e.faceList[i].individual == 2 || (i < static_cast<int>(rowOf.size()) && rowOf[i] != i);
    return copy;
}
}  // namespace

bool crystalHoldsTwin() {
    const std::vector<bool> copy = twinCopies();
    return std::find(copy.begin(), copy.end(), true) != copy.end();
}

FileRecord firstIndividualOnly(const FileRecord& r) {
    const std::vector<bool> copy = twinCopies();
    // The vertex list is kept whole, even points only the dropped faces used, because the
    // remaining polygons refer to vertices by index.
    FileRecord out = r;
    out.polygons.clear();
    out.rows.clear();
    for (int i = 0; i < r.nPolygons; ++i) {
        if (i < static_cast<int>(copy.size()) && copy[i]) continue;
        out.polygons.push_back(r.polygons[i]);
        for (int k = 0; k < 4; ++k) out.rows.push_back(r.row(i, k));
    }
    out.nPolygons = out.nRows = static_cast<int16_t>(out.polygons.size());
    out.nIndividuals = 1;
    return out;
}

void loadRecordIntoModel(const FileRecord& r) {
    mBFDHQV4::EngineState& e = mBFDHQV4::engine();
    const int faces = r.nPolygons;

    e.faceList.assign(static_cast<size_t>(faces) + 1, mBFDHQV4::FaceRecord{});
    e.faceCount = static_cast<int16_t>(faces);
    for (int p = 0; p < faces; ++p) {
        mBFDHQV4::FaceRecord& f = e.faceList[p];
        const FilePolygon& poly = r.polygons[p];
        f.setLabel(conv::str(r.row(p, 0)) + conv::str(r.row(p, 1)) + conv::str(r.row(p, 2)));
        f.distance = f.distance0 = r.row(p, 3);
        f.colour = poly.colour;
        int n = poly.cornerCount();
        f.cornerCount = static_cast<int16_t>(n);
        // Reverses collectRecord, which writes an absent face with a corner count of 0.
        f.present = n != 0 ? 1 : 0;
        f.polygon.resize(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j) {
            // Slot 0 is the count, hence j + 1. Vertex 5 has its coordinates at 15, 16 and 17.
            int16_t v = poly.indices[j + 1];
            f.polygon[j] = {r.vertices[v * 3], r.vertices[v * 3 + 1], r.vertices[v * 3 + 2], v};
        }
    }

    // The file keeps only how many individuals there are; a twin's copies follow the faces
    // they were made from, so the faces of each individual are found again.
    if (r.nIndividuals >= 2) {
        // With 12 faces and copies beginning at 6, faces 0 to 5 become individual 1 and 6 to 11
        // individual 2. A negative begin leaves the individuals as they were.
        const mBFDHQV4::TwinCopies copies = mBFDHQV4::lastTwinCopies(faces);
        if (copies.begin >= 0)
            for (int p = 0; p < faces; ++p) e.faceList[p].individual = p < copies.begin ? 1 : 2;
    }

    mBFDHQV4::allocatePlanes(faces);
    // Each face gets a plane row of its own here, twin copies included, so planeCount equals
    // faceCount after loading.
    e.planeCount = static_cast<int16_t>(faces);
    for (int p = 0; p < faces; ++p) {
        e.planeH[p] = r.row(p, 0);
        e.planeK[p] = r.row(p, 1);
        e.planeL[p] = r.row(p, 2);
        e.planeDistance[p] = e.planeWorkDistance[p] = r.row(p, 3);
    }

    e.solidVertices.resize(r.nVertices);
    e.vertexFaces.assign(r.nVertices, std::string());
    for (int v = 0; v < r.nVertices; ++v)
        e.solidVertices[v] = {r.vertices[v * 3], r.vertices[v * 3 + 1], r.vertices[v * 3 + 2]};
    e.vertexCount = r.nVertices;

    e.crystalTitle = r.title;
    e.pointGroup = r.pointGroup;
    e.twinApplied = 0;
    e.absentCount = 0;
    for (int p = 0; p < faces; ++p)
        if (!e.faceList[p].present) ++e.absentCount;
}

}  // namespace mQV4IMPORT
