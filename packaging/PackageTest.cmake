# Builds the Debian package of a finished build tree and checks it: contents, desktop
# entries, and arvelctl started from a root the package was unpacked into.
# cmake -DBUILD_DIR= -DWORK_DIR= -DCPACK= -DDPKG_DEB= -DDESKTOP_VALIDATE= -DPKGDIR= [-DMANUAL=1] -P PackageTest.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN}\nfailed (${rc}):\n${out}\n${err}")
  endif()
  set(OUT "${out}" PARENT_SCOPE)
endfunction()

run(${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/out)
file(GLOB debs ${WORK_DIR}/out/*.deb)
list(LENGTH debs n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "expected one .deb in ${WORK_DIR}/out, found: ${debs}")
endif()

run(${DPKG_DEB} -c ${debs})
set(listing "${OUT}")
foreach(path
    ./usr/bin/ArvelLTEManager ./usr/bin/Arvel2update ./usr/bin/arvelctl ./usr/bin/arvel-module-sim
    ./usr/bin/arvel-bridge-sim
    ./usr/${PKGDIR}/ArvelLTEManager ./usr/${PKGDIR}/Arvel2update ./usr/${PKGDIR}/arvelctl
    ./usr/${PKGDIR}/data/smscenter.txt ./usr/${PKGDIR}/data/wynik.txt
    ./usr/share/applications/arvel-lte-manager.desktop ./usr/share/applications/arvel2update.desktop
    ./usr/share/icons/hicolor/scalable/apps/arvel-lte-manager.svg
    ./usr/share/icons/hicolor/scalable/apps/arvel2update.svg
    ./usr/lib/udev/rules.d/70-arvel-bootloader.rules ./usr/lib/udev/rules.d/69-arvel-modem-manager.rules
    ./usr/share/man/man1/arvelctl.1)
  string(FIND "${listing}" " ${path}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package lacks ${path}:\n${listing}")
  endif()
endforeach()
# The manual, when the build made one: every language beside the manager.
if(MANUAL)
  foreach(lang pl en it de cs sv sk)
    string(FIND "${listing}" " ./usr/${PKGDIR}/help/manual-${lang}.qch" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the package lacks the manual in ${lang}:\n${listing}")
    endif()
  endforeach()
endif()

run(${DPKG_DEB} -f ${debs} Package Depends)
if(NOT OUT MATCHES "Package: arvel-lte-manager" OR NOT OUT MATCHES "libqt6")
  message(FATAL_ERROR "unexpected control fields:\n${OUT}")
endif()

run(${DPKG_DEB} -x ${debs} ${WORK_DIR}/root)
file(GLOB desktops ${WORK_DIR}/root/usr/share/applications/*.desktop)
run(${DESKTOP_VALIDATE} ${desktops})
if(NOT OUT STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate:\n${OUT}")
endif()

run(${WORK_DIR}/root/usr/bin/arvelctl --lang en --help)
if(NOT OUT MATCHES "usage: arvelctl \\[--lang CODE\\] COMMAND" OR NOT OUT MATCHES "tvk")
  message(FATAL_ERROR "arvelctl --help from the unpacked package said:\n${OUT}")
endif()
# The link in bin leads to the program beside its data folder.
file(READ_SYMLINK ${WORK_DIR}/root/usr/bin/arvelctl link)
if(NOT link STREQUAL "../${PKGDIR}/arvelctl")
  message(FATAL_ERROR "usr/bin/arvelctl links to ${link}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "package ${debs} checked")
