# Plugin modules: their build date and burnwise_add_module.

# The build date that both modules report (ModuleDate, from the host's
# headers in each module's entry source): the date of the release these
# builds reproduce, whatever day they are built on.
set(BURNWISE_MODULE_DATE "Nov 14 2010")

# Adds a plugin module: a shared library (Name.so, or Name.dll on Windows)
# in the simulator root's plugin folder, with the start-up library and the
# given static libraries linked whole. It links no host library: on Linux
# the host API resolves from the host at load; on Windows from the host's
# import library, burnwise_host_import (host/winhost). Usage:
#   burnwise_add_module(<name> SOURCES <files...> LIBS <libs...> INCLUDES <dirs...>)
function(burnwise_add_module name)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(BURNWISE_WIN32 AND NOT TARGET burnwise_host_import)
    message(STATUS "${name}.dll is not built: no import library of the host (burnwise_host_import)")
    return()
  endif()
  add_library(${name} MODULE ${M_SOURCES})
  target_include_directories(${name} PRIVATE ${M_INCLUDES} ${BURNWISE_LAYER_DIR}/host-api
                                             ${BURNWISE_LAYER_DIR}/platform)
  foreach(_lib ${M_LIBS} simhost_startup)
    target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${_lib}>")
  endforeach()
  target_link_libraries(${name} PRIVATE burnwise_warnings)
  if(BURNWISE_WIN32)
    target_link_libraries(${name} PRIVATE burnwise_host_import)
  endif()
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${BURNWISE_PLUGIN_DIR}
                                           CXX_VISIBILITY_PRESET hidden)
  add_dependencies(${name} simhost_data)
endfunction()
