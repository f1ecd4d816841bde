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

// Gives a control the visual styles of another application class ("DarkMode_Explorer", say), or
// back its own with null; false where the system has no visual styles.
bool SetControlTheme(HWND Window, const wchar_t* SubAppName) noexcept;

// Draws a check box's glyph in the control's current visual style, vertically centred at the left
// of the rectangle, and gives its width; false (nothing drawn) without visual styles.
bool DrawCheckBoxGlyph(HWND Window, HDC DC, int State, const RECT& Rect, int& Width) noexcept;
