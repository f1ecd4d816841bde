// The floor for the benchmark: what any resident tray program needs at the least. One hidden
// top-level window, one notification-area icon (added, then switched to version 4), a message
// loop, nothing else. Built with the program's own toolchain and flags. Built once more with
// BARE_COMMON_CONTROLS, it also takes the program's manifest and starts the common controls 6
// that the manifest asks for: what the system's controls cost any program that uses them. Built
// with BARE_DESIGN_FLOOR, it also does what the program's design needs before its first picture:
// a single-threaded COM apartment, GDI+ started, and one of the program's picture strips decoded
// from its resources: the floor that no tray program built this way goes below.
#include <windows.h>
#include <shellapi.h>
#ifdef BARE_COMMON_CONTROLS
#include <commctrl.h>
#endif
#ifdef BARE_DESIGN_FLOOR
#include <objbase.h>
#include <shlwapi.h>
#include <gdiplus.h>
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

#ifdef BARE_DESIGN_FLOOR
// The strip that the program's first tray picture is cut from on a Windows 10 taskbar at 96 dpi,
// decoded in full, as drawing from it does.
void DecodeFirstStrip(HINSTANCE Instance)
{
    using namespace Gdiplus::DllExports;
    HRSRC Info = FindResourceW(Instance, L"Win10IconList16", MAKEINTRESOURCEW(10));
    HGLOBAL Data = Info ? LoadResource(Instance, Info) : nullptr;
    const void* Bytes = Data ? LockResource(Data) : nullptr;
    IStream* Stream = Bytes ? SHCreateMemStream(static_cast<const BYTE*>(Bytes), SizeofResource(Instance, Info)) : nullptr;
    if (!Stream) return;
    Gdiplus::GpBitmap* Strip = nullptr;
    if (GdipCreateBitmapFromStream(Stream, &Strip) == Gdiplus::Ok) {
        UINT Width = 0, Height = 0;
        GdipGetImageWidth(Strip, &Width);
        GdipGetImageHeight(Strip, &Height);
        const Gdiplus::GpRect All{0, 0, static_cast<INT>(Width), static_cast<INT>(Height)};
        Gdiplus::BitmapData Pixels{};
        if (GdipBitmapLockBits(Strip, &All, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &Pixels) == Gdiplus::Ok)
            GdipBitmapUnlockBits(Strip, &Pixels);
        GdipDisposeImage(Strip);
    }
    Stream->Release();
}
#endif

} // namespace

int WINAPI wWinMain(HINSTANCE Instance, HINSTANCE, PWSTR, int)
{
#ifdef BARE_COMMON_CONTROLS
    const INITCOMMONCONTROLSEX Controls{sizeof(Controls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&Controls);
#endif
#ifdef BARE_DESIGN_FLOOR
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const Gdiplus::GdiplusStartupInput Input;
    ULONG_PTR Token = 0;
    Gdiplus::GdiplusStartup(&Token, &Input, nullptr);
    DecodeFirstStrip(Instance);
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
#ifdef BARE_DESIGN_FLOOR
    Gdiplus::GdiplusShutdown(Token);
    CoUninitialize();
#endif
    return 0;
}
