#include "Tray.Icon.h"

#include <commctrl.h>

#include <array>
#include <cstring>

#include "Core.Handles.h"
#include "Core.Libraries.h"
#include "Core.Timeline.h"
#include "Forms.Application.h"
#include "Tray.Helpers.h"
#include "Versions.Helpers.h"

static_assert(sizeof(NOTIFYICONDATAW) == (sizeof(void*) == 8 ? 976 : 956), "the full record of the Windows SDK");
static_assert(NOTIFYICONDATAW_V2_SIZE == (sizeof(void*) == 8 ? 952 : 936), "the record up to dwInfoFlags");

namespace {

// kernel32 stays loaded for the life of the process, so the address outlives this reference.
TTrayIcon::TIsWow64Process FindIsWow64Process()
{
    TLibrary Kernel = LoadSystemLibrary(L"kernel32.dll");
    return FindProc<TTrayIcon::TIsWow64Process>(Kernel.Get(), "IsWow64Process");
}

// Copies at most Capacity - 1 characters into a cleared fixed-size field.
template <size_t Capacity>
void CopyField(WCHAR (&Field)[Capacity], const std::wstring& Text)
{
    std::memset(Field, 0, sizeof(Field));
    Text.copy(Field, Capacity - 1);
}

} // namespace

TTrayIcon::TTrayIcon(TObject* AOwner)
    : IsShellWindows7(Versions::IsWindows7OrGreater()),
      IsWin64(Versions::IsWindows64Bit()),
      FuncIsWow64Process(FindIsWow64Process()),
      FOwner(AOwner),
      FWindow([this](HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) { return WndProc(Wnd, Msg, wParam, lParam); }),
      WM_TASKBARCREATED(RegisterWindowMessageW(L"TaskbarCreated"))
{
    // Major version 6 and later take the full record; older shells the one that ends at dwInfoFlags.
    const bool Vista = Versions::IsWindowsVistaOrGreater();
    FNotifyIconData.cbSize = Vista ? sizeof(NOTIFYICONDATAW) : NOTIFYICONDATAW_V2_SIZE;
    FNotifyIconData.hWnd = Handle();
    FNotifyIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | (Vista ? NIF_SHOWTIP : 0);
    FNotifyIconData.uCallbackMessage = CallbackMessage;
    FNotifyIconData.uVersion = Vista ? NOTIFYICON_VERSION_4 : 10000;
}

TTrayIcon::~TTrayIcon() { Send(NIM_DELETE); }

void TTrayIcon::Send(DWORD Message)
{
    ShellNotifyIconCall(Message, &FNotifyIconData);
    Timeline::Mark(Message == NIM_ADD ? "tray icon added" : "tray record sent");
}

void TTrayIcon::Modify()
{
    if (FHolds > 0) {
        FHeldChange = true;
        return;
    }
    if (FVisible) Send(NIM_MODIFY);
}

TTrayIcon::THold::THold(TTrayIcon& Icon) noexcept : FIcon(Icon) { ++FIcon.FHolds; }

TTrayIcon::THold::~THold()
{
    if (--FIcon.FHolds > 0 || !FIcon.FHeldChange) return;
    FIcon.FHeldChange = false;
    FIcon.Modify();
}

void TTrayIcon::Add()
{
    Send(NIM_ADD);
    if (!Versions::IsWindowsVistaOrGreater()) return;
    // The version names the icon and nothing else: its pixels need not travel to the shell twice.
    NOTIFYICONDATAW Version{};
    Version.cbSize = FNotifyIconData.cbSize;
    Version.hWnd = FNotifyIconData.hWnd;
    Version.uID = FNotifyIconData.uID;
    Version.uVersion = FNotifyIconData.uVersion;
    ShellNotifyIconCall(NIM_SETVERSION, &Version);
}

