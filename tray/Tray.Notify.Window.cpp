#include "Tray.Notify.Window.h"

#include <optional>

#include "Core.Handles.h"
#include "Core.Libraries.h"
#include "Core.Timeline.h"
#include "Desktop.Theme.h"
#include "Tray.Helpers.h"
#include "Tray.Keyboard.h"
#include "Tray.Notify.Look.h"
#include "Versions.Helpers.h"

namespace {

POINT CursorPos()
{
    POINT Cursor{};
    GetCursorPos(&Cursor);
    return Cursor;
}

// With an auto-hiding taskbar the work area still includes it: cut it out edge by edge,
// whatever monitor the taskbar is on.
RECT CutOutTaskbar(RECT W, const RECT& T)
{
    if (T.left > W.left) {
        if (T.left < W.right) W.right = T.left;
    } else if (W.left < T.right && T.right < W.right) {
        W.left = T.right;
    }
    if (T.top > W.top) {
        if (T.top < W.bottom) W.bottom = T.top;
    } else if (W.top < T.bottom && T.bottom < W.bottom) {
        W.top = T.bottom;
    }
    return W;
}

// Centred on the point along one axis, pushed inside the work area and its margins.
LONG CentreWithin(LONG Point, LONG Size, LONG Low, LONG High, LONG MarginLow, LONG MarginHigh)
{
    if (Point - Size / 2 - MarginLow < Low) return Low + MarginLow;
    if (Point + Size / 2 + MarginHigh > High) return High - Size - MarginHigh;
    return Point - Size / 2;
}

// Windows offers 100 % to 500 %.
bool IsSystemDpi(int Dpi) { return Dpi >= USER_DEFAULT_SCREEN_DPI && Dpi <= USER_DEFAULT_SCREEN_DPI * 5; }

// The rectangle Windows suggests with WM_DPICHANGED. Any process can post the message with any
// value: only readable memory of this process holding a non-empty rectangle is taken.
std::optional<RECT> SuggestedRect(LPARAM lParam)
{
    const auto* Rect = reinterpret_cast<const RECT*>(lParam);
    if (ReadableBytes(Rect) < sizeof(RECT)) return std::nullopt;
    const RECT Result = *Rect;
    if (IsRectEmpty(&Result)) return std::nullopt;
    return Result;
}

} // namespace

POINT AnchorPoint(const RECT& Anchor, POINT Cursor)
{
    if (IsRectEmpty(&Anchor)) return Cursor;
    return {Anchor.left + (Anchor.right - Anchor.left) / 2, Anchor.top + (Anchor.bottom - Anchor.top) / 2};
}

POINT PlaceAt(const TPlacement& In)
{
    const POINT P = AnchorPoint(In.Anchor, In.Cursor);
    const RECT W = In.TaskbarAutoHide ? CutOutTaskbar(In.Work, In.Taskbar) : In.Work;
    const RECT& M = In.Margins;
    const LONG Width = In.Window.cx, Height = In.Window.cy;

    LONG Left = CentreWithin(P.x, Width, W.left, W.right, M.left, M.right);
    LONG Top;
    const bool InWork = W.left <= P.x && P.x < W.right && W.top <= P.y && P.y < W.bottom;
    if (InWork && In.OverflowVisible) {
        // The icon sits in the overflow flyout: open above its button, or below without room.
        const RECT& R = In.Anchor;
        Top = R.top - Height - M.top - M.bottom < W.top ? R.bottom + M.top : R.top - Height - M.bottom;
    } else {
        Top = CentreWithin(P.y, Height, W.top, W.bottom, M.top, M.bottom);
    }
    // Only the left and top edges are held: a window larger than the work area overhangs.
    if (Left < W.left) Left = W.left;
    if (Top < W.top) Top = W.top;
    return {Left, Top};
}

bool ClickReopens(DWORD Now, DWORD Deactivated)
{
    const auto Difference = static_cast<INT32>(Now - Deactivated);
    return (Difference < 0 ? -static_cast<INT64>(Difference) : Difference) > 200;
}

