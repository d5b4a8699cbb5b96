# The Windows programs end to end under wine, against the Linux emulators of the host's build
# (ARVEL_HOST_BUILD): a module on a pseudo-terminal behind a wine COM port, the bridge over
# loopback, settings files between the two platforms.
if(NOT ARVEL_HOST_BUILD OR NOT TARGET arvelctl)
  message(STATUS "wine tests: no host build (ARVEL_HOST_BUILD) to take the Linux emulators from")
  return()
endif()
set(wine_dir ${CMAKE_CURRENT_SOURCE_DIR}/wine)
set(runner ${CMAKE_CROSSCOMPILING_EMULATOR})
add_test(NAME wine_com_arvelctl COMMAND bash ${wine_dir}/com_arvelctl.sh ${runner} $<TARGET_FILE:arvelctl> ${ARVEL_HOST_BUILD})
add_test(NAME wine_bridge_arvelctl COMMAND bash ${wine_dir}/bridge_arvelctl.sh ${runner} $<TARGET_FILE:arvelctl> ${ARVEL_HOST_BUILD})
add_test(NAME wine_tvk_bytes COMMAND bash ${wine_dir}/tvk_bytes.sh ${runner} $<TARGET_FILE:arvelctl> ${ARVEL_HOST_BUILD})
if(TARGET tokno_com_test)
  add_test(NAME wine_com_manager COMMAND bash ${wine_dir}/com_manager.sh ${runner} $<TARGET_FILE:tokno_com_test> ${ARVEL_HOST_BUILD})
endif()
set_tests_properties(wine_com_arvelctl wine_bridge_arvelctl wine_tvk_bytes PROPERTIES TIMEOUT 300 LABELS wine)
if(TEST wine_com_manager)
  set_tests_properties(wine_com_manager PROPERTIES TIMEOUT 300 LABELS wine)
endif()