void TTrayIcon::SetIcon(HICON Value)
{
    if (Value != FNotifyIconData.hIcon) {
        if (FNotifyIconData.hIcon) DestroyIcon(FNotifyIconData.hIcon);
        FNotifyIconData.hIcon = Value;
    }
    Modify();
}

void TTrayIcon::SetID(UINT Value)
{
    FID = Value;
    FNotifyIconData.uID = Value;
    Modify();
}

void TTrayIcon::SetHint(const std::wstring& Value)
{
    if (Value == FHint) return;
    FHint = Value;
    CopyField(FNotifyIconData.szTip, Value);
    if (Value.empty())
        FNotifyIconData.uFlags &= ~NIF_TIP;
    else
        FNotifyIconData.uFlags |= NIF_TIP;
    Modify();
}

void TTrayIcon::SetBalloonHint(const std::wstring& Value)
{
    if (Value == FBalloonHint) return;
    FBalloonHint = Value;
    CopyField(FNotifyIconData.szInfo, Value);
    Modify();
}

void TTrayIcon::SetBalloonTitle(const std::wstring& Value)
{
    if (Value == FBalloonTitle) return;
    FBalloonTitle = Value;
    CopyField(FNotifyIconData.szInfoTitle, Value);
    Modify();
}

void TTrayIcon::SetPopupMenu(TPopupMenu* Value) noexcept
{
    if (Value) FPopupMenu = Value;
}

void TTrayIcon::SetVisible(bool Value)
{
    if (Value == FVisible) return;
    FVisible = Value;
    if (Value)
        Add();
    else
        Send(NIM_DELETE);
}

void TTrayIcon::SetFucus()
{
    // Once the program is ending, its icon is gone or about to go: the shell is told nothing more
    // of it than the removal.
    if (!TApplication::Terminated()) Send(NIM_SETFOCUS);
}

void TTrayIcon::ShowBalloonHint(DWORD InfoFlags)
{
    FNotifyIconData.dwInfoFlags = InfoFlags;
    FNotifyIconData.uFlags |= NIF_INFO;
    Modify();
}

LRESULT TTrayIcon::WndProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (Msg == CallbackMessage) {
        // A click queued behind an Exit or an installer's close opens nothing in a program that ends.
        // Under version 4 the high word carries the icon's ID; the event is always the low word.
        if (!TApplication::Terminated()) HandleCallback(LOWORD(lParam), wParam);
        return 0;
    }
    if (Msg == WM_TASKBARCREATED) {
        // Every notice already waiting is answered by this one re-add: each add is a synchronous
        // call into the shell, and a shell that restarts over and over would otherwise be
        // answered once per restart, long after the last one. A program that is ending does not
        // come back to the new taskbar.
        TApplication::DiscardPosted(Wnd, WM_TASKBARCREATED);
        if (FVisible && !TApplication::Terminated()) Add();
        return 0;
    }
    return DefWindowProcW(Wnd, Msg, wParam, lParam);
}

void TTrayIcon::Click()
{
    Timeline::Mark("tray click");
    if (FOnClick) FOnClick(this);
}

void TTrayIcon::HandleCallback(WORD Event, WPARAM wParam)
{
    const bool AutoPopupMenu = FPopupMenu && FPopupMenu->AutoPopup();
    switch (Event) {
    case WM_CONTEXTMENU:
        // Version 4 puts the anchor in wParam as signed coordinates: monitors left of or above
        // the primary one have negative ones.
        if (AutoPopupMenu)
            PopupAt(static_cast<short>(LOWORD(wParam)), static_cast<short>(HIWORD(wParam)), FMenuSource.FromKeyboard(GetTickCount()));
        else
            Click();
        break;
    case WM_MOUSEMOVE:
    case NIN_POPUPOPEN:
        if (FOnPointerOver) FOnPointerOver(this);
        break;
    case WM_LBUTTONDOWN: FIsClicked = true; break;
    case WM_LBUTTONUP:
        // Only a release that belongs to a press on the icon is a click.
        if (FIsClicked && FOnClick) {
            Click();
            FIsClicked = false;
        }
        break;
    case WM_RBUTTONUP:
        // From Vista on the menu comes with WM_CONTEXTMENU instead, right after this.
        FMenuSource.RightButtonReleased(GetTickCount());
        if (Versions::IsWindowsVistaOrGreater()) break;
        if (AutoPopupMenu)
            PopupAtCursor();
        else
            Click();
        break;
    case NIN_KEYSELECT:
        if (FOnKeySelect)
            FOnKeySelect(this);
        else
            Click();
        break;
    case NIN_BALLOONUSERCLICK:
        FNotifyIconData.uFlags &= ~NIF_INFO;
        Send(NIM_MODIFY);
        if (FOnBalloonClick) FOnBalloonClick(this);
        break;
    default: break;
    }
}

