# The two modules alone, built against the host's SDK:
#   cmake -S . -B build/msvc -G "Visual Studio 17 2022" -A Win32 -DBURNWISE_ORBITER_SDK=<Orbitersdk folder>
# Module code sees the SDK form of host/api (cmake/sdk-api: its headers
# include the SDK's), the SDK's include folder as an external one, and
# platform/. With MSVC each module is a DLL linked with the SDK's
# lib/orbiter.lib (the host's import library) and lib/Orbitersdk.lib (its
# start-up library, which brings DllMain and GetModuleVersion: host/startup
# is left out). No stand-in host, no tests, no managed launcher.
#
# With another compiler for 32-bit Windows (the MinGW cross compiler of the
# win32 toolchain file) the same path compiles the modules without linking
# them: the SDK's libraries are the Microsoft linker's. That is how this
# path is checked on a machine without Visual Studio (cmake/CheckSdkBuild.cmake).
set(_sdk ${BURNWISE_ORBITER_SDK})
foreach(_f include/Orbitersdk.h lib/orbiter.lib lib/Orbitersdk.lib)
  if(NOT EXISTS ${_sdk}/${_f})
    message(FATAL_ERROR "BURNWISE_ORBITER_SDK=${_sdk} is not the host's SDK folder: no ${_f}")
  endif()
endforeach()
if(NOT WIN32 OR NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
  message(FATAL_ERROR "The modules build against the SDK for 32-bit Windows only "
                      "(Visual Studio with -A Win32, or cmake/toolchain-win32.cmake)")
endif()
set(BURNWISE_WIN32 ON)
if(MSVC)
  message(STATUS "Building Burnwise.dll and BurnwiseDlg.dll against the SDK in ${_sdk}")
else()
  message(STATUS "Compiling the modules against the SDK in ${_sdk}; not linking them "
                 "(${CMAKE_CXX_COMPILER_ID} cannot link the SDK's libraries)")
endif()

find_package(Threads REQUIRED)
enable_language(RC)

# Our warnings as errors; the SDK's headers are external and not warned about.
add_library(burnwise_warnings INTERFACE)
if(MSVC)
  target_compile_options(burnwise_warnings INTERFACE /W4 /WX /external:W0 /EHsc)
  # The C library's "unsafe function" warnings (module code calls sscanf,
  # strncpy and getenv, bounded where it matters) would be errors under /WX.
  add_compile_definitions(_CRT_SECURE_NO_WARNINGS)
else()
  target_compile_options(burnwise_warnings INTERFACE -Wall -Wextra -Wpedantic -Werror)
endif()
include_directories(SYSTEM ${_sdk}/include)
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 WIN32_LEAN_AND_MEAN NOMINMAX
                        _USE_MATH_DEFINES)

# rapidxml is header-only: from RAPIDXML_INCLUDE_DIR, or in a cross build
# the build machine's, seen through a folder of its own.
if(NOT RAPIDXML_INCLUDE_DIR AND CMAKE_CROSSCOMPILING AND EXISTS /usr/include/rapidxml/rapidxml.hpp)
  set(_rapidxml ${CMAKE_BINARY_DIR}/host-headers)
  if(NOT EXISTS ${_rapidxml}/rapidxml)
    file(MAKE_DIRECTORY ${_rapidxml})
    file(CREATE_LINK /usr/include/rapidxml ${_rapidxml}/rapidxml SYMBOLIC)
  endif()
  set(RAPIDXML_INCLUDE_DIR ${_rapidxml})
endif()
find_path(RAPIDXML_INCLUDE_DIR rapidxml/rapidxml.hpp)
if(NOT RAPIDXML_INCLUDE_DIR)
  message(FATAL_ERROR "rapidxml not found: give its folder as -DRAPIDXML_INCLUDE_DIR=")
endif()

# The layer folders, as in the main build; host-api is the SDK form.
set(BURNWISE_LAYER_DIR ${CMAKE_BINARY_DIR}/layers)
function(burnwise_layer_from name path source)
  set(_link ${BURNWISE_LAYER_DIR}/${name}/${path})
  if(NOT EXISTS ${_link})
    get_filename_component(_parent ${_link} DIRECTORY)
    file(MAKE_DIRECTORY ${_parent})
    file(CREATE_LINK ${source} ${_link} SYMBOLIC)
  endif()
endfunction()
function(burnwise_layer name path)
  burnwise_layer_from(${name} ${path} ${CMAKE_SOURCE_DIR}/${path})
endfunction()
burnwise_layer(platform platform)
burnwise_layer_from(host-api host/api ${CMAKE_SOURCE_DIR}/cmake/sdk-api/host/api)

# A module on the SDK: its entry source defines ORBITER_MODULE, and the
# SDK's start-up library supplies the library entry routine.
function(burnwise_add_module name)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(MSVC)
    add_library(${name} MODULE ${M_SOURCES})
    foreach(_lib ${M_LIBS})
      target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${_lib}>")
    endforeach()
    target_link_libraries(${name} PRIVATE ${_sdk}/lib/orbiter.lib ${_sdk}/lib/Orbitersdk.lib
                                          ws2_32 user32)
  else()
    add_library(${name} OBJECT ${M_SOURCES})
    target_link_libraries(${name} PRIVATE ${M_LIBS})
  endif()
  target_include_directories(${name} PRIVATE ${M_INCLUDES} ${BURNWISE_LAYER_DIR}/host-api
                                             ${BURNWISE_LAYER_DIR}/platform)
  target_link_libraries(${name} PRIVATE burnwise_warnings)
  # Laid out as in the simulator: <config>/Modules/Plugin/<name>.dll.
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY
                                           ${CMAKE_BINARY_DIR}/$<CONFIG>/Modules/Plugin)
endfunction()

add_subdirectory(${CMAKE_SOURCE_DIR}/platform ${CMAKE_BINARY_DIR}/platform)
add_subdirectory(${CMAKE_SOURCE_DIR}/BurnwisePlugin ${CMAKE_BINARY_DIR}/BurnwisePlugin)
add_subdirectory(${CMAKE_SOURCE_DIR}/window-host ${CMAKE_BINARY_DIR}/window-host)
