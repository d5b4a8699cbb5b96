# Cross-build for 64-bit Windows with Debian's MinGW-w64 (posix threads, for std::thread).
# ARVEL_WIN_PREFIX (or the environment variable of that name) is the folder the libraries were built into.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ARVEL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ARVEL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ARVEL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ARVEL_MINGW}-windres)
if(NOT ARVEL_WIN_PREFIX AND DEFINED ENV{ARVEL_WIN_PREFIX})
  set(ARVEL_WIN_PREFIX $ENV{ARVEL_WIN_PREFIX})
endif()
# Library searches stay in the MinGW folders and the cross-built libraries; programs come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${ARVEL_MINGW} ${ARVEL_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(ARVEL_WIN_PREFIX)
  list(APPEND CMAKE_PREFIX_PATH ${ARVEL_WIN_PREFIX})
endif()
# Qt's host tools (moc, uic, rcc) are Debian's, of the same version as the cross-built Qt.
set(QT_HOST_PATH /usr CACHE PATH "")
set(ENV{PKG_CONFIG_LIBDIR} ${ARVEL_WIN_PREFIX}/lib/pkgconfig)
