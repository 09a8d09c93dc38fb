# Helpers shared by every library folder.
#
# zk_library(<name> [SHARED] [DEPS <targets...>] [OPTIONAL_DEPS <targets...>]
#            [TEST_DEPS <targets...>] [EXCLUDE <subfolders...>])
#   One library from every .cpp/.c below the current folder, except tests/, bench/
#   and the listed sub-folders (which hold libraries of their own).
#   OPTIONAL_DEPS are linked only when those targets exist (layers still being written).
#   tests/*.cpp become <name>_tests (GoogleTest, one CTest entry per test),
#   bench/*.cpp become <name>_bench (Google Benchmark, never run by CTest).

function(zk_add_subdirectories)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

function(zk_library name)
  cmake_parse_arguments(ARG "SHARED" "" "DEPS;OPTIONAL_DEPS;EXCLUDE;TEST_DEPS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  list(FILTER srcs EXCLUDE REGEX "^${dir}/(.*/)?(tests|bench)/")
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${dir}/${ex}/")
  endforeach()
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet.\n")
    set(srcs ${stub})
  endif()
  foreach(dep ${ARG_OPTIONAL_DEPS})
    if(TARGET ${dep})
      list(APPEND ARG_DEPS ${dep})
    endif()
  endforeach()
  if(ARG_SHARED)
    add_library(${name} SHARED ${srcs})
  else()
    add_library(${name} STATIC ${srcs})
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})

  if(ZK_TESTS)
    file(GLOB_RECURSE tsrcs CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
    foreach(ex ${ARG_EXCLUDE})
      list(FILTER tsrcs EXCLUDE REGEX "^${dir}/${ex}/")
    endforeach()
    if(tsrcs)
      add_executable(${name}_tests ${tsrcs})
      target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
      target_compile_definitions(${name}_tests PRIVATE
        ZK_TEST_SOURCE_DIR="${dir}/tests" ZK_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
      gtest_discover_tests(${name}_tests
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 300 LABELS ${name})
    endif()
  endif()

  if(ZK_BENCHMARKS)
    file(GLOB bsrcs CONFIGURE_DEPENDS ${dir}/bench/*.cpp)
    if(bsrcs)
      add_executable(${name}_bench ${bsrcs})
      target_link_libraries(${name}_bench PRIVATE ${name} benchmark::benchmark benchmark::benchmark_main)
    endif()
  endif()
endfunction()
