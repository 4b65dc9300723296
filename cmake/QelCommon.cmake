# Flags and helpers shared by every layer.

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# QEL_WERROR: the test builds (scripts/build.sh, scripts/test.sh) add the
# stricter warnings and make every warning an error, so new code keeps the
# tree warning-free. Off by default: a user's plain build of a release must
# not fail because a newer compiler warns about something new. Third-party
# headers (the system's, the generated protocol stubs) are system includes,
# so their warnings do not count.
option(QEL_WERROR "Stricter warnings, and warnings as errors (test builds)" OFF)
if(QEL_WERROR)
  add_compile_options(-Werror -Wpedantic -Wshadow
    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>
    $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>
    $<$<COMPILE_LANGUAGE:CXX>:-Woverloaded-virtual>)
  # The sanitizers' instrumentation makes g++ see uninitialised reads
  # in code that has none (std::variant and std::expected copies, for one);
  # GCC's manual advises against -Werror with sanitizers for this reason.
  # The plain tree still checks it.
  if(NOT QEL_SANITIZE STREQUAL "")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()

# The sanitizer trees only run the tests, and instrumentation makes code
# generation far heavier than in the plain tree: their sources compile with
# line tables only (-g1, enough for readable stack traces), the ASan+UBSan
# tree without optimisation (a heavy test source compiles in 36 s instead of
# 61 s at -O1; its tests run in a minute either way), the TSan tree at -O1,
# which its stress tests want.
if(QEL_SANITIZE STREQUAL "address")
  set(qel_sanitize_opt_default "-O0 -g1")
else()
  set(qel_sanitize_opt_default "-O1 -g1")
endif()
set(QEL_SANITIZE_OPT_FLAGS "${qel_sanitize_opt_default}" CACHE STRING "Optimisation and debug flags of a sanitizer build")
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

# qel_layer_library(<target> <dir> [DEPS ...] [PUBLIC_HEADERS_ONLY])
# One static library per layer, built from every .cpp below <dir>. Sources
# include a layer's headers by its directory name ("runtime/...", "qel/...").
# Each layer has an include root of its own that holds only that name, so a
# layer sees its own headers and those of the layers it depends on, never
# one it must not know. With PUBLIC_HEADERS_ONLY its users see only the
# headers at the top of <dir>; the subdirectories (internal/) stay the
# layer's own.
function(qel_layer_library target dir)
  cmake_parse_arguments(ARG "PUBLIC_HEADERS_ONLY" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_library(${target} STATIC ${srcs})
  get_filename_component(name ${dir} NAME)
  set(roots ${CMAKE_BINARY_DIR}/include-roots/${target})
  if(ARG_PUBLIC_HEADERS_ONLY)
    qel_include_root(${roots}/own ${dir} ${name})
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.hpp)
    file(MAKE_DIRECTORY ${roots}/public/${name})
    foreach(header IN LISTS headers)
      qel_include_root(${roots}/public/${name} ${dir}/${header} ${header})
    endforeach()
    target_include_directories(${target} PRIVATE ${roots}/own PUBLIC ${roots}/public)
  else()
    qel_include_root(${roots} ${dir} ${name})
    target_include_directories(${target} PUBLIC ${roots})
  endif()
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# qel_include_root(<root> <path> <name>): <root>/<name> names <path>.
function(qel_include_root root path name)
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${name})
    file(CREATE_LINK ${path} ${root}/${name} SYMBOLIC)
  endif()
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

# qel_test_executable(<target> <source>... DEPS ...)
# A GoogleTest binary that sees the whole source tree and the tests' own
# support headers, with its directory's test data at QEL_TEST_DATA_DIR.
function(qel_test_executable target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${target} ${ARG_UNPARSED_ARGUMENTS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE QEL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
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
  qel_test_executable(${target} ${srcs} DEPS ${ARG_DEPS})
  qel_precompile(${target} <gtest/gtest.h> <nlohmann/json.hpp> ${ARG_PCH})
  gtest_discover_tests(${target}
    PROPERTIES LABELS unit
    DISCOVERY_TIMEOUT 60)
  foreach(label IN LISTS ARG_LABELS)
    qel_labelled_tests(${target} ${label})
  endforeach()
endfunction()

# qel_concurrency_tests(<target> <dir> [DEPS ...])
# The suites named *ConcurrencyTest among a layer's unit tests, under the
# label "concurrency". The ThreadSanitizer tree runs only that label, so it
# builds them alone, as <target>_concurrency from just the sources below
# <dir> that hold such a suite, instead of the layer's whole unit-test
# binary; every other tree registers the unit binary's suites once more.
function(qel_concurrency_tests target dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(NOT QEL_SANITIZE STREQUAL "thread")
    if(TARGET ${target})
      qel_labelled_tests(${target} concurrency FILTER "*ConcurrencyTest.*")
    endif()
    return()
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(chosen)
  foreach(src IN LISTS srcs)
    file(STRINGS ${src} suites REGEX "ConcurrencyTest")
    if(suites)
      list(APPEND chosen ${src})
    endif()
  endforeach()
  if(NOT chosen)
    return()
  endif()
  set(binary ${target}_concurrency)
  qel_test_executable(${binary} ${chosen} DEPS ${ARG_DEPS})
  qel_labelled_tests(${binary} concurrency FILTER "*ConcurrencyTest.*")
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