TTrayNotifyWindow::TTrayNotifyWindow(const std::wstring& ClassName, int ClientWidth, int ClientHeight)
    : TCompatibleForm(ClassName, ClientWidth, ClientHeight),
      FHoverFacts([this] { return Tray::Notify::Hover::Read(*FTrayIcon, CursorPos()); }),
      FWindows10OrGreater(Versions::IsWindows10OrGreater())
{
    FTrayIcon = std::make_unique<TTrayIcon>(this);
    FTrayIcon->SetOnClick([this](TObject* Sender) { TrayIconClick(Sender); });
    FTrayIcon->SetOnKeySelect([this](TObject*) { TrayIconKeySelect(); });
    FTrayIcon->SetOnPointerOver([this](TObject*) { FHoverFacts.PointerOver(GetTickCount()); });
    FTrayIcon->SetIcon(CopyIcon(LoadIconW(GetModuleHandleW(nullptr), L"MAINICON")));

    // Another instance of the program shows this window (ShowWindowAsync), also from a process
    // of another integrity level.
    using TChangeWindowMessageFilterEx = BOOL(WINAPI*)(HWND, UINT, DWORD, PCHANGEFILTERSTRUCT);
    TLibrary User = LoadSystemLibrary(L"user32.dll");
    if (auto Filter = FindProc<TChangeWindowMessageFilterEx>(User.Get(), "ChangeWindowMessageFilterEx")) {
        Filter(Handle(), WM_SHOWWINDOW, MSGFLT_ALLOW, nullptr);
        Filter(Handle(), WM_ACTIVATE, MSGFLT_ALLOW, nullptr);
    }
    UpdateWindowStyle();
}

// The tray icon goes first, taking the icon out of the notification area.
TTrayNotifyWindow::~TTrayNotifyWindow() { FTrayIcon.reset(); }

void TTrayNotifyWindow::AfterConstruction()
{
    TCompatibleForm::AfterConstruction();
    // Focus rectangles stay hidden until the keyboard is used.
    SendMessageW(Handle(), WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
    Reposition();
}

bool TTrayNotifyWindow::IsCompositionEnabled()
{
    if (!Versions::IsWindowsVistaOrGreater()) return false;
    using TDwmIsCompositionEnabled = HRESULT(WINAPI*)(BOOL*);
    TLibrary Dwm = LoadSystemLibrary(L"dwmapi.dll");
    auto Query = FindProc<TDwmIsCompositionEnabled>(Dwm.Get(), "DwmIsCompositionEnabled");
    BOOL Enabled = FALSE;
    return Query && Query(&Enabled) == S_OK && Enabled;
}

void TTrayNotifyWindow::UpdateWindowStyle()
{
    FAeroEnabled = IsCompositionEnabled();
    SetAutoSize(false);
    DWORD Style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_THICKFRAME;
    DWORD ExStyle = WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE;
    if (!FWindows10OrGreater) {
        if (FAeroEnabled) {
            ExStyle = WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME;
        } else {
            Style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER;
            ExStyle = WS_EX_TOOLWINDOW;
        }
    }
    // The styles replace the designed border but keep what the form itself needs.
    const auto Kept = static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_EXSTYLE)) & (WS_EX_TOPMOST | WS_EX_CONTROLPARENT);
    SetWindowLongPtrW(Handle(), GWL_STYLE, static_cast<LONG_PTR>(Style | (Showing() ? WS_VISIBLE : 0)));
    SetWindowLongPtrW(Handle(), GWL_EXSTYLE, static_cast<LONG_PTR>(ExStyle | Kept));
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    SetHeight(Height() - GetSystemMetrics(SM_CYCAPTION));
    SetAutoSize(true);
    Reposition();
}

// A hidden window is placed when it is shown: asking the shell where the icon is while nobody
// sees the window only costs time (several round trips to the shell at each start-up step).
void TTrayNotifyWindow::Reposition()
{
    if (IsWindowVisible(Handle())) PlaceAtIcon();
}

