# Helpers every folder uses to declare its tests and fuzz targets the same way.

# With HL_PCH the standard headers (and, for tests, the test framework's) are precompiled once for
# all libraries and once for all tests: most of a small file's compile time is spent parsing them.
option(HL_PCH "Precompile the standard and test framework headers" OFF)
# With HL_UNITY_TESTS each test program's files are compiled as one: at -O0 most of the code a
# test file emits is its own copy of the templates and inline functions it uses, which the files
# of one program would otherwise each compile again.
option(HL_BENCHMARKS "Build the benchmark programs with everything else" ON)
option(HL_UNITY_TESTS "Compile each test program's files as one" OFF)
# With HL_UNITY_LIBS a library's files are compiled in batches of 16, for the same reason; the
# libraries whose files give file-local names alike are compiled file by file, and so is wsock32,
# whose exports carry the socket calls' own names and must not meet the system's socket headers.
option(HL_UNITY_LIBS "Compile each library's files in batches" OFF)
set(HL_LIBS_FILE_BY_FILE ferrule_core wsock32)
# The test programs whose files give file-local names alike (the product files one compiles in, a
# fuzz target's reader another shares) are compiled file by file.
set(HL_TESTS_FILE_BY_FILE rulepad_tests comm_parley_tests)
set(HL_PCH_STD <algorithm> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <map> <memory>
               <string> <utility> <vector>)

# hl_lib_pch(): the one precompiled header of every library of the suite (hl_library), built by an
# object library of its own. A precompiled header is used only by a compile with the same code
# generation settings, so every library is compiled as this one is: position independent, with
# -pthread (the graphics libraries ask it for the kit) and, in fuzzing builds, with coverage.
function(hl_lib_pch)
  if(NOT HL_PCH)
    return()
  endif()
  add_library(hl_lib_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/lib_pch.cpp)
  hl_library_settings(hl_lib_pch)
  target_precompile_headers(hl_lib_pch PRIVATE ${HL_PCH_STD})
endfunction()

# hl_library_settings(target): the code generation settings every library shares (see hl_lib_pch).
function(hl_library_settings target)
  target_compile_options(${target} PRIVATE -pthread)
  if(HL_FUZZ)
    separate_arguments(_coverage UNIX_COMMAND "${HL_FUZZ_COVERAGE}")
    target_compile_options(${target} PRIVATE ${_coverage})
  endif()
endfunction()

