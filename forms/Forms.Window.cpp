/*
 * Ties a Win32 window to a TWindow object and sends its messages to the object's virtual WndProc.
 * CreateHandle either registers a class that uses StaticWndProc or creates a system control and
 * puts StaticWndProc in front of its procedure. From then on StaticWndProc finds the object in the
 * window's user data, and DefaultHandler passes on what the object leaves alone. WM_NCDESTROY
 * undoes the tie, so FHandle is null again once the window is gone. TUtilityWindow hands its
 * messages to a function instead of an override.
 */
#include "Forms.Window.h"

#include <cwchar>

#include "Forms.Application.h"

namespace {

// FromHandle looks for this property rather than the user data, which a window without a TWindow
// may use for something else.
constexpr const wchar_t* OwnerProperty = L"Solvane.TWindow";

bool RegisterWindowClass(const std::wstring& ClassName, WNDPROC Proc) noexcept
{
    HINSTANCE Instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW Existing{};
    Existing.cbSize = sizeof(Existing);
    // A class stays registered for the life of the process, so the second window of a class finds
    // it here; registering it again would fail.
    if (GetClassInfoExW(Instance, ClassName.c_str(), &Existing)) return true;

    WNDCLASSEXW Class{};
    Class.cbSize = sizeof(Class);
    Class.lpfnWndProc = Proc;
    Class.hInstance = Instance;
    Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Windows expects a system colour index plus one here, so that index 0 is not taken for no
    // brush.
    Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    Class.lpszClassName = ClassName.c_str();
    return RegisterClassExW(&Class) != 0;
}

[[noreturn]] void RaiseWindowError(const std::wstring& ClassName, DWORD Error)
{
    // Class names of this program and of Windows' controls are plain ASCII.
    const std::string Name(ClassName.begin(), ClassName.end());
    throw EWindowError("Windows could not create a window of the class " + Name + " (error " + std::to_string(Error) + ").");
}

// A plain function: the 32-bit build's callbacks are stdcall, which no lambda converts to.
BOOL CALLBACK TellColourChange(HWND Child, LPARAM)
{
    SendMessageW(Child, WM_SYSCOLORCHANGE, 0, 0);
    // FALSE would end the enumeration at this child.
    return TRUE;
}

} // namespace

// Windows sends WM_SYSCOLORCHANGE to top-level windows only. EnumChildWindows also visits the
// children of children, so no recursion is needed.
void ForwardColourChange(HWND TopLevel) noexcept { EnumChildWindows(TopLevel, &TellColourChange, 0); }

size_t ReadableBytes(const void* Address) noexcept
{
    MEMORY_BASIC_INFORMATION Memory{};
    if (!Address || VirtualQuery(Address, &Memory, sizeof(Memory)) != sizeof(Memory) || Memory.State != MEM_COMMIT) return 0;
    const DWORD Readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    // Protect can carry modifier bits beside the access value, hence the bit test. Touching a
    // guard page raises an exception, so it counts as unreadable.
    if (!(Memory.Protect & Readable) || (Memory.Protect & PAGE_GUARD)) return 0;
    // The count runs from Address to the end of its region: for 0x10010 in a region at 0x10000 of
    // 0x2000 bytes it is 0x1FF0. Readable memory in a following region is not counted.
    const auto End = static_cast<const BYTE*>(Memory.BaseAddress) + Memory.RegionSize;
    return static_cast<size_t>(End - static_cast<const BYTE*>(Address));
}

bool MessageTextIs(LPARAM lParam, const wchar_t* Expected) noexcept
{
    const auto* Text = reinterpret_cast<const wchar_t*>(lParam);
    // The terminator is compared too, so a longer text that merely starts with Expected does not
    // match. For "abc" this takes 4 characters, or 8 bytes, which must be readable before wmemcmp
    // runs.
    const size_t Size = std::wcslen(Expected) + 1;
    return ReadableBytes(Text) >= Size * sizeof(wchar_t) && std::wmemcmp(Text, Expected, Size) == 0;
}

// By now the derived parts are gone and messages reach TWindow::WndProc. A class that must see its
// own WM_DESTROY has to call DestroyHandle in its own destructor.
TWindow::~TWindow() { DestroyHandle(); }

TWindow* TWindow::FromHandle(HWND Wnd) noexcept
{
    return Wnd ? static_cast<TWindow*>(GetPropW(Wnd, OwnerProperty)) : nullptr;
}

