cmake_minimum_required(VERSION 3.25)
# Checks that a module's code sees the host only through host/api/ and the
# system only through platform/: with the include folders of the module's
# target, the headers of host/api/ and platform/ compile, and those of the
# host's own parts (host/shell, host/world) are not found.
#   cmake -DCXX=... "-DINCLUDES=dir;dir" "-DFLAGS=..." -DWORK=dir -P CheckLayers.cmake
list(TRANSFORM INCLUDES PREPEND -I)
file(MAKE_DIRECTORY ${WORK})

function(compiles header out)
  set(probe ${WORK}/probe.cpp)
  file(WRITE ${probe} "#include \"${header}\"\n")
  execute_process(COMMAND ${CXX} ${FLAGS} -std=c++20 -fsyntax-only ${INCLUDES} ${probe}
                  OUTPUT_VARIABLE o ERROR_VARIABLE e RESULT_VARIABLE rc)
  if(rc EQUAL 0)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
    set(last_errors "${e}" PARENT_SCOPE)
  endif()
endfunction()

set(problems "")
foreach(h host/api/HostApi.h platform/Socket.h platform/Thread.h platform/Event.h)
  compiles(${h} ok)
  if(NOT ok)
    string(APPEND problems "\n  ${h} does not compile for the module:\n${last_errors}")
  endif()
endforeach()
foreach(h host/shell/testapi/TestWorld.h host/shell/api/Log.h host/world/World.h)
  compiles(${h} ok)
  if(ok)
    string(APPEND problems "\n  ${h} is visible to the module's code")
  elseif(NOT last_errors MATCHES "No such file|not found")
    string(APPEND problems "\n  ${h}: failed for another reason than not being found:\n${last_errors}")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "${problems}")
endif()
