cmake_minimum_required(VERSION 3.25)
# Compares, slot by slot, the virtual tables that MinGW builds from host/api's
# Microsoft-ABI form (host/msvc/api) with the Microsoft tables that clang
# builds from host/api: each slot the host calls must hold the function of
# the same name, slot 0 must be the one that takes the host's scalar
# deleting destructor call, and MinGW's own destructor slots may come only
# after the host's.
#   cmake -DCLANG=... -DGXX=... -DHOST_INCLUDES=a;b -DOVERLAY_INCLUDES=a;b -DHOST_PROBE=...
#         -DOVERLAY_PROBE=... -DOUT=dir -P CheckOverlaySlots.cmake
list(TRANSFORM HOST_INCLUDES PREPEND -I)
list(TRANSFORM OVERLAY_INCLUDES PREPEND -I)
file(MAKE_DIRECTORY ${OUT})
execute_process(
  COMMAND ${CLANG} --target=i686-pc-windows-msvc -std=c++20 -ffreestanding -fno-exceptions
          ${HOST_INCLUDES} -Xclang -fdump-vtable-layouts -c ${HOST_PROBE} -o ${OUT}/host.obj
  OUTPUT_VARIABLE host_dump ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "clang could not build the host's probe:\n${errors}")
endif()
execute_process(
  COMMAND ${GXX} -std=c++20 -fdump-lang-class -Wno-cpp ${OVERLAY_INCLUDES} -c ${OVERLAY_PROBE}
          -o ${OUT}/overlay.o
  WORKING_DIRECTORY ${OUT} ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "MinGW could not build the probe of host/msvc/api:\n${errors}")
endif()
file(GLOB class_dump ${OUT}/*.class)
file(READ ${class_dump} overlay_dump)

# The unqualified function names of a block's lines, in order.
function(block_of dump header out)
  string(FIND "${dump}" "${header}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no \"${header}\" in the dump")
  endif()
  string(SUBSTRING "${dump}" ${at} -1 rest)
  string(FIND "${rest}" "\n\n" end)
  string(SUBSTRING "${rest}" 0 ${end} block)
  set(${out} "${block}" PARENT_SCOPE)
endfunction()

# The host's slots: "   N | signature" after the RTTI line.
function(host_slots header out)
  block_of("${host_dump}" "VFTable for ${header} (" block)
  string(REGEX MATCHALL "\n +[0-9]+ \\| [^\n]+" lines "${block}")
  set(names "")
  foreach(l ${lines})
    if(l MATCHES "RTTI$")
      continue()
    elseif(l MATCHES "scalar deleting")
      list(APPEND names "<scalar deleting destructor>")
    else()
      string(REGEX MATCH "([A-Za-z_0-9~]+)\\(" _ "${l}")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# MinGW's slots: "OFFSET (int (*)(...))Qualified::name" from offset 8.
function(overlay_slots probe out)
  block_of("${overlay_dump}" "Vtable for ${probe}" block)
  string(REGEX MATCHALL "\n[0-9]+ +\\(int \\(\\*\\)\\(\\.\\.\\.\\)\\)[^\n]+" lines "${block}")
  set(names "")
  foreach(l ${lines})
    if(l MATCHES "\\)\\)(0|\\(& _ZTI)")
      continue()
    endif()
    string(REGEX MATCH "([A-Za-z_0-9~]+)$" _ "${l}")
    list(APPEND names "${CMAKE_MATCH_1}")
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

set(problems "")
# class: the host's table "'A' in 'B' ..." as clang names it.
function(compare class header probe slot0)
  host_slots("${header}" host)
  overlay_slots(${probe} overlay)
  list(LENGTH host n)
  list(LENGTH overlay m)
  if(m LESS n)
    string(APPEND problems "\n  ${class}: ${m} slots here, the host calls ${n}")
    set(problems "${problems}" PARENT_SCOPE)
    return()
  endif()
  list(GET overlay 0 first)
  if(NOT first STREQUAL slot0)
    string(APPEND problems "\n  ${class}: slot 0 is ${first}, not ${slot0}")
  endif()
  math(EXPR last "${n} - 1")
  foreach(i RANGE 1 ${last})
    list(GET host ${i} h)
    list(GET overlay ${i} o)
    if(NOT h STREQUAL o)
      string(APPEND problems "\n  ${class}: slot ${i} is ${o} here, ${h} in the host")
    endif()
  endforeach()
  if(m GREATER n)
    math(EXPR mlast "${m} - 1")
    foreach(i RANGE ${n} ${mlast})
      list(GET overlay ${i} o)
      if(NOT o MATCHES "^~")
        string(APPEND problems "\n  ${class}: slot ${i} past the host's is ${o}, not a destructor")
      endif()
    endforeach()
  endif()
  set(problems "${problems}" PARENT_SCOPE)
  message(STATUS "${class}: ${n} slots as the host's")
endfunction()

compare(oapi::Module "'oapi::Module' in 'ModuleProbe'" ModuleProbe ScalarDeletingDestructor)
compare(MFD2 "'MFD' in 'MFD2' in 'MfdProbe'" MfdProbe ScalarDeletingDestructor)
compare(oapi::Sketchpad "'oapi::Sketchpad' in 'SketchpadProbe'" SketchpadProbe HostDestructorSlot)
if(problems)
  message(FATAL_ERROR "host/msvc/api differs from the host's tables:${problems}")
endif()
