cmake_minimum_required(VERSION 3.25)
# Checks a module DLL of the Microsoft-ABI build with objdump: what
# tests/win32/CheckDll.cmake checks (a 32-bit image, exactly the plain
# exports, imports from the host, no compiler runtime DLL), and that every
# name it imports from the host is one of the host's exports by its
# Microsoft decoration, with nothing from winhost.exe.
#   cmake -DOBJDUMP=... -DDLL=... -DEXPORTS=a;b -DHOST=orbiter.exe -DHOST_EXPORTS=orbiter.def
#         -P CheckImports.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../win32/CheckDll.cmake)

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump)
file(STRINGS ${HOST_EXPORTS} host_names)
list(FILTER host_names EXCLUDE REGEX "^(LIBRARY|EXPORTS)")
# The import tables: "DLL Name: X" and then "\tvma  hint  Name" lines.
string(FIND "${dump}" "DLL Name: ${HOST}" at)
string(SUBSTRING "${dump}" ${at} -1 block)
string(FIND "${block}" "\n\n" end)
string(SUBSTRING "${block}" 0 ${end} block)
string(REGEX MATCHALL "\n\t[0-9a-f]+\t +[0-9]+ +[^\n]+" lines "${block}")
set(imported "")
set(problems "")
foreach(l ${lines})
  string(REGEX REPLACE "\n\t[0-9a-f]+\t +[0-9]+ +" "" name "${l}")
  list(APPEND imported "${name}")
  list(FIND host_names "${name}" found)
  if(found EQUAL -1)
    string(APPEND problems "\n  imports ${name}, which the host does not export")
  endif()
  if(NOT name MATCHES "^\\?")
    string(APPEND problems "\n  imports ${name} by a name that is not a Microsoft decoration")
  endif()
endforeach()
list(LENGTH imported count)
if(count EQUAL 0)
  string(APPEND problems "\n  imports nothing from ${HOST}")
endif()
if(dump MATCHES "DLL Name: winhost.exe")
  string(APPEND problems "\n  imports from winhost.exe")
endif()
if(problems)
  message(FATAL_ERROR "${DLL}:${problems}")
endif()
message(STATUS "${DLL}: ${count} imports from ${HOST}, each one of its exports")
