# Throughput of the file cipher: our Blowfish-CBC in memory and through a 64 MiB file, and
# OpenSSL's Blowfish-CBC on the same machine for comparison when its legacy provider loads.
habitor_bench(cipher_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cipher_bench.cpp LIBS sealkit1_core)
find_package(OpenSSL QUIET COMPONENTS Crypto)
if(TARGET OpenSSL::Crypto)
  target_link_libraries(cipher_bench PRIVATE OpenSSL::Crypto)
  target_compile_definitions(cipher_bench PRIVATE HABITOR_BENCH_OPENSSL=1)
endif()
