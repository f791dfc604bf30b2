# Compiler flags shared by every target of the project.
add_library(zrv_options INTERFACE)
target_compile_options(zrv_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
if(ZRV_WERROR)
  target_compile_options(zrv_options INTERFACE -Werror)
endif()
if(ZRV_SANITIZE)
  set(ZRV_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${ZRV_SAN_FLAGS})
  add_link_options(${ZRV_SAN_FLAGS})
endif()

# Fuzz targets learn from coverage of the libraries they drive, so the libraries are instrumented
# for coverage when they are built; only the fuzz programs link libFuzzer's driver.
if(ZRV_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Programs that only drive the libraries (tests, benchmarks, examples) are not instrumented for
# fuzz coverage: nothing fuzzes them.
add_library(zrv_driver INTERFACE)
target_link_libraries(zrv_driver INTERFACE zrv_options)
if(ZRV_FUZZ)
  target_compile_options(zrv_driver INTERFACE -fno-sanitize=fuzzer-no-link)
endif()

# Unity builds: each library and test program is compiled as batches of its sources, so the
# headers every file includes are parsed and their inline code compiled once per batch instead of
# once per file. Helpers in anonymous namespaces therefore need names unique within their target.
# The batches name their files relative to the checkout (CMake's own unity files hold absolute
# paths, which no other clone's compiler cache would match).
function(zrv_unity target)
  if(NOT ZRV_UNITY)
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(files)
  foreach(s ${srcs})
    get_filename_component(s ${s} ABSOLUTE BASE_DIR ${dir})
    get_source_file_property(skip ${s} SKIP_UNITY_BUILD_INCLUSION)
    if(s MATCHES "\\.cpp$" AND NOT skip)
      list(APPEND files ${s})
    endif()
  endforeach()
  list(LENGTH files count)
  if(count LESS 2)
    return()
  endif()
  set(batches)
  set(text "")
  set(n 0)
  foreach(f ${files})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${f})
    string(APPEND text "#include \"${rel}\"\n")
    math(EXPR n "${n} + 1")
    math(EXPR full "${n} % ${ZRV_UNITY_BATCH}")
    if(full EQUAL 0 OR n EQUAL count)
      list(LENGTH batches b)
      set(unit ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${b}.cpp)
      file(CONFIGURE OUTPUT ${unit} CONTENT "${text}" @ONLY)
      list(APPEND batches ${unit})
      set(text "")
    endif()
  endforeach()
  set_source_files_properties(${files} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batches})
endfunction()

# Precompiled headers: the standard library and the runtime's widely included headers, parsed once
# per target (test, fuzz and benchmark programs share one per kind). The names are given as the
# sources write them, never as absolute paths, so the compiler cache matches a clone elsewhere.
# CMake marks its precompiled header a system header, which would silence warnings in the runtime's
# headers for every file that uses it; they stay ordinary headers here.
set(CMAKE_PCH_PROLOGUE "")
set(ZRV_PCH_STD
  <algorithm> <array> <chrono> <cstdint> <cstdlib> <cstring> <functional> <map> <memory> <mutex>
  <optional> <span> <string> <string_view> <unordered_map> <utility> <vector>)
set(ZRV_PCH_RUNTIME
  [["platform/Declare.h"]] [["platform/Text.h"]] [["platform/Error.h"]] [["platform/Variant.h"]]
  [["platform/Dispatch.h"]])
# zrv_precompile(<target> <kind> [headers...]): the target precompiles the common headers and the
# extra ones given. Targets of one kind (a name of the caller's choosing) share the first one's
# precompiled header, so their compile flags and definitions must agree: a target that needs its
# own flags takes a kind of its own. A header pays off only when several units share it.
function(zrv_precompile target kind)
  if(NOT ZRV_PCH)
    return()
  endif()
  # CMake defines <target>_EXPORTS in each shared library, which would part the libraries' headers;
  # nothing uses it.
  set_target_properties(${target} PROPERTIES DEFINE_SYMBOL "")
  get_property(owner GLOBAL PROPERTY ZRV_PCH_OWNER_${kind})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${ZRV_PCH_STD} ${ZRV_PCH_RUNTIME} ${ARGN})
    set_property(GLOBAL PROPERTY ZRV_PCH_OWNER_${kind} ${target})
  endif()
  # Without its timestamp the header is the same bytes on every build, which the cache needs.
  target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
endfunction()

# zrv_add_tests(<name> <source dir>): one test program per source folder, each file a group of cases.
function(zrv_add_tests name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE zrv_driver GTest::gtest GTest::gtest_main GTest::gmock ${ARGN})
  zrv_unity(${name})
  zrv_precompile(${name} tests <gtest/gtest.h>)
  add_test(NAME ${name} COMMAND ${name})
  # A fresh tree has no timings yet; the number of files stands in for them, so that ctest starts
  # the larger programs first and the smaller ones fill the cores beside them.
  list(LENGTH srcs cost)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 COST ${cost})
endfunction()