// A click opens with what the shell said when the pointer came over the icon, while that is
// fresh; any other opening, and every later move, asks the shell now.
void TTrayNotifyWindow::PlaceAtIcon()
{
    if (!FTrayIcon) return;
    std::optional<Tray::Notify::Hover::TShellFacts> Facts;
    if (FOpeningByClick) Facts = FHoverFacts.Fresh(GetTickCount());
    PlaceAt(Facts ? *Facts : Tray::Notify::Hover::Read(*FTrayIcon, CursorPos()), FAeroEnabled);
}

void TTrayNotifyWindow::PlaceAt(const Tray::Notify::Hover::TShellFacts& Facts, bool UseMargins)
{
    TPlacement Placement;
    Placement.Anchor = Facts.Anchor;
    Placement.Cursor = CursorPos();
    Placement.Work = Facts.Work;
    Placement.TaskbarAutoHide = Facts.TaskbarAutoHide;
    Placement.Taskbar = Facts.Taskbar;
    Placement.OverflowVisible = Facts.OverflowVisible;
    Placement.Window = {Width(), Height()};
    // Scaled gaps on every side where the glass frame of older Windows needs room; Windows 10's
    // flyouts only keep off the taskbar at the top; Windows 11's keep a gap on every side.
    const int Margin = PixelToDpi(8);
    Placement.Margins = UseMargins && !FWindows10OrGreater ? RECT{Margin, Margin, Margin, Margin} : RECT{0, 8, 0, 0};
    if (TSystemTheme::Look().Windows11) Placement.Margins = Tray::Notify::Look::Windows11Margins(PixelsPerInch());
    const POINT Corner = ::PlaceAt(Placement);
    SetBounds(Corner.x, Corner.y, Width(), Height());
}

void TTrayNotifyWindow::TrayIconClick(TObject*)
{
    if (Showing()) {
        ShowWindow(Handle(), SW_HIDE);
    } else if (ClickReopens(GetTickCount(), FTickCountDeactivate)) {
        const TFlagScope ByClick(FOpeningByClick);
        ShowWindow(Handle(), SW_RESTORE);
    }
}

// Enter or Space on the icon opens the flyout, never closes it: for Enter the shell sends the
// event twice, and the second must leave the flyout just opened. The keyboard then works in it
// at once: the focus on the first control, where keys work among the controls, and the focus
// and access keys shown.
void TTrayNotifyWindow::TrayIconKeySelect()
{
    if (Showing()) return;
    ShowWindow(Handle(), SW_RESTORE);
    TrayKeyboard::FocusFirstControl(Handle());
    TrayKeyboard::ShowCues(Handle());
}

// Closed from the keyboard, the focus goes back to the notification area it came from.
void TTrayNotifyWindow::HideFromKeyboard()
{
    ShowWindow(Handle(), SW_HIDE);
    FTrayIcon->SetFucus();
}

void TTrayNotifyWindow::KeyDown(WORD& Key, TShiftState Shift)
{
    TCompatibleForm::KeyDown(Key, Shift);
    if (Key == VK_F4 && Shift.Contains(ssAlt)) {
        HideFromKeyboard();
        // Taken, or the system would turn it into a close of the main form and end the program.
        Key = 0;
    }
}

void TTrayNotifyWindow::KeyPress(wchar_t& Key)
{
    TCompatibleForm::KeyPress(Key);
    if (Key == 27) HideFromKeyboard();
}

void TTrayNotifyWindow::ShowWindowChanged(bool Shown)
{
    if (Shown) {
        Timeline::Mark("flyout showing");
        PlaceAtIcon();
        Timeline::Mark("flyout placed at the icon");
        Realign();
        Timeline::Mark("flyout laid out");
        SetActiveWindow(Handle());
        SetForegroundWindow(Handle());
        NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPSTART, Handle(), OBJID_CLIENT, CHILDID_SELF);
        Timeline::Mark("flyout active");
    } else {
        if (HWND First = GetNextDlgTabItem(Handle(), nullptr, FALSE)) ::SetFocus(First);
        NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPEND, Handle(), OBJID_CLIENT, CHILDID_SELF);
        SendMessageW(Handle(), WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
    }
}

