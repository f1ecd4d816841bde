#include "Forms.Dialogs.h"

#include <algorithm>
#include <tuple>

#include "Core.Libraries.h"

namespace Dialogs {

int SystemDpi() noexcept
{
    HDC Screen = GetDC(nullptr);
    const int Dpi = Screen ? GetDeviceCaps(Screen, LOGPIXELSY) : USER_DEFAULT_SCREEN_DPI;
    if (Screen) ReleaseDC(nullptr, Screen);
    return Dpi > 0 ? Dpi : USER_DEFAULT_SCREEN_DPI;
}

int MonitorDpi(HMONITOR Monitor) noexcept
{
    if (MonitorDpiCall) return MonitorDpiCall(Monitor);
    // shcore is no known DLL, and has the call from Windows 8.1 on only. 0 is MDT_EFFECTIVE_DPI.
    using TGetDpiForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    UINT X = 0, Y = 0;
    if (const auto Get = SystemProc<TGetDpiForMonitor>(L"shcore.dll", "GetDpiForMonitor"); Get && SUCCEEDED(Get(Monitor, 0, &X, &Y)) && Y)
        return static_cast<int>(Y);
    return SystemDpi();
}

namespace {

BOOL CALLBACK ScaleChild(HWND Child, LPARAM Context)
{
    const auto& [Dialog, From, To, Font] = *reinterpret_cast<const std::tuple<HWND, int, int, HFONT>*>(Context);
    if (GetParent(Child) != Dialog) return TRUE;
    RECT Rect{};
    GetWindowRect(Child, &Rect);
    MapWindowPoints(nullptr, Dialog, reinterpret_cast<POINT*>(&Rect), 2);
    const int Left = MulDiv(Rect.left, To, From), Top = MulDiv(Rect.top, To, From);
    SetWindowPos(Child, nullptr, Left, Top, MulDiv(Rect.right, To, From) - Left, MulDiv(Rect.bottom, To, From) - Top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(Child, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
    return TRUE;
}

} // namespace

void Scale(HWND Dialog, int From, int To, TGdiObject& Font)
{
    if (From <= 0 || To <= 0 || From == To) return;
    LOGFONTW Log{};
    // Scaled once already, the font is ours: a dialog need not answer WM_GETFONT with the one it
    // was last given (Wine's answers with the dialog manager's own).
    const auto Current = Font ? static_cast<HFONT>(Font.Get()) : reinterpret_cast<HFONT>(SendMessageW(Dialog, WM_GETFONT, 0, 0));
    if (!Current || !GetObjectW(Current, sizeof(Log), &Log)) return;
    Log.lfHeight = MulDiv(Log.lfHeight, To, From);
    TGdiObject Scaled(CreateFontIndirectW(&Log));
    if (!Scaled) return;
    const auto Handle = static_cast<HFONT>(Scaled.Get());
    const std::tuple<HWND, int, int, HFONT> Context{Dialog, From, To, Handle};
    EnumChildWindows(Dialog, &ScaleChild, reinterpret_cast<LPARAM>(&Context));
    SendMessageW(Dialog, WM_SETFONT, reinterpret_cast<WPARAM>(Handle), FALSE);
    // The frame around the scaled client area: the caption's own size follows the system.
    RECT Client{};
    GetClientRect(Dialog, &Client);
    RECT Frame{0, 0, MulDiv(Client.right, To, From), MulDiv(Client.bottom, To, From)};
    AdjustWindowRectEx(&Frame, static_cast<DWORD>(GetWindowLongPtrW(Dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(Dialog, GWL_EXSTYLE)));
    SetWindowPos(Dialog, nullptr, 0, 0, Frame.right - Frame.left, Frame.bottom - Frame.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    // The font the controls were given before goes only now that none of them uses it.
    Font = std::move(Scaled);
    InvalidateRect(Dialog, nullptr, TRUE);
}

int TextResolution(HWND Dialog, int From, int Dpi, int TextScale, const RECT& Work) noexcept
{
    const int Wanted = MulDiv(Dpi, std::max(TextScale, 100), 100);
    RECT Client{}, Window{};
    if (Wanted == Dpi || From <= 0 || !GetClientRect(Dialog, &Client) || !GetWindowRect(Dialog, &Window) || Client.right <= 0 ||
        Client.bottom <= 0)
        return Dpi;
    // The frame and caption keep the system's size; only the client area scales.
    const LONG FrameWidth = (Window.right - Window.left) - Client.right, FrameHeight = (Window.bottom - Window.top) - Client.bottom;
    // Rounded down, and one less, so that the rounding of the scaled sizes cannot add a pixel.
    const int Widest = From * (Work.right - Work.left - FrameWidth) / Client.right - 1;
    const int Tallest = From * (Work.bottom - Work.top - FrameHeight) / Client.bottom - 1;
    return std::max(Dpi, std::min({Wanted, Widest, Tallest}));
}

int PlaceOnMonitorAt(HWND Dialog, POINT Anchor, TGdiObject& Font, int TextScale, int From)
{
    HMONITOR Monitor = MonitorFromPoint(Anchor, MONITOR_DEFAULTTONEAREST);
    MONITORINFO Info{};
    Info.cbSize = sizeof(Info);
    const bool Known = GetMonitorInfoW(Monitor, &Info);
    if (From <= 0) From = SystemDpi();
    const int Dpi = Known ? TextResolution(Dialog, From, MonitorDpi(Monitor), TextScale, Info.rcWork) : MonitorDpi(Monitor);
    Scale(Dialog, From, Dpi, Font);
    RECT Window{};
    if (!Known || !GetWindowRect(Dialog, &Window)) return Dpi;
    const RECT& Work = Info.rcWork;
    const LONG Width = Window.right - Window.left, Height = Window.bottom - Window.top;
    const LONG Left = std::max(Work.left, Work.left + (Work.right - Work.left - Width) / 2);
    const LONG Top = std::max(Work.top, Work.top + (Work.bottom - Work.top - Height) / 2);
    SetWindowPos(Dialog, nullptr, Left, Top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
    return Dpi;
}

} // namespace Dialogs
