#include "Forms.Themes.h"

#include <uxtheme.h>
#include <vsstyle.h>

namespace {

struct TPartState {
    int Part, State;
};

TPartState PartOf(TThemedFlyOut Element)
{
    switch (Element) {
    case tfFlyOutWindow: return {FLYOUT_WINDOW, 0};
    case tfFlyOutLinkArea: return {FLYOUT_LINKAREA, 0};
    case tfFlyOutDivider: return {FLYOUT_DIVIDER, 0};
    case tfFlyOutLinkNormal: return {FLYOUT_LINK, FLYOUTLINK_NORMAL};
    case tfFlyOutLinkHover: return {FLYOUT_LINK, FLYOUTLINK_HOVER};
    }
    return {0, 0};
}

// An open theme handle for one call.
class TThemeData {
public:
    explicit TThemeData(HWND Window) : FTheme(OpenThemeData(Window, L"FLYOUT")) {}
    ~TThemeData()
    {
        if (FTheme) CloseThemeData(FTheme);
    }
    TThemeData(const TThemeData&) = delete;
    TThemeData& operator=(const TThemeData&) = delete;
    HTHEME Get() const noexcept { return FTheme; }

private:
    HTHEME FTheme;
};

bool Enabled() { return IsThemeActive() && IsAppThemed(); }

bool DrawElement(HWND Window, HDC DC, TThemedFlyOut Element, const RECT& Rect)
{
    TThemeData Theme(Window);
    const TPartState Part = PartOf(Element);
    return Theme.Get() && SUCCEEDED(DrawThemeBackground(Theme.Get(), DC, Part.Part, Part.State, &Rect, nullptr));
}

bool ElementHeight(HWND Window, HDC DC, TThemedFlyOut Element, int& Height)
{
    TThemeData Theme(Window);
    const TPartState Part = PartOf(Element);
    SIZE Size{};
    if (!Theme.Get() || FAILED(GetThemePartSize(Theme.Get(), DC, Part.Part, Part.State, nullptr, TS_TRUE, &Size))) return false;
    Height = Size.cy;
    return true;
}

bool ElementColor(HWND Window, TThemedFlyOut Element, int Property, COLORREF& Color)
{
    TThemeData Theme(Window);
    const TPartState Part = PartOf(Element);
    return Theme.Get() && SUCCEEDED(GetThemeColor(Theme.Get(), Part.Part, Part.State, Property, &Color));
}

} // namespace

const TFlyoutTheme SystemFlyoutTheme{&Enabled, &DrawElement, &ElementHeight, &ElementColor};
TFlyoutTheme FlyoutTheme = SystemFlyoutTheme;