void TTrayIcon::PopupAt(int X, int Y, bool FromKeyboard)
{
    // A click that arrives while the menu is open is handled inside the menu's own loop.
    if (FPopupMenu->IsOpen()) return;
    auto Down = [](int Key) { return (GetKeyState(Key) & 0x8000) != 0; };
    if (FOnPopupMenu) {
        TShiftState Shift;
        if (Down(VK_SHIFT)) Shift.Include(ssShift);
        if (Down(VK_MENU)) Shift.Include(ssAlt);
        if (Down(VK_CONTROL)) Shift.Include(ssCtrl);
        if (Down(VK_LBUTTON)) Shift.Include(ssLeft);
        if (Down(VK_RBUTTON)) Shift.Include(ssRight);
        if (Down(VK_MBUTTON)) Shift.Include(ssMiddle);
        FOnPopupMenu(this, Shift);
    }
    // Our thread must own the foreground, or the menu would not close on a click elsewhere.
    SetForegroundWindow(Handle());
    // Closed without a choice (Escape), the focus goes back to the notification area, as from
    // Windows' own menus there, unless the user clicked somewhere else.
    if (!FPopupMenu->Popup(X, Y, FromKeyboard) && TrayKeyboard::MayReturnFocus(Handle())) SetFucus();
}

void TTrayIcon::PopupAtCursor()
{
    POINT Cursor;
    if (GetCursorPos(&Cursor)) PopupAt(Cursor.x, Cursor.y);
}

RECT TTrayIcon::GetIconRect() const
{
    RECT Result{};
    if (IsShellWindows7) {
        using TGetRect = HRESULT(WINAPI*)(const NOTIFYICONIDENTIFIER*, RECT*);
        // Looked up at run time: shell32 exports it from Windows 7 on only.
        auto GetRect = FindProc<TGetRect>(GetModuleHandleW(L"shell32.dll"), "Shell_NotifyIconGetRect");
        NOTIFYICONIDENTIFIER Identifier{};
        Identifier.cbSize = sizeof(Identifier);
        Identifier.hWnd = Handle();
        Identifier.uID = FID;
        if (GetRect && GetRect(&Identifier, &Result) == S_OK) return Result;
    }
    const Tray::TTrayToolbars Toolbars = Tray::GetTrayToolbars();
    for (HWND Toolbar : {Toolbars.First, Toolbars.Second}) {
        if (Toolbar && GetIconRectFromToolbar(Toolbar, Result)) return Result;
    }
    HWND Overflow = Tray::GetOverflowWindow();
    HWND OverflowToolbar = Overflow ? FindWindowExW(Overflow, nullptr, L"ToolbarWindow32", nullptr) : nullptr;
    if (OverflowToolbar && GetIconRectFromToolbar(OverflowToolbar, Result)) return Result;
    return {};
}

bool TTrayIcon::IsProcess64Bit(HANDLE Process) const
{
    if (!IsWin64) return false;
    if (!FuncIsWow64Process) return true;
    BOOL Wow64 = FALSE;
    return FuncIsWow64Process(Process, &Wow64) && !Wow64;
}

