# Cross build for 32-bit Windows with Debian's mingw-w64 (g++-mingw-w64-i686-posix).
# It serves the Qt-free libraries and their tests (-DZORVEL_WITH_QT=OFF) and
# the whole program against the Qt 5 that scripts/windows-qt.sh builds
# (-DCMAKE_PREFIX_PATH=<the Qt it printed>). That Qt is built by its own
# configure, not through this file; its CMake package brings its own host
# tools (moc, rcc, uic in its bin/). The tests run under 32-bit Wine when it is
# installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(ZORVEL_MINGW_TRIPLE i686-w64-mingw32)
# The posix flavour: std::thread and std::mutex work, which GoogleTest and
# the standard library expect; the win32 flavour lacks them.
set(CMAKE_C_COMPILER ${ZORVEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZORVEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZORVEL_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZORVEL_MINGW_TRIPLE})
# Libraries and packages come only from the target's trees: the mingw tree and
# whatever CMAKE_PREFIX_PATH names (the Windows Qt), never the host's /usr.
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtime: no .exe and no .dll needs a DLL from the mingw tree
# (libgcc_s_dw2-1, libstdc++-6, libwinpthread-1), neither under Wine nor on a
# Windows machine they are copied to; plug-ins are MODULE libraries, which take
# the same flags. i686 unwinds by DWARF tables that a static libgcc registers
# per module: an exception thrown in one DLL or .exe and caught in another
# ends the program, so none may leave the module that throws it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The tests run under Wine, through tests/wine/wine-run.sh: a prefix of their
# own unless WINEPREFIX names one, the Windows Qt's DLLs on the PATH, and the
# QT_ variables CTest sets passed on (Wine itself drops them). A 32-bit program
# needs Debian's 32-bit loader (wine32:i386, /usr/lib/wine/wine), which the
# script picks for it. Without it, the /usr/bin/wine of the wine package would
# run wine64 alone, which cannot start one, so only that loader counts.
find_program(ZORVEL_WINE32 NAMES wine PATHS /usr/lib/wine NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(ZORVEL_WINE32)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/wine/wine-run.sh)
    foreach(prefix IN LISTS CMAKE_PREFIX_PATH)
        if(EXISTS ${prefix}/bin/Qt5Core.dll OR EXISTS ${prefix}/bin/Qt6Core.dll)
            list(APPEND CMAKE_CROSSCOMPILING_EMULATOR --path ${prefix}/bin)
        endif()
    endforeach()
endif()
