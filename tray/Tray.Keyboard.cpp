#include "Tray.Keyboard.h"

namespace TrayKeyboard {

void FocusFirstControl(HWND Window)
{
    if (HWND First = GetNextDlgTabItem(Window, nullptr, FALSE)) SetFocus(First);
}

void ShowCues(HWND Window)
{
    // WM_CHANGEUISTATE goes up to the top-level window, which passes it down to every control.
    SendMessageW(Window, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
}

bool TMenuSource::FromKeyboard(DWORD Tick) const noexcept
{
    // The shell sends the context menu event right after the release; a double-click time is
    // far longer than that and far shorter than a person's next key press.
    return !FReleased || Tick - *FReleased > GetDoubleClickTime();
}

bool MayReturnFocus(HWND Own)
{
    const HWND Foreground = GetForegroundWindow();
    return Foreground == nullptr || Foreground == Own;
}

} // namespace TrayKeyboard
