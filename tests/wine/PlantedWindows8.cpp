// SPDX-License-Identifier: GPL-3.0-or-later
// A DLL that imports shcore.dll, which Windows has only since 8.1: the check
// of what ships must refuse it, by its name (tests/wine/CMakeLists.txt).
#include <shellscalingapi.h>
#include <windows.h>

extern "C" __declspec(dllexport) int zorvelPlantedAwareness()
{
    return SetProcessDpiAwareness(PROCESS_PER_MONITOR_DPI_AWARE) == S_OK ? 1 : 0;
}