# hl_test_pch(): the one precompiled header of every test program (the standard and test framework
# headers), built once by a small program of its own. A test program's own definitions
# (HL_TEST_DATA, HL_BINARY_DIR) are not in it, so every test program can reuse it.
function(hl_test_pch)
  if(NOT HL_PCH OR NOT HL_TESTS)
    return()
  endif()
  add_executable(hl_test_pch ${PROJECT_SOURCE_DIR}/cmake/test_pch.cpp)
  target_link_libraries(hl_test_pch PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_options(hl_test_pch PRIVATE -pthread)
  set_target_properties(hl_test_pch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  target_precompile_headers(hl_test_pch PRIVATE ${HL_PCH_STD} <filesystem> <sstream> <gtest/gtest.h>
                                                <gmock/gmock.h>)
endfunction()

# hl_test_main(): the entry of every test program (tests/support/test_main.cpp), which gives each
# run a temporary folder of its own and removes it at the end.
function(hl_test_main)
  add_library(hl_test_main STATIC ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
  target_link_libraries(hl_test_main PUBLIC GTest::gtest)
  target_compile_options(hl_test_main PRIVATE -pthread)
endfunction()

# The demo installation is written whole into HL_DEMO_IMAGE (<build>/demo-image), which the tests
# copy. <build>/demo, where people run the demo, is brought up to date from it by the target
# demo_installation: a file the build wrote since the last time replaces its copy, and whatever a
# run of the demo changed otherwise stays. hl_demo_targets(target ...) names the targets that
# write into the image.
set(HL_DEMO_IMAGE ${CMAKE_BINARY_DIR}/demo-image)
function(hl_demo_targets)
  set_property(GLOBAL APPEND PROPERTY HL_DEMO_TARGETS ${ARGN})
endfunction()

# The longest tests start first (CTest starts the costliest first), so the short ones fill the
# processors around them instead of leaving the long ones to run alone at the end: a fresh build
# has no timings of earlier runs. hl_test_cost(name) marks a test of this list, in the directory
# that declares it.
set(HL_LONG_TESTS smoke_tests.fluxbox smoke_tests.openbox smoke_tests smoke_tests.allday save_roads_tests save_roads_tests.1
    save_roads_tests.2 save_roads_tests.3 rulepad_e2e_tests kit_display_tests comm_parley_multi_tests dkl_tests
    hldesk_e2e_tests pst_notes_tests fsp_program_tests hldesk_tools_tests hldesk_shell_tests fsm_tests fsm_tests.Shuffled)
function(hl_test_cost name)
  if(name IN_LIST HL_LONG_TESTS)
    set_tests_properties(${name} PROPERTIES COST 100)
  endif()
endfunction()

# hl_add_test(NAME name SOURCES a.cpp ... LIBS lib ...): a GoogleTest program run through CTest.
# The tests see their folder's fixtures, <folder>/tests/data, as HL_TEST_DATA, whether the test
# is declared in <folder>/CMakeLists.txt or in <folder>/tests/CMakeLists.txt.
# CTest runs each program once, every case in one process: under the sanitizers a process costs
# a good part of a second to start and end, so a process per case doubled the suite's CPU time.
# The cases therefore leave nothing behind for the next one; run one case with
# `tests/<name> --gtest_filter=Suite.Case`.
function(hl_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT HL_TESTS)
    return()
  endif()
  get_filename_component(_here ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(_here STREQUAL "tests")
    set(_data ${CMAKE_CURRENT_SOURCE_DIR}/data)
  else()
    set(_data ${CMAKE_CURRENT_SOURCE_DIR}/tests/data)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  if(HL_PCH)
    target_precompile_headers(${T_NAME} REUSE_FROM hl_test_pch)
  endif()
  if(HL_UNITY_TESTS AND NOT T_NAME IN_LIST HL_TESTS_FILE_BY_FILE)
    set_target_properties(${T_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} hl_test_main GTest::gtest GTest::gmock)
  # -pthread for every test program, as the kit's graphics libraries ask it for theirs: the
  # precompiled header they share is built with one setting.
  target_compile_options(${T_NAME} PRIVATE -pthread)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${T_NAME} PRIVATE HL_TEST_DATA="${_data}"
                                               HL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 1200)
  hl_test_cost(${T_NAME})
endfunction()

# hl_add_fuzzer(NAME name SOURCES a.cpp ... LIBS lib ...): a libFuzzer target, built only with
# HL_FUZZ=ON under clang; scripts/fuzz.sh runs every such target for a bounded time.
function(hl_add_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT HL_FUZZ)
    return()
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_include_directories(${F_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  set_property(GLOBAL APPEND PROPERTY HL_FUZZERS ${F_NAME})
endfunction()

# hl_library(name SHARED|STATIC|OBJECT [HIDDEN] sources...): a library of the suite with the
# repository root on its include path, so headers are included as "utilbox/hllst.h". A HIDDEN
# library exports only what it marks so; it compiles without the shared precompiled header, which
# is built for the default visibility.
function(hl_library name kind)
  cmake_parse_arguments(L "HIDDEN" "" "" ${ARGN})
  add_library(${name} ${kind} ${L_UNPARSED_ARGUMENTS})
  hl_library_settings(${name})
  if(HL_UNITY_LIBS AND NOT name IN_LIST HL_LIBS_FILE_BY_FILE)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
  if(L_HIDDEN)
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden)
  elseif(HL_PCH)
    target_precompile_headers(${name} REUSE_FROM hl_lib_pch)
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# hl_library_pair(shared static sources...): one library built both ways, as a shared library and
# as a static one, from a single compile of its sources (an object library, <static>_objects).
# Each of the two then links its own build of what it needs.
function(hl_library_pair shared static)
  hl_library(${static}_objects OBJECT ${ARGN})
  hl_library(${shared} SHARED $<TARGET_OBJECTS:${static}_objects>)
  hl_library(${static} STATIC $<TARGET_OBJECTS:${static}_objects>)
endfunction()

# hl_program(name sources...): a program of the suite.
function(hl_program name)
  add_executable(${name} ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY HL_PROGRAMS ${name})
endfunction()

# hl_benchmark(name sources...): a benchmark program. Benchmarks measure release builds: a build
# with HL_BENCHMARKS off (the sanitizer test build) leaves them out of its default target, and
# each is still built by name (`cmake --build build --target annex_bench`).
function(hl_benchmark name)
  if(HL_BENCHMARKS)
    hl_program(${name} ${ARGN})
  else()
    add_executable(${name} EXCLUDE_FROM_ALL ${ARGN})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  endif()
endfunction()

# hl_resources(target [DESTINATION folder] src.rc:MODULE ...): compiles each resource script
# (relative to the calling folder) with panelcc into MODULE.DAT in the library folder, or in the
# folder given (a MODULE given with an extension, "annexd.dat", is the file's own name); `target`
# builds them all.
function(hl_resources target)
  cmake_parse_arguments(R "" "DESTINATION" "" ${ARGN})
  set(_folder ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
  if(R_DESTINATION)
    set(_folder ${R_DESTINATION})
  endif()
  set(_dats)
  foreach(_res ${R_UNPARSED_ARGUMENTS})
    string(REPLACE ":" ";" _pair ${_res})
    list(GET _pair 0 _src)
    list(GET _pair 1 _module)
    if(_module MATCHES "\\.")
      set(_file ${_module})
    else()
      set(_file ${_module}.DAT)
    endif()
    set(_dat ${_folder}/${_file})
    add_custom_command(OUTPUT ${_dat}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_folder}
      COMMAND panelcc ${CMAKE_CURRENT_SOURCE_DIR}/${_src} -o ${_dat}
      DEPENDS panelcc ${CMAKE_CURRENT_SOURCE_DIR}/${_src}
      COMMENT "Compiling the resource library ${_file}")
    list(APPEND _dats ${_dat})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${_dats})
endfunction()
