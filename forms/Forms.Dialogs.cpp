#include "Forms.Dialogs.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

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

struct TGrown {
    HWND Control;
    RECT Was;
    RECT Now;
    int Needed;
    bool PushButton;
};

BOOL CALLBACK CollectChild(HWND Child, LPARAM Found)
{
    auto& Children = *reinterpret_cast<std::pair<HWND, std::vector<HWND>>*>(Found);
    if (GetParent(Child) == Children.first) Children.second.push_back(Child);
    return TRUE;
}

// The width the control's text needs, with what the control draws beside it; 0 for controls
// whose text is not theirs to fit (edit fields, hotkey fields, group boxes).
int NeededWidth(HWND Control, bool& PushButton)
{
    wchar_t Class[16] = {};
    GetClassNameW(Control, Class, 16);
    const auto Style = static_cast<DWORD>(GetWindowLongPtrW(Control, GWL_STYLE));
    const bool Static = _wcsicmp(Class, L"Static") == 0 && (Style & SS_TYPEMASK) <= SS_RIGHT;
    const bool Button = _wcsicmp(Class, L"Button") == 0 && (Style & BS_TYPEMASK) != BS_GROUPBOX;
    const DWORD Kind = Style & BS_TYPEMASK;
    PushButton = Button && (Kind == BS_PUSHBUTTON || Kind == BS_DEFPUSHBUTTON);
    const int Length = GetWindowTextLengthW(Control);
    if ((!Static && !Button) || Length == 0) return 0;
    std::wstring Text(static_cast<size_t>(Length) + 1, L'\0');
    Text.resize(static_cast<size_t>(GetWindowTextW(Control, Text.data(), Length + 1)));
    HDC DC = GetDC(Control);
    if (!DC) return 0;
    const HGDIOBJ Old = SelectObject(DC, reinterpret_cast<HFONT>(SendMessageW(Control, WM_GETFONT, 0, 0)));
    RECT Box{};
    const UINT NoPrefix = Static && (Style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    DrawTextW(DC, Text.c_str(), static_cast<int>(Text.size()), &Box, DT_CALCRECT | DT_SINGLELINE | NoPrefix);
    SelectObject(DC, Old);
    ReleaseDC(Control, DC);
    if (PushButton) {
        RECT Rect{};
        GetClientRect(Control, &Rect);
        // As much room on each side as the button is high, halved: what a designed button has.
        return Box.right + Rect.bottom;
    }
    // A check box or radio button draws its mark and a gap before the text.
    return Static ? Box.right : Box.right + GetSystemMetrics(SM_CXMENUCHECK) + 2 * GetSystemMetrics(SM_CXEDGE);
}

bool SameRow(const RECT& A, const RECT& B) { return A.top < B.bottom && B.top < A.bottom; }

} // namespace

void GrowToTexts(HWND Dialog)
{
    std::pair<HWND, std::vector<HWND>> Found{Dialog, {}};
    EnumChildWindows(Dialog, &CollectChild, reinterpret_cast<LPARAM>(&Found));
    std::vector<TGrown> Children;
    for (HWND Child : Found.second) {
        TGrown Grown{Child, {}, {}, 0, false};
        GetWindowRect(Child, &Grown.Was);
        MapWindowPoints(nullptr, Dialog, reinterpret_cast<POINT*>(&Grown.Was), 2);
        Grown.Now = Grown.Was;
        Grown.Needed = NeededWidth(Child, Grown.PushButton);
        Children.push_back(Grown);
    }
    if (Children.empty()) return;
    std::sort(Children.begin(), Children.end(), [](const TGrown& A, const TGrown& B) { return A.Was.left < B.Was.left; });
    LONG RightEdge = 0;
    for (const TGrown& Child : Children) RightEdge = std::max(RightEdge, Child.Was.right);

    // Each short control widens; what stands right of it in its row moves along.
    for (TGrown& Child : Children) {
        const int Short = Child.Needed - (Child.Now.right - Child.Now.left);
        if (Short <= 0) continue;
        for (TGrown& Other : Children)
            if (&Other != &Child && SameRow(Other.Was, Child.Was) && Other.Was.left >= Child.Was.right) OffsetRect(&Other.Now, Short, 0);
        Child.Now.right += Short;
    }
    LONG NewRightEdge = RightEdge;
    for (const TGrown& Child : Children) NewRightEdge = std::max(NewRightEdge, Child.Now.right);
    const LONG Growth = NewRightEdge - RightEdge;
    if (Growth <= 0 && std::all_of(Children.begin(), Children.end(), [](const TGrown& C) { return EqualRect(&C.Was, &C.Now); })) return;

    // What ended at the right edge and did not move there by itself keeps to the edge; a push
    // button takes along the buttons that stand close beside it, as OK goes with Cancel.
    const LONG Margin = Children.front().Was.left;
    for (TGrown& Child : Children) {
        if (Child.Was.right != RightEdge || Child.Now.right >= NewRightEdge) continue;
        if (!Child.PushButton) {
            Child.Now.right = NewRightEdge;
            continue;
        }
        const LONG Shift = NewRightEdge - Child.Now.right;
        for (TGrown* Last = &Child; Last;) {
            OffsetRect(&Last->Now, Shift, 0);
            TGrown* Beside = nullptr;
            for (TGrown& Other : Children)
                if (Other.PushButton && &Other != Last && SameRow(Other.Was, Last->Was) && Other.Was.right <= Last->Was.left &&
                    Last->Was.left - Other.Was.right <= Margin)
                    Beside = &Other;
            Last = Beside;
        }
    }
    for (const TGrown& Child : Children)
        if (!EqualRect(&Child.Was, &Child.Now))
            SetWindowPos(Child.Control, nullptr, Child.Now.left, Child.Now.top, Child.Now.right - Child.Now.left, Child.Now.bottom - Child.Now.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
    if (Growth > 0) {
        RECT Window{};
        GetWindowRect(Dialog, &Window);
        SetWindowPos(Dialog, nullptr, 0, 0, Window.right - Window.left + Growth, Window.bottom - Window.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }
}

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
