# Helpers shared by the subsystem test and benchmark folders.
enable_testing()
if(NOT TARNWICK_FUZZ)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# tarnwick_add_gtest(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable per subsystem, its cases found by gtest_discover_tests.
function(tarnwick_add_gtest name)
  if(TARNWICK_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# tarnwick_add_fuzzer(<name> SOURCES <files...> LIBS <targets...>)
# A libFuzzer target, built only in the clang fuzz build (TARNWICK_FUZZ=ON) and
# run there as a test for a bounded number of inputs. Seeds, if any, are read
# from fuzz_corpus/<name>/ beside the calling CMakeLists.txt.
set(TARNWICK_FUZZ_RUNS 20000 CACHE STRING "Inputs per fuzz target in the test run")
function(tarnwick_add_fuzzer name)
  if(NOT TARNWICK_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${work})
  set(seeds)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_corpus/${name})
    set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_corpus/${name})
  endif()
  add_test(NAME ${name}
    COMMAND ${name} -runs=${TARNWICK_FUZZ_RUNS} -max_total_time=60 -timeout=10 ${work} ${seeds}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()
