# The in-process program (RealProgram.h) as a library of its own, for the
# benchmarks and for the tests that draw the demo city; both Tests/ and
# Benchmarks/ include this file, so it is defined by whichever comes first.
if(NOT TARGET VelmoraRealProgram)
  add_library(VelmoraRealProgram STATIC ${CMAKE_CURRENT_LIST_DIR}/RealProgram.cpp)
  target_link_libraries(VelmoraRealProgram PUBLIC VelmoraLaunch ${VELMORA_GAME_LINK})
  target_include_directories(VelmoraRealProgram PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
endif()
