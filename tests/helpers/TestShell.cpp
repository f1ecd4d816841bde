// A stand-in for Explorer's notification area, for finding an icon's rectangle across processes:
//   test_shell.exe LAYOUT OWNER ID
// creates the shell's windows ("Shell_TrayWnd" > "TrayNotifyWnd" > "SysPager" > "ToolbarWindow32",
// and "NotifyIconOverflowWindow" > "ToolbarWindow32") whose toolbar buttons point at per-icon
// records in this process's native layout (owner window first, then the icon ID), as the shell's
// do. One button carries OWNER and ID; decoys carry either one alone. LAYOUT places that button:
//   first     in the first pager's toolbar
//   second    in the second pager's toolbar (the first pager's holds decoys)
//   nofirst   in the second pager's toolbar, the first pager having none
//   overflow  in the visible overflow window's toolbar (the pagers hold decoys)
//   hidden    the same, with the overflow window hidden
//   none      nowhere
// When ready, the taskbar's title reads "ready L T R B TRAY OVERFLOW": the matching button's
// screen rectangle (or "none"), the toolbar that the taskbar helpers should name, and the
// overflow window, as decimal handles. WM_CLOSE to the taskbar ends it.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct TIconRecord {
    HWND Owner;
    UINT Id;
    BYTE Rest[sizeof(void*) == 8 ? 20 : 16]; // the shell's record is 32 / 24 bytes in all
};

// 32-bit readers of a 64-bit shell reach only its low 4 GB, as on Windows.
TIconRecord* AllocateLowRecords(size_t Count)
{
    for (UINT_PTR Address = 0x20000000; Address < 0x80000000; Address += 0x01000000) {
        if (void* Memory = VirtualAlloc(reinterpret_cast<void*>(Address), Count * sizeof(TIconRecord),
                                        MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE))
            return static_cast<TIconRecord*>(Memory);
    }
    return nullptr;
}

HWND Create(const wchar_t* Class, HWND Parent, int X, int Y, int W, int H, DWORD Style = WS_VISIBLE)
{
    return CreateWindowExW(Parent ? 0 : WS_EX_TOOLWINDOW | WS_EX_TOPMOST, Class, L"",
                           (Parent ? WS_CHILD : WS_POPUP) | Style, X, Y, W, H, Parent, nullptr, nullptr, nullptr);
}

LRESULT CALLBACK ShellProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (Msg == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(Wnd, Msg, wParam, lParam);
}

void Register(const wchar_t* Class)
{
    WNDCLASSW Info{};
    Info.lpfnWndProc = ShellProc;
    Info.hInstance = GetModuleHandleW(nullptr);
    Info.lpszClassName = Class;
    Info.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClassW(&Info);
}

struct TShell {
    TIconRecord* Records;
    size_t Used = 0;
    HWND Owner;
    UINT Id;
    HWND Match = nullptr;
    int MatchCommand = 0;

    // A toolbar whose buttons point at decoys, and at the real icon when Real is set.
    HWND AddToolbar(HWND Parent, bool Real)
    {
        HWND Toolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | CCS_NORESIZE | CCS_NODIVIDER,
                                       0, 0, 200, 32, Parent, nullptr, nullptr, nullptr);
        SendMessageW(Toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        SendMessageW(Toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(16, 16));
        std::vector<std::pair<HWND, UINT>> Icons{{Owner, Id + 1}, {reinterpret_cast<HWND>(0x1234), Id}};
        if (Real) Icons.insert(Icons.begin() + 1, {Owner, Id});
        std::vector<TBBUTTON> Buttons;
        for (auto [IconOwner, IconId] : Icons) {
            TIconRecord& Record = Records[Used++];
            Record.Owner = IconOwner;
            Record.Id = IconId;
            TBBUTTON Button{};
            Button.iBitmap = I_IMAGENONE;
            Button.idCommand = 100 + static_cast<int>(Used);
            Button.fsState = TBSTATE_ENABLED;
            Button.fsStyle = BTNS_BUTTON;
            Button.dwData = reinterpret_cast<DWORD_PTR>(&Record);
            Buttons.push_back(Button);
            if (IconOwner == Owner && IconId == Id) MatchCommand = Button.idCommand;
        }
        SendMessageW(Toolbar, TB_ADDBUTTONSW, Buttons.size(), reinterpret_cast<LPARAM>(Buttons.data()));
        SendMessageW(Toolbar, TB_SETBUTTONSIZE, 0, MAKELPARAM(24, 24));
        SendMessageW(Toolbar, TB_AUTOSIZE, 0, 0);
        if (Real) Match = Toolbar;
        return Toolbar;
    }
};

} // namespace

int wmain(int Count, wchar_t** Arguments)
{
    if (Count != 4) return 2;
    const std::wstring Layout = Arguments[1];
    INITCOMMONCONTROLSEX Controls{sizeof(Controls), ICC_BAR_CLASSES};
    InitCommonControlsEx(&Controls);
    for (const wchar_t* Class : {L"Shell_TrayWnd", L"TrayNotifyWnd", L"SysPager", L"NotifyIconOverflowWindow"}) Register(Class);

    TShell Shell{AllocateLowRecords(16), 0, reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::wcstoull(Arguments[2], nullptr, 10))),
                 static_cast<UINT>(std::wcstoul(Arguments[3], nullptr, 10))};
    if (!Shell.Records) return 3;

    HWND Taskbar = Create(L"Shell_TrayWnd", nullptr, 0, 760, 1280, 40);
    HWND Notify = Create(L"TrayNotifyWnd", Taskbar, 900, 2, 380, 36);
    HWND FirstPager = Create(L"SysPager", Notify, 10, 2, 170, 32);
    HWND SecondPager = Create(L"SysPager", Notify, 190, 2, 170, 32);
    HWND FirstToolbar = Layout == L"nofirst" ? nullptr : Shell.AddToolbar(FirstPager, Layout == L"first");
    HWND SecondToolbar = Layout == L"first" ? nullptr : Shell.AddToolbar(SecondPager, Layout == L"second" || Layout == L"nofirst");
    const bool InOverflow = Layout == L"overflow" || Layout == L"hidden";
    HWND Overflow = Create(L"NotifyIconOverflowWindow", nullptr, 1000, 600, 220, 120, Layout == L"overflow" ? WS_VISIBLE : 0);
    Shell.AddToolbar(Overflow, InOverflow);

    wchar_t Title[200];
    HWND TrayToolbar = FirstToolbar ? FirstToolbar : SecondToolbar;
    RECT Button{}, Window{};
    if (Shell.Match && SendMessageW(Shell.Match, TB_GETRECT, Shell.MatchCommand, reinterpret_cast<LPARAM>(&Button)) &&
        GetWindowRect(Shell.Match, &Window)) {
        std::swprintf(Title, 200, L"ready %ld %ld %ld %ld %llu %llu", Window.left + Button.left, Window.top + Button.top,
                      Window.left + Button.right, Window.top + Button.bottom,
                      static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(TrayToolbar)),
                      static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(Overflow)));
    } else {
        std::swprintf(Title, 200, L"ready none %llu %llu", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(TrayToolbar)),
                      static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(Overflow)));
    }
    SetWindowTextW(Taskbar, Title);

    MSG Msg;
    while (GetMessageW(&Msg, nullptr, 0, 0) > 0) DispatchMessageW(&Msg);
    return 0;
}
