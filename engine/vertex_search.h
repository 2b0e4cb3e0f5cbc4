#pragma once
// The plane triples that can make a vertex of the solid, found without trying them all.
// Used by findVertices (solid.cpp); the triples go through the same per-triple arithmetic
// as in the straightforward loop, so both searches give the same vertices bit for bit.
#include <cstdint>
#include <functional>
#include <vector>

namespace mBFDHQV4::detail {

// One working plane as the vertex search reads it.
struct SearchPlane {
    float x, y, z;  // normal
    float d;        // central distance D
    float limit;    // insideLimit(d): the inside test accepts n . p <= limit
};

// A triple i < j < k packed so that ascending keys are ascending (i, j, k).
using TripleKey = uint64_t;
inline TripleKey tripleKey(int i, int j, int k) {
    return static_cast<TripleKey>(i) << 42 | static_cast<TripleKey>(j) << 21 |
           static_cast<TripleKey>(k);
}
inline int tripleI(TripleKey t) {
    return static_cast<int>(t >> 42);
}
inline int tripleJ(TripleKey t) {
    return static_cast<int>(t >> 21 & 0x1FFFFF);
}
inline int tripleK(TripleKey t) {
    return static_cast<int>(t & 0x1FFFFF);
}

enum class CornerSearchResult {
    Done,            // out holds the triples
    TryEveryTriple,  // the list would not be shorter, or the planes are not covered
    Stopped,         // stop() said so; out is incomplete
};

// Fills out, in ascending order without repeats, with plane triples among which is every
// triple whose intersection point, computed as the vertex search computes it, passes the
// inside test. TryEveryTriple for planes with a normal of length outside [0.5, 2] (other
// than 0), non-finite numbers or a distance beyond 1e7, and where most triples are nearly
// singular. stop() is asked between steps.
CornerSearchResult cornerTriples(const std::vector<SearchPlane>& planes,
                                 std::vector<TripleKey>& out, const std::function<bool()>& stop);

}  // namespace mBFDHQV4::detail
