habitor_bench(engine_apply_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/engine_apply_bench.cpp LIBS habitor_engine)
