// Plays a running copy of an earlier build, from before the program ended itself when an installer
// asks it to close: its main window answers the installer's question and its notice that the
// program alone is closing, and runs on; the user's Exit (WM_CLOSE) ends it with code 0. Started
// with a switch (the removal's -DelAutorun), it ends at once, as the program does.
#include <windows.h>

namespace {

LRESULT CALLBACK Proc(HWND Window, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    switch (Msg) {
    case WM_QUERYENDSESSION: return TRUE;
    case WM_ENDSESSION: return 0;
    case WM_CLOSE: DestroyWindow(Window); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(Window, Msg, wParam, lParam);
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE Instance, HINSTANCE, PWSTR Switches, int)
{
    if (Switches && *Switches) return 0;
    WNDCLASSW Class{};
    Class.lpfnWndProc = &Proc;
    Class.hInstance = Instance;
    Class.lpszClassName = L"TSolvaneForm";
    if (!RegisterClassW(&Class)) return 2;
    // Hidden and top-level, as the program's form is until its flyout opens.
    if (!CreateWindowExW(WS_EX_TOOLWINDOW, L"TSolvaneForm", L"SolvaneForm", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, Instance, nullptr))
        return 3;
    MSG Msg;
    while (GetMessageW(&Msg, nullptr, 0, 0) > 0) DispatchMessageW(&Msg);
    return static_cast<int>(Msg.wParam);
}
