#pragma once
// A top-level form. Each form class registers its own window class name, by which another
// process can find it.
#include "Forms.Window.h"

class TForm : public TWindow {
public:
    ~TForm() override;

    std::wstring Caption() const;
    void SetCaption(const std::wstring& Value);

    bool Visible() const noexcept;
    void Show() noexcept;
    void Hide() noexcept;
    // Asks the form to close the way the user would; the application's main form ends the loop.
    void Close() noexcept;

protected:
    explicit TForm(const std::wstring& ClassName);

    LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) noexcept override;
};
