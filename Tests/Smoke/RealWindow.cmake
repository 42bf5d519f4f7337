# The real program in an X window under Xvfb, driven by xdotool and checked on
# grabs of the X screen (see RealWindow.sh). Needs xvfb-run, xdotool, xwd and
# xwdtopnm (Tools/install-deps.sh).

add_executable(RealWindowCheck ${CMAKE_CURRENT_LIST_DIR}/RealWindowCheck.cpp)

find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  add_test(NAME Smoke.RealWindowInput
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x720x24"
      bash ${CMAKE_CURRENT_LIST_DIR}/RealWindow.sh $<TARGET_FILE:Velmora> $<TARGET_FILE:RealWindowCheck>
        ${CMAKE_BINARY_DIR}/SmokeUser/RealWindow)
  set_tests_properties(Smoke.RealWindowInput PROPERTIES TIMEOUT 300)
endif()
