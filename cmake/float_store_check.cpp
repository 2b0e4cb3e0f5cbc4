// Built with the project's own compile options and run by ctest: fails loudly when the
// compiler leaves a value stored to a 32-bit float unrounded where it is read back. GCC 12.2
// does so at -O2 and -O3 once its straight-line vectorizer has paired the stores (the top
// CMakeLists.txt turns that vectorizer off); the program rounds double -> float -> double in
// many places and relies on every build giving the same bits.
#include <cstdio>

namespace {

struct Corner {
    float x, y, z;
};

// The pattern GCC 12.2 miscompiled: three products stored to floats and read back. Lanes
// 0 and 1, vectorized together, came back as the unrounded products.
__attribute__((noinline)) void cornerOf(const double* a, const double* b, Corner* c, double* out) {
    c->x = a[0] * b[0], c->y = a[1] * b[1], c->z = a[2] * b[2];
    out[0] = c->x, out[1] = c->y, out[2] = c->z;
}

// The same through a local pair of floats.
__attribute__((noinline)) void pairOf(const double* a, double* out) {
    float t[2];
    t[0] = static_cast<float>(a[0] / 3), t[1] = static_cast<float>(a[1] / 3);
    out[0] = t[0], out[1] = t[1];
}

// And through a loop, for a loop vectorizer that would do the same.
__attribute__((noinline)) void rowOf(const double* a, const double* b, float* t, double* out) {
    for (int i = 0; i < 8; ++i) t[i] = static_cast<float>(a[i] * b[i]);
    for (int i = 0; i < 8; ++i) out[i] = t[i];
}

// What a store to a float gives, made where no vectorizer can pair it.
double rounded(double x) {
    volatile float f = static_cast<float>(x);
    return f;
}

int failures = 0;

void expect(const char* where, int lane, double got, double want) {
    if (got == want) return;
    ++failures;
    std::fprintf(stderr,
                 "%s, lane %d: read back %.17g from a float store of %.17g\n"
                 "  the compiler leaves float stores unrounded under these flags\n",
                 where, lane, got, want);
}

}  // namespace

int main() {
    // Numbers the compiler cannot see, so the functions above do the work at run time.
    volatile double seed = 0.1;
    double a[8], b[8], out[8];
    float t[8];
    for (int i = 0; i < 8; ++i) a[i] = seed * (3 * i + 1), b[i] = 1.0 / (i + 3);

    Corner c{};
    cornerOf(a, b, &c, out);
    for (int i = 0; i < 3; ++i) expect("three floats of a struct", i, out[i], rounded(a[i] * b[i]));

    pairOf(a, out);
    for (int i = 0; i < 2; ++i) expect("a pair of floats", i, out[i], rounded(a[i] / 3));

    rowOf(a, b, t, out);
    for (int i = 0; i < 8; ++i) expect("a row of floats", i, out[i], rounded(a[i] * b[i]));

    if (failures > 0) {
        std::fprintf(stderr,
                     "FLOAT STORES NOT ROUNDED: %d values; see the compile options in the "
                     "top CMakeLists.txt\n",
                     failures);
        return 1;
    }
    std::printf("every float store rounded\n");
    return 0;
}
