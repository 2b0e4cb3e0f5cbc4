// The convex solid: every point where three face planes meet and that lies inside all
// half-spaces becomes a vertex; coincident points merge and collect their planes.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/linear.h"
#include "engine/model.h"
#include "engine/util.h"
#include "platform/conv.h"
#include "platform/errors.h"
#include "platform/services.h"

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

void setVRMLWriter(VRMLWriter writer) {
    vrmlWriter() = std::move(writer);
}

std::string bfdhWorldPath() {
    const std::string exeFolder = mQV4UTIL::programFolder();
    if (!exeFolder.empty() && ::access(exeFolder.c_str(), W_OK) == 0) return exeFolder + "BFDH.wrl";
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
        const float s =
            detail::planeDot(e.planeNormalX[f], e.planeNormalY[f], e.planeNormalZ[f], p);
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
    // order in which they are tried. The planes that rejected the latest points are tried
    // first: points along one pair's line of intersection leave the solid through the same
    // few planes, so most outside points are rejected after one or two planes.
    constexpr int kRecent = 4;
    int recent[kRecent] = {0, 0, 0, 0};
    auto outsideOf = [&](int f, const Vec3f& p) {
        const Plane& q = planes[f];
        return detail::planeDot(q.x, q.y, q.z, p) > q.limit;
    };
    auto inside = [&](const Vec3f& p) {
        for (int r = 0; r < kRecent; ++r) {
            if (outsideOf(recent[r], p)) {
                const int f = recent[r];
                for (int s = r; s > 0; --s) recent[s] = recent[s - 1];
                recent[0] = f;
                return false;
            }
        }
        for (int f = 0; f < n; ++f) {
            if (outsideOf(f, p)) {
                for (int s = kRecent - 1; s > 0; --s) recent[s] = recent[s - 1];
                recent[0] = f;
                return false;
            }
        }
        return true;
    };

    // Before the exact point of a triple is computed, an estimate of it (Cramer's rule in
    // 64-bit) is tried against the recent planes, together with a bound on how far the exact
    // point (inverse rounded to 32 bits, product, point rounded to 32 bits) can lie from it:
    // in each coordinate at most a 2^-21 share of the magnitudes its sums are made of, where
    // the roundings stay below 2^-23. A plane rejects the triple here only when every point
    // within that bound fails its exact test, so each triple ends as the exact computation
    // would end it; the rest, a small share, take the exact road.
    constexpr double kRel = 1.0 / (1 << 21);
    constexpr double kSlack = 1e-30;
    constexpr double kRoot3 = 1.7320508075688774;
    constexpr double kDetRound = 1.0 / (1LL << 46);
    struct Wide {
        double x, y, z, d, norm, largest, margin;
    };
    std::vector<Wide> wide(static_cast<size_t>(n));
    for (int f = 0; f < n; ++f) {
        const double x = planes[f].x, y = planes[f].y, z = planes[f].z;
        wide[f] = {x,
                   y,
                   z,
                   planes[f].d,
                   std::sqrt(x * x + y * y + z * z) * (1 + kRel),
                   std::max({std::fabs(x), std::fabs(y), std::fabs(z)}),
                   planes[f].limit + 2 * kRel * std::fabs(planes[f].limit) + kSlack};
    }
    // The test multiplied through by |det|, so no division is needed: qn = q det sign(det).
    auto surelyOutside = [&](const double qn[3], double spreadN, double absDet) {
        for (int f : recent) {
            const Wide& pl = wide[f];
            const double t = pl.x * qn[0] + pl.y * qn[1] + pl.z * qn[2];
            if (t - pl.largest * spreadN > pl.margin * absDet) return true;
        }
        return false;
    };

    Mat3f A{}, inv{};
    for (int i = 0; i + 2 < n; ++i) {
        A[0] = {planes[i].x, planes[i].y, planes[i].z};
        const Wide& a = wide[i];
        for (int j = i + 1; j + 1 < n; ++j) {
            A[1] = {planes[j].x, planes[j].y, planes[j].z};
            const Wide& b = wide[j];
            // q det = di (b x c) + dj (c x a) + dk (a x b) = (di b - dj a) x c + dk (a x b).
            const double w0 = a.y * b.z - a.z * b.y, w1 = a.z * b.x - a.x * b.z,
                         w2 = a.x * b.y - a.y * b.x;
            const double u0 = a.d * b.x - b.d * a.x, u1 = a.d * b.y - b.d * a.y,
                         u2 = a.d * b.z - b.d * a.z;
            const double abNorm = a.norm * b.norm;
            const double wSum = std::fabs(w0) + std::fabs(w1) + std::fabs(w2);
            const double uScale = kRoot3 * (std::fabs(a.d) * b.norm + std::fabs(b.d) * a.norm);
            for (int k = j + 1; k < n; ++k) {
                const Wide& c = wide[k];
                const double det = c.x * w0 + c.y * w1 + c.z * w2;
                const double absDet = std::fabs(det);
                // The exact determinant differs from this one by a few roundings of terms of
                // the size of the three normals' lengths. Well below the singular limit both
                // are below it; near it, or where the determinant is too small for the bound,
                // the exact computation decides alone.
                const double detErr = kDetRound * abNorm * c.norm;
                if (absDet + detErr < 0.000001) continue;
                if (absDet - detErr > 0.000001 && detErr < absDet * (kRel / 8)) {
                    const double sg = det < 0 ? -1.0 : 1.0;
                    const double qn[3] = {sg * (u1 * c.z - u2 * c.y + c.d * w0),
                                          sg * (u2 * c.x - u0 * c.z + c.d * w1),
                                          sg * (u0 * c.y - u1 * c.x + c.d * w2)};
                    const double qSumN = std::fabs(qn[0]) + std::fabs(qn[1]) + std::fabs(qn[2]);
                    const double sSumN = uScale * c.norm + std::fabs(c.d) * wSum;
                    const double boundN = kRel * (sSumN + qSumN) + 3 * kSlack * absDet;
                    if (surelyOutside(qn, boundN + 2 * kRel * (qSumN + boundN), absDet)) continue;
                }
                A[2] = {planes[k].x, planes[k].y, planes[k].z};
                if (!detail::invert3x3(A, inv)) continue;
                Vec3f p;
                for (int r = 0; r < 3; ++r)
                    p[r] = static_cast<float>(inv[r][0] * a.d + inv[r][1] * b.d + inv[r][2] * c.d);
                if (!inside(p)) continue;

                bool keep = true;
                for (int m = 0; m < e.vertexCount; ++m) {
                    const Vec3d& v = e.solidVertices[m];
                    const float d = static_cast<float>(
                        std::sqrt(square(p[0] - v[0]) + square(p[1] - v[1]) + square(p[2] - v[2])));
                    if (d < 0.001f) {
                        std::string& faces = e.vertexFaces[m];
                        for (int idx : {i, j, k}) {
                            const std::string number = conv::str(idx);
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
                e.vertexFaces[e.vertexCount] =
                    "." + conv::str(i) + "." + conv::str(j) + "." + conv::str(k) + ".";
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
    // Esc stops the build that is running when it is pressed, not one started later.
    platform::Interruptible stoppable;
    findVertices();
    buildFacePolygons();
    if (engine().bfdhOptions.launchViewer != 0 && vrmlWriter()) vrmlWriter()(bfdhWorldPath());
}

}  // namespace mBFDHQV4
