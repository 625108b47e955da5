cmake_minimum_required(VERSION 3.25)
# Checks the build against the host's SDK (cmake/OrbiterSdk.cmake) where
# neither Visual Studio nor the SDK is at hand: lays out a stand-in SDK
# folder, configures the SDK build with the MinGW cross compiler and
# compiles both modules with it, without linking.
#   cmake -DSOURCE_DIR=... -DWORK=<empty folder> -P CheckSdkBuild.cmake
# The stand-in's include/ forwards to host/api's declarations (which say
# what the SDK declares) and adds what the SDK's headers do beyond them
# that module code meets: an inline function calling unqualified min and
# max, as the SDK's vessel header has. Its libraries are empty files:
# nothing is linked.
file(REMOVE_RECURSE ${WORK})
set(sdk ${WORK}/Orbitersdk)
file(WRITE ${sdk}/include/Orbitersdk.h
     "// Stand-in of the host SDK's main header (cmake/CheckSdkBuild.cmake).\n"
     "#pragma once\n"
     "#include \"${SOURCE_DIR}/host/api/HostApi.h\"\n\n"
     "// As in the SDK's vessel header: min and max, unqualified.\n"
     "inline double StandInLimited(double value, double low, double high) {\n"
     "  return max(low, min(value, high));\n"
     "}\n")
file(WRITE ${sdk}/lib/orbiter.lib "")
file(WRITE ${sdk}/lib/Orbitersdk.lib "")

set(build ${WORK}/build)
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G Ninja -DCMAKE_BUILD_TYPE=Release
          -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/toolchain-win32.cmake
          -DBURNWISE_ORBITER_SDK=${sdk}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the SDK build does not configure:\n${out}\n${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} -j 4 OUTPUT_VARIABLE out
                ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  string(LENGTH "${out}" n)
  if(n GREATER 6000)
    math(EXPR from "${n} - 6000")
    string(SUBSTRING "${out}" ${from} -1 out)
  endif()
  message(FATAL_ERROR "the modules do not compile against the stand-in SDK:\n${out}\n${err}")
endif()

# What was built: the two modules' objects and nothing of the stand-in host.
file(READ ${build}/compile_commands.json commands)
string(REGEX MATCHALL "\"file\": \"[^\"]+\"" files "${commands}")
list(TRANSFORM files REPLACE "\"file\": \"${SOURCE_DIR}/" "")
list(TRANSFORM files REPLACE "\"$" "")
set(problems "")
foreach(f ${files})
  if(NOT f MATCHES "^(BurnwisePlugin|window-host|platform)/")
    string(APPEND problems "\n  compiled ${f}, which is not module code")
  endif()
endforeach()
foreach(entry BurnwisePlugin/core/ModuleEntry.cpp window-host/native/ModuleEntry.cpp)
  if(NOT entry IN_LIST files)
    string(APPEND problems "\n  ${entry} was not compiled")
  endif()
endforeach()
if(NOT commands MATCHES "-isystem ${sdk}/include")
  string(APPEND problems "\n  the SDK's include folder is not an external (system) one")
endif()
# The entry sources define ORBITER_MODULE: the build date export is the
# SDK block's, in each module's entry object.
file(GLOB_RECURSE entries ${build}/*ModuleEntry.cpp.obj)
find_program(NM i686-w64-mingw32-nm REQUIRED)
foreach(o ${entries})
  execute_process(COMMAND ${NM} --defined-only ${o} OUTPUT_VARIABLE symbols)
  if(NOT symbols MATCHES " T _ModuleDate\n")
    string(APPEND problems "\n  ${o} defines no ModuleDate")
  endif()
endforeach()
list(LENGTH entries n_entries)
if(NOT n_entries EQUAL 2)
  string(APPEND problems "\n  ${n_entries} entry objects, not 2")
endif()
list(LENGTH files n_files)
if(problems)
  message(FATAL_ERROR "the SDK build path:${problems}")
endif()
message(STATUS "the SDK build path compiled ${n_files} sources of the modules and platform/ "
               "against the stand-in SDK in ${sdk}, nothing else")
