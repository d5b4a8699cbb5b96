# Builds the Debian package of a finished build tree and checks it: contents, control fields,
# lintian, desktop entries, the AppStream metainfo, the man pages against the programs' usage,
# what the programs load at run time against the dependencies, and arvelctl started from a
# root the package was unpacked into.
# cmake -DBUILD_DIR= -DWORK_DIR= -DCPACK= -DDPKG_DEB= -DDPKG= -DDESKTOP_VALIDATE= -DLINTIAN=
#       -DAPPSTREAMCLI= -DPKGDIR= [-DMANUAL=1] -P PackageTest.cmake
cmake_policy(VERSION 3.25)
find_program(GZIP gzip)
foreach(tool DPKG_DEB DPKG DESKTOP_VALIDATE LINTIAN APPSTREAMCLI GZIP)
  if(NOT EXISTS "${${tool}}")
    message(FATAL_ERROR "${tool} not found (${${tool}}): scripts/install-deps.sh installs it")
  endif()
endforeach()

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
    ./usr/share/man/man1/arvelctl.1.gz
    ./usr/share/doc/arvel-lte-manager/copyright ./usr/share/doc/arvel-lte-manager/changelog.Debian.gz
    ./usr/share/metainfo/pl.nuvek.ArvelLTEManager.metainfo.xml)
  string(FIND "${listing}" " ${path}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package lacks ${path}:\n${listing}")
  endif()
endforeach()
# The manual, when the build made one: every language, and the link beside the manager.
if(MANUAL)
  if(NOT listing MATCHES " \\./usr/${PKGDIR}/help -> \\.\\./\\.\\./share/arvel-lte-manager/help\n")
    message(FATAL_ERROR "the package has no link to the manual beside the manager:\n${listing}")
  endif()
  foreach(lang pl en it de cs sv sk)
    foreach(file 00-start.html manual.css contents.tsv keywords.tsv sections.tsv)
      string(FIND "${listing}" " ./usr/share/arvel-lte-manager/help/${lang}/${file}" at)
      if(at EQUAL -1)
        message(FATAL_ERROR "the package lacks the manual's ${file} in ${lang}:\n${listing}")
      endif()
    endforeach()
  endforeach()
endif()

run(${DPKG_DEB} -f ${debs} Package Depends)
if(NOT OUT MATCHES "Package: arvel-lte-manager" OR NOT OUT MATCHES "libqt6")
  message(FATAL_ERROR "unexpected control fields:\n${OUT}")
endif()

# Lintian: no error and no warning that the package's overrides do not explain, and no
# override left that explains nothing.
execute_process(COMMAND ${LINTIAN} --fail-on error,warning --display-info ${debs}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX MATCHALL "[^\n]*(unused|mismatched)-override[^\n]*" stale "${out}")
if(NOT rc EQUAL 0 OR stale)
  string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" findings "${out}")
  message(FATAL_ERROR "lintian (${rc}):\n${findings}\n${stale}\n${err}")
endif()

