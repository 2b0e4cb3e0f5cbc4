# The real main window under a display: Recalculate and the automatic adjustment, each beside
# its bound. It shows a window of its own, so it runs alone on the shared test display.
habitor_bench(window_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/window_bench.cpp
  LIBS habitor_shell_qt Qt6::Test)
if(HABITOR_TESTS)
  set_tests_properties(bench_window_bench PROPERTIES RUN_SERIAL TRUE ENVIRONMENT "LP_NUM_THREADS=1")
endif()
