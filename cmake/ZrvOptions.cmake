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
# extra ones given. Targets of one kind (a name of the caller's choosing) share one precompiled
# header when they are compiled alike. That is settled once every folder has been read, so a target
# may still gain definitions, options or libraries after the call: one that ends up compiled unlike
# the rest of its kind is grouped with those like it. A group of one compiled unit gets no header,
# since building it would cost more than it saves.
function(zrv_precompile target kind)
  if(NOT ZRV_PCH)
    return()
  endif()
  # CMake defines <target>_EXPORTS in each shared library, which would set every library apart;
  # nothing uses it.
  set_target_properties(${target} PROPERTIES DEFINE_SYMBOL "" ZRV_PCH_KIND ${kind} ZRV_PCH_EXTRA "${ARGN}")
  set_property(GLOBAL APPEND PROPERTY ZRV_PCH_TARGETS ${target})
endfunction()

# The compile definitions and options that a target takes from what it links, all the way down.
function(zrv_usage_flags out target)
  set(seen ${ARGN})
  set(flags)
  get_target_property(libs ${target} INTERFACE_LINK_LIBRARIES)
  if(NOT seen)
    get_target_property(own ${target} LINK_LIBRARIES)
    list(APPEND libs ${own})
  endif()
  foreach(l ${libs})
    if(TARGET ${l} AND NOT l IN_LIST seen)
      list(APPEND seen ${l})
      foreach(p DEFINITIONS OPTIONS)
        get_target_property(v ${l} INTERFACE_COMPILE_${p})
        if(v)
          list(APPEND flags ${v})
        endif()
      endforeach()
      zrv_usage_flags(deeper ${l} ${seen})
      list(APPEND flags ${deeper})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES flags)
  list(SORT flags)
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

function(zrv_precompile_groups)
  get_property(targets GLOBAL PROPERTY ZRV_PCH_TARGETS)
  set(groups)
  foreach(t ${targets})
    zrv_usage_flags(how ${t})
    foreach(p TYPE COMPILE_DEFINITIONS COMPILE_OPTIONS ZRV_PCH_KIND ZRV_PCH_EXTRA)
      get_target_property(v ${t} ${p})
      string(APPEND how "${p}=${v};")
    endforeach()
    string(MD5 g "${how}")
    if(NOT g IN_LIST groups)
      list(APPEND groups ${g})
      set(units_${g} 0)
    endif()
    list(APPEND members_${g} ${t})
    get_target_property(srcs ${t} SOURCES)
    foreach(s ${srcs})
      get_source_file_property(header ${s} TARGET_DIRECTORY ${t} HEADER_FILE_ONLY)
      if(s MATCHES "\\.(cpp|cc|cxx)$" AND NOT header)
        math(EXPR units_${g} "${units_${g}} + 1")
      endif()
    endforeach()
  endforeach()
  foreach(g ${groups})
    if(units_${g} LESS 2)
      continue()
    endif()
    list(GET members_${g} 0 owner)
    get_target_property(extra ${owner} ZRV_PCH_EXTRA)
    foreach(t ${members_${g}})
      if(t STREQUAL owner)
        target_precompile_headers(${t} PRIVATE ${ZRV_PCH_STD} ${ZRV_PCH_RUNTIME} ${extra})
      else()
        target_precompile_headers(${t} REUSE_FROM ${owner})
      endif()
      # Without its timestamp the header is the same bytes on every build, which the cache needs.
      target_compile_options(${t} PRIVATE -Xclang -fno-pch-timestamp)
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL zrv_precompile_groups)

# zrv_add_tests(<name> <source dir>): one test program per source folder, each file a group of cases.
function(zrv_add_tests name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  # A folder below with a CMakeLists.txt of its own makes its own test program.
  file(GLOB_RECURSE own CONFIGURE_DEPENDS ${dir}/*/CMakeLists.txt)
  foreach(o ${own})
    get_filename_component(odir ${o} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${odir}/")
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE zrv_driver GTest::gtest GTest::gtest_main GTest::gmock ${ARGN})
  # CI compiles the optimised tree only to prove that every file compiles on its own and the
  # programs build; its tests run in the checked tree, so they need no optimisation there.
  if(ZRV_FAST_TESTS)
    target_compile_options(${name} PRIVATE -O0 -g0)
  endif()
  zrv_unity(${name})
  zrv_precompile(${name} tests <gtest/gtest.h>)
  add_test(NAME ${name} COMMAND ${name})
  # A fresh tree has no timings yet; the number of files stands in for them, so that ctest starts
  # the larger programs first and the smaller ones fill the cores beside them.
  list(LENGTH srcs cost)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 COST ${cost})
endfunction()
