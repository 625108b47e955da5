cmake_minimum_required(VERSION 3.25)
# Starts the Wine server of the build's prefix, to stay for a minute after
# its last program (a server that runs already, exit code 2, serves too),
# and Wine's own background programs with it: services.exe and the device
# programs, and on a display the desktop (explorer.exe). The background
# programs live as long as the server; started by a test's program they
# would hold that test's output open until the server ends, and a test
# that reads a child's output to its end would wait for them. The desktop
# does not stay: it ends about a second after the last Windows program on
# the display, and the next program to make a window starts it again and
# lends it its output (see docs/windows.md).
#   cmake -DWINESERVER=... -DWINE=... -DWINEPREFIX=... -P WineServer.cmake
set(ENV{WINEPREFIX} ${WINEPREFIX})
set(ENV{WINEDEBUG} -all)
# The server and those programs live on in the background: their output
# must not be a pipe that this waits on.
execute_process(COMMAND ${WINESERVER} -p60 RESULT_VARIABLE rc OUTPUT_FILE /dev/null
                ERROR_FILE /dev/null)
if(NOT rc EQUAL 0 AND NOT rc EQUAL 2)
  message(FATAL_ERROR "wineserver -p60 failed (${rc})")
endif()
execute_process(COMMAND ${WINE} cmd.exe /c exit RESULT_VARIABLE rc OUTPUT_FILE /dev/null
                ERROR_FILE /dev/null TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Wine does not start a program (${rc})")
endif()
if(DEFINED ENV{DISPLAY} AND NOT "$ENV{DISPLAY}" STREQUAL "")
  execute_process(COMMAND ${WINE} rundll32.exe user32.dll,GetDesktopWindow RESULT_VARIABLE rc
                  OUTPUT_FILE /dev/null ERROR_FILE /dev/null TIMEOUT 120)
endif()
