# Areas of the tree (tools, tests, benchmarks) found by their folders.

# Adds every subdirectory of DIR that has a CMakeLists.txt, so that areas
# can be added without editing the root CMakeLists.txt. Names after DIR
# are left out.
function(burnwise_add_subdirs dir)
  file(GLOB _lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*/CMakeLists.txt)
  list(SORT _lists)
  foreach(_l ${_lists})
    get_filename_component(_d ${_l} DIRECTORY)
    get_filename_component(_name ${_d} NAME)
    if(NOT _name IN_LIST ARGN)
      add_subdirectory(${_d})
    endif()
  endforeach()
endfunction()

# Test areas that exist only in the Windows build, and the areas whose
# tests the Windows build runs too (under Wine; tests for one build only
# are guarded by BURNWISE_WIN32 in their own lists).
set(BURNWISE_WINDOWS_TEST_AREAS winhost)
set(BURNWISE_WINE_TEST_AREAS platform layers plan export autopilot scenario link core win32)
