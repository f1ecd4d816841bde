#pragma once
// The tray icon and its flyout from the keyboard, as Windows' own notification-area flyouts
// behave: Enter or Space on the icon opens the flyout once, with the focus on its first control
// and the keyboard cues shown; the menu key or Shift+F10 opens the menu with its first item
// selected; a close from the keyboard gives the focus back to the notification area.
#include <windows.h>

#include <optional>

namespace TrayKeyboard {

// The focus into the window's first control that takes it, so that Tab, the arrows, Space and
// the access keys work among its controls as in a dialog.
void FocusFirstControl(HWND Window);

// Shows the focus rectangles and access-key underlines of the window and its controls, as
// Windows does once the keyboard is used.
void ShowCues(HWND Window);

// Whether a context-menu event of the icon came from the keyboard (the menu key, Shift+F10):
// a right click brings its button's release just before it.
class TMenuSource {
public:
    void RightButtonReleased(DWORD Tick) noexcept { FReleased = Tick; }
    bool FromKeyboard(DWORD Tick) const noexcept;

private:
    std::optional<DWORD> FReleased;
};

// True when a menu that closed without a choice may give the focus back to the notification
// area: the user has not clicked another window meanwhile, Own (the menu's owner) still is the
// foreground window.
bool MayReturnFocus(HWND Own);

} // namespace TrayKeyboard
