# What the 32-bit Windows build needs beyond the toolchain file: a Wine
# prefix to run its programs in, and the test framework built from source
# with the cross compiler (Debian ships it as source only for MinGW).
if(NOT BURNWISE_WINEPREFIX)
  message(FATAL_ERROR "The win32 build is configured with cmake/toolchain-win32.cmake (preset "
                      "win32). With Visual Studio, build the modules against the host's SDK: "
                      "-DBURNWISE_ORBITER_SDK=<Orbitersdk folder> (docs/windows.md).")
endif()

# The prefix is made once per build tree. wineboot would offer to install
# the managed runtime and the browser engine; both are turned off for the
# set-up, and the set-up is bounded so that a stuck Wine fails the
# configure instead of hanging it.
if(NOT EXISTS ${BURNWISE_WINEPREFIX}/system.reg)
  message(STATUS "Making the Wine prefix ${BURNWISE_WINEPREFIX}")
  find_program(BURNWISE_WINEBOOT wineboot REQUIRED)
  find_program(BURNWISE_WINESERVER wineserver REQUIRED)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${BURNWISE_WINEPREFIX} WINEDEBUG=-all
            "WINEDLLOVERRIDES=mscoree,mshtml=" ${BURNWISE_WINEBOOT} -i
    TIMEOUT 180 RESULT_VARIABLE _boot OUTPUT_QUIET ERROR_QUIET)
  # wineboot returns before the prefix is written out; wait for the server.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${BURNWISE_WINEPREFIX}
                          ${BURNWISE_WINESERVER} -w TIMEOUT 60)
  if(NOT _boot EQUAL 0 OR NOT EXISTS ${BURNWISE_WINEPREFIX}/system.reg)
    file(REMOVE_RECURSE ${BURNWISE_WINEPREFIX})
    message(FATAL_ERROR "wineboot -i failed (${_boot}); the Wine prefix could not be made")
  endif()
endif()

set(BURNWISE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${BURNWISE_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(_t gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${_t})
    add_library(GTest::${_t} ALIAS ${_t})
  endif()
endforeach()

# Windows 7 and later API (getaddrinfo, AdjustWindowRectEx for DPI and so on).
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 WIN32_LEAN_AND_MEAN NOMINMAX)
# M_PI and its kin, which MinGW gives a strict C++ build only on request.
add_compile_definitions(_USE_MATH_DEFINES)

# Double arithmetic in SSE2 registers, each operation rounded to double as
# on x86-64: the x87 unit that i686 code uses by default keeps 80-bit
# intermediates, which changes the last digit of results the link sends
# (a date made by three multiplications, for one).
add_compile_options(-msse2 -mfpmath=sse)

# One Wine server for the whole test run. A server that ends when its last
# program has ended (after three seconds) can end just as the next test's
# program connects to it, which then fails with "wine client error:
# recvmsg: Connection reset by peer"; a server that stays for a minute
# after the last program serves every test of the run (cmake/WineServer.cmake).
function(burnwise_wine_server_fixture)
  find_program(BURNWISE_WINESERVER wineserver REQUIRED)
  add_test(NAME wine_server
           COMMAND ${CMAKE_COMMAND} -DWINESERVER=${BURNWISE_WINESERVER} -DWINE=${BURNWISE_WINE}
                   -DWINEPREFIX=${BURNWISE_WINEPREFIX} -P ${CMAKE_SOURCE_DIR}/cmake/WineServer.cmake)
  set_tests_properties(wine_server PROPERTIES FIXTURES_SETUP wine_server)
  set(BURNWISE_TEST_FIXTURES "FIXTURES_REQUIRED wine_server" PARENT_SCOPE)
endfunction()
