#include "Forms.Window.h"

namespace {

constexpr const wchar_t* OwnerProperty = L"Solvane.TWindow";

bool RegisterWindowClass(const std::wstring& ClassName, WNDPROC Proc) noexcept
{
    HINSTANCE Instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW Existing{};
    Existing.cbSize = sizeof(Existing);
    if (GetClassInfoExW(Instance, ClassName.c_str(), &Existing)) return true;

    WNDCLASSEXW Class{};
    Class.cbSize = sizeof(Class);
    Class.lpfnWndProc = Proc;
    Class.hInstance = Instance;
    Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    Class.lpszClassName = ClassName.c_str();
    return RegisterClassExW(&Class) != 0;
}

} // namespace

TWindow::~TWindow() { DestroyHandle(); }

TWindow* TWindow::FromHandle(HWND Wnd) noexcept
{
    return Wnd ? static_cast<TWindow*>(GetPropW(Wnd, OwnerProperty)) : nullptr;
}

bool TWindow::CreateHandle(const TCreateParams& Params) noexcept
{
    if (FHandle) return true;
    if (Params.SystemClass) {
        HWND Wnd = CreateWindowExW(Params.ExStyle, Params.ClassName.c_str(), Params.Caption.c_str(), Params.Style, 0, 0, 0,
                                   0, Params.Parent, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!Wnd) return false;
        FHandle = Wnd;
        SetWindowLongPtrW(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetPropW(Wnd, OwnerProperty, this);
        FClassProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StaticWndProc)));
        return true;
    }
    if (!RegisterWindowClass(Params.ClassName, &StaticWndProc)) return false;
    // StaticWndProc stores the handle in FHandle during WM_NCCREATE.
    CreateWindowExW(Params.ExStyle, Params.ClassName.c_str(), Params.Caption.c_str(), Params.Style, 0, 0, 0, 0,
                    Params.Parent, nullptr, GetModuleHandleW(nullptr), this);
    return FHandle != nullptr;
}

void TWindow::DestroyHandle() noexcept
{
    if (FHandle) DestroyWindow(FHandle);
}

LRESULT TWindow::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) noexcept
{
    return DefaultHandler(Msg, wParam, lParam);
}

LRESULT TWindow::DefaultHandler(UINT Msg, WPARAM wParam, LPARAM lParam) noexcept
{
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
    if (!Self) return DefWindowProcW(Wnd, Msg, wParam, lParam);

    LRESULT Result = Self->WndProc(Msg, wParam, lParam);
    if (Msg == WM_NCDESTROY) {
        RemovePropW(Wnd, OwnerProperty);
        SetWindowLongPtrW(Wnd, GWLP_USERDATA, 0);
        Self->FHandle = nullptr;
    }
    return Result;
}

TUtilityWindow::TUtilityWindow(THandler Handler) : FHandler(std::move(Handler))
{
    CreateHandle({.ClassName = L"TSolvaneUtilWindow", .Caption = L"", .Style = WS_POPUP, .ExStyle = WS_EX_TOOLWINDOW});
}

// Destroyed here, while FHandler still exists, rather than in the base destructor.
TUtilityWindow::~TUtilityWindow() { DestroyHandle(); }

LRESULT TUtilityWindow::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) noexcept
{
    return FHandler ? FHandler(Handle(), Msg, wParam, lParam) : DefaultHandler(Msg, wParam, lParam);
}
