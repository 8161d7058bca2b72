# The tournament package: builds both Windows executables (presets windows32 and windows64) and
# writes novra.zip at the top of the source tree, holding exactly pbrain-novra.exe (i686) and
# pbrain-novra64.exe (x86-64) at its top level. Run from anywhere:
#
#   cmake -P cmake/tournament_package.cmake
cmake_minimum_required(VERSION 3.20)

get_filename_component(source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

function(run_or_stop)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${source_dir}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${status}): ${command}")
  endif()
endfunction()

foreach(preset windows32 windows64)
  run_or_stop("${CMAKE_COMMAND}" --preset ${preset})
  run_or_stop("${CMAKE_COMMAND}" --build --preset ${preset} -j)
endforeach()

# The archive takes the files from one folder, so that they sit at its top level.
set(staging "${source_dir}/build-package")
file(REMOVE_RECURSE "${staging}")
file(MAKE_DIRECTORY "${staging}")
file(COPY "${source_dir}/build-windows32/pbrain-novra.exe"
          "${source_dir}/build-windows64/pbrain-novra64.exe"
     DESTINATION "${staging}")
set(package "${source_dir}/novra.zip")
file(REMOVE "${package}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E tar cf "${package}" --format=zip "--mtime=2000-01-01 00:00:00 UTC"
          pbrain-novra.exe pbrain-novra64.exe
  WORKING_DIRECTORY "${staging}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not write ${package}")
endif()
message(STATUS "Wrote ${package}: pbrain-novra.exe (32-bit), pbrain-novra64.exe (64-bit)")
