#pragma once
// A top-level form. Each form class registers its own window class name, by which another
// process can find it. Forms are built at the design resolution of 96 pixels per inch and
// scaled to the screen's when their construction is complete.
#include <memory>

#include "Forms.Controls.h"

class TForm : public TControl {
public:
    ~TForm() override;

    std::wstring Caption() const { return Text(); }
    void SetCaption(const std::wstring& Value) { SetText(Value); }

    // Whether the window is on the screen (the form's own visible flag follows it).
    bool Showing() const noexcept;
    void Show() noexcept;
    void Hide() noexcept;
    // Asks the form to close the way the user would; the application's main form ends the loop.
    void Close() noexcept;

    bool KeyPreview() const noexcept { return FKeyPreview; }
    void SetKeyPreview(bool Value) noexcept { FKeyPreview = Value; }
    int PixelsPerInch() const noexcept { return FPixelsPerInch; }

    void SetOnCreate(TNotifyEvent Value) { FOnCreate = std::move(Value); }
    void SetOnActivate(TNotifyEvent Value) { FOnActivate = std::move(Value); }
    void SetOnDeactivate(TNotifyEvent Value) { FOnDeactivate = std::move(Value); }

    // The step after construction: scales to the screen and runs OnCreate.
    virtual void AfterConstruction();

    // Gives the form of the message's window the first look at a key when it previews keys;
    // true when the form took the key.
    static bool PreviewKey(const MSG& Msg);

protected:
    TForm(const std::wstring& ClassName, int ClientWidth, int ClientHeight, DWORD Style = WS_OVERLAPPEDWINDOW, DWORD ExStyle = 0);

    // Key handlers; setting Key to 0 takes the key away from everyone else.
    virtual void KeyDown(WORD& Key, TShiftState Shift);
    virtual void KeyPress(wchar_t& Key);
    virtual void DoCreate();
    void Activated(bool Active);
    void SetPixelsPerInch(int Value) noexcept { FPixelsPerInch = Value; }

    RECT ClientRect() const override;
    void SetClientSize(int ClientWidth, int ClientHeight) override;
    LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

private:
    static TShiftState KeyShiftState();

    bool FKeyPreview = false;
    int FPixelsPerInch = 96;
    TNotifyEvent FOnCreate;
    TNotifyEvent FOnActivate;
    TNotifyEvent FOnDeactivate;
};

// Creates a form and completes its construction.
template <class TFormClass, class... TArgs>
std::unique_ptr<TFormClass> NewForm(TArgs&&... Args)
{
    auto Form = std::make_unique<TFormClass>(std::forward<TArgs>(Args)...);
    Form->AfterConstruction();
    return Form;
}
