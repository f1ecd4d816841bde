#include "Tray.Notify.Look.h"

#include <uxtheme.h>
#include <vsstyle.h>

#include <algorithm>
#include <string>

#include "Core.Libraries.h"
#include "Core.UI.Controls.h"
#include "Forms.Themes.h"
#include "Tray.Notify.Controls.h"
#include "Versions.Helpers.h"

namespace Tray::Notify::Look {

namespace {

// The system's own dark flyouts: a dark grey body over a darker strip, white text, the light
// blue of links on dark backgrounds. Every text colour reads at 4.5:1 or more on both greys.
constexpr TFlyoutColors DarkColors{
    .Window = RGB(0x2B, 0x2B, 0x2B),
    .LinkArea = RGB(0x20, 0x20, 0x20),
    .Divider = RGB(0x45, 0x45, 0x45),
    .Text = RGB(0xFF, 0xFF, 0xFF),
    .Secondary = RGB(0xCF, 0xCF, 0xCF),
    .Tertiary = RGB(0xA8, 0xA8, 0xA8),
    .Link = RGB(0x99, 0xEB, 0xFF),
    .LinkHot = RGB(0xC7, 0xF4, 0xFF),
    .LinkPressed = RGB(0x7A, 0xCF, 0xE8),
    .Disabled = RGB(0x9D, 0x9D, 0x9D),
    .OwnCheckBoxes = true,
};

// The user's high-contrast colours and nothing else; Windows draws the check boxes in them.
constexpr TFlyoutColors HighContrastColors{
    .Window = clWindow,
    .LinkArea = clWindow,
    .Divider = clWindowText,
    .Text = clWindowText,
    .Secondary = clGrayText,
    .Tertiary = clGrayText,
    .Link = clHotLight,
    .LinkHot = clHotLight,
    .LinkPressed = clHotLight,
    .Disabled = clGrayText,
    .OwnCheckBoxes = false,
};

// The design: window-coloured header and switches over a menu-coloured link strip, greyed
// captions in the system's grey text.
constexpr TFlyoutColors DesignedColors{
    .Window = clWindow,
    .LinkArea = clMenu,
    .Divider = clSilver,
    .Text = clWindowText,
    .Secondary = clGrayText,
    .Tertiary = LightTertiary,
    .Link = clHotLight,
    .LinkHot = clHotLight,
    .LinkPressed = clHotLight,
    .Disabled = clGrayText,
    .OwnCheckBoxes = false,
};

// DWM attributes of the Windows 11 SDK, spelled out for older headers.
constexpr DWORD DwmUseImmersiveDarkMode = 20;
// Windows 10 1903 and 1909 (builds 18362 to 19040) know the dark frame only by this number.
constexpr DWORD DwmUseImmersiveDarkModeBefore20H1 = 19;
constexpr DWORD DwmWindowCornerPreference = 33;
constexpr DWORD DwmCornerRound = 2;

TDwmSetWindowAttribute DwmSetAttribute()
{
    if (DwmSetWindowAttributeCall) return DwmSetWindowAttributeCall;
    return SystemProc<TDwmSetWindowAttribute>(L"dwmapi.dll", "DwmSetWindowAttribute");
}

int CheckBoxState(bool Checked, bool Enabled, bool Pushed, bool Hot)
{
    const int Base = Checked ? CBS_CHECKEDNORMAL : CBS_UNCHECKEDNORMAL;
    if (!Enabled) return Base + 3;
    if (Pushed) return Base + 2;
    if (Hot) return Base + 1;
    return Base;
}

// The classic glyph where the control has no visual style (visual styles off).
int DrawClassicGlyph(HDC DC, const RECT& Rect, bool Checked, bool Enabled, bool Pushed)
{
    const int Size = GetSystemMetrics(SM_CXMENUCHECK);
    const int Top = Rect.top + (Rect.bottom - Rect.top - Size) / 2;
    RECT Glyph{Rect.left, Top, Rect.left + Size, Top + Size};
    DrawFrameControl(DC, &Glyph, DFC_BUTTON,
                     DFCS_BUTTONCHECK | (Checked ? DFCS_CHECKED : 0) | (Enabled ? 0 : DFCS_INACTIVE) | (Pushed ? DFCS_PUSHED : 0));
    return Size;
}

} // namespace

TFlyoutLook FlyoutLookOf(const TSystemLook& Look) noexcept
{
    if (Look.HighContrast) return flHighContrast;
    return Look.LightApps ? flLight : flDark;
}

bool IsDarkFlyout(const TSystemLook& Look) noexcept
{
    switch (FlyoutLookOf(Look)) {
    case flDark: return true;
    case flHighContrast: {
        const COLORREF Window = GetSysColor(COLOR_WINDOW);
        return GetRValue(Window) * 299 + GetGValue(Window) * 587 + GetBValue(Window) * 114 < 128 * 1000;
    }
    case flLight: break;
    }
    return false;
}

const TFlyoutColors* ColorsOf(TFlyoutLook Look) noexcept
{
    switch (Look) {
    case flDark: return &DarkColors;
    case flHighContrast: return &HighContrastColors;
    case flLight: break;
    }
    return nullptr;
}

const TFlyoutColors& DesignColors() noexcept { return DesignedColors; }

LRESULT PaintCheckBox(const NMCUSTOMDRAW& Draw, const TFlyoutColors& Colors, TColor Background)
{
    if (Draw.dwDrawStage != CDDS_PREPAINT) return CDRF_DODEFAULT;
    HWND Box = Draw.hdr.hwndFrom;
    HDC DC = Draw.hdc;
    const RECT& Rect = Draw.rc;
    TGdiObject Brush(CreateSolidBrush(ColorToRGB(Background)));
    FillRect(DC, &Rect, static_cast<HBRUSH>(Brush.Get()));

    const LRESULT State = SendMessageW(Box, BM_GETSTATE, 0, 0);
    const bool Checked = (State & BST_CHECKED) != 0, Pushed = (State & BST_PUSHED) != 0, Hot = (State & BST_HOT) != 0;
    const bool Enabled = IsWindowEnabled(Box) != FALSE;
    int GlyphWidth = 0;
    if (!DrawCheckBoxGlyph(Box, DC, CheckBoxState(Checked, Enabled, Pushed, Hot), Rect, GlyphWidth))
        GlyphWidth = DrawClassicGlyph(DC, Rect, Checked, Enabled, Pushed);

    const LRESULT Cues = SendMessageW(Box, WM_QUERYUISTATE, 0, 0);
    const UINT Format = DT_SINGLELINE | DT_VCENTER | DT_LEFT | ((Cues & UISF_HIDEACCEL) ? DT_HIDEPREFIX : 0);
    std::wstring Text(static_cast<size_t>(GetWindowTextLengthW(Box)) + 1, L'\0');
    Text.resize(static_cast<size_t>(GetWindowTextW(Box, Text.data(), static_cast<int>(Text.size()))));
    HGDIOBJ OldFont = SelectObject(DC, reinterpret_cast<HFONT>(SendMessageW(Box, WM_GETFONT, 0, 0)));
    // The caption follows the glyph by the gap the control was sized with. A glyph wider than the
    // system's menu check mark leaves less room: the caption then moves left, never over the
    // glyph, so that it shows whole.
    RECT Measured{0, 0, 0, 0};
    DrawTextW(DC, Text.c_str(), static_cast<int>(Text.size()), &Measured, Format | DT_CALCRECT);
    const LONG AfterGlyph = Rect.left + GlyphWidth;
    const LONG Fits = Rect.right - (Measured.right - Measured.left);
    const LONG Left = std::max(AfterGlyph, std::min<LONG>(AfterGlyph + Core::UI::Controls::CheckBoxCaptionGap(DC), Fits));
    RECT Caption{Left, Rect.top, Rect.right, Rect.bottom};
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, ColorToRGB(Enabled ? Colors.Text : Colors.Disabled));
    DrawTextW(DC, Text.c_str(), static_cast<int>(Text.size()), &Caption, Format);
    if ((State & BST_FOCUS) && !(Cues & UISF_HIDEFOCUS)) {
        RECT Focus = Caption;
        DrawTextW(DC, Text.c_str(), static_cast<int>(Text.size()), &Focus, Format | DT_CALCRECT);
        const LONG Height = Focus.bottom - Focus.top;
        Focus.top = Caption.top + (Caption.bottom - Caption.top - Height) / 2;
        Focus.bottom = Focus.top + Height;
        // The focus rectangle inverts what is under it, so it shows on any background.
        DrawFocusRect(DC, &Focus);
    }
    SelectObject(DC, OldFont);
    return CDRF_SKIPDEFAULT;
}

