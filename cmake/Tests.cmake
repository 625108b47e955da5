# Test programs: the shared precompiled header and burnwise_add_test.

# One precompiled header of the test framework, reused by every test: the
# framework's headers dominate the tests' compile time.
add_executable(burnwise_test_pch ${CMAKE_SOURCE_DIR}/testkit/PchAnchor.cpp)
target_link_libraries(burnwise_test_pch PRIVATE GTest::gtest GTest::gtest_main GTest::gmock
                                                burnwise_warnings Threads::Threads)
target_precompile_headers(burnwise_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h> <string>
                          <vector> <memory> <functional> <map> <sstream>)

# A build that runs only some tests (scripts/test's sanitizer builds) names
# them as ctest's label selection does (-L, -LE: a regex that any one label
# matches). A test program that the selection leaves out is not built with
# the rest (it stays a target of its own) and its tests are not registered.
set(BURNWISE_TEST_LABELS "" CACHE STRING
    "Build and register only the test programs with a label that matches this regex (empty: all)")
set(BURNWISE_TEST_EXCLUDE_LABELS "" CACHE STRING
    "Leave out the test programs with a label that matches this regex (empty: none)")

# Sets OUT to whether one of LABELS matches REGEX.
function(_burnwise_label_matches out regex labels)
  set(_any FALSE)
  foreach(_l ${labels})
    if(_l MATCHES "${regex}")
      set(_any TRUE)
    endif()
  endforeach()
  set(${out} ${_any} PARENT_SCOPE)
endfunction()

# Sets OUT to whether a test program with LABELS is in the build's selection.
function(burnwise_test_selected out labels)
  set(_in TRUE)
  if(NOT BURNWISE_TEST_LABELS STREQUAL "")
    _burnwise_label_matches(_in "${BURNWISE_TEST_LABELS}" "${labels}")
  endif()
  if(_in AND NOT BURNWISE_TEST_EXCLUDE_LABELS STREQUAL "")
    _burnwise_label_matches(_out "${BURNWISE_TEST_EXCLUDE_LABELS}" "${labels}")
    if(_out)
      set(_in FALSE)
    endif()
  endif()
  set(${out} ${_in} PARENT_SCOPE)
endfunction()

# Adds a GoogleTest program run by ctest. Usage:
#   burnwise_add_test(NAME <name> SOURCES <files...> LIBS <libs...> LABELS <unit|e2e|fuzz...>
#                     [TIMEOUT <s>] [NO_PCH])
function(burnwise_add_test)
  cmake_parse_arguments(T "NO_PCH" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  # Programs that run module code against libsimhost fail a test on any
  # host call with an empty handle.
  if(T_LIBS MATCHES "libsimhost|burnwise_plugin_objects|burnwise_dlg_objects")
    list(APPEND T_SOURCES ${CMAKE_SOURCE_DIR}/testkit/EmptyHandleCheck.cpp)
  endif()
  # A failed test shows what its simhost said (testkit/SimProcess.h).
  list(APPEND T_SOURCES ${CMAKE_SOURCE_DIR}/testkit/TestFailureHook.cpp)
  # Test programs load libraries as simhost does, with its sanitizer defaults.
  if("address" IN_LIST BURNWISE_SANITIZE)
    list(APPEND T_SOURCES ${CMAKE_SOURCE_DIR}/host/app/SanitizerOptions.cpp)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} burnwise_testkit GTest::gtest GTest::gtest_main
                                          GTest::gmock burnwise_warnings Threads::Threads)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  # Tests compiled with other definitions (the managed runtime's) cannot use it.
  if(NOT T_NO_PCH)
    target_precompile_headers(${T_NAME} REUSE_FROM burnwise_test_pch)
    # GCC 12 reports out-of-bounds copies inside the standard library's own
    # string code when it is inlined from the precompiled header.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${T_NAME} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
    endif()
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  burnwise_test_selected(_selected "${T_LABELS}")
  if(NOT _selected)
    set_target_properties(${T_NAME} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    return()
  endif()
  # gtest_discover_tests splits list-valued PROPERTIES (several labels, the
  # environment) into separate words, so they are set after discovery, from
  # a file that ctest includes after the discovered tests.
  gtest_discover_tests(${T_NAME} TEST_LIST ${T_NAME}_TESTS DISCOVERY_TIMEOUT 60)
  set(_env "BURNWISE_SIM_ROOT=${BURNWISE_SIM_ROOT};BURNWISE_BIN_DIR=${BURNWISE_BIN_DIR};BURNWISE_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  set(_props ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_properties.cmake)
  file(WRITE ${_props}
       "foreach(_t IN LISTS ${T_NAME}_TESTS)\n"
       "  set_tests_properties(\"\${_t}\" PROPERTIES LABELS \"${T_LABELS}\" TIMEOUT ${T_TIMEOUT}\n"
       "                       ENVIRONMENT \"${_env}\" ${BURNWISE_TEST_FIXTURES})\n"
       "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_props})
endfunction()