namespace {

// Where the shell keeps what we look for, by the width of the shell's process.
struct TShellLayout {
    size_t ButtonSize;     // TBBUTTON
    size_t CommandOffset;  // TBBUTTON::idCommand
    size_t DataOffset;     // TBBUTTON::dwData
    size_t DataSize;
    size_t IconRecordSize; // the shell's record for each icon, at dwData
    size_t OwnerSize;      // its owner window, at offset 0
    size_t IdOffset;       // its icon ID
};

constexpr TShellLayout Shell64{32, 4, 16, 8, 32, 8, 8};
constexpr TShellLayout Shell32{20, 4, 12, 4, 24, 4, 4};

template <class T>
T ReadAt(const BYTE* Buffer, size_t Offset, size_t Size)
{
    T Value{};
    std::memcpy(&Value, Buffer + Offset, Size < sizeof(T) ? Size : sizeof(T));
    return Value;
}

} // namespace

// The toolbar belongs to the shell's process, so its buttons and their data are read from there.
bool TTrayIcon::GetIconRectFromToolbar(HWND Toolbar, RECT& Result) const
{
    DWORD ProcessId = 0;
    GetWindowThreadProcessId(Toolbar, &ProcessId);
    const auto Count = static_cast<int>(SendMessageW(Toolbar, TB_BUTTONCOUNT, 0, 0));
    if (Count <= 0) return false;
    TKernelHandle Process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_QUERY_INFORMATION, FALSE, ProcessId));
    if (!Process) return false;

    const TShellLayout& Layout = IsProcess64Bit(Process.Get()) ? Shell64 : Shell32;
    void* Remote = VirtualAllocEx(Process.Get(), nullptr, Layout.ButtonSize, MEM_COMMIT, PAGE_READWRITE);
    if (!Remote) return false;

    auto Read = [&](UINT64 Address, void* Into, size_t Size) {
        // A 32-bit program reaches only the low 4 GB of a 64-bit shell.
        return ReadProcessMemory(Process.Get(), reinterpret_cast<LPCVOID>(static_cast<UINT_PTR>(Address)), Into, Size, nullptr) != FALSE;
    };
    bool Found = false;
    RECT Button{};
    for (int I = 0; I < Count && !Found; ++I) {
        std::array<BYTE, 32> Record{};
        std::array<BYTE, 32> IconRecord{};
        if (!SendMessageW(Toolbar, TB_GETBUTTON, I, reinterpret_cast<LPARAM>(Remote))) continue;
        if (!Read(reinterpret_cast<UINT_PTR>(Remote), Record.data(), Layout.ButtonSize)) continue;
        const auto Command = ReadAt<INT32>(Record.data(), Layout.CommandOffset, 4);
        const auto Data = ReadAt<UINT64>(Record.data(), Layout.DataOffset, Layout.DataSize);
        if (!Read(Data, IconRecord.data(), Layout.IconRecordSize)) continue;
        const auto Owner = ReadAt<UINT_PTR>(IconRecord.data(), 0, Layout.OwnerSize);
        const auto Id = ReadAt<UINT32>(IconRecord.data(), Layout.IdOffset, 4);
        if (Owner != reinterpret_cast<UINT_PTR>(Handle()) || Id != FID) continue;
        if (!SendMessageW(Toolbar, TB_GETRECT, Command, reinterpret_cast<LPARAM>(Remote))) continue;
        Found = Read(reinterpret_cast<UINT_PTR>(Remote), &Button, sizeof(Button));
    }
    VirtualFreeEx(Process.Get(), Remote, 0, MEM_RELEASE);

    RECT Window;
    if (!Found || !GetWindowRect(Toolbar, &Window)) return false;
    // The button shrunk by one pixel on every side, in screen coordinates.
    Result = {Window.left + Button.left + 1, Window.top + Button.top + 1, Window.left + Button.right - 1,
              Window.top + Button.bottom - 1};
    return true;
}
