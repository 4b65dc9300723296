# Flags and helpers shared by every layer.

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# The sanitizer trees only run the tests: -O1 with line tables (-g1) keeps
# the reports' stack traces readable and costs half the compile time of
# -O2 -g, which instrumentation makes far heavier than in the plain tree.
set(QEL_SANITIZE_OPT_FLAGS "-O1 -g1" CACHE STRING "Optimisation and debug flags of a sanitizer build")
if(NOT QEL_SANITIZE STREQUAL "")
  foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "${QEL_SANITIZE_OPT_FLAGS} -DNDEBUG")
  endforeach()
endif()

if(QEL_SANITIZE STREQUAL "address")
  # g++'s "undefined" leaves out float-cast-overflow (a double converted to an
  # integer type that cannot hold it); clang's includes it.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
elseif(QEL_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT QEL_SANITIZE STREQUAL "")
  message(FATAL_ERROR "QEL_SANITIZE must be address, thread or empty")
endif()

# qel_layer_library(<target> <dir> [DEPS ...])
# One static library per layer, built from every .cpp below <dir>.
function(qel_layer_library target dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# QEL_PCH: precompile the library headers that the test and simulator
# sources of a target all parse (GoogleTest, the JSON library, cpp-httplib),
# once per target instead of once per source. The libraries the plugin is
# built from are compiled without.
option(QEL_PCH "Precompile the heavy library headers of test and simulator targets" ON)

# qel_precompile(<target> <header>...)
function(qel_precompile target)
  if(QEL_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# qel_unit_tests(<target> <dir> [DEPS ...] [LABELS ...] [PCH <header>...])
# One GoogleTest binary per layer, from every .cpp below <dir>, registered
# with CTest under the label "unit" (plus any given). GoogleTest, the JSON
# library and the PCH headers are precompiled for the binary.
function(qel_unit_tests target dir)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS;PCH" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE QEL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  qel_precompile(${target} <gtest/gtest.h> <nlohmann/json.hpp> ${ARG_PCH})
  gtest_discover_tests(${target}
    PROPERTIES LABELS unit
    DISCOVERY_TIMEOUT 60)
  foreach(label IN LISTS ARG_LABELS)
    qel_labelled_tests(${target} ${label})
  endforeach()
endfunction()

# qel_labelled_tests(<target> <label> [FILTER <gtest filter>])
# A second label does not survive the discovery script, so the binary's
# tests (or those the filter selects) are registered once more, under
# "<label>." names and that label. The target <label>_tests builds every
# binary that carries tests of the label, and nothing else: a stage that
# runs one label builds only that.
function(qel_labelled_tests target label)
  cmake_parse_arguments(ARG "" "FILTER" "" ${ARGN})
  set(filter)
  if(ARG_FILTER)
    set(filter TEST_FILTER "${ARG_FILTER}")
  endif()
  gtest_discover_tests(${target}
    TEST_PREFIX "${label}."
    ${filter}
    PROPERTIES LABELS ${label}
    DISCOVERY_TIMEOUT 60)
  if(NOT TARGET ${label}_tests)
    add_custom_target(${label}_tests)
  endif()
  add_dependencies(${label}_tests ${target})
endfunction()

# On a machine shared by several build trees at once, ~/.qel-compile-slots
# (one number) caps the compiles and links running together across all of
# them; without the file, builds run as usual.
if(EXISTS "$ENV{HOME}/.qel-compile-slots")
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_CURRENT_LIST_DIR}/compile-slot.sh)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_CURRENT_LIST_DIR}/compile-slot.sh)
endif()
