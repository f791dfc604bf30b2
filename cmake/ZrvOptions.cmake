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

# zrv_add_tests(<name> <source dir>): one test program per source folder, each file a group of cases.
function(zrv_add_tests name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE zrv_options GTest::gtest GTest::gtest_main GTest::gmock ${ARGN})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()

# Fuzz targets learn from coverage of the libraries they drive, so everything is instrumented
# for coverage when they are built; only the fuzz programs link libFuzzer's driver.
if(ZRV_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
