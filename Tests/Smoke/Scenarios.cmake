# The program's own smoke scenarios (-VelmoraSmoke, -MillSmoke, -KelmiroSmoke,
# -HillSmoke) on the demo city, each twice at a fixed step of 0.1 s: without
# rendering (-nullrhi: the camera, clicks and keys) and on SDL's offscreen
# driver (also the screenshots); and the whole-city scenario on the central
# tile alone (-Central), which ends at its step 15.
#
# Included from Smoke.cmake, this file registers the runs. Run as a script it
# is one run:
#   cmake -DPROGRAM=... -DUSER_DIR=... -DSWITCHES="-MillSmoke" -DMODE=nullrhi|offscreen
#         -DEXPECT="line|line" [-DSHOTS="a.png|b.png"] -P Scenarios.cmake
# A run passes only when the program exits with 0, its output holds no line
# with "Error" and every expected Display line, and (offscreen) every expected
# screenshot is a PNG of the window's size, not blank, and unlike the others.

# Both guards: a run that stalls ends at the frame limit (the longest scenario
# needs about 760 frames) and the test's timeout ends a run that hangs. A run
# cut short by the limit exits with 0, so each scenario is asked for the
# lines and pictures of its last steps.
set(_scenario_frames 2000)
set(_scenario_timeout 600)
# The offscreen window: small enough for the software rasteriser, the
# interface at its smallest scale.
set(_scenario_res_x 960)
set(_scenario_res_y 600)

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  file(REMOVE_RECURSE ${USER_DIR})
  set(ENV{VELMORA_USER_DIR} ${USER_DIR})
  separate_arguments(_switches UNIX_COMMAND "${SWITCHES}")
  set(_args ${_switches} -FixedDeltaTime=0.1 -ExitAfterFrames=${_scenario_frames})
  if(MODE STREQUAL "offscreen")
    set(ENV{SDL_VIDEODRIVER} offscreen)
    list(APPEND _args -ResX=${_scenario_res_x} -ResY=${_scenario_res_y} -NoVSync)
  else()
    unset(ENV{SDL_VIDEODRIVER})
    list(APPEND _args -nullrhi)
  endif()
  execute_process(COMMAND ${PROGRAM} ${_args} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  set(_log "${_out}${_err}")
  message(STATUS "${PROGRAM} ${_args}\n${_log}")

  set(_failures "")
  if(NOT _rc EQUAL 0)
    list(APPEND _failures "the program exited with ${_rc}")
  endif()
  string(REGEX MATCHALL "[^\n]*Error[^\n]*" _errors "${_log}")
  foreach(_e ${_errors})
    list(APPEND _failures "error line: ${_e}")
  endforeach()
  # EXPECT: lines separated by "|"; a line ending in "*" stands for every line that begins so.
  string(REPLACE "|" ";" _expected "${EXPECT}")
  foreach(_line ${_expected})
    set(_rest "")
    set(_shown "${_line}")
    if(_line MATCHES "\\*$")
      string(REGEX REPLACE "\\*$" "" _line "${_line}")
      set(_rest "[^\n]*")
    endif()
    string(REGEX REPLACE "([][()+*.?^$|\\\\])" "\\\\\\1" _pattern "${_line}")
    if(NOT _log MATCHES "(^|\n)LogTemp: Display: ${_pattern}${_rest}\r?(\n|$)")
      list(APPEND _failures "missing Display line: ${_shown}")
    endif()
  endforeach()

  if(MODE STREQUAL "offscreen")
    set(_dir ${USER_DIR}/Screenshots)
    # PNG signature, then the IHDR chunk with the window's width and height.
    math(EXPR _w "${_scenario_res_x}" OUTPUT_FORMAT HEXADECIMAL)
    math(EXPR _h "${_scenario_res_y}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${_w}" 2 -1 _w)
    string(SUBSTRING "${_h}" 2 -1 _h)
    string(TOLOWER "00000000${_w}" _w)
    string(TOLOWER "00000000${_h}" _h)
    string(LENGTH "${_w}" _wl)
    string(LENGTH "${_h}" _hl)
    math(EXPR _wl "${_wl} - 8")
    math(EXPR _hl "${_hl} - 8")
    string(SUBSTRING "${_w}" ${_wl} 8 _w)
    string(SUBSTRING "${_h}" ${_hl} 8 _h)
    set(_hashes "")
    string(REPLACE "|" ";" _shots "${SHOTS}")
    foreach(_shot ${_shots})
      set(_path ${_dir}/${_shot})
      if(NOT EXISTS ${_path})
        list(APPEND _failures "no screenshot ${_shot}")
        continue()
      endif()
      file(READ ${_path} _head LIMIT 24 HEX)
      if(NOT _head MATCHES "^89504e470d0a1a0a0000000d49484452${_w}${_h}")
        list(APPEND _failures "${_shot} is not a ${_scenario_res_x} x ${_scenario_res_y} PNG: ${_head}")
      endif()
      # A picture of one colour (or nearly) packs into a few kilobytes; the
      # city in view takes hundreds.
      file(SIZE ${_path} _size)
      if(_size LESS 50000)
        list(APPEND _failures "${_shot} is blank or nearly so (${_size} bytes)")
      endif()
      # Every step looks at something else: the same picture twice means the camera did not move.
      file(MD5 ${_path} _hash)
      if(_hash IN_LIST _hashes)
        list(APPEND _failures "${_shot} is the same picture as an earlier one")
      endif()
      list(APPEND _hashes ${_hash})
      message(STATUS "screenshot ${_shot}: ${_size} bytes")
    endforeach()
  endif()

  if(_failures)
    string(REPLACE ";" "\n  " _failures "${_failures}")
    message(FATAL_ERROR "the scenario failed:\n  ${_failures}")
  endif()
  return()
endif()

set(_scenario_script ${CMAKE_CURRENT_LIST_FILE})
set(_scenario_user ${CMAKE_BINARY_DIR}/SmokeUser/Scenarios)

set(_velmora_lines
  "Velmora overview restored"
  "Velmora frame time (overview) n=*"
  "Velmora frame time (navigation) n=*")
set(_central_shots Overview.png Bridge.png CityHall.png Cathedral.png CentralSquare.png PublicGarden.png
  Courthouse.png)
set(_velmora_shots ${_central_shots} Mill.png Castle.png Clock.png Hill.png Chapel.png Kelmiro.png)
set(_mill_lines "Mill round trip passed" "Velmora frame time (mill flights) n=*")
set(_mill_shots Mill.png MillHall.png MillMarket.png MillReturn.png)
set(_kelmiro_lines "Kelmiro round trip passed" "Velmora frame time (Kelmiro flights) n=*")
set(_kelmiro_shots Kelmiro.png KelmiroLanes.png KelmiroChurches.png KelmiroReturn.png)
set(_hill_lines "Velmora hill tour of Korvel Hill finished")
set(_hill_shots Castle.png Citadel.png Gate.png Clock.png Dials.png Rampart.png)

# velmora_scenario(<name> <mode> <switches> <lines var> <shots var>)
function(velmora_scenario name mode switches lines shots)
  set(_test Smoke.Scenario.${name}.${mode})
  # Lists travel to the script joined by "|".
  string(REPLACE ";" "|" _expect "${${lines}}")
  string(REPLACE ";" "|" _shots "${${shots}}")
  add_test(NAME ${_test}
    COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=$<TARGET_FILE:Velmora>
      -DUSER_DIR=${_scenario_user}/${name}.${mode}
      -DSWITCHES=${switches}
      -DMODE=${mode}
      "-DEXPECT=${_expect}"
      "-DSHOTS=${_shots}"
      -P ${_scenario_script})
  # The rendered runs are the suite's longest: a cost makes CTest start them
  # first, alongside the unit tests, on a clean clone too (no timings yet).
  set(_cost 1)
  if(mode STREQUAL "offscreen")
    set(_cost 1000)
  endif()
  set_tests_properties(${_test} PROPERTIES TIMEOUT ${_scenario_timeout} COST ${_cost})
endfunction()

foreach(_mode nullrhi offscreen)
  velmora_scenario(Velmora ${_mode} "-VelmoraSmoke" _velmora_lines _velmora_shots)
  velmora_scenario(Mill ${_mode} "-MillSmoke" _mill_lines _mill_shots)
  velmora_scenario(Kelmiro ${_mode} "-KelmiroSmoke" _kelmiro_lines _kelmiro_shots)
  velmora_scenario(Hill ${_mode} "-HillSmoke" _hill_lines _hill_shots)
endforeach()
velmora_scenario(Central offscreen "-VelmoraSmoke -Central" _velmora_lines _central_shots)
