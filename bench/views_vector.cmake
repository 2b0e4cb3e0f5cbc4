habitor_bench(views_vector_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/views_vector_bench.cpp
  LIBS habitor_views habitor_engine)
