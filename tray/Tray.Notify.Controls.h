#pragma once
// The flyout's panels and link in the system's flyout look, where the theme has one.
#include "Core.UI.Controls.h"
#include "Forms.Themes.h"

namespace Tray::Notify::Controls {

enum TFlyOutPanelStyle { tfpsDefault, tfpsLinkArea, tfpsHeader, tfpsBody, tfpsBrightness };

class TPanel : public Core::UI::Controls::TPanel {
public:
    explicit TPanel(TControl* AParent);

    TFlyOutPanelStyle Style() const noexcept { return FStyle; }
    // Ignored before Vista, which has no flyout theme; repaints at once also when unchanged.
    void SetStyle(TFlyOutPanelStyle Value);

protected:
    void Paint(HDC DC) override;

private:
    void DrawDivider(HDC DC);

    bool IsShellWindows7;
    TFlyOutPanelStyle FStyle = tfpsDefault;
};

class TStaticText : public Core::UI::Controls::TStaticText {
public:
    explicit TStaticText(TControl* AParent) : Core::UI::Controls::TStaticText(AParent) {}

protected:
    TColor GetLinkColor(bool Hot) override;
};

} // namespace Tray::Notify::Controls
