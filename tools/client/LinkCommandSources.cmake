# The client's link commands, without the maneuver planner and its picture
# (which need the orbit library and cairo): the Windows tests build these
# too, and they must not fall behind the client's own list.
set(BURNWISE_CLIENT_LINK_SOURCES
  ${CMAKE_SOURCE_DIR}/tools/client/Commands.cpp
  ${CMAKE_SOURCE_DIR}/tools/client/AnswerDocument.cpp
  ${CMAKE_SOURCE_DIR}/tools/client/BodyTreeText.cpp
  ${CMAKE_SOURCE_DIR}/tools/client/BurnPlanner.cpp
  ${CMAKE_SOURCE_DIR}/tools/client/EndedBurns.cpp
  ${CMAKE_SOURCE_DIR}/tools/client/JsonAnswer.cpp
  ${CMAKE_SOURCE_DIR}/tools/client/LinkAddress.cpp
  ${CMAKE_SOURCE_DIR}/tools/client/OptionChecks.cpp
  ${CMAKE_SOURCE_DIR}/tools/client/PlanDocument.cpp
  ${CMAKE_SOURCE_DIR}/tools/client/SummaryRouter.cpp
  ${CMAKE_SOURCE_DIR}/tools/client/TerminalText.cpp
  ${CMAKE_SOURCE_DIR}/tools/client/UsageError.cpp
  ${CMAKE_SOURCE_DIR}/BurnwisePlugin/link/ListenSetting.cpp
  ${CMAKE_SOURCE_DIR}/BurnwisePlugin/xml/UploadNesting.cpp)

# The sources of that list that use the command-line parser.
set(BURNWISE_CLIENT_PARSER_SOURCES
  ${CMAKE_SOURCE_DIR}/tools/client/Commands.cpp
  ${CMAKE_SOURCE_DIR}/tools/client/BurnPlanner.cpp
  ${CMAKE_SOURCE_DIR}/tools/client/OptionChecks.cpp
  ${CMAKE_SOURCE_DIR}/tools/client/UsageError.cpp)

# Compiles the given sources of TARGET, which use the command-line parser,
# as one: the parser is header-only, and each of them would otherwise
# compile its code again (seconds of each one's compile time). The target's
# other sources compile one by one.
function(burnwise_parser_sources_as_one target)
  set_source_files_properties(${ARGN} PROPERTIES UNITY_GROUP command_line)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
