# Smoke runs of the real program: the switches it answers without a window,
# and headless frames with a screenshot, on SDL's offscreen video driver (Mesa's
# EGL, no X server) and, when xvfb-run is installed, under Xvfb.

if(NOT TARGET Velmora)
  return()
endif()

add_test(NAME Smoke.Help COMMAND Velmora --help)
set_tests_properties(Smoke.Help PROPERTIES PASS_REGULAR_EXPRESSION "-ResX=.*-ResY=.*--version")
add_test(NAME Smoke.HelpSingleDash COMMAND Velmora -help)
set_tests_properties(Smoke.HelpSingleDash PROPERTIES PASS_REGULAR_EXPRESSION "Usage: Velmora")
add_test(NAME Smoke.Version COMMAND Velmora --version)
set_tests_properties(Smoke.Version PROPERTIES PASS_REGULAR_EXPRESSION "^Velmora 3D [0-9]+\\.[0-9]+\\.[0-9]+")

# A project folder without Content/: one error line, idle frames, an orderly exit.
add_test(NAME Smoke.MissingCity
  COMMAND sh -c "\"$0\" -nullrhi -ProjectDir=\"$1\" -UserDir=\"$2\" -ExitAfterFrames=5 2>&1; echo exit=$?"
    $<TARGET_FILE:Velmora> ${CMAKE_BINARY_DIR}/ ${CMAKE_BINARY_DIR}/SmokeUser/MissingCity)
set_tests_properties(Smoke.MissingCity PROPERTIES
  PASS_REGULAR_EXPRESSION "^LogTemp: Error: Velmora failed to load the city scene or M_City\nLogTemp: Warning: Velmora: City/Expanded.vlm: the material /Game/Materials/M_City.M_City cannot be loaded\nexit=0\n$")

# Numeric switches whose value does not parse whole or lies out of range: one
# line naming the switch, exit status 2, before any folder or log is made.
set(_refused
  "ResY=12abc|a whole number of pixels from 1 to 2147483647"
  "ResX=0|a whole number of pixels from 1 to 2147483647"
  "ExitAfterFrames=x|a whole number of frames from 0 to 2147483647"
  "ExitAfterFrames=-5|a whole number of frames from 0 to 2147483647"
  "ExitAfterFrames=2147483648|a whole number of frames from 0 to 2147483647"
  "FixedDeltaTime=0|a number of seconds above 0"
  "FixedDeltaTime=0.5s|a number of seconds above 0")
foreach(_case ${_refused})
  string(REPLACE "|" ";" _parts "${_case}")
  list(GET _parts 0 _switch)
  list(GET _parts 1 _expected)
  string(REGEX REPLACE "[^A-Za-z0-9]" "_" _name "${_switch}")
  string(REGEX REPLACE "([.+])" "\\\\\\1" _switch_re "${_switch}")
  add_test(NAME Smoke.Refused.${_name}
    COMMAND sh -c "\"$0\" -nullrhi -UserDir=\"$1\" -$2 2>&1; echo exit=$?; test -e \"$1\" && echo made-folders"
      $<TARGET_FILE:Velmora> ${CMAKE_BINARY_DIR}/SmokeUser/Refused_${_name} ${_switch})
  set_tests_properties(Smoke.Refused.${_name} PROPERTIES
    PASS_REGULAR_EXPRESSION "^Velmora: -${_switch_re} refused: expected ${_expected}\nexit=2\n$")
endforeach()
set_tests_properties(Smoke.Help PROPERTIES PASS_REGULAR_EXPRESSION "-ResX=.*-ResY=.*--version.*2 when a switch.s value is refused")

# A window size past the limit is clamped with a warning, and the run goes on.
add_test(NAME Smoke.ClampedSwitches
  COMMAND sh -c "\"$0\" -nullrhi -ProjectDir=\"$1\" -UserDir=\"$2\" -ResX=99999999 -ExitAfterFrames=2 2>&1; echo exit=$?"
    $<TARGET_FILE:Velmora> ${CMAKE_BINARY_DIR}/ ${CMAKE_BINARY_DIR}/SmokeUser/Clamped)
set_tests_properties(Smoke.ClampedSwitches PROPERTIES
  PASS_REGULAR_EXPRESSION "^LogTemp: Warning: Velmora: -ResX=99999999 is more than 16384 pixels; using 16384\n.*exit=0\n$")

