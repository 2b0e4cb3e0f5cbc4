#cmake - DROOT = < source folder> - P check_layers.cmake
#The shell is the top floor : it sets up everything below it, and nothing below it may reach
#up into it.Fails naming every include in a lower folder that names a file of the shell.
if (NOT ROOT)
  message(FATAL_ERROR "ROOT (the source folder) is not set")
endif()
set(lower platform engine cipher views nets editor exports files)
set(found "")
foreach(dir ${lower})
  file(GLOB_RECURSE sources ${ROOT}/${
        dir}/*.h ${ROOT}/${dir}/*.hpp ${ROOT}/${dir}/*.cpp ${ROOT}/${dir}/*.c)
  foreach(src ${sources})
    file(STRINGS ${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]shell/")
    foreach(line ${lines})
      file(RELATIVE_PATH rel ${ROOT} ${src})
      string(STRIP "${line}" line)
      string(APPEND found "\n  ${rel}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Lower folders include the shell (move what they need below it):${found}")
endif()
message(STATUS "No lower folder includes the shell")
