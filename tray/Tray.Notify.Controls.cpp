/*
 * Draws the panels and link texts of a flyout from one of two sources: a colour set handed in
 * through SetLookColors, which wins whenever it is present, or else the system's flyout theme,
 * with the base controls' own drawing as the fallback. The setters store state and ask for a
 * repaint, and the paint and colour methods read that state later. Panels also answer the
 * custom-draw notifications of their check boxes, while link texts follow mouse messages to know
 * when they are pressed.
 */
#include "Tray.Notify.Controls.h"

#include <vssym32.h>

#include "Versions.Helpers.h"

namespace Tray::Notify::Controls {

TPanel::TPanel(TControl* AParent) : Core::UI::Controls::TPanel(AParent), IsShellWindows7(Versions::IsWindows7OrGreater()) {}

// Before Vista the call changes nothing, so the panel keeps the style it had. Without a window the
// value is only stored, and the first paint picks it up.
void TPanel::SetStyle(TFlyOutPanelStyle Value)
{
    if (!Versions::IsWindowsVistaOrGreater()) return;
    FStyle = Value;
    if (HandleAllocated()) RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void TPanel::DrawDivider(HDC DC)
{
    int Height = 0;
    if (FlyoutTheme.ElementHeight(Handle(), DC, tfFlyOutDivider, Height))
        FlyoutTheme.DrawElement(Handle(), DC, tfFlyOutDivider, RECT{0, 0, Width(), Height});
}

// Only the pointer is kept, so the colours must outlive their use here; null hands the panel back
// to the theme.
void TPanel::SetLookColors(const Look::TFlyoutColors* Colors)
{
    FLookColors = Colors;
    if (HandleAllocated()) RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// With the flyout theme the panel is drawn by it; its edge line shows only where it is not.
void TPanel::Paint(HDC DC)
{
    if (FLookColors || !FlyoutTheme.Enabled()) {
        PaintShape(DC);
        return;
    }
    const RECT Whole{0, 0, Width(), Height()};
    switch (FStyle) {
    case tfpsDefault: PaintShape(DC); break;
    case tfpsHeader:
        if (!FlyoutTheme.DrawElement(Handle(), DC, tfFlyOutWindow, Whole)) PaintShape(DC);
        break;
    case tfpsBody:
        if (FlyoutTheme.DrawElement(Handle(), DC, tfFlyOutWindow, Whole))
            DrawDivider(DC);
        else
            PaintShape(DC);
        break;
    case tfpsLinkArea:
        if (!FlyoutTheme.DrawElement(Handle(), DC, tfFlyOutLinkArea, Whole))
            PaintShape(DC);
        else if (!IsShellWindows7) // Vista's link area has a divider of its own
            DrawDivider(DC);
        break;
    case tfpsBrightness: {
        COLORREF Edge;
        // If the theme has no such colour, the shape keeps the one it had.
        if (FlyoutTheme.ElementColor(Handle(), tfFlyOutDivider, TMT_EDGEFILLCOLOR, Edge)) SetShapeColor(Edge);
        PaintShape(DC);
        break;
    }
    }
}

LRESULT TPanel::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (Msg == WM_NOTIFY) {
        // Only a check box of this panel's own, asking with a notification that can be read.
        const auto* Draw = reinterpret_cast<const NMCUSTOMDRAW*>(lParam);
        // The size test must come first, since the fields after it are read through the pointer.
        // With no colour set, an enabled box goes on to the base class and a greyed one is painted
        // with DesignColors.
        if (ReadableBytes(Draw) >= sizeof(NMCUSTOMDRAW) && Draw->hdr.code == NM_CUSTOMDRAW && GetParent(Draw->hdr.hwndFrom) == Handle())
            if (auto* Box = dynamic_cast<Core::UI::Controls::TCheckBox*>(TControl::FromHandle(Draw->hdr.hwndFrom)))
                // Every box in the dark, and in every look a greyed one.
                if ((FLookColors && FLookColors->OwnCheckBoxes) || !Box->Enabled())
                    return Look::PaintCheckBox(*Draw, FLookColors ? *FLookColors : Look::DesignColors(), Color());
    }
    return Core::UI::Controls::TPanel::WndProc(Msg, wParam, lParam);
}

void TStaticText::SetLookColors(const Look::TFlyoutColors* Colors)
{
    FLookColors = Colors;
    RefreshLinkFont();
    Invalidate();
}

void TStaticText::SetPressed(bool Value)
{
    // A release can be reported twice, by button-up and by lost capture; the second changes
    // nothing.
    if (Value == FPressed) return;
    FPressed = Value;
    if (FLookColors) RefreshLinkFont();
}

void TStaticText::MouseLeave()
{
    SetPressed(false);
    Core::UI::Controls::TStaticText::MouseLeave();
}

LRESULT TStaticText::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (Msg == WM_LBUTTONDOWN) SetPressed(true);
    else if (Msg == WM_LBUTTONUP || Msg == WM_CAPTURECHANGED) SetPressed(false);
    // The base class handles WM_ENABLE before the font is refreshed below.
    const LRESULT Result = Core::UI::Controls::TStaticText::WndProc(Msg, wParam, lParam);
    // A greyed link is drawn in its font's colour, an enabled one in the link colour again.
    if (Msg == WM_ENABLE) {
        RefreshLinkFont();
        Invalidate();
    }
    return Result;
}

TColor TStaticText::GetLinkColor(bool Hot)
{
    // Pressed wins over hot: a link held down under the pointer gets LinkPressed, not LinkHot.
    if (FLookColors) return FPressed ? FLookColors->LinkPressed : Hot ? FLookColors->LinkHot : FLookColors->Link;
    COLORREF Color;
    if (Versions::IsWindowsVistaOrGreater() && FlyoutTheme.Enabled() &&
        FlyoutTheme.ElementColor(HandleIfMade(), Hot ? tfFlyOutLinkHover : tfFlyOutLinkNormal, TMT_TEXTCOLOR, Color))
        return Color;
    return Core::UI::Controls::TStaticText::GetLinkColor(Hot);
}

} // namespace Tray::Notify::Controls
