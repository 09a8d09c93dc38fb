# Helpers shared by every library folder.
#
# zk_library(<name> [SHARED] [FOLDERS <subfolders...>] [DEPS <targets...>]
#            [OPTIONAL_DEPS <targets...>] [TEST_DEPS <targets...>] [EXCLUDE <subfolders...>])
#   One library from every .cpp/.c below the current folder, except tests/, bench/
#   and the listed sub-folders (which hold libraries of their own).
#   OPTIONAL_DEPS are linked only when those targets exist (layers still being written).
#   tests/*.cpp become <name>_tests (GoogleTest, one CTest entry per test),
#   bench/*.cpp become <name>_bench (Google Benchmark, never run by CTest).
#   With FOLDERS, the library is built from those sub-folders together (one library whose
#   classes cross the folders); each folder keeps its own tests/ and bench/, which become
#   <name>_<folder>_tests and <name>_<folder>_bench.

function(zk_add_subdirectories)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Sources of one folder, without its tests/, bench/ and excluded sub-folders.
function(zk_folder_sources out dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  list(FILTER srcs EXCLUDE REGEX "^${dir}/(.*/)?(tests|bench)/")
  foreach(ex ${ARGN})
    list(FILTER srcs EXCLUDE REGEX "^${dir}/${ex}/")
  endforeach()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# The test and benchmark programs of one folder of library <lib>, named <prefix>_tests and
# <prefix>_bench.
function(zk_folder_programs lib prefix dir bindir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;TEST_DEPS" ${ARGN})
  if(ZK_TESTS)
    file(GLOB_RECURSE tsrcs CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
    foreach(ex ${ARG_EXCLUDE})
      list(FILTER tsrcs EXCLUDE REGEX "^${dir}/${ex}/")
    endforeach()
    if(tsrcs)
      file(MAKE_DIRECTORY ${bindir})
      add_executable(${prefix}_tests ${tsrcs})
      target_link_libraries(${prefix}_tests PRIVATE ${lib} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
      target_compile_definitions(${prefix}_tests PRIVATE
        ZK_TEST_SOURCE_DIR="${dir}/tests" ZK_TEST_BINARY_DIR="${bindir}")
      gtest_discover_tests(${prefix}_tests
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 300 LABELS ${prefix})
    endif()
  endif()

  if(ZK_BENCHMARKS)
    file(GLOB bsrcs CONFIGURE_DEPENDS ${dir}/bench/*.cpp)
    if(bsrcs)
      add_executable(${prefix}_bench ${bsrcs})
      target_link_libraries(${prefix}_bench PRIVATE ${lib} benchmark::benchmark benchmark::benchmark_main)
    endif()
  endif()
endfunction()

function(zk_library name)
  cmake_parse_arguments(ARG "SHARED" "" "DEPS;OPTIONAL_DEPS;EXCLUDE;TEST_DEPS;FOLDERS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  set(srcs)
  if(ARG_FOLDERS)
    foreach(folder ${ARG_FOLDERS})
      zk_folder_sources(fsrcs ${dir}/${folder} ${ARG_EXCLUDE})
      list(APPEND srcs ${fsrcs})
    endforeach()
  else()
    zk_folder_sources(srcs ${dir} ${ARG_EXCLUDE})
  endif()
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

  if(ARG_FOLDERS)
    foreach(folder ${ARG_FOLDERS})
      zk_folder_programs(${name} ${name}_${folder} ${dir}/${folder} ${CMAKE_CURRENT_BINARY_DIR}/${folder}
                         EXCLUDE ${ARG_EXCLUDE} TEST_DEPS ${ARG_TEST_DEPS})
    endforeach()
  else()
    zk_folder_programs(${name} ${name} ${dir} ${CMAKE_CURRENT_BINARY_DIR}
                       EXCLUDE ${ARG_EXCLUDE} TEST_DEPS ${ARG_TEST_DEPS})
  endif()
endfunction()
