#include "Tray.Notify.Controls.h"

#include <vssym32.h>

#include "Versions.Helpers.h"

namespace Tray::Notify::Controls {

TPanel::TPanel(TControl* AParent) : Core::UI::Controls::TPanel(AParent), IsShellWindows7(Versions::IsWindows7OrGreater()) {}

void TPanel::SetStyle(TFlyOutPanelStyle Value)
{
    if (!Versions::IsWindowsVistaOrGreater()) return;
    FStyle = Value;
    if (Handle()) RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void TPanel::DrawDivider(HDC DC)
{
    int Height = 0;
    if (FlyoutTheme.ElementHeight(Handle(), DC, tfFlyOutDivider, Height))
        FlyoutTheme.DrawElement(Handle(), DC, tfFlyOutDivider, RECT{0, 0, Width(), Height});
}

// With the flyout theme the panel is drawn by it; its edge line shows only where it is not.
void TPanel::Paint(HDC DC)
{
    if (!FlyoutTheme.Enabled()) {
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
        if (FlyoutTheme.ElementColor(Handle(), tfFlyOutDivider, TMT_EDGEFILLCOLOR, Edge)) SetShapeColor(Edge);
        PaintShape(DC);
        break;
    }
    }
}

TColor TStaticText::GetLinkColor(bool Hot)
{
    COLORREF Color;
    if (Versions::IsWindowsVistaOrGreater() && FlyoutTheme.Enabled() &&
        FlyoutTheme.ElementColor(Handle(), Hot ? tfFlyOutLinkHover : tfFlyOutLinkNormal, TMT_TEXTCOLOR, Color))
        return Color;
    return Core::UI::Controls::TStaticText::GetLinkColor(Hot);
}

} // namespace Tray::Notify::Controls
