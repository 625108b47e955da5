cmake_minimum_required(VERSION 3.25)
# Checks the include rules between rooms that the compiler cannot see, as
# both sides share one include folder: tools/ and bench/ include nothing of
# tests/ (what they share with tests is testkit/), and the host's code
# outside host/shell/testapi/ includes nothing of it (the test API sits on
# the host, never under it). In the module, the codec and the export sit
# under the protocol and the link: xml/ includes none of export/, protocol/
# and link/, and export/ none of protocol/ and link/.
#   cmake -DSOURCE=dir -P CheckRoomIncludes.cmake
set(problems "")
function(forbid folders pattern except)
  foreach(_folder ${folders})
    file(GLOB_RECURSE _files ${SOURCE}/${_folder}/*.h ${SOURCE}/${_folder}/*.cpp)
    foreach(_f ${_files})
      if(except AND _f MATCHES "${except}")
        continue()
      endif()
      file(STRINGS ${_f} _lines REGEX "^#include \"${pattern}")
      foreach(_l ${_lines})
        file(RELATIVE_PATH _rel ${SOURCE} ${_f})
        string(APPEND problems "\n  ${_rel}: ${_l}")
      endforeach()
    endforeach()
  endforeach()
  set(problems "${problems}" PARENT_SCOPE)
endfunction()
forbid("tools;bench" "tests/" "")
forbid("host" "host/shell/testapi/" "/host/shell/testapi/")
forbid("BurnwisePlugin/xml" "(export|protocol|link)/" "")
forbid("BurnwisePlugin/export" "(protocol|link)/" "")
if(problems)
  message(FATAL_ERROR "includes across rooms:${problems}")
endif()
