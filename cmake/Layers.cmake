# The include layers that keep the modules to their own headers.

# Include folders that expose one source folder under its own path and
# nothing beside it: a target that has layers/platform as include folder
# finds "platform/Socket.h" but not "host/shell/...". The module targets see
# only these layers and their own folders (see BurnwisePlugin/, window-host/).
set(BURNWISE_LAYER_DIR ${CMAKE_BINARY_DIR}/layers)
function(burnwise_layer name path)
  set(_link ${BURNWISE_LAYER_DIR}/${name}/${path})
  if(NOT EXISTS ${_link})
    get_filename_component(_parent ${_link} DIRECTORY)
    file(MAKE_DIRECTORY ${_parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${_link} SYMBOLIC)
  endif()
endfunction()
burnwise_layer(platform platform)
burnwise_layer(host-api host/api)
