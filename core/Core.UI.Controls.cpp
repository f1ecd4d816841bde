/*
 * Adds behaviour to the form, panel, check box and static text base classes: a system message font
 * on Windows XP, edge lines, a padded and self-sizing caption, and a text that can act as a link.
 * The static text paints with a second font, FLinkFont, which is rebuilt from the control's own
 * font and from the focus, hover and link state whenever one of them changes. Input reaches it
 * through WndProc, which passes on to the base class whatever it does not answer itself.
 */
#include "Core.UI.Controls.h"

#include <algorithm>

#include "Core.Accessibility.h"
#include "Core.Language.h"
#include "Forms.Themes.h"

#include "Versions.Helpers.h"

TCompatibleForm::TCompatibleForm(const std::wstring& ClassName, int ClientWidth, int ClientHeight)
    : TForm(ClassName, ClientWidth, ClientHeight, WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW | WS_EX_TOPMOST)
{
    if (Versions::IsWindowsVistaOrGreater()) return;
    // The record as Windows XP knows it, without iPaddedBorderWidth.
    NONCLIENTMETRICSW Metrics{};
    // With the full size the call would fail on Windows XP, and the form would keep the font it
    // has.
    Metrics.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, Metrics.cbSize, &Metrics, 0)) Font().Assign(Metrics.lfMessageFont);
}

void TCompatibleForm::AfterConstruction()
{
    TForm::AfterConstruction();
    // Set only once the base step has returned, so whatever that step triggers runs before the
    // flag is true.
    FWindowCreated = true;
}

