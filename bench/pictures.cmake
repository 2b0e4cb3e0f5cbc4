habitor_bench(pictures_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pictures_bench.cpp
  LIBS habitor_shell_qt habitor_exports_qt habitor_exports habitor_views_qt Qt6::Widgets)
