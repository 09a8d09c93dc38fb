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
#
# With ZK_UNITY (the default) the library and its programs compile their .cpp files in batches
# of ZK_UNITY_BATCH files (the target property UNITY_BUILD_BATCH_SIZE overrides it, UNITY_BUILD
# OFF turns it off), one folder at a time. A file that does not combine with its neighbours
# (file-scope names that clash, a macro) stays on its own, with one comment line saying why:
#   set_source_files_properties(Foo.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON) # why
# in the CMakeLists.txt of its library, anywhere in the file. -DZK_UNITY=OFF compiles every file
# on its own (for debugging and for tools that want one entry per file).

function(zk_add_subdirectories)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# The batch files include the sources by their path below the source root (found through the
# root include directory), so their text, and the compiler cache's key, is the same in every
# clone. Called at the end of the folder's CMakeLists.txt, when every property is set.
function(zk_unity_generate target)
  get_target_property(unity ${target} UNITY_BUILD)
  if(NOT ZK_UNITY OR (NOT unity STREQUAL "unity-NOTFOUND" AND NOT unity))
    return()
  endif()
  get_target_property(batch ${target} UNITY_BUILD_BATCH_SIZE)
  if(NOT batch)
    set(batch ${ZK_UNITY_BATCH})
  endif()
  get_target_property(srcs ${target} SOURCES)
  get_target_property(srcdir ${target} SOURCE_DIR)
  set(kept)
  set(groups)
  foreach(src ${srcs})
    if(NOT IS_ABSOLUTE ${src})
      set(src ${srcdir}/${src})
    endif()
    get_source_file_property(skip ${src} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(generated ${src} GENERATED)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    if(skip OR generated OR NOT src MATCHES "\\.cpp$" OR rel MATCHES "^\\.\\./")
      list(APPEND kept ${src})
      continue()
    endif()
    get_filename_component(folder ${rel} DIRECTORY)
    string(MAKE_C_IDENTIFIER "${folder}" group)
    if(NOT group IN_LIST groups)
      list(APPEND groups ${group})
      set(files_${group})
    endif()
    list(APPEND files_${group} ${rel})
  endforeach()
  set(outdir ${CMAKE_CURRENT_BINARY_DIR}/unity)
  foreach(group ${groups})
    list(SORT files_${group})
    list(LENGTH files_${group} count)
    if(count LESS 2)
      list(TRANSFORM files_${group} PREPEND ${CMAKE_SOURCE_DIR}/)
      list(APPEND kept ${files_${group}})
      continue()
    endif()
    # Batches of one folder, evenly filled: a new file moves only its own folder's batches.
    math(EXPR nbatches "(${count} + ${batch} - 1) / ${batch}")
    math(EXPR last "${nbatches} - 1")
    foreach(i RANGE ${last})
      math(EXPR first "${i} * ${count} / ${nbatches}")
      math(EXPR end "(${i} + 1) * ${count} / ${nbatches}")
      math(EXPR len "${end} - ${first}")
      list(SUBLIST files_${group} ${first} ${len} members)
      set(text "// Unity batch of ${target}, written by cmake/Zk.cmake.\n")
      foreach(m ${members})
        string(APPEND text "#include \"${m}\"\n")
      endforeach()
      set(out ${outdir}/${target}_${group}_${i}.cpp)
      set(old "")
      if(EXISTS ${out})
        file(READ ${out} old)
      endif()
      if(NOT old STREQUAL text)
        file(WRITE ${out} "${text}")
      endif()
      list(APPEND kept ${out})
      # The batch is rebuilt when one of its files changes (the compiler's dependency list
      # holds them); a configure is needed only when files come or go.
    endforeach()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept})
endfunction()

# Folders and programs that a test, benchmark or fuzz program reads at run time (NAME=VALUE ...),
# read by tools/testsupport/ProgramPaths.h from "<program>.paths" beside the program. Never
# compiled in: an absolute folder in the compile line would make every clone miss the cache.
function(zk_program_paths target)
  get_target_property(known ${target} ZK_PROGRAM_PATHS)
  set_property(TARGET ${target} APPEND PROPERTY ZK_PROGRAM_PATHS ${ARGN})
  if(NOT known)
    file(GENERATE OUTPUT $<TARGET_FILE:${target}>.paths
         CONTENT "$<TARGET_GENEX_EVAL:${target},$<JOIN:$<TARGET_PROPERTY:${target},ZK_PROGRAM_PATHS>,\n>>\n")
  endif()
endfunction()

# Unity batches of <target>, written once the folder's CMakeLists.txt is read.
function(zk_unity target)
  if(ZK_UNITY)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL zk_unity_generate [[${target}]])")
  endif()
endfunction()

# A test program's own files: with sanitizers they compile at -O0 (the code they test keeps -O1)
# and without the fuzzer's coverage hooks, which only the fuzz targets use. Twice as fast to
# compile; every check of the sanitizers stays.
function(zk_test_options target)
  if(ZK_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  if(ZK_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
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
      zk_unity(${prefix}_tests)
      zk_test_options(${prefix}_tests)
      target_link_libraries(${prefix}_tests PRIVATE ${lib} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
      zk_program_paths(${prefix}_tests ZK_TEST_SOURCE_DIR=${dir}/tests ZK_TEST_BINARY_DIR=${bindir})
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
      zk_unity(${prefix}_bench)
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
  zk_unity(${name})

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
