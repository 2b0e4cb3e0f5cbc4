habitor_bench(browser_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/browser_bench.cpp
  LIBS habitor_exports_qt habitor_exports Qt6::Widgets)