# Runs the program for a few frames, saves a screenshot, and checks the exit
# status and the PNG (see SmokeRun.cmake).
set(_smoke_dir ${CMAKE_BINARY_DIR}/SmokeUser)
add_test(NAME Smoke.OffscreenFrames
  COMMAND ${CMAKE_COMMAND}
    -DPROGRAM=$<TARGET_FILE:Velmora>
    -DUSER_DIR=${_smoke_dir}/Offscreen
    -DSHOT=OffscreenFrames.png
    -DVIDEO_DRIVER=offscreen
    -P ${CMAKE_CURRENT_SOURCE_DIR}/Smoke/SmokeRun.cmake)
set_tests_properties(Smoke.OffscreenFrames PROPERTIES TIMEOUT 600)

# Screenshots that cannot be written: a folder where the file belongs, a name
# too long for the file system. Each logs why and the run exits with 1.
add_test(NAME Smoke.ScreenshotBlockedByAFolder
  COMMAND ${CMAKE_COMMAND}
    -DPROGRAM=$<TARGET_FILE:Velmora>
    -DUSER_DIR=${_smoke_dir}/ShotBlocked
    -DSHOT=Blocked.png -DBLOCK_SHOT=1
    "-DEXPECT_SHOT_ERROR=cannot put the file in place: Is a directory"
    -DVIDEO_DRIVER=offscreen
    -P ${CMAKE_CURRENT_SOURCE_DIR}/Smoke/SmokeRun.cmake)
string(REPEAT "n" 300 _long_name)
add_test(NAME Smoke.ScreenshotNameTooLong
  COMMAND ${CMAKE_COMMAND}
    -DPROGRAM=$<TARGET_FILE:Velmora>
    -DUSER_DIR=${_smoke_dir}/ShotLong
    -DSHOT=${_long_name}.png
    "-DEXPECT_SHOT_ERROR=cannot create the file: File name too long"
    -DVIDEO_DRIVER=offscreen
    -P ${CMAKE_CURRENT_SOURCE_DIR}/Smoke/SmokeRun.cmake)
set_tests_properties(Smoke.ScreenshotBlockedByAFolder Smoke.ScreenshotNameTooLong PROPERTIES TIMEOUT 600)

# Without a renderer no picture is taken, and the run says so.
add_test(NAME Smoke.NullRhiScreenshot
  COMMAND sh -c "\"$0\" -nullrhi -ProjectDir=\"$1\" -UserDir=\"$2\" -ExitAfterFrames=3 -Screenshot=Never.png 2>&1; echo exit=$?"
    $<TARGET_FILE:Velmora> ${CMAKE_BINARY_DIR}/ ${CMAKE_BINARY_DIR}/SmokeUser/NullShot)
set_tests_properties(Smoke.NullRhiScreenshot PROPERTIES
  PASS_REGULAR_EXPRESSION "LogTemp: Warning: Velmora: -Screenshot=Never.png: no picture is taken without a renderer \\(-nullrhi\\)\n.*exit=0\n$")

find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  add_test(NAME Smoke.XvfbFrames
    COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=$<TARGET_FILE:Velmora>
      -DUSER_DIR=${_smoke_dir}/Xvfb
      -DSHOT=XvfbFrames.png
      -DWRAPPER=${XVFB_RUN}
      -P ${CMAKE_CURRENT_SOURCE_DIR}/Smoke/SmokeRun.cmake)
  set_tests_properties(Smoke.XvfbFrames PROPERTIES TIMEOUT 600)
endif()

# The real program in an X window, driven by xdotool.
include(${CMAKE_CURRENT_LIST_DIR}/RealWindow.cmake)

# The four scenarios of the program's own smoke tests (see Scenarios.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/Scenarios.cmake)

# The program opens Mesa's GL driver, whose unfreed allocations a sanitizer
# build would report as leaks at exit (see Tests/CMakeLists.txt).
get_property(_smoke_tests DIRECTORY PROPERTY TESTS)
foreach(_t ${_smoke_tests})
  if(_t MATCHES "^Smoke\\.")
    set_property(TEST ${_t} APPEND PROPERTY ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append:,detect_leaks=0")
  endif()
endforeach()

