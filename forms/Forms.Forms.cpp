#include "Forms.Forms.h"

#include "Forms.Application.h"

namespace {

int ScreenPixelsPerInch()
{
    HDC Screen = GetDC(nullptr);
    const int Result = GetDeviceCaps(Screen, LOGPIXELSY);
    ReleaseDC(nullptr, Screen);
    return Result > 0 ? Result : 96;
}

} // namespace

TForm::TForm(const std::wstring& ClassName, int ClientWidth, int ClientHeight, DWORD Style, DWORD ExStyle) : TControl(nullptr)
{
    Font() = TFont(L"Segoe UI", -12);
    if (TApplication::MainFormOnTaskBar()) ExStyle |= WS_EX_APPWINDOW;
    // Tab and arrow keys move between the controls, as in a dialog.
    CreateControl({.ClassName = ClassName, .Caption = L"", .Style = Style, .ExStyle = ExStyle | WS_EX_CONTROLPARENT});
    SetClientSize(ClientWidth, ClientHeight);
    // Laid out once, when construction is complete: until then each control that is placed,
    // sized or captioned would resize the window again.
    DisableAlign();
}

TForm::~TForm() { DestroyHandle(); }

void TForm::AfterConstruction()
{
    const int Screen = ScreenPixelsPerInch();
    if (Screen != FPixelsPerInch) {
        ScaleForPPI(Screen, FPixelsPerInch);
        FPixelsPerInch = Screen;
    }
    DoCreate();
    EnableAlign();
}

void TForm::DoCreate()
{
    if (FOnCreate) FOnCreate(this);
}

bool TForm::Showing() const noexcept { return IsWindowVisible(Handle()) != FALSE; }

void TForm::Show() noexcept { ShowWindow(Handle(), SW_SHOW); }

void TForm::Hide() noexcept { ShowWindow(Handle(), SW_HIDE); }

void TForm::Close() noexcept { SendMessageW(Handle(), WM_CLOSE, 0, 0); }

RECT TForm::ClientRect() const
{
    RECT Client{};
    GetClientRect(Handle(), &Client);
    return Client;
}

void TForm::SetClientSize(int ClientWidth, int ClientHeight)
{
    RECT Frame{0, 0, ClientWidth, ClientHeight};
    AdjustWindowRectEx(&Frame, static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_EXSTYLE)));
    SetBounds(Left(), Top(), Frame.right - Frame.left, Frame.bottom - Frame.top);
    // A style without a sizing frame may still round the client area; ask the window itself.
    const RECT Client = ClientRect();
    if (Client.bottom != ClientHeight || Client.right != ClientWidth)
        SetBounds(Left(), Top(), Width() + ClientWidth - Client.right, Height() + ClientHeight - Client.bottom);
}

TShiftState TForm::KeyShiftState()
{
    TShiftState Shift;
    if (GetKeyState(VK_SHIFT) < 0) Shift.Include(ssShift);
    if (GetKeyState(VK_MENU) < 0) Shift.Include(ssAlt);
    if (GetKeyState(VK_CONTROL) < 0) Shift.Include(ssCtrl);
    return Shift;
}

void TForm::KeyDown(WORD&, TShiftState) {}

void TForm::KeyPress(wchar_t&) {}

void TForm::Activated(bool Active)
{
    const TNotifyEvent& Event = Active ? FOnActivate : FOnDeactivate;
    if (Event) Event(this);
}

bool TForm::PreviewKey(const MSG& Msg)
{
    if (Msg.message != WM_KEYDOWN && Msg.message != WM_SYSKEYDOWN && Msg.message != WM_CHAR) return false;
    auto* Form = dynamic_cast<TForm*>(TControl::FromHandle(GetAncestor(Msg.hwnd, GA_ROOT)));
    // The form's own keys reach its window procedure anyway.
    if (!Form || !Form->FKeyPreview || Msg.hwnd == Form->Handle()) return false;
    if (Msg.message == WM_CHAR) {
        auto Key = static_cast<wchar_t>(Msg.wParam);
        Form->KeyPress(Key);
        return Key == 0;
    }
    auto Key = static_cast<WORD>(Msg.wParam);
    Form->KeyDown(Key, KeyShiftState());
    return Key == 0;
}

LRESULT TForm::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam)
{
    switch (Msg) {
    case WM_CLOSE:
        // A closed form is only hidden; closing the main form ends the application.
        Hide();
        if (TApplication::MainForm() == this) TApplication::Terminate();
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        auto Key = static_cast<WORD>(wParam);
        KeyDown(Key, KeyShiftState());
        if (Key == 0) return 0;
        break;
    }
    case WM_CHAR: {
        auto Key = static_cast<wchar_t>(wParam);
        KeyPress(Key);
        if (Key == 0) return 0;
        break;
    }
    case WM_SYSCOLORCHANGE: ForwardColourChange(Handle()); break;
    // The controls' windows that wait are made before the form first shows, so that it shows
    // with them (a show by SetWindowPos comes without WM_SHOWWINDOW).
    case WM_SHOWWINDOW:
        if (wParam)
            MakeWaitingWindows();
        else
            EndMouseTracking(Handle());
        break;
    case WM_WINDOWPOSCHANGING:
        if (ReadableBytes(reinterpret_cast<const void*>(lParam)) >= sizeof(WINDOWPOS) &&
            (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW))
            MakeWaitingWindows();
        break;
    default: break;
    }
    return TControl::WndProc(Msg, wParam, lParam);
}
