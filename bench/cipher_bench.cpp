// Encryption throughput of the file cipher control against OpenSSL's Blowfish-CBC.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "cipher/blowfish.h"
#include "cipher/encrypted_file.h"

#ifdef HABITOR_BENCH_OPENSSL
#include <openssl/evp.h>
#include <openssl/provider.h>
#endif

namespace {

// 67,108,864 bytes: a whole number of 8-byte Blowfish blocks, and small enough for the int length
// that EVP_EncryptUpdate takes.
constexpr size_t kFileSize = 64u << 20;

// Repeatable filler from a linear congruential generator that wraps at 32 bits. The top byte is
// taken because the low bits of such a generator repeat after short periods. The first x is
// 1664525 + 1013904223 = 1015568748, which gives the byte 60.
std::vector<uint8_t> bytes(size_t n) {
    std::vector<uint8_t> v(n);
    uint32_t x = 1;
    for (auto& b : v) b = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
    return v;
}

// Encrypts in place, so each round works on the previous round's output and no second buffer is
// touched. The key is set up once, outside the timed loop.
void BM_BlowfishCbcMemory(benchmark::State& state) {
    auto data = bytes(static_cast<size_t>(state.range(0)));
    uint8_t key[32] = {1, 2, 3, 4};
    cipher::TDCP_blowfish bf;
    bf.Init(key, 256, nullptr);
    for (auto _ : state) {
        bf.EncryptCBC(data.data(), data.data(), data.size());
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_BlowfishCbcMemory)->Arg(8192)->Arg(kFileSize)->Unit(benchmark::kMillisecond);

// The whole in-place rewrite of a 64 MiB file: read, encrypt, write, sync, rename. The
// next round encrypts the result again, which costs the same.
void BM_EncryptFile64MiB(benchmark::State& state) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "habitor_bench_XXXXXX").string();
    std::filesystem::path dir = mkdtemp(tmpl.data());
    std::filesystem::path file = dir / "big.hbr";
    {
        // The inner block frees the 64 MiB buffer before timing starts, and the temporary stream
        // closes at the end of its statement, so the file is complete when encryptFile opens it.
        auto data = bytes(kFileSize);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()),
                   static_cast<std::streamsize>(data.size()));
    }
    cipher::TDCP_blowfish bf;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::resize_file(file, kFileSize);  // keep the size fixed between rounds
        state.ResumeTiming();
        if (cipher::encryptFile(bf, file.string(), "bench", nullptr) != "success")
            state.SkipWithError("encryption failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_EncryptFile64MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef HABITOR_BENCH_OPENSSL
void BM_OpenSslBlowfishCbcMemory(benchmark::State& state) {
    // Blowfish lives in OpenSSL 3's legacy provider; without it there is nothing to compare.
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    // Loading a provider explicitly stops OpenSSL from loading the default one by itself, so it is
    // requested here too.
    OSSL_PROVIDER* deflt = OSSL_PROVIDER_load(nullptr, "default");
    EVP_CIPHER* bfCbc = EVP_CIPHER_fetch(nullptr, "BF-CBC", nullptr);
    if (!legacy || !bfCbc) {
        state.SkipWithError("OpenSSL's legacy provider (Blowfish) is not available");
        // With the error already set, this loop runs no iterations.
        for (auto _ : state) {
        }
        return;
    }
    auto data = bytes(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> out(data.size() + 8);
    uint8_t key[32] = {1, 2, 3, 4}, iv[8] = {};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The cipher is chosen first without a key, because Blowfish's key length is variable and
    // defaults to 16 bytes. The length must be 32 before the second call reads the key, or only
    // its first half would be used.
    EVP_EncryptInit_ex2(ctx, bfCbc, nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_set_key_length(ctx, 32);
    EVP_EncryptInit_ex2(ctx, nullptr, key, iv, nullptr);
    // Both sizes are whole blocks, so without padding each update writes exactly as many bytes as
    // it reads and no final call is needed.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    for (auto _ : state) {
        int len = 0;
        EVP_EncryptUpdate(ctx, out.data(), &len, data.data(), static_cast<int>(data.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(bfCbc);
    OSSL_PROVIDER_unload(legacy);
    if (deflt) OSSL_PROVIDER_unload(deflt);
}
BENCHMARK(BM_OpenSslBlowfishCbcMemory)->Arg(8192)->Arg(kFileSize)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
