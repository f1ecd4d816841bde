#pragma once
// The standard controls of the flyout: panels, labels, an image, a one-cell grid panel, check
// boxes and static text. Labels, check boxes and static text are Windows' own STATIC and BUTTON
// controls, so the keyboard and screen readers know them.
#include "Core.Handles.h"
#include "Forms.Controls.h"

// A container that paints its background in its colour; descendants add their own painting.
class TCustomPanel : public TControl {
public:
    explicit TCustomPanel(TControl* AParent);

protected:
    bool PaintsItself() const noexcept override { return true; }
    void Paint(HDC DC) override;
};

// One column and one row: every child is centred in the cell, inside its margins.
class TGridPanel : public TCustomPanel {
public:
    explicit TGridPanel(TControl* AParent);

protected:
    void AlignControls(RECT Area) override;
    // Every child sits in the cell, so any change of a child's size places it again.
    void ChildChanged(TControl*) override { Realign(); }
};

class TLabel : public TControl {
public:
    // Centred labels centre their single line both ways.
    TLabel(TControl* AParent, bool Centered = false);

protected:
    void Command(WORD Code) override;
};

// Shows a 32-bit bitmap with alpha, centred, and owns it.
class TImage : public TControl {
public:
    explicit TImage(TControl* AParent);
    HBITMAP Picture() const noexcept { return static_cast<HBITMAP>(FPicture.Get()); }
    void SetPicture(TGdiObject Bitmap);

protected:
    bool PaintsItself() const noexcept override { return true; }
    void Paint(HDC DC) override;
    LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

private:
    TGdiObject FPicture;
};

// A check box that checks itself when clicked. Setting Checked from code also raises OnClick,
// as a click would.
class TButtonCheckBox : public TControl {
public:
    explicit TButtonCheckBox(TControl* AParent);
    bool Checked() const noexcept;
    void SetChecked(bool Value);
    bool WordWrap() const noexcept { return FWordWrap; }

protected:
    void Command(WORD Code) override;
    void WindowMade() override;

private:
    bool FWordWrap = false;
    // The state while the window waits.
    bool FChecked = false;
};

// A static text that can take the keyboard focus; descendants paint it.
class TCustomStaticText : public TControl {
public:
    explicit TCustomStaticText(TControl* AParent);
    bool ShowAccelChar() const noexcept { return FShowAccelChar; }
    void SetShowAccelChar(bool Value) noexcept { FShowAccelChar = Value; }

protected:
    bool CanAutoSize(int& NewWidth, int& NewHeight) override;
    void Command(WORD Code) override;
    LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

private:
    bool FShowAccelChar = true;
};

// The size of a text in a font, as DrawTextW measures it from a proposed rectangle.
bool MeasureText(HWND Window, HFONT Font, const std::wstring& Text, UINT Format, SIZE& Size);
// The same in a control's font, on the screen while the control's window waits.
bool MeasureText(TControl& Control, const std::wstring& Text, UINT Format, SIZE& Size);
