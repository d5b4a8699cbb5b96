# arvel_test_home(TARGET): the test program keeps the manager's files (config.ini, the
# sites registry, backups) in a folder of its own in the build tree (tests/testhome.cpp).
function(arvel_test_home target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/testhome.cpp)
  target_link_libraries(${target} PRIVATE arvel_testplatform)
  target_compile_definitions(${target} PRIVATE ARVEL_TEST_HOME="${CMAKE_CURRENT_BINARY_DIR}/home-${target}")
endfunction()

# arvel_gtest(NAME SOURCES... LIBS...): a GoogleTest program registered with CTest.
function(arvel_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} arvel_testplatform GTest::gtest GTest::gtest_main Threads::Threads)
  arvel_test_home(${name})
  # arvelctl speaks the language it is given; the tests read its English.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ENVIRONMENT ARVEL_LANG=en)
endfunction()

# arvel_benchmark(NAME SOURCES... LIBS...): a Google Benchmark program (not run by CTest).
function(arvel_benchmark name)
  if(NOT ARVEL_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  # A one-iteration smoke run keeps benchmarks building and working in CI.
  add_test(NAME ${name}_smoke COMMAND ${name} --benchmark_min_time=0.01)
endfunction()
