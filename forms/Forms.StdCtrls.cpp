/*
 * Wraps Windows' STATIC and BUTTON controls and some self-painted windows as controls that share
 * one click event. Constructors describe the window to CreateControl; a check state set before the
 * window exists is kept in the object and applied by WindowMade. Notification codes from the
 * system controls arrive in Command, which passes a click on to Click, while TImage takes the
 * mouse message itself. MeasureText gives static text the size it needs to fit its caption.
 */
#include "Forms.StdCtrls.h"

#include <algorithm>

#include "Forms.Themes.h"

TCustomPanel::TCustomPanel(TControl* AParent) : TControl(AParent)
{
    // WS_CLIPCHILDREN keeps the fill in Paint from covering the children, and WS_EX_CONTROLPARENT
    // lets Tab navigation go into them.
    CreateControl({.ClassName = L"TPanel", .Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS, .ExStyle = WS_EX_CONTROLPARENT});
}

void TCustomPanel::Paint(HDC DC)
{
    const RECT Client = ClientRect();
    FillRect(DC, &Client, ColorBrush());
}

TGridPanel::TGridPanel(TControl* AParent) : TCustomPanel(AParent) {}

void TGridPanel::AlignControls(RECT Area)
{
    for (TControl* Child : Controls()) {
        if (!Child->Visible()) continue;
        const TSpacing& M = Child->Margins();
        const LONG Left = Area.left + M.Left, Top = Area.top + M.Top;
        // With an area from 0 to 200, margins of 10 and 30 and a child 100 wide, the cell starts
        // at 10 and is 160 wide, so the child goes to 10 + (160 - 100) / 2 = 40. A child wider
        // than the cell sticks out on both sides.
        const LONG Width = Area.right - M.Right - Left, Height = Area.bottom - M.Bottom - Top;
        Child->SetBounds(Left + (Width - Child->Width()) / 2, Top + (Height - Child->Height()) / 2, Child->Width(), Child->Height());
    }
}

TLabel::TLabel(TControl* AParent, bool Centered) : TControl(AParent)
{
    // Without SS_NOTIFY a STATIC control sends no STN_CLICKED, and Command would have nothing to
    // pass on.
    CreateControl({.ClassName = L"STATIC",
                   .Style = static_cast<DWORD>(SS_NOTIFY | (Centered ? SS_CENTER | SS_CENTERIMAGE : SS_LEFT)),
                   .SystemClass = true});
}

void TLabel::Command(WORD Code)
{
    if (Code == STN_CLICKED) Click();
}

TImage::TImage(TControl* AParent) : TControl(AParent) { CreateControl({.ClassName = L"TImage"}); }

void TImage::SetPicture(TGdiObject Bitmap)
{
    FPicture = std::move(Bitmap);
    Invalidate();
}

// Transparent: the parent's background shows around and through the picture.
void TImage::Paint(HDC DC)
{
    const RECT Client = ClientRect();
    // Comes before the picture test, so an empty image still shows the parent's background.
    DrawParentBackground(Handle(), DC, Client);
    BITMAP Info{};
    if (!FPicture || !GetObjectW(FPicture.Get(), sizeof(Info), &Info)) return;
    HDC Source = CreateCompatibleDC(DC);
    HGDIOBJ Old = SelectObject(Source, FPicture.Get());
    // The constant alpha of 255 leaves the blending to each pixel's own alpha; AC_SRC_ALPHA
    // expects colours already multiplied by it.
    const BLENDFUNCTION Blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(DC, (Client.right - Info.bmWidth) / 2, (Client.bottom - Info.bmHeight) / 2, Info.bmWidth, Info.bmHeight, Source, 0,
               0, Info.bmWidth, Info.bmHeight, Blend);
    // The picture must be out of the DC before it can be selected into another one or deleted.
    SelectObject(Source, Old);
    DeleteDC(Source);
}

LRESULT TImage::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (Msg == WM_LBUTTONUP) {
        Click();
        return 0;
    }
    return TControl::WndProc(Msg, wParam, lParam);
}

TButtonCheckBox::TButtonCheckBox(TControl* AParent) : TControl(AParent)
{
    CreateControl({.ClassName = L"BUTTON", .Style = BS_AUTOCHECKBOX | WS_TABSTOP, .SystemClass = true});
}

bool TButtonCheckBox::Checked() const noexcept
{
    // Once the window exists the button itself holds the state, since it changes it on a click
    // without telling FChecked.
    return HandleAllocated() ? SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED : FChecked;
}

void TButtonCheckBox::SetChecked(bool Value)
{
    if (Value == Checked()) return;
    if (HandleAllocated())
        SendMessageW(Handle(), BM_SETCHECK, Value ? BST_CHECKED : BST_UNCHECKED, 0);
    else
        FChecked = Value;
    // BM_SETCHECK sends no BN_CLICKED, so the click is raised here. The test for an unchanged
    // value above also stops a click handler that sets the same value again from recursing.
    Click();
}

void TButtonCheckBox::WindowMade()
{
    // Sent straight to the button: going through SetChecked would raise a click for a state that
    // was set earlier.
    if (FChecked) SendMessageW(Handle(), BM_SETCHECK, BST_CHECKED, 0);
}

void TButtonCheckBox::Command(WORD Code)
{
    // BS_AUTOCHECKBOX has already switched the state when this code arrives, so a click handler
    // reads the new one from Checked.
    if (Code == BN_CLICKED) Click();
}

TCustomStaticText::TCustomStaticText(TControl* AParent) : TControl(AParent)
{
    CreateControl({.ClassName = L"STATIC", .Style = SS_NOTIFY | WS_TABSTOP, .SystemClass = true});
    SetAutoSize(true);
}

bool MeasureText(HWND Window, HFONT Font, const std::wstring& Text, UINT Format, SIZE& Size)
{
    HDC DC = GetDC(Window);
    if (!DC) return false;
    HGDIOBJ Old = SelectObject(DC, Font);
    // The incoming size is the proposal: its width is where DrawTextW breaks lines if Format has
    // DT_WORDBREAK. DT_CALCRECT only adjusts the rectangle and draws nothing.
    RECT Rect{0, 0, Size.cx, Size.cy};
    const bool Measured = DrawTextW(DC, Text.c_str(), static_cast<int>(Text.size()), &Rect, Format | DT_CALCRECT) != 0;
    SelectObject(DC, Old);
    ReleaseDC(Window, DC);
    // After a failure Size still holds the proposal, so callers must look at the result first.
    if (Measured) Size = {Rect.right - Rect.left, Rect.bottom - Rect.top};
    return Measured;
}

bool MeasureText(TControl& Control, const std::wstring& Text, UINT Format, SIZE& Size)
{
    return MeasureText(Control.HandleIfMade(), Control.Font().Handle(), Text, Format, Size);
}

bool TCustomStaticText::CanAutoSize(int& NewWidth, int& NewHeight)
{
    SIZE Size{NewWidth, NewHeight};
    const UINT Format = DT_SINGLELINE | (FShowAccelChar ? 0 : DT_HIDEPREFIX);
    if (!MeasureText(*this, Text(), Format, Size)) return false;
    NewWidth = Size.cx;
    NewHeight = Size.cy;
    return true;
}

void TCustomStaticText::Command(WORD Code)
{
    if (Code == STN_CLICKED) Click();
}

LRESULT TCustomStaticText::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // Characters reach the text itself, so that it can act on Space.
    if (Msg == WM_GETDLGCODE) return DLGC_WANTCHARS;
    return TControl::WndProc(Msg, wParam, lParam);
}
