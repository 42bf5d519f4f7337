# The demo city generator and the build steps that run it.
# Included by Tools/CMakeLists.txt when Tools/CityGen/*.cpp exist.

set(_citygen_dir ${CMAKE_CURRENT_LIST_DIR})
file(GLOB _citygen_lib_sources CONFIGURE_DEPENDS ${_citygen_dir}/*.cpp)
list(REMOVE_ITEM _citygen_lib_sources ${_citygen_dir}/Main.cpp)

# The generator as a library (the tests call it in-process) and as a program.
# Always optimised: a Debug build must still generate the city in seconds.
add_library(VelmoraCityGenLib STATIC ${_citygen_lib_sources})
target_include_directories(VelmoraCityGenLib PUBLIC ${_citygen_dir} ${VELMORA_SOURCE_ROOT})
target_include_directories(VelmoraCityGenLib SYSTEM PRIVATE ${RAPIDJSON_INCLUDE_DIR})
target_link_libraries(VelmoraCityGenLib PUBLIC PkgConfig::DEFLATE)
target_compile_features(VelmoraCityGenLib PUBLIC cxx_std_20)
target_compile_options(VelmoraCityGenLib PRIVATE -O2)

add_executable(VelmoraCityGen ${_citygen_dir}/Main.cpp)
target_link_libraries(VelmoraCityGen PRIVATE VelmoraCityGenLib)
target_compile_options(VelmoraCityGen PRIVATE -O2)

set(VELMORA_CITY_OUTPUTS
  ${VELMORA_CONTENT_DIR}/City/Expanded.vlm
  ${VELMORA_CONTENT_DIR}/City/Furniture.vlm
  ${VELMORA_CONTENT_DIR}/City/Greenery.vlm
  ${VELMORA_CONTENT_DIR}/City/People.vlm
  ${VELMORA_CONTENT_DIR}/City/Central.vlm
  ${VELMORA_CONTENT_DIR}/City/Route.json
  ${VELMORA_CONTENT_DIR}/City/Streets.json
  ${VELMORA_CONTENT_DIR}/City/Manifest.json
  ${VELMORA_CONTENT_DIR}/Materials/M_City.vmat)

if(VELMORA_GENERATE_CITY)
  add_custom_command(
    OUTPUT ${VELMORA_CITY_OUTPUTS}
    COMMAND VelmoraCityGen --out ${VELMORA_CONTENT_DIR} --preset demo
    DEPENDS VelmoraCityGen
    COMMENT "Generating the demo city into Content/"
    VERBATIM)
  add_custom_target(city_content ALL DEPENDS ${VELMORA_CITY_OUTPUTS})
endif()

# The stress city (near the format limits), for benchmarks only, on request.
set(VELMORA_STRESS_CONTENT_DIR ${CMAKE_BINARY_DIR}/StressCity/Content)
add_custom_command(
  OUTPUT ${VELMORA_STRESS_CONTENT_DIR}/City/Expanded.vlm
         ${VELMORA_STRESS_CONTENT_DIR}/City/Stress_Instances.vlm
         ${VELMORA_STRESS_CONTENT_DIR}/City/Central.vlm
         ${VELMORA_STRESS_CONTENT_DIR}/City/Route.json
         ${VELMORA_STRESS_CONTENT_DIR}/City/Streets.json
         ${VELMORA_STRESS_CONTENT_DIR}/City/Manifest.json
         ${VELMORA_STRESS_CONTENT_DIR}/Materials/M_City.vmat
  COMMAND VelmoraCityGen --out ${VELMORA_STRESS_CONTENT_DIR} --preset stress
  DEPENDS VelmoraCityGen
  COMMENT "Generating the stress city into ${VELMORA_STRESS_CONTENT_DIR}"
  VERBATIM)
add_custom_target(stress_city DEPENDS ${VELMORA_STRESS_CONTENT_DIR}/City/Expanded.vlm)

# The generator's tests (Tests/CityGen) call the library in-process and run the
# program; their target exists only once Tests/ has been read, hence deferred.
function(_velmora_citygen_tests)
  if(TARGET CityGenTests)
    target_link_libraries(CityGenTests PRIVATE VelmoraCityGenLib PkgConfig::DEFLATE)
    target_include_directories(CityGenTests SYSTEM PRIVATE ${RAPIDJSON_INCLUDE_DIR})
    target_compile_definitions(CityGenTests PRIVATE VELMORA_CITYGEN_EXE="$<TARGET_FILE:VelmoraCityGen>")
    add_dependencies(CityGenTests VelmoraCityGen)
  endif()
  # Tests that read the generated city from Content/ need it generated first.
  if(TARGET city_content)
    foreach(_t CityTests GameTests Velmora)
      if(TARGET ${_t})
        add_dependencies(${_t} city_content)
      endif()
    endforeach()
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _velmora_citygen_tests)