RECT Windows11Margins(int Dpi) noexcept
{
    const int Gap = MulDiv(Windows11Gap, Dpi, USER_DEFAULT_SCREEN_DPI);
    return {Gap, Gap, Gap, Gap};
}

bool RoundCorners(HWND Window) noexcept
{
    const TDwmSetWindowAttribute Set = DwmSetAttribute();
    const DWORD Preference = DwmCornerRound;
    return Set && SUCCEEDED(Set(Window, DwmWindowCornerPreference, &Preference, sizeof(Preference)));
}

void SetDarkFrame(HWND Window, bool Dark) noexcept
{
    const BOOL Value = Dark ? TRUE : FALSE;
    const TDwmSetWindowAttribute Set = DwmSetAttribute();
    if (Set && FAILED(Set(Window, DwmUseImmersiveDarkMode, &Value, sizeof(Value))))
        Set(Window, DwmUseImmersiveDarkModeBefore20H1, &Value, sizeof(Value));
}

bool SetDarkMenus(bool Dark) noexcept
{
    // Ordinal 135 is SetPreferredAppMode from Windows 10 1903 on (1809 had another function
    // there), 136 FlushMenuThemes. Both take plain numbers, so a wrong guess cannot corrupt memory.
    enum TPreferredAppMode { pamDefault = 0, pamForceDark = 2 };
    using TSetPreferredAppMode = int(WINAPI*)(int Mode);
    using TFlushMenuThemes = void(WINAPI*)();
    if (!Versions::IsWindows10BuildOrGreater(TSystemTheme::LightTaskbarBuild)) return false;
    HMODULE UxTheme = SystemModule(L"uxtheme.dll");
    const auto SetMode = FindProc<TSetPreferredAppMode>(UxTheme, MAKEINTRESOURCEA(135));
    const auto Flush = FindProc<TFlushMenuThemes>(UxTheme, MAKEINTRESOURCEA(136));
    if (!SetMode || !Flush) return false;
    SetMode(Dark ? pamForceDark : pamDefault);
    Flush();
    return true;
}