void TTrayNotifyWindow::DpiChanged(int NewPixelsPerInch, const RECT& Suggested)
{
    SetAutoSize(false);
    DisableAlign();
    ScaleForPPI(NewPixelsPerInch, PixelsPerInch());
    SetPixelsPerInch(NewPixelsPerInch);
    SetBounds(Suggested.left, Suggested.top, Width(), Height());
    EnableAlign();
    SetAutoSize(true);
    UpdateIcons();
}

LRESULT TTrayNotifyWindow::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam)
{
    switch (Msg) {
    case WM_ACTIVATE: {
        const LRESULT Result = TCompatibleForm::WndProc(Msg, wParam, lParam);
        if (LOWORD(wParam) == WA_INACTIVE) {
            FTickCountDeactivate = GetTickCount();
            ShowWindow(Handle(), SW_HIDE);
            Activated(false);
        } else {
            Activated(true);
        }
        return Result;
    }
    case WM_SHOWWINDOW: {
        if (FShowFix) return DefWindowProcW(Handle(), Msg, wParam, lParam);
        if (FShowFirst) {
            FShowFirst = false;
            // Windows applies the starter's show command to a process's first ShowWindow; spend
            // it here so that the first real show shows.
            STARTUPINFOW Startup{};
            Startup.cb = sizeof(Startup);
            GetStartupInfoW(&Startup);
            if ((Startup.dwFlags & STARTF_USESHOWWINDOW) && Startup.wShowWindow != SW_SHOWDEFAULT) {
                FShowFix = true;
                ShowWindow(Handle(), SW_RESTORE);
                ShowWindow(Handle(), SW_HIDE);
                FShowFix = false;
            }
        }
        const LRESULT Result = TCompatibleForm::WndProc(Msg, wParam, lParam);
        ShowWindowChanged(wParam != 0);
        return Result;
    }
    case WM_NCHITTEST: {
        // The frame is drawn but never resizes the window.
        const LRESULT Hit = TCompatibleForm::WndProc(Msg, wParam, lParam);
        return Hit >= HTLEFT && Hit <= HTBOTTOMRIGHT ? HTBORDER : Hit;
    }
    case WM_SIZE: {
        const LRESULT Result = TCompatibleForm::WndProc(Msg, wParam, lParam);
        Reposition();
        return Result;
    }
    case WM_DISPLAYCHANGE: {
        const LRESULT Result = TCompatibleForm::WndProc(Msg, wParam, lParam);
        // A burst of changes restarts the timer: the window moves once, after the last.
        SetTimer(Handle(), DisplayChangeTimer, 1000, nullptr);
        return Result;
    }
    case WM_TIMER: {
        const LRESULT Result = DefWindowProcW(Handle(), Msg, wParam, lParam);
        if (wParam == DisplayChangeTimer) {
            KillTimer(Handle(), DisplayChangeTimer);
            Reposition();
        }
        return Result;
    }
    case WM_DWMCOMPOSITIONCHANGED: {
        const LRESULT Result = TCompatibleForm::WndProc(Msg, wParam, lParam);
        UpdateWindowStyle();
        return Result;
    }
    case WM_DPICHANGED: {
        if (!FWindows10OrGreater) return DefWindowProcW(Handle(), Msg, wParam, lParam);
        const std::optional<RECT> Suggested = SuggestedRect(lParam);
        if (IsSystemDpi(LOWORD(wParam)) && HIWORD(wParam) == LOWORD(wParam) && Suggested) DpiChanged(HIWORD(wParam), *Suggested);
        return 0;
    }
    default: return TCompatibleForm::WndProc(Msg, wParam, lParam);
    }
}
