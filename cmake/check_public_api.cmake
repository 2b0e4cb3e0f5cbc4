# cmake -DNM=<nm> -DROOT=<source folder> -DFILES=<built files, |-separated> -P check_public_api.cmake
# The program reaches Qt through its public, documented API alone: no built file of it imports
# a symbol Qt keeps for itself (versioned Qt_6_PRIVATE_API, or one of the exported internals
# named below), and no source of it includes a private header or reads one of Qt's internal
# resources. A private entry point may vanish or change with any Qt release, and then the
# program breaks at start or, worse, quietly. Fails naming every offence.
if(NOT NM OR NOT ROOT OR NOT FILES)
  message(FATAL_ERROR "NM, ROOT and FILES must be set")
endif()

# Exported by Qt without the private version tag, yet documented nowhere.
set(internal_functions
  qt_gl_set_global_share_context
  qt_gl_global_share_context
  qt_blurImage
  qt_set_sequence_auto_mnemonic
  qt_sendSpontaneousEvent
  qt_setQtEnableTestFont)

string(REPLACE "|" ";" FILES "${FILES}")
set(found "")
foreach(file ${FILES})
  if(NOT EXISTS ${file})
    string(APPEND found "\n  ${file}: not built")
    continue()
  endif()
  execute_process(COMMAND ${NM} -D -C --undefined-only ${file}
    OUTPUT_VARIABLE imports ERROR_VARIABLE why RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(APPEND found "\n  ${file}: ${NM} failed: ${why}")
    continue()
  endif()
  get_filename_component(name ${file} NAME)
  string(REPLACE "\n" ";" lines "${imports}")
  foreach(line ${lines})
    set(bad FALSE)
    if(line MATCHES "@Qt_[0-9]+_PRIVATE_API")
      set(bad TRUE)
    endif()
    foreach(f ${internal_functions})
      if(line MATCHES "[ :]${f}\\(")
        set(bad TRUE)
      endif()
    endforeach()
    if(bad)
      string(STRIP "${line}" line)
      string(APPEND found "\n  ${name} imports ${line}")
    endif()
  endforeach()
endforeach()

foreach(dir platform engine cipher views nets editor exports files shell app tests bench)
  file(GLOB_RECURSE sources ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.cpp)
  foreach(src ${sources})
    file(STRINGS ${src} lines REGEX "qt-project\\.org/|#[ \t]*include[ \t]*[<\"][^>\"]*(private/|_p\\.h[>\"])")
    foreach(line ${lines})
      file(RELATIVE_PATH rel ${ROOT} ${src})
      string(STRIP "${line}" line)
      string(APPEND found "\n  ${rel}: ${line}")
    endforeach()
  endforeach()
endforeach()

if(found)
  message(FATAL_ERROR "Reaches Qt past its public API:${found}")
endif()
message(STATUS "Only Qt's public API")
