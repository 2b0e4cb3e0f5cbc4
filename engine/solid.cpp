// The convex solid: every point where three face planes meet and that lies inside all
// half-spaces becomes a vertex; coincident points merge and collect their planes.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/linear.h"
#include "engine/model.h"
#include "engine/util.h"
#include "platform/conv.h"
#include "platform/errors.h"

namespace mBFDHQV4 {

namespace {

VRMLWriter& vrmlWriter() {
    static VRMLWriter writer;
    return writer;
}

bool containsPlane(const std::string& faces, const std::string& token) {
    return faces.find(token) != std::string::npos;
}

void checkPlaneArrays(const EngineState& e, int n) {
    for (const auto* a : {&e.planeWorkDistance, &e.planeNormalX, &e.planeNormalY, &e.planeNormalZ})
        if (static_cast<int>(a->size()) < n) err::raise(err::Subscript);
}

}  // namespace

void setVRMLWriter(VRMLWriter writer) { vrmlWriter() = std::move(writer); }

std::string bfdhWorldPath() {
    const std::string exeFolder = mQV4UTIL::programFolder();
    if (!exeFolder.empty() && ::access(exeFolder.c_str(), W_OK) == 0)
        return exeFolder + "BFDH.wrl";
    const std::string userFolder = mQV4UTIL::userProgramFolder();
    // The per-user folder may not exist yet on a first start; create it and its parents.
    for (size_t pos = 1; pos < userFolder.size(); ++pos) {
        if (userFolder[pos] == '/') ::mkdir(userFolder.substr(0, pos).c_str(), 0755);
    }
    return userFolder + "BFDH.wrl";
}

bool isInsideAllPlanes(const Vec3f& p) {
    const EngineState& e = engine();
    const int n = e.planeCount;
    checkPlaneArrays(e, n);
    for (int f = 0; f < n; ++f) {
        const float limit = detail::insideLimit(e.planeWorkDistance[f]);
        const float s = detail::planeDot(e.planeNormalX[f], e.planeNormalY[f], e.planeNormalZ[f], p);
        if (s > limit) return false;
    }
    return true;
}

void findVertices() {
    EngineState& e = engine();
    const int n = e.planeCount;
    // 5N + 1 rows; more than 6553 planes cannot be counted in 16 bits.
    const int rows = conv::toInt16(5LL * n) + 1;
    checkPlaneArrays(e, n);

    e.solidVertices.assign(static_cast<size_t>(rows), Vec3d{});
    e.vertexFaces.assign(static_cast<size_t>(rows), std::string());
    e.vertexCount = 0;
    float lo[3] = {0, 0, 0};
    float hi[3] = {0, 0, 0};

    struct Plane {
        float x, y, z, d, limit;
    };
    std::vector<Plane> planes(static_cast<size_t>(n));
    for (int f = 0; f < n; ++f) {
        planes[f] = {e.planeNormalX[f], e.planeNormalY[f], e.planeNormalZ[f],
                     e.planeWorkDistance[f], detail::insideLimit(e.planeWorkDistance[f])};
    }

    // The inside test is a conjunction over all planes, so its answer does not depend on the
    // order in which they are tried. Trying first the plane that rejected the previous point
    // rejects most of the outside points after a single plane.
    int hint = 0;
    auto inside = [&](const Vec3f& p) {
        auto outsideOf = [&](int f) {
            const Plane& q = planes[f];
            return detail::planeDot(q.x, q.y, q.z, p) > q.limit;
        };
        if (outsideOf(hint)) return false;
        for (int f = 0; f < n; ++f) {
            if (f != hint && outsideOf(f)) {
                hint = f;
                return false;
            }
        }
        return true;
    };

    Mat3f A{}, inv{};
    for (int i = 0; i + 2 < n; ++i) {
        A[0] = {planes[i].x, planes[i].y, planes[i].z};
        for (int j = i + 1; j + 1 < n; ++j) {
            A[1] = {planes[j].x, planes[j].y, planes[j].z};
            for (int k = j + 1; k < n; ++k) {
                A[2] = {planes[k].x, planes[k].y, planes[k].z};
                if (!detail::invert3x3(A, inv)) continue;
                const double di = planes[i].d, dj = planes[j].d, dk = planes[k].d;
                Vec3f p;
                for (int r = 0; r < 3; ++r)
                    p[r] = static_cast<float>(inv[r][0] * di + inv[r][1] * dj + inv[r][2] * dk);
                if (!inside(p)) continue;

                bool keep = true;
                for (int m = 0; m < e.vertexCount; ++m) {
                    const Vec3d& v = e.solidVertices[m];
                    const float d = static_cast<float>(std::sqrt(
                        square(p[0] - v[0]) + square(p[1] - v[1]) + square(p[2] - v[2])));
                    if (d < 0.001f) {
                        std::string& faces = e.vertexFaces[m];
                        for (int idx : {i, j, k}) {
                            const std::string number = std::to_string(idx);
                            if (!containsPlane(faces, "." + number + ".")) faces += number + ".";
                        }
                        keep = false;
                    }
                }
                if (!keep) continue;
                // A point at the origin is never a vertex.
                if (!(std::fabs(p[0]) > 0.001f || std::fabs(p[1]) > 0.001f ||
                      std::fabs(p[2]) > 0.001f))
                    continue;
                if (e.vertexCount >= rows) err::raise(err::Subscript);
                e.solidVertices[e.vertexCount] = {p[0], p[1], p[2]};
                e.vertexFaces[e.vertexCount] = "." + std::to_string(i) + "." + std::to_string(j) +
                                               "." + std::to_string(k) + ".";
                for (int c = 0; c < 3; ++c) {
                    if (p[c] < lo[c]) lo[c] = p[c];
                    if (p[c] > hi[c]) hi[c] = p[c];
                }
                e.vertexCount = conv::toInt16(e.vertexCount + 1LL);
            }
        }
    }

    for (int c = 0; c < 3; ++c)
        e.solidCentre[c] = static_cast<float>((static_cast<double>(lo[c]) + hi[c]) / 2);
    for (int m = 0; m < e.vertexCount; ++m)
        for (int c = 0; c < 3; ++c) e.solidVertices[m][c] -= e.solidCentre[c];
}

void buildSolid() {
    findVertices();
    buildFacePolygons();
    if (engine().bfdhOptions.launchViewer != 0 && vrmlWriter()) vrmlWriter()(bfdhWorldPath());
}

}  // namespace mBFDHQV4
