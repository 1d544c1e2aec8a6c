# Cross build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix).
# It serves three builds: the Qt-free libraries and their tests
# (-DZORVEL_WITH_QT=OFF), the Windows Qt itself (scripts/windows-qt.sh), and the
# whole program against that Qt (-DCMAKE_PREFIX_PATH=<the Qt scripts/windows-qt.sh
# printed> -DQT_HOST_PATH=/usr). The tests run under Wine when it is installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZORVEL_MINGW_TRIPLE x86_64-w64-mingw32)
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
# (libgcc_s, libstdc++-6, libwinpthread-1), neither under Wine nor on a Windows
# machine they are copied to. Qt's plug-ins are MODULE libraries: without the
# module flags qwindows.dll wants libstdc++-6.dll, and the program stops with
# "no Qt platform plugin could be initialized".
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The tests run under Wine, through tests/wine/wine-run.sh: a prefix of their
# own unless WINEPREFIX names one, the Windows Qt's DLLs on the PATH, and the
# QT_ variables CTest sets passed on (Wine itself drops them).
find_program(ZORVEL_WINE64 NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(ZORVEL_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/wine/wine-run.sh)
    foreach(prefix IN LISTS CMAKE_PREFIX_PATH)
        if(EXISTS ${prefix}/bin/Qt6Core.dll)
            list(APPEND CMAKE_CROSSCOMPILING_EMULATOR --path ${prefix}/bin)
        endif()
    endforeach()
endif()