namespace Core::UI::Controls {

void TPanel::SetShape(TPanelShape Value)
{
    if (Value == FShape) return;
    FShape = Value;
    Invalidate();
}

void TPanel::SetShapeColor(TColor Value)
{
    if (Value == FShapeColor) return;
    FShapeColor = Value;
    Invalidate();
}

void TPanel::Paint(HDC DC) { PaintShape(DC); }

void TPanel::PaintShape(HDC DC)
{
    TCustomPanel::Paint(DC);
    if (FShape == psNone) return;
    const int W = Width(), H = Height();
    POINT From{}, To{};
    switch (FShape) {
    case psTopLine: From = {0, 0}, To = {W, 0}; break;
    // LineTo leaves out its end point, so W as the end still paints pixel W - 1, while the line
    // itself must lie at H - 1 to be inside. In a panel of 200 by 30 it runs from (0, 29) to (200,
    // 29) and covers x from 0 to 199.
    case psBottomLine: From = {0, H - 1}, To = {W, H - 1}; break;
    case psLeftLine: From = {0, 0}, To = {0, H}; break;
    case psRightLine: From = {W - 1, 0}, To = {W - 1, H}; break;
    case psNone: break;
    }
    TGdiObject Pen(CreatePen(PS_SOLID, 1, ColorToRGB(FShapeColor)));
    HGDIOBJ Old = SelectObject(DC, Pen.Get());
    MoveToEx(DC, From.x, From.y, nullptr);
    LineTo(DC, To.x, To.y);
    // The pen has to leave the DC before it is deleted, as GDI does not delete a pen that is still
    // selected.
    SelectObject(DC, Old);
}

void TCheckBox::SetAdditionalSpace(bool Value)
{
    if (Value == FAdditionalSpace) return;
    // While the flag is on, the stored text has one blank on each side: "Wide" is held as " Wide
    // ", and substr(1, 4) brings it back. The early return above keeps a repeated call from adding
    // or cutting blanks twice.
    const std::wstring Stored = Text();
    FAdditionalSpace = Value;
    if (Value)
        SetText(L" " + Stored + L" ");
    else
        SetText(Stored.size() >= 2 ? Stored.substr(1, Stored.size() - 2) : std::wstring());
}

// Returns the text as SetCaption received it. Text() still holds the blanks, and PreferredSize
// measures them too.
std::wstring TCheckBox::Caption() const
{
    const std::wstring Stored = Text();
    if (!FAdditionalSpace) return Stored;
    return Stored.size() >= 2 ? Stored.substr(1, Stored.size() - 2) : std::wstring();
}

void TCheckBox::SetCaption(const std::wstring& Value) { SetText(FAdditionalSpace ? L" " + Value + L" " : Value); }

void TCheckBox::SetAutoSize(bool Value)
{
    SetAutoSizeFlag(Value);
    int NewWidth = Width(), NewHeight = Height();
    // The right and bottom edges stay where they are: a box at left 10 and 100 wide that shrinks
    // to 80 moves to left 30.
    if (CanAutoSize(NewWidth, NewHeight))
        SetBounds(Left() + Width() - NewWidth, Top() + Height() - NewHeight, NewWidth, NewHeight);
}

// Measures the font selected in the DC, so the caller must select the control's font first; 0 when
// the metrics cannot be read.
int CheckBoxCaptionGap(HDC DC) noexcept
{
    TEXTMETRICW Metrics{};
    return GetTextMetricsW(DC, &Metrics) ? Metrics.tmAveCharWidth : 0;
}

std::optional<SIZE> TCheckBox::PreferredSize()
{
    SIZE Size{Width(), Height()};
    const UINT Format = DT_CENTER | DT_VCENTER | DT_HIDEPREFIX | (WordWrap() ? DT_WORDBREAK : 0);
    if (!MeasureText(*this, Text(), Format, Size)) return std::nullopt;
    HWND Window = HandleIfMade();
    // For a null window this is the screen's DC, and ReleaseDC takes it back with the same null.
    HDC DC = GetDC(Window);
    HGDIOBJ Old = SelectObject(DC, Font().Handle());
    const int Gap = CheckBoxCaptionGap(DC);
    SelectObject(DC, Old);
    ReleaseDC(Window, DC);
    // Mark, gap and text stand side by side, so widths add up, while the height is the larger of
    // the two. Without padding, a text of 60 by 13, a mark of 15 by 15 and a gap of 6 give 81 by
    // 15.
    return SIZE{Size.cx + Padding().Left + Padding().Right + GetSystemMetrics(SM_CXMENUCHECK) + Gap,
                std::max(static_cast<int>(Size.cy) + Padding().Top + Padding().Bottom, GetSystemMetrics(SM_CYMENUCHECK))};
}

// Writes both sizes or neither: after false the caller's values are unchanged.
bool TCheckBox::CanAutoSize(int& NewWidth, int& NewHeight)
{
    if (!AutoSize()) return false;
    const std::optional<SIZE> Size = PreferredSize();
    if (!Size) return false;
    NewWidth = Size->cx;
    NewHeight = Size->cy;
    return true;
}

namespace {

// The name assistive technology gives the link's action.
constexpr UINT LinkOpenText = 600;

// WM_GETDLGCODE carries a null message when the dialog asks in general and not about one key,
// hence the first test.
bool IsEnterKey(const MSG* Message) noexcept { return Message && Message->message == WM_KEYDOWN && Message->wParam == VK_RETURN; }

} // namespace

TStaticText::TStaticText(TControl* AParent) : TCustomStaticText(AParent), FLinkFont(Font())
{
    // Changes to the link font repaint the control, so the code that recolours or underlines it
    // need not.
    FLinkFont.SetOnChange([this] { Invalidate(); });
}

void TStaticText::SetLinkMode(bool Value)
{
    // The hand cursor follows LinkMode through WM_SETCURSOR.
    FLinkMode = Value;
    RefreshLinkFont();
}

// The colour is the same in both states; only the underline shows that the link is hot.
TColor TStaticText::GetLinkColor(bool) { return clHotLight; }

// Focus and hover count alike, so a focused link stays underlined when the mouse leaves.
void TStaticText::RefreshLinkFont() { UpdateLinkFont(FFocused || FMouseHovered); }

void TStaticText::UpdateLinkFont(bool Hot)
{
    if (Enabled() && FLinkMode) {
        FLinkFont.SetColor(GetLinkColor(Hot));
        FLinkFont.SetStyle(Hot ? fsUnderline : 0);
    } else {
        // Taking over the whole font also removes the colour and underline left from link mode.
        FLinkFont = Font();
    }
}

void TStaticText::FontChanged()
{
    TCustomStaticText::FontChanged();
    // Copied first, because in link mode UpdateLinkFont sets only colour and style, and a new face
    // or size would not reach the link.
    FLinkFont = Font();
    RefreshLinkFont();
}

void TStaticText::MouseEnter()
{
    TCustomStaticText::MouseEnter();
    // Recorded even when disabled or outside link mode, so that a later SetLinkMode finds the
    // right state.
    FMouseHovered = true;
    if (Enabled() && FLinkMode) RefreshLinkFont();
}

void TStaticText::MouseLeave()
{
    TCustomStaticText::MouseLeave();
    FMouseHovered = false;
    if (Enabled() && FLinkMode) RefreshLinkFont();
}

// The parent's background, themed or not, shows behind the text, which is always centred.
void TStaticText::Paint(HDC DC)
{
    RECT Rect{0, 0, Width(), Height()};
    DrawParentBackground(Handle(), DC, Rect);
    SetBkMode(DC, TRANSPARENT);
    HGDIOBJ OldFont = SelectObject(DC, FLinkFont.Handle());
    const COLORREF OldColor = SetTextColor(DC, ColorToRGB(FLinkFont.Color()));
    const std::wstring Caption = Text();
    DrawTextW(DC, Caption.c_str(), static_cast<int>(Caption.size()), &Rect,
              DT_SINGLELINE | DT_VCENTER | DT_CENTER | (ShowAccelChar() ? 0 : DT_HIDEPREFIX));
    SelectObject(DC, OldFont);
    SetTextColor(DC, OldColor);
    if (FFocused && !FHideFocus) DrawFocusRect(DC, &Rect);
}

LRESULT TStaticText::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam)
{
    switch (Msg) {
    case WM_SETCURSOR:
        if (FLinkMode && LOWORD(lParam) == HTCLIENT) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            // Returning TRUE ends the handling here; the default would set the class cursor again.
            return TRUE;
        }
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The flag changes before RefreshLinkFont reads it, and the base class still gets the
        // message afterwards.
        FFocused = Msg == WM_SETFOCUS;
        RefreshLinkFont();
        Invalidate();
        break;
    // A link opens with Enter as with Space, as Windows' own links do; Enter would otherwise go
    // to the dialog's default button.
    case WM_GETDLGCODE:
        // Claims Enter alone, so that Tab and the other keys keep the base class's answer.
        if (FLinkMode && IsEnterKey(reinterpret_cast<const MSG*>(lParam))) return DLGC_WANTCHARS | DLGC_WANTMESSAGE;
        break;
    case WM_KEYDOWN:
        if (FLinkMode && wParam == VK_RETURN) {
            Click();
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == L' ') {
            Click();
            return 0;
        }
        break;
    case WM_GETOBJECT:
        // An answer of 0 means the request was not taken up here, and it goes on to the base
        // class.
        if (FLinkMode)
            if (const LRESULT Answer = Accessibility::AnswerLinkObject(Handle(), wParam, lParam, TLang::GetString(LinkOpenText), [this] { Click(); }))
                return Answer;
        break;
    case WM_UPDATEUISTATE: {
        const WORD Action = LOWORD(wParam), Flags = HIWORD(wParam);
        if (Action == UIS_SET && Flags == UISF_HIDEFOCUS) FHideFocus = true;
        else if (Action == UIS_CLEAR && Flags == UISF_HIDEFOCUS) FHideFocus = false;
        else if (Action == UIS_CLEAR && Flags == UISF_ACTIVE) FFocused = false;
        else if (Action == UIS_INITIALIZE && Flags == UISF_HIDEFOCUS) FHideFocus = false;
        RefreshLinkFont();
        Invalidate();
        break;
    }
    default: break;
    }
    return TCustomStaticText::WndProc(Msg, wParam, lParam);
}

} // namespace Core::UI::Controls
