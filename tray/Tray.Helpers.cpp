#include "Tray.Helpers.h"

#include <shellapi.h>

namespace Tray {

HWND GetOverflowWindow() { return FindWindowW(L"NotifyIconOverflowWindow", nullptr); }

bool IsOverflowWindowVisible()
{
    HWND Overflow = GetOverflowWindow();
    return Overflow && IsWindowVisible(Overflow);
}

bool IsTaskbarAutoHide()
{
    APPBARDATA Data{};
    Data.cbSize = sizeof(Data);
    return (SHAppBarMessage(ABM_GETSTATE, &Data) & ABS_AUTOHIDE) != 0;
}

RECT GetTaskbarRect()
{
    APPBARDATA Data{};
    Data.cbSize = sizeof(Data);
    return SHAppBarMessage(ABM_GETTASKBARPOS, &Data) ? Data.rc : RECT{};
}

TTrayToolbars GetTrayToolbars()
{
    HWND Taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    HWND Notify = Taskbar ? FindWindowExW(Taskbar, nullptr, L"TrayNotifyWnd", nullptr) : nullptr;
    if (!Notify) return {};
    auto ToolbarOf = [](HWND Pager) { return Pager ? FindWindowExW(Pager, nullptr, L"ToolbarWindow32", nullptr) : nullptr; };
    HWND FirstPager = FindWindowExW(Notify, nullptr, L"SysPager", nullptr);
    HWND SecondPager = FindWindowExW(Notify, FirstPager, L"SysPager", nullptr);
    return {ToolbarOf(FirstPager), ToolbarOf(SecondPager)};
}

HWND GetTrayToolbarWindow()
{
    const TTrayToolbars Toolbars = GetTrayToolbars();
    return Toolbars.First ? Toolbars.First : Toolbars.Second;
}

} // namespace Tray