TLookFollower::TLookFollower(TControl& Flyout, std::function<void()> RenewPictures, std::function<void()> FitToText)
    : FFlyout(Flyout), FRenewPictures(std::move(RenewPictures)), FFitToText(std::move(FitToText))
{
    if (TSystemTheme::Look().Windows11) RoundCorners(FFlyout.Handle());
    Apply(TSystemTheme::Look());
    FSubscription = TSystemTheme::Subscribe([this](const TSystemLook& Look) {
        // The pictures show no text: a change of the text size alone leaves them, and the tray
        // icon, as they are.
        TSystemLook Pictured = Look;
        Pictured.TextScale = FLook.TextScale;
        const bool PicturesChange = Pictured != FLook;
        Apply(Look);
        if (PicturesChange && FRenewPictures) FRenewPictures();
    });
}

TLookFollower::~TLookFollower() { TSystemTheme::Unsubscribe(FSubscription); }

void TLookFollower::Apply(const TSystemLook& Look)
{
    ApplyTextScale(Look.TextScale);
    FLook = Look;
    FCurrent = FlyoutLookOf(Look);
    // The design stays untouched until another look is asked for once.
    if (FCurrent == flLight && !FLeftDesign) return;
    if (!FLeftDesign) RememberDesign(FFlyout);
    FLeftDesign = true;
    const TFlyoutColors* Colors = ColorsOf(FCurrent);
    FFlyout.DisableAlign();
    ApplyTo(FFlyout, Colors);
    FFlyout.EnableAlign();
    SetDarkFrame(FFlyout.Handle(), FCurrent == flDark);
    SetDarkMenus(FCurrent == flDark);
    RedrawWindow(FFlyout.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

namespace {

void ScaleFonts(TControl& Control, int From, int To)
{
    Control.Font().SetHeight(MulDiv(Control.Font().Height(), To, From));
    for (TControl* Child : Control.Controls()) ScaleFonts(*Child, From, To);
}

} // namespace

// Every text of the flyout at Windows' text size, on top of the resolution's own scaling; the
// flyout then grows or shrinks around its texts.
void TLookFollower::ApplyTextScale(int Scale)
{
    if (Scale == FLook.TextScale || Scale <= 0) return;
    FFlyout.DisableAlign();
    ScaleFonts(FFlyout, FLook.TextScale, Scale);
    FLook.TextScale = Scale;
    FFlyout.EnableAlign();
    if (FFitToText) FFitToText();
}

const TLookFollower::TDesign& TLookFollower::DesignOf(TControl& Control)
{
    const auto Found = FDesign.find(&Control);
    if (Found != FDesign.end()) return Found->second;
    const auto* Panel = dynamic_cast<Core::UI::Controls::TPanel*>(&Control);
    return FDesign.emplace(&Control, TDesign{Control.Color(), Control.Font().Color(), Panel ? Panel->ShapeColor() : clSilver}).first->second;
}

// The whole tree's designed colours, taken before any of them changes: a child that shows its
// parent's colour would otherwise be taken in the colour of the look.
void TLookFollower::RememberDesign(TControl& Control)
{
    DesignOf(Control);
    for (TControl* Child : Control.Controls()) RememberDesign(*Child);
}

// Each designed colour has its part in the look: the window and menu backgrounds, the texts by
// their weight. The light look puts the design back exactly.
void TLookFollower::ApplyTo(TControl& Control, const TFlyoutColors* Colors)
{
    const TDesign& Design = DesignOf(Control);
    auto Map = [Colors](TColor Designed, bool Background) -> TColor {
        if (!Colors) return Designed;
        if (Background) return Designed == clMenu ? Colors->LinkArea : Colors->Window;
        if (Designed == clGrayText) return Colors->Secondary;
        if (Designed == LightTertiary) return Colors->Tertiary;
        return Colors->Text;
    };
    Control.SetColor(Map(Design.Color, true));
    auto* Link = dynamic_cast<Controls::TStaticText*>(&Control);
    // A greyed link is drawn in its font's colour.
    Control.Font().SetColor(Link && Colors ? Colors->Disabled : Map(Design.FontColor, false));
    if (Link) Link->SetLookColors(Colors);
    if (auto* Panel = dynamic_cast<Controls::TPanel*>(&Control)) {
        Panel->SetShapeColor(Colors ? Colors->Divider : Design.ShapeColor);
        Panel->SetLookColors(Colors);
    }
    // Check boxes painted by the flyout take the system's dark glyphs where it has them.
    if (dynamic_cast<Core::UI::Controls::TCheckBox*>(&Control)) {
        const wchar_t* Theme = Colors && Colors->OwnCheckBoxes ? L"DarkMode_Explorer" : nullptr;
        Control.WithWindow([Theme](HWND Window) { SetControlTheme(Window, Theme); });
    }
    for (TControl* Child : Control.Controls()) ApplyTo(*Child, Colors);
}

} // namespace Tray::Notify::Look
