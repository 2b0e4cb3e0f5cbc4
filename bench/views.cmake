habitor_bench(views_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/views_bench.cpp
  LIBS habitor_views_qt habitor_views Qt6::Widgets)
