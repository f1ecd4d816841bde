// The floor for the benchmark: what any resident tray program needs at the least. One hidden
// top-level window, one notification-area icon (added, then switched to version 4), a message
// loop, nothing else. Built with the program's own toolchain and flags. Built once more with
// BARE_COMMON_CONTROLS, it also takes the program's manifest and starts the common controls 6
// that the manifest asks for: what the system's controls cost any program that uses them.
#include <windows.h>
#include <shellapi.h>
#ifdef BARE_COMMON_CONTROLS
#include <commctrl.h>
#endif

namespace {

constexpr UINT CallbackMessage = WM_USER + 1;

LRESULT CALLBACK WindowProc(HWND Window, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (Msg == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(Window, Msg, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE Instance, HINSTANCE, PWSTR, int)
{
#ifdef BARE_COMMON_CONTROLS
    const INITCOMMONCONTROLSEX Controls{sizeof(Controls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&Controls);
#endif
    WNDCLASSW Class{};
    Class.lpfnWndProc = &WindowProc;
    Class.hInstance = Instance;
    Class.lpszClassName = L"BareTrayWindow";
    RegisterClassW(&Class);
    HWND Window = CreateWindowExW(WS_EX_TOOLWINDOW, Class.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, Instance, nullptr);

    NOTIFYICONDATAW Icon{};
    Icon.cbSize = sizeof(Icon);
    Icon.hWnd = Window;
    Icon.uID = 1;
    Icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    Icon.uCallbackMessage = CallbackMessage;
    Icon.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    lstrcpynW(Icon.szTip, L"Bare tray", ARRAYSIZE(Icon.szTip));
    Shell_NotifyIconW(NIM_ADD, &Icon);
    Icon.uVersion = NOTIFYICON_VERSION_4;
    Shell_NotifyIconW(NIM_SETVERSION, &Icon);

    MSG Msg;
    while (GetMessageW(&Msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&Msg);
        DispatchMessageW(&Msg);
    }
    Shell_NotifyIconW(NIM_DELETE, &Icon);
    DestroyWindow(Window);
    return 0;
}
