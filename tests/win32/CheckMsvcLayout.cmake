cmake_minimum_required(VERSION 3.25)
# Checks the virtual function slots of the host's classes in the Microsoft
# C++ ABI, which a real Windows host is built with: clang for
# i686-pc-windows-msvc dumps the tables of host/api's classes, and the
# callbacks must sit in the slots the host calls. (MinGW's ABI gives a
# virtual destructor two slots, so a MinGW build cannot show this.)
#   cmake -DCLANG=... "-DINCLUDES=dir;dir" -DPROBE=... -DSHIM=... -DOUTPUT=... -P CheckMsvcLayout.cmake
# The machine has no Windows headers for that target; _WIN32 is undefined
# so that host/api's own declarations of the Windows types are used, which
# have the same sizes on 32-bit Windows and leave the tables unchanged.
list(TRANSFORM INCLUDES PREPEND -I)
execute_process(
  COMMAND ${CLANG} --target=i686-pc-windows-msvc -U_WIN32 -ffreestanding -std=c++20 -c
          -o ${OUTPUT} -isystem ${SHIM} ${INCLUDES} -Xclang -fdump-vtable-layouts ${PROBE}
  OUTPUT_VARIABLE dump ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "clang could not lay out host/api for the Microsoft ABI:\n${errors}")
endif()

# The slots a class declares itself: "VFTable indices for 'CLASS'", then
# lines "  N | signature".
function(slots_of class out)
  string(FIND "${dump}" "VFTable indices for '${class}'" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no table of ${class} in the dump")
  endif()
  string(SUBSTRING "${dump}" ${at} -1 rest)
  string(FIND "${rest}" "\n\n" end)
  string(SUBSTRING "${rest}" 0 ${end} block)
  string(REGEX MATCHALL "\n +[0-9]+ \\| [^\n]+" lines "${block}")
  set(slots "")
  foreach(l ${lines})
    string(REGEX REPLACE "\n +([0-9]+) \\| ([^\n]+)" "\\1: \\2" l "${l}")
    list(APPEND slots "${l}")
  endforeach()
  set(${out} "${slots}" PARENT_SCOPE)
endfunction()

set(problems "")
function(expect class)
  slots_of(${class} actual)
  if(NOT actual STREQUAL ARGN)
    list(JOIN actual "\n    " a)
    list(JOIN ARGN "\n    " e)
    set(problems "${problems}\n  ${class}:\n    ${a}\n  expected:\n    ${e}" PARENT_SCOPE)
  endif()
endfunction()

# The module object's callbacks, in the host's order; the destructor takes
# the one slot 0 (scalar deleting destructor).
expect(oapi::Module
  "0: oapi::Module::~Module() [scalar deleting]"
  "1: void oapi::Module::clbkSimulationStart(int)"
  "2: void oapi::Module::clbkSimulationEnd()"
  "3: void oapi::Module::clbkPreStep(double, double, double)"
  "4: void oapi::Module::clbkPostStep(double, double, double)"
  "5: void oapi::Module::clbkTimeJump(double, double, double)"
  "6: void oapi::Module::clbkFocusChanged(OBJHANDLE, OBJHANDLE)"
  "7: void oapi::Module::clbkTimeAccChanged(double, double)"
  "8: void oapi::Module::clbkNewVessel(OBJHANDLE)"
  "9: void oapi::Module::clbkDeleteVessel(OBJHANDLE)"
  "10: void oapi::Module::clbkVesselJump(OBJHANDLE)"
  "11: void oapi::Module::clbkPause(bool)")
# The display's drawing callback follows the base's eleven slots.
expect(MFD2
  "0: MFD2::~MFD2() [scalar deleting]"
  "11: bool MFD2::Update(oapi::Sketchpad *)")

if(problems)
  message(FATAL_ERROR "virtual slots in the Microsoft ABI differ:${problems}")
endif()
message(STATUS "oapi::Module and MFD2 have the host's slots in the Microsoft ABI")
