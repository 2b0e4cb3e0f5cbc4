habitor_bench(editor_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/editor_bench.cpp
  LIBS habitor_editor_qt habitor_editor Qt6::Test)