run(${DPKG_DEB} -x ${debs} ${WORK_DIR}/root)
set(root ${WORK_DIR}/root)
file(GLOB desktops ${root}/usr/share/applications/*.desktop)
run(${DESKTOP_VALIDATE} ${desktops})
if(NOT OUT STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate:\n${OUT}")
endif()

# The metainfo as software centres read it (its desktop entry included), and what it says
# the package provides.
run(${APPSTREAMCLI} validate-tree --no-net --strict ${root})
file(READ ${root}/usr/share/metainfo/pl.nuvek.ArvelLTEManager.metainfo.xml metainfo)
file(READ ${root}/usr/share/applications/arvel-lte-manager.desktop manager_desktop)
file(GLOB mime_files ${root}/usr/share/mime/packages/*.xml)
set(mime_types "")
foreach(f ${mime_files})
  file(READ ${f} text)
  string(REGEX MATCHALL "<mime-type type=\"[^\"]+\"" types "${text}")
  string(REGEX REPLACE "<mime-type type=\"([^\"]+)\"" "\\1" types "${types}")
  list(APPEND mime_types ${types})
endforeach()
string(REGEX MATCHALL "<mediatype>[^<]+</mediatype>" mediatypes "${metainfo}")
if(NOT mediatypes)
  message(FATAL_ERROR "the metainfo names no media type")
endif()
foreach(m ${mediatypes})
  string(REGEX REPLACE "</?mediatype>" "" m "${m}")
  if(NOT m IN_LIST mime_types OR NOT manager_desktop MATCHES "MimeType=([^\n]*;)?${m};")
    message(FATAL_ERROR "the metainfo's media type ${m} is not the package's MIME type (${mime_types}) "
                        "opened by the manager's desktop entry")
  endif()
endforeach()
string(REGEX MATCHALL "<binary>[^<]+</binary>" binaries "${metainfo}")
foreach(b ${binaries})
  string(REGEX REPLACE "</?binary>" "" b "${b}")
  if(NOT EXISTS ${root}/usr/bin/${b})
    message(FATAL_ERROR "the metainfo provides ${b}, which is not in usr/bin")
  endif()
endforeach()
string(REGEX REPLACE ".*<metadata_license>([^<]+)</metadata_license>.*" "\\1" metadata_license "${metainfo}")
file(READ ${root}/usr/share/doc/arvel-lte-manager/copyright copyright)
if(NOT copyright MATCHES "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
   OR NOT copyright MATCHES "\nFiles: [^\n]*metainfo[^\n]*\nCopyright: [^\n]+\nLicense: ${metadata_license}\n")
  message(FATAL_ERROR "the copyright file is not machine-readable or does not give the metainfo's "
                      "licence ${metadata_license}:\n${copyright}")
endif()

# The changelog's newest entry is this version.
run(${DPKG_DEB} -f ${debs} Version)
string(STRIP "${OUT}" version)
execute_process(COMMAND ${GZIP} -dc ${root}/usr/share/doc/arvel-lte-manager/changelog.Debian.gz
                OUTPUT_VARIABLE changelog)
string(REPLACE "+" "\\+" version_re "${version}")
if(NOT changelog MATCHES "^arvel-lte-manager \\(${version_re}\\) ")
  message(FATAL_ERROR "the changelog does not start at version ${version}:\n${changelog}")
endif()

# Every program in bin has a man page that names each option and command its usage lists.
string(REGEX MATCHALL " \\./usr/bin/[^ \n]+" bin_entries "${listing}")
foreach(entry ${bin_entries})
  string(REGEX REPLACE "^ \\./usr/bin/" "" program "${entry}")
  set(page ${root}/usr/share/man/man1/${program}.1.gz)
  if(NOT EXISTS ${page})
    message(FATAL_ERROR "${program} has no man page")
  endif()
  execute_process(COMMAND ${GZIP} -dc ${page} OUTPUT_VARIABLE man RESULT_VARIABLE rc)
  string(REPLACE "\\-" "-" man "${man}")
  string(REGEX REPLACE "\\\\f[BIRP]" "" man "${man}")
  string(REPLACE "\\%" "" man "${man}")
  set(usage_args --help)
  if(program STREQUAL "arvelctl")
    set(usage_args --lang en --help)
  endif()
  run(${root}/usr/bin/${program} ${usage_args})
  set(usage "${OUT}")
  string(REGEX MATCHALL "--[a-z][a-z0-9-]*" options "${usage}")
  list(REMOVE_DUPLICATES options)
  foreach(option ${options})
    if(NOT man MATCHES "(^|[^-a-z0-9])${option}([^-a-z0-9]|$)")
      message(FATAL_ERROR "the man page of ${program} does not name ${option}, which its usage lists:\n${usage}")
    endif()
  endforeach()
  # The commands of a usage that has a "commands:" list (arvelctl's).
  set(commands "")
  if(usage MATCHES "\ncommands:\n(([^\n]+\n)+)")
    string(REGEX MATCHALL "(^|\n)  [a-z]+  " commands "${CMAKE_MATCH_1}")
  elseif(program STREQUAL "arvelctl")
    message(FATAL_ERROR "arvelctl's usage lists no commands:\n${usage}")
  endif()
  foreach(command ${commands})
    string(STRIP "${command}" command)
    if(NOT man MATCHES "\n\\.B ${command}[ \n]")
      message(FATAL_ERROR "the man page of ${program} does not describe the command ${command}")
    endif()
  endforeach()
endforeach()

# What the programs load at run time comes from packages the package depends on (or, for
# what only some work needs, recommends). The dynamic loader names every library opened
# while a program runs; dpkg names the package it came from.
function(field_packages field var)
  run(${DPKG_DEB} -f ${debs} ${field})
  string(REGEX REPLACE "\\([^)]*\\)" "" names "${OUT}")
  string(REGEX REPLACE "[ \n]" "" names "${names}")
  string(REGEX REPLACE "[,|]" ";" names "${names}")
  set(${var} ${names} PARENT_SCOPE)
endfunction()
field_packages(Depends depends)
field_packages(Recommends recommends)

# The packages a file of this system belongs to (Debian 12 merges /lib into /usr/lib, and
# dpkg knows each file by the path its package gave).
function(owners path var)
  file(REAL_PATH ${path} real)
  set(candidates ${path} ${real})
  foreach(p ${path} ${real})
    if(p MATCHES "^/usr(/lib.*)")
      list(APPEND candidates ${CMAKE_MATCH_1})
    elseif(p MATCHES "^/lib")
      list(APPEND candidates /usr${p})
    endif()
  endforeach()
  foreach(p ${candidates})
    execute_process(COMMAND ${DPKG} -S ${p} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_QUIET)
    if(rc EQUAL 0 AND out MATCHES "^([^\n]+): /")
      string(REGEX REPLACE ":[a-z0-9]+(,|$)" "\\1" names "${CMAKE_MATCH_1}")
      string(REPLACE ", " ";" names "${names}")
      set(${var} ${names} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${var} "" PARENT_SCOPE)
endfunction()

# Fails unless FILE, used by WHAT, belongs to a package of ALLOWED.
function(expect_from what file allowed)
  owners(${file} from)
  foreach(p ${from})
    if(p IN_LIST allowed)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${what} uses ${file} (from '${from}'), which the package's dependencies do not "
                      "bring: ${allowed}")
endfunction()

# run_loaded(WHAT ALLOWED COMMAND...): runs COMMAND and fails unless every library it opened
# at run time belongs to a package of ALLOWED; OUT is the command's output.
function(run_loaded what allowed)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_DEBUG=files ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX MATCHALL "opening file=[^ \n]+" opened "${err}")
  list(REMOVE_DUPLICATES opened)
  foreach(o ${opened})
    string(REGEX REPLACE "^opening file=" "" library "${o}")
    expect_from("${what}" ${library} "${allowed}")
  endforeach()
  set(OUT "${out}" PARENT_SCOPE)
endfunction()

# The flasher loads its HID library by name when it looks for the bootloader. The file is
# no firmware: with no bootloader attached the run stops at "no device", one attached is
# only asked for its identity and the file is refused before anything is erased.
run_loaded("the flasher" "${depends}"
           ${root}/usr/bin/Arvel2update --file ${root}/usr/${PKGDIR}/data/wynik.txt --yes)
if(OUT MATCHES "biblioteki HID" OR NOT OUT MATCHES "Próba uruchomienia bootloadera")
  message(FATAL_ERROR "the flasher did not get to the USB with its HID library:\n${OUT}")
endif()
# The sites registry's database drivers (Qt plugins): SQLite always, PostgreSQL for a
# shared registry (no server here: the driver loads, the connection fails).
run_loaded("the SQLite registry" "${depends}"
           ${root}/usr/bin/arvelctl --lang en sites list --db sqlite:${WORK_DIR}/sites.sqlite)
run_loaded("the PostgreSQL registry" "${depends};${recommends}"
           ${root}/usr/bin/arvelctl --lang en sites list --db postgresql://nobody@/none?host=${WORK_DIR})
# The manual is where the manager looks for it: the help window alone (the flasher's "?")
# opens at the flasher's chapter from the unpacked root, with nothing loaded that the
# package does not depend on. (Qt's own standard icons ask every image plugin installed what
# it reads, Qt Svg's too where it is installed; the program needs none of them.)
if(MANUAL)
  set(ENV{QT_QPA_PLATFORM} offscreen)
  run_loaded("the help window" "${depends};libqt6svg6"
             ${root}/usr/bin/ArvelLTEManager --help-section flasher --measure-start)
  if(NOT OUT MATCHES "shown_ms=")
    message(FATAL_ERROR "the installed manager did not show its manual:\n${OUT}")
  endif()
  unset(ENV{QT_QPA_PLATFORM})
endif()
# Outside programs and data used by name: ffmpeg for WAV voice messages, Qt's catalogues
# for its dialogs in the chosen language.
foreach(file /usr/bin/ffmpeg /usr/share/qt6/translations/qtbase_pl.qm)
  expect_from("the manager" ${file} "${depends};${recommends}")
endforeach()

run(${root}/usr/bin/arvelctl --lang en --help)
if(NOT OUT MATCHES "usage: arvelctl \\[--lang CODE\\] COMMAND" OR NOT OUT MATCHES "tvk")
  message(FATAL_ERROR "arvelctl --help from the unpacked package said:\n${OUT}")
endif()
# The link in bin leads to the program beside its data folder.
file(READ_SYMLINK ${root}/usr/bin/arvelctl link)
if(NOT link STREQUAL "../${PKGDIR}/arvelctl")
  message(FATAL_ERROR "usr/bin/arvelctl links to ${link}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "package ${debs} checked")
