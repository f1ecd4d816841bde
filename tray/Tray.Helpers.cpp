#include "Tray.Helpers.h"

#include <shellapi.h>

#include "Desktop.Theme.h"
#include "Versions.Helpers.h"

namespace Tray {

HWND GetOverflowWindow() { return FindWindowW(L"NotifyIconOverflowWindow", nullptr); }

// Windows 11 from 22H2 on shows the hidden icons in a XAML window of its own and leaves the
// classic overflow window unused; earlier builds of it have no such window.
bool IsOverflowWindowVisible()
{
    HWND Overflow = nullptr;
    if (Versions::IsWindows10BuildOrGreater(TSystemTheme::Windows11Build)) Overflow = FindWindowW(L"TopLevelWindowForOverflowXamlIsland", nullptr);
    if (!Overflow) Overflow = GetOverflowWindow();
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
