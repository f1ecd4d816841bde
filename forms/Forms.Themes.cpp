/*
 * Draws and measures theme parts through uxtheme functions looked up at run time. UxTheme binds
 * them once, TThemeData holds a theme open for the length of one call, and PartOf turns a flyout
 * element into uxtheme's part and state numbers. The flyout functions are reached through the
 * FlyoutTheme table; the others are called directly. A missing function, a missing theme class or
 * a failed call leads to a false result or to nothing being drawn.
 */
#include "Forms.Themes.h"

#include <uxtheme.h>
#include <vsstyle.h>

#include "Core.Libraries.h"

namespace {

// uxtheme is no known DLL: bound from the system folder, never imported.
template <class TFunction>
TFunction Ux(const char* Name)
{
    return SystemProc<TFunction>(L"uxtheme.dll", Name);
}

// Each pointer has to be tested before it is called, because a function that could not be bound is
// treated as null throughout.
struct TUxTheme {
    decltype(&OpenThemeData) Open = Ux<decltype(&OpenThemeData)>("OpenThemeData");
    decltype(&CloseThemeData) Close = Ux<decltype(&CloseThemeData)>("CloseThemeData");
    decltype(&DrawThemeBackground) DrawBackground = Ux<decltype(&DrawThemeBackground)>("DrawThemeBackground");
    decltype(&GetThemePartSize) PartSize = Ux<decltype(&GetThemePartSize)>("GetThemePartSize");
    decltype(&GetThemeColor) Color = Ux<decltype(&GetThemeColor)>("GetThemeColor");
    decltype(&IsThemeActive) Active = Ux<decltype(&IsThemeActive)>("IsThemeActive");
    decltype(&IsAppThemed) AppThemed = Ux<decltype(&IsAppThemed)>("IsAppThemed");
    decltype(&DrawThemeParentBackground) ParentBackground = Ux<decltype(&DrawThemeParentBackground)>("DrawThemeParentBackground");
    decltype(&SetWindowTheme) SetTheme = Ux<decltype(&SetWindowTheme)>("SetWindowTheme");
};

const TUxTheme& UxTheme()
{
    // Bound on the first call and kept until the program ends; C++ makes this initialisation
    // happen once even if threads race for it.
    static const TUxTheme Bound;
    return Bound;
}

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
    // Reached only by a value outside the enumeration.
    return {0, 0};
}

// An open theme handle for one call.
class TThemeData {
public:
    // Opens only if CloseThemeData is there too, so that no handle is left without a way to close
    // it. Get returns null when the theme lacks the class, and users must test for that.
    explicit TThemeData(HWND Window, const wchar_t* ClassList = L"FLYOUT")
        : FTheme(UxTheme().Open && UxTheme().Close ? UxTheme().Open(Window, ClassList) : nullptr)
    {
    }
    ~TThemeData()
    {
        if (FTheme) UxTheme().Close(FTheme);
    }
    // A copy would close the same handle a second time.
    TThemeData(const TThemeData&) = delete;
    TThemeData& operator=(const TThemeData&) = delete;
    HTHEME Get() const noexcept { return FTheme; }

private:
    HTHEME FTheme;
};

// The pointers are tested before the calls. IsThemeActive answers for the system and IsAppThemed
// for this program, and both must agree.
bool Enabled() { return UxTheme().Active && UxTheme().AppThemed && UxTheme().Active() && UxTheme().AppThemed(); }

bool DrawElement(HWND Window, HDC DC, TThemedFlyOut Element, const RECT& Rect)
{
    TThemeData Theme(Window);
    const TPartState Part = PartOf(Element);
    return Theme.Get() && UxTheme().DrawBackground &&
           SUCCEEDED(UxTheme().DrawBackground(Theme.Get(), DC, Part.Part, Part.State, &Rect, nullptr));
}

bool ElementHeight(HWND Window, HDC DC, TThemedFlyOut Element, int& Height)
{
    TThemeData Theme(Window);
    const TPartState Part = PartOf(Element);
    SIZE Size{};
    // No rectangle is passed and TS_TRUE is asked for, so this is the part's own size without
    // stretching. Height is left alone on failure.
    if (!Theme.Get() || !UxTheme().PartSize || FAILED(UxTheme().PartSize(Theme.Get(), DC, Part.Part, Part.State, nullptr, TS_TRUE, &Size)))
        return false;
    Height = Size.cy;
    return true;
}

bool ElementColor(HWND Window, TThemedFlyOut Element, int Property, COLORREF& Color)
{
    TThemeData Theme(Window);
    const TPartState Part = PartOf(Element);
    return Theme.Get() && UxTheme().Color && SUCCEEDED(UxTheme().Color(Theme.Get(), Part.Part, Part.State, Property, &Color));
}

} // namespace

// Must stay above FlyoutTheme, which is copied from it: globals in one source file are initialised
// from top to bottom.
const TFlyoutTheme SystemFlyoutTheme{&Enabled, &DrawElement, &ElementHeight, &ElementColor};
TFlyoutTheme FlyoutTheme = SystemFlyoutTheme;

void DrawParentBackground(HWND Window, HDC DC, RECT Rect) noexcept
{
    if (UxTheme().ParentBackground) UxTheme().ParentBackground(Window, DC, &Rect);
}

bool SetControlTheme(HWND Window, const wchar_t* SubAppName) noexcept
{
    return UxTheme().SetTheme && SUCCEEDED(UxTheme().SetTheme(Window, SubAppName, nullptr));
}

bool DrawCheckBoxGlyph(HWND Window, HDC DC, int State, const RECT& Rect, int& Width) noexcept
{
    TThemeData Theme(Window, L"Button");
    SIZE Size{};
    // Everything that can be missing is tested before the first drawing call, so the caller can
    // still paint a glyph of its own after false.
    if (!Theme.Get() || !UxTheme().PartSize || !UxTheme().DrawBackground ||
        FAILED(UxTheme().PartSize(Theme.Get(), DC, BP_CHECKBOX, State, nullptr, TS_DRAW, &Size)))
        return false;
    // In a rectangle from 0 to 20 a glyph 13 high gets Top = (20 - 13) / 2 = 3 and ends at 16.
    const int Top = Rect.top + (Rect.bottom - Rect.top - Size.cy) / 2;
    const RECT Glyph{Rect.left, Top, Rect.left + Size.cx, Top + Size.cy};
    if (FAILED(UxTheme().DrawBackground(Theme.Get(), DC, BP_CHECKBOX, State, &Glyph, nullptr))) return false;
    // Set only once the glyph is drawn; a caller can use it to place the text beside the glyph.
    Width = Size.cx;
    return true;
}
