#include "Forms.Forms.h"

#include "Forms.Application.h"

TForm::TForm(const std::wstring& ClassName)
{
    DWORD ExStyle = TApplication::MainFormOnTaskBar() ? WS_EX_APPWINDOW : 0;
    CreateHandle({.ClassName = ClassName, .Caption = L"", .Style = WS_OVERLAPPEDWINDOW, .ExStyle = ExStyle});
}

TForm::~TForm() { DestroyHandle(); }

std::wstring TForm::Caption() const
{
    std::wstring Text(static_cast<size_t>(GetWindowTextLengthW(Handle())) + 1, L'\0');
    Text.resize(static_cast<size_t>(GetWindowTextW(Handle(), Text.data(), static_cast<int>(Text.size()))));
    return Text;
}

void TForm::SetCaption(const std::wstring& Value) { SetWindowTextW(Handle(), Value.c_str()); }

bool TForm::Visible() const noexcept { return IsWindowVisible(Handle()) != FALSE; }

void TForm::Show() noexcept { ShowWindow(Handle(), SW_SHOW); }

void TForm::Hide() noexcept { ShowWindow(Handle(), SW_HIDE); }

void TForm::Close() noexcept { SendMessageW(Handle(), WM_CLOSE, 0, 0); }

LRESULT TForm::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) noexcept
{
    if (Msg == WM_CLOSE) {
        // A closed form is only hidden; closing the main form ends the application.
        Hide();
        if (TApplication::MainForm() == this) TApplication::Terminate();
        return 0;
    }
    return TWindow::WndProc(Msg, wParam, lParam);
}
