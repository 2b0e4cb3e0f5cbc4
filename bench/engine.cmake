# qhull is the floor the vertex search is measured against; it is linked here only, never
# into the program.
find_package(Qhull CONFIG REQUIRED)
habitor_bench(engine_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/engine_bench.cpp
  LIBS habitor_engine Qhull::qhull_r)
