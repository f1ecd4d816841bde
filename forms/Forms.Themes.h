#pragma once
// The visual styles of the class "FLYOUT", the look of the taskbar's flyouts. Where the theme has
// no such class (older Windows, Wine) every call says so and the callers paint without it.
#include <windows.h>

enum TThemedFlyOut { tfFlyOutWindow, tfFlyOutLinkArea, tfFlyOutDivider, tfFlyOutLinkNormal, tfFlyOutLinkHover };

// The theme calls, replaceable so that tests can stand in for a theme that has the class.
struct TFlyoutTheme {
    bool (*Enabled)();
    bool (*DrawElement)(HWND Window, HDC DC, TThemedFlyOut Element, const RECT& Rect);
    bool (*ElementHeight)(HWND Window, HDC DC, TThemedFlyOut Element, int& Height);
    bool (*ElementColor)(HWND Window, TThemedFlyOut Element, int Property, COLORREF& Color);
};

extern TFlyoutTheme FlyoutTheme;
// The calls to the real theme, for putting them back.
extern const TFlyoutTheme SystemFlyoutTheme;

// Paints what the parent shows behind a control (its themed or plain background), for controls
// whose own drawing is transparent.
void DrawParentBackground(HWND Window, HDC DC, RECT Rect) noexcept;
