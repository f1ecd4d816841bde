#pragma once
// The flyout window base: a borderless panel that opens beside the notification-area icon on
// the right monitor and taskbar edge, closes when it loses activation, and follows display, DPI
// and desktop-composition changes.
#include <windows.h>

#include <memory>

#include "Core.UI.Controls.h"
#include "Tray.Icon.h"
#include "Tray.Notify.Hover.h"

// Everything that decides where the flyout goes, gathered from the system by the window.
struct TPlacement {
    RECT Anchor{};      // the icon's rectangle; empty when unknown
    POINT Cursor{};     // the mouse position, used when there is no anchor
    RECT Work{};        // the work area of the monitor at the anchor point
    bool TaskbarAutoHide = false;
    RECT Taskbar{};
    bool OverflowVisible = false; // the icon sits in the overflow flyout
    SIZE Window{};
    RECT Margins{};
};

// The anchor point: the centre of the anchor, or the cursor when the anchor is empty.
POINT AnchorPoint(const RECT& Anchor, POINT Cursor);
// The flyout's top-left corner.
POINT PlaceAt(const TPlacement& Placement);
// A second click that comes within 200 ms of the deactivation it caused must not reopen the
// window; the tick difference is taken in 32 bits and read signed, so it survives the wrap.
bool ClickReopens(DWORD Now, DWORD Deactivated);

class TTrayNotifyWindow : public TCompatibleForm {
public:
    ~TTrayNotifyWindow() override;

    TTrayIcon& TrayIcon() noexcept { return *FTrayIcon; }
    DWORD TickCountDeactivate() const noexcept { return FTickCountDeactivate; }
    int PixelToDpi(int Pixel) const noexcept { return MulDiv(Pixel, PixelsPerInch(), 96); }

    void AfterConstruction() override;
    // Keeps the shown window at the tray icon; a hidden one is placed when it is shown.
    void Reposition();
    // Rebuilds every picture that depends on the resolution.
    virtual void UpdateIcons() = 0;
    // The keyboard focus back to the notification area, after a window the user closed.
    void ReturnFocusToNotificationArea() { FTrayIcon->SetFucus(); }

protected:
    TTrayNotifyWindow(const std::wstring& ClassName, int ClientWidth, int ClientHeight);

    void KeyDown(WORD& Key, TShiftState Shift) override;
    void KeyPress(wchar_t& Key) override;
    LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

private:
    void TrayIconClick(TObject* Sender);
    void TrayIconKeySelect();
    void HideFromKeyboard();
    void UpdateWindowStyle();
    void PlaceAtIcon();
    void PlaceAt(const Tray::Notify::Hover::TShellFacts& Facts, bool UseMargins);
    void ShowWindowChanged(bool Shown);
    void DpiChanged(int NewPixelsPerInch, const RECT& Suggested);
    static bool IsCompositionEnabled();

    static constexpr UINT_PTR DisplayChangeTimer = 1;

    DWORD FTickCountDeactivate = 0;
    std::unique_ptr<TTrayIcon> FTrayIcon;
    Tray::Notify::Hover::TFacts FHoverFacts;
    bool FOpeningByClick = false;
    bool FAeroEnabled = false;
    bool FWindows10OrGreater = false;
    bool FShowFirst = true;
    bool FShowFix = false;
};
