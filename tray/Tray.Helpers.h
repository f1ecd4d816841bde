#pragma once
// Where the shell's taskbar is and which of its notification-area windows exist.
#include <windows.h>

namespace Tray {

HWND GetOverflowWindow();
bool IsOverflowWindowVisible();
bool IsTaskbarAutoHide();
RECT GetTaskbarRect();
HWND GetTrayToolbarWindow();

// The icon toolbars of the taskbar's first and second pager ("SysPager"), each null when missing.
// Newer shells have two pagers; the second is searched from the start when there is no first.
struct TTrayToolbars {
    HWND First = nullptr;
    HWND Second = nullptr;
};
TTrayToolbars GetTrayToolbars();

} // namespace Tray
