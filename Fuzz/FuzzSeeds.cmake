# Seeds made at build time, into <build>/FuzzSeeds/<Fuzzer>/ (Tools/test.sh
# takes that folder in place of Fuzz/Seeds/<Fuzzer> when it exists, so the
# checked-in seeds are copied along): the tile reader's gets a file of 100,000
# one-triangle tiles, too large to keep in the source tree.

add_executable(MakeManyTilesSeed ${CMAKE_CURRENT_LIST_DIR}/SeedGen/MakeManyTilesSeed.cpp)
target_link_libraries(MakeManyTilesSeed PRIVATE PkgConfig::DEFLATE)

set(_seeds_out ${CMAKE_BINARY_DIR}/FuzzSeeds/FuzzTileReader)
file(GLOB _tile_seeds CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/Seeds/FuzzTileReader/*)
add_custom_command(
  OUTPUT ${_seeds_out}/many_tiles.vlm
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_seeds_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_seeds_out}
  COMMAND ${CMAKE_COMMAND} -E copy ${_tile_seeds} ${_seeds_out}/
  COMMAND MakeManyTilesSeed ${_seeds_out}/many_tiles.vlm 100000
  DEPENDS MakeManyTilesSeed ${_tile_seeds}
  COMMENT "Fuzz seeds: the tile reader's checked-in seeds and 100,000 one-triangle tiles"
  VERBATIM)
add_custom_target(fuzz_seeds ALL DEPENDS ${_seeds_out}/many_tiles.vlm)
