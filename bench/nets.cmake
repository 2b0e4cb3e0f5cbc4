habitor_bench(nets_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/nets_bench.cpp LIBS habitor_nets habitor_engine)
