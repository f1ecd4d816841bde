#pragma once
// The flyout's panels and link in the system's flyout look, where the theme has one.
#include "Core.UI.Controls.h"
#include "Forms.Themes.h"
#include "Tray.Notify.Look.h"

namespace Tray::Notify::Controls {

enum TFlyOutPanelStyle { tfpsDefault, tfpsLinkArea, tfpsHeader, tfpsBody, tfpsBrightness };

class TPanel : public Core::UI::Controls::TPanel {
public:
    explicit TPanel(TControl* AParent);

    TFlyOutPanelStyle Style() const noexcept { return FStyle; }
    // Ignored before Vista, which has no flyout theme; repaints at once also when unchanged.
    void SetStyle(TFlyOutPanelStyle Value);
    // Colours of a look other than the design: the panel then paints in its own colours, without
    // the flyout theme, and paints its check boxes itself where the colours ask for it.
    void SetLookColors(const Look::TFlyoutColors* Colors);

protected:
    void Paint(HDC DC) override;
    LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

private:
    void DrawDivider(HDC DC);

    bool IsShellWindows7;
    TFlyOutPanelStyle FStyle = tfpsDefault;
    const Look::TFlyoutColors* FLookColors = nullptr;
};

class TStaticText : public Core::UI::Controls::TStaticText {
public:
    explicit TStaticText(TControl* AParent) : Core::UI::Controls::TStaticText(AParent) {}

    // Link colours of a look other than the design, with a colour of its own while pressed.
    void SetLookColors(const Look::TFlyoutColors* Colors);
    bool Pressed() const noexcept { return FPressed; }

protected:
    TColor GetLinkColor(bool Hot) override;
    void MouseLeave() override;
    LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

private:
    void SetPressed(bool Value);

    const Look::TFlyoutColors* FLookColors = nullptr;
    bool FPressed = false;
};

} // namespace Tray::Notify::Controls