void TWindow::CreateHandle(const TCreateParams& Params)
{
    if (FHandle) return;
    if (Params.SystemClass) {
        HWND Wnd = CreateWindowCall(Params.ExStyle, Params.ClassName.c_str(), Params.Caption.c_str(), Params.Style, 0, 0, 0, 0,
                                    Params.Parent, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!Wnd) RaiseWindowError(Params.ClassName, GetLastError());
        FHandle = Wnd;
        // The object must be findable before the procedure is replaced, as StaticWndProc may be
        // called from then on. Messages sent during creation have gone to the control's own
        // procedure.
        SetWindowLongPtrW(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetPropW(Wnd, OwnerProperty, this);
        FClassProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StaticWndProc)));
        return;
    }
    if (!RegisterWindowClass(Params.ClassName, &StaticWndProc)) RaiseWindowError(Params.ClassName, GetLastError());
    // StaticWndProc stores the handle in FHandle during WM_NCCREATE.
    CreateWindowCall(Params.ExStyle, Params.ClassName.c_str(), Params.Caption.c_str(), Params.Style, 0, 0, 0, 0, Params.Parent, nullptr,
                     GetModuleHandleW(nullptr), this);
    // FHandle also tells of a late failure: if WM_CREATE refuses the window, WM_NCDESTROY has
    // cleared it again.
    if (!FHandle) RaiseWindowError(Params.ClassName, GetLastError());
}

void TWindow::DestroyHandle() noexcept
{
    // WM_NCDESTROY clears FHandle during this call, so calling again does nothing. DestroyWindow
    // works only on the thread that created the window.
    if (FHandle) DestroyWindow(FHandle);
}

LRESULT TWindow::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return DefaultHandler(Msg, wParam, lParam);
}

LRESULT TWindow::DefaultHandler(UINT Msg, WPARAM wParam, LPARAM lParam) noexcept
{
    // FClassProc is set only for system controls, whose drawing and keyboard handling live in that
    // procedure.
    return FClassProc ? CallWindowProcW(FClassProc, FHandle, Msg, wParam, lParam) : DefWindowProcW(FHandle, Msg, wParam, lParam);
}

LRESULT CALLBACK TWindow::StaticWndProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) noexcept
{
    if (Msg == WM_NCCREATE) {
        auto* Self = static_cast<TWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        Self->FHandle = Wnd;
        SetWindowLongPtrW(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Self));
        SetPropW(Wnd, OwnerProperty, Self);
    }
    auto* Self = reinterpret_cast<TWindow*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
    // Some messages, such as WM_GETMINMAXINFO, can come before WM_NCCREATE, when no object is
    // known yet.
    if (!Self) return DefWindowProcW(Wnd, Msg, wParam, lParam);

    // Where every message enters the program's own code: an error stops at this message.
    LRESULT Result = 0;
    try {
        Result = Self->WndProc(Msg, wParam, lParam);
    } catch (...) {
        // Nothing of the default handling either: for WM_CLOSE it would destroy the window.
        TApplication::HandleException();
    }
    // The last message a window gets. The tie is cut after WndProc so that it can still use the
    // handle, and the object must therefore outlive its handling of this message.
    if (Msg == WM_NCDESTROY) {
        RemovePropW(Wnd, OwnerProperty);
        SetWindowLongPtrW(Wnd, GWLP_USERDATA, 0);
        Self->FHandle = nullptr;
    }
    return Result;
}

TUtilityWindow::TUtilityWindow(THandler Handler) : FHandler(std::move(Handler))
{
    // Never made visible, but a top-level window, so it gets broadcast messages that a
    // message-only window would miss. FHandler is already set and can be called before the
    // constructor returns.
    CreateHandle({.ClassName = L"TSolvaneUtilWindow", .Caption = L"", .Style = WS_POPUP, .ExStyle = WS_EX_TOOLWINDOW});
}

// Destroyed here, while FHandler still exists, rather than in the base destructor.
TUtilityWindow::~TUtilityWindow() { DestroyHandle(); }

LRESULT TUtilityWindow::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // A handler must pass on what it does not use, creation messages included: returning 0 for
    // WM_NCCREATE makes CreateHandle fail.
    return FHandler ? FHandler(Handle(), Msg, wParam, lParam) : DefaultHandler(Msg, wParam, lParam);
}
