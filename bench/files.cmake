if(TARGET sealkit1 AND TARGET samples)
  habitor_bench(files_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/files_bench.cpp
    LIBS habitor_files habitor_views habitor_engine habitor_com)
  add_dependencies(files_bench sealkit1 samples)
endif()
