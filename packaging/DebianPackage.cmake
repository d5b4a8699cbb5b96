# What the Debian package carries besides the programs (man pages, copyright, changelog,
# AppStream metainfo, lintian overrides) and its control fields. Included by
# packaging/CMakeLists.txt after the programs' install rules and before CPack.

set(ARVEL_PACKAGE_MAINTAINER "ArvelLTE Manager developers <arvel-lte-manager@nuvek.pl>" CACHE STRING
    "Maintainer of the Debian package and of its changelog entry: Name <address>")
set(ARVEL_PACKAGE_REVISION 1 CACHE STRING "Debian revision of the package: its version is VERSION-REVISION")
set(ARVEL_PACKAGE_VERSION ${PROJECT_VERSION}-${ARVEL_PACKAGE_REVISION})
set(ARVEL_PACKAGE_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/${ARVEL_PACKAGE_NAME})

# The changelog's and the metainfo's date: SOURCE_DATE_EPOCH when set, else the last
# commit's, so that packages built from one commit say the same.
set(epoch_from_git FALSE)
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  find_program(ARVEL_GIT git)
  if(ARVEL_GIT)
    execute_process(COMMAND ${ARVEL_GIT} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(commit_time MATCHES "^[0-9]+$")
      set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
      set(epoch_from_git TRUE)
    endif()
  endif()
endif()
string(TIMESTAMP ARVEL_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP ARVEL_PACKAGE_DAY "%Y-%m-%d" UTC)
string(TIMESTAMP year "%Y" UTC)
if(epoch_from_git)
  unset(ENV{SOURCE_DATE_EPOCH})
endif()
set(ARVEL_COPYRIGHT_YEARS 2026)
if(year GREATER 2026)
  set(ARVEL_COPYRIGHT_YEARS 2026-${year})
endif()

configure_file(copyright.in ${CMAKE_CURRENT_BINARY_DIR}/copyright @ONLY)
configure_file(changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${ARVEL_PACKAGE_DOCDIR})

# Man pages and the changelog go compressed, as Debian has them.
set(compressed "")
function(arvel_gzip input output)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -P ${PROJECT_SOURCE_DIR}/cmake/Gzip.cmake
                     DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/Gzip.cmake VERBATIM)
  set(compressed ${compressed} ${output} PARENT_SCOPE)
endfunction()
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/man)
arvel_gzip(${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz DESTINATION ${ARVEL_PACKAGE_DOCDIR})
# Every program in bin has its page, named after it.
foreach(program ${ARVEL_INSTALLED_PROGRAMS})
  set(page ${CMAKE_CURRENT_SOURCE_DIR}/${program}.1)
  if(NOT EXISTS ${page})
    message(FATAL_ERROR "${program} is installed but has no man page ${page}")
  endif()
  arvel_gzip(${page} ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(arvel_package_docs ALL DEPENDS ${compressed})

if(TARGET ArvelLTEManager)
  configure_file(pl.nuvek.ArvelLTEManager.metainfo.xml.in ${CMAKE_CURRENT_BINARY_DIR}/pl.nuvek.ArvelLTEManager.metainfo.xml @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/pl.nuvek.ArvelLTEManager.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()
install(FILES lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${ARVEL_PACKAGE_NAME})

set(CPACK_PACKAGE_NAME ${ARVEL_PACKAGE_NAME})
set(CPACK_PACKAGE_CONTACT ${ARVEL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ARVEL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ARVEL_PACKAGE_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.nuvek.pl)
# The extended description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "ArvelLTE Manager is the desktop program that installers and service
technicians use for the GSM/LTE alarm communicator modules of the Arvel
(ArvelLTE/PS) and Plexa (PlexaLTE/PS) families. It edits a module's whole
configuration, keeps it in settings files (.tvk), reads it from and writes
it to the module over USB or through the maker's bridge service, shows the
module's live state, reads its event memory and measurement log, keeps
backups and a registry of sites, and generates and simulates the module's
logic script.

The package also holds the flasher Arvel2update, which updates a module's
or expander's firmware over USB HID; arvelctl, the command-line tool for
scripting and batch work; and emulators of a module and of the bridge
service for trying everything without hardware. The programs speak Polish,
English, Italian, German, Czech, Swedish and Slovak.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the programs load at run time, which no library dependency names:
# - the flasher opens the HID library by name (libhidapi-hidraw.so.0);
# - the sites registry uses Qt's SQLite driver, a plugin.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libhidapi-hidraw0, libqt6sql6-sqlite")
# Wanted for some of the work; without them the rest goes on:
# - ffmpeg turns WAV voice messages into AMR, with the AMR-NB encoder of libavcodec-extra
#   (AMR files load without either);
# - Qt's PostgreSQL driver, for a registry shared on a server;
# - Qt's own catalogues, for its dialogs and buttons in the chosen language;
# - xdg-open, through which the manager opens the backup folder and the maker's home page.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpeg, libavcodec-extra, libqt6sql6-psql, qt6-translations-l10n, xdg-utils")
