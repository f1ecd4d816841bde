// Today's Windows look: the system's shades read from the real registry and followed through the
// real broadcasts, the flyout in its light, dark and high-contrast colours, the tray and header
// pictures in the matching shade, Windows 11's corners and gap. High contrast and Windows 11 come
// through the program's seams: Wine has neither. SOLVANE_TEST_DPI is the resolution of the run.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Core.Handles.h"
#include "Core.Language.h"
#include "Desktop.ColorMode.h"
#include "Desktop.Theme.h"
#include "Forms.Themes.h"
#include "MainUnit.h"
#include "TestSupport.h"
#include "Tray.Icon.h"
#include "Tray.Notify.Controls.h"
#include "Tray.Notify.Look.h"
#include "Versions.Helpers.h"

namespace {

using namespace Tray::Notify::Look;

int ScreenDpi() { return std::stoi(TestEnvironment("SOLVANE_TEST_DPI", "96")); }

BOOL WINAPI HighContrastOn(UINT Action, UINT Param, PVOID Data, UINT WinIni)
{
    if (Action != SPI_GETHIGHCONTRAST) return SystemParametersInfoW(Action, Param, Data, WinIni);
    static_cast<HIGHCONTRASTW*>(Data)->dwFlags = HCF_HIGHCONTRASTON | HCF_AVAILABLE;
    return TRUE;
}

BOOL WINAPI HighContrastRefused(UINT, UINT, PVOID, UINT) { return FALSE; }

// Restores every seam and the look the module holds after each test.
class LookTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        Versions::VerifyVersionInfoCall = &VerifyVersionInfoW;
        ThemeParametersInfoCall = &SystemParametersInfoW;
        DwmSetWindowAttributeCall = nullptr;
        FlyoutTheme = SystemFlyoutTheme;
    }
    TPersonalizeValues Personalize;
};

using SystemTheme = LookTest;

TEST_F(SystemTheme, TheShadesAreReadFromTheRegistryAndOnlyProperNumbersCount)
{
    const DWORD One = 1, Two = 2, Zero = 0;
    const ULONGLONG Wide = 1;
    struct TValue {
        DWORD Type;
        const void* Data;
        DWORD Size;
    };
    struct TCase {
        const char* What;
        std::optional<TValue> Value;
        bool Taskbar, Apps; // what the taskbar's and the apps' value read as
    };
    const TCase Cases[] = {
        {"missing: the designed shades", std::nullopt, false, true},
        {"1", TValue{REG_DWORD, &One, 4}, true, true},
        {"0", TValue{REG_DWORD, &Zero, 4}, false, false},
        {"any other number", TValue{REG_DWORD, &Two, 4}, true, true},
        {"text", TValue{REG_SZ, L"1", 4}, false, true},
        {"binary", TValue{REG_BINARY, &One, 4}, false, true},
        {"a short number", TValue{REG_DWORD, &One, 2}, false, true},
        {"a 64-bit number", TValue{REG_QWORD, &Wide, 8}, false, true},
        {"empty", TValue{REG_DWORD, nullptr, 0}, false, true},
    };
    for (const TCase& Case : Cases) {
        for (const wchar_t* Name : {L"SystemUsesLightTheme", L"AppsUseLightTheme"}) {
            TPersonalizeValues::Remove(Name);
            if (Case.Value) TPersonalizeValues::Write(Name, Case.Value->Type, Case.Value->Data, Case.Value->Size);
        }
        const TSystemLook Look = TSystemTheme::Read();
        EXPECT_EQ(Look.LightTaskbar, Case.Taskbar) << Case.What;
        EXPECT_EQ(Look.LightApps, Case.Apps) << Case.What;
    }
}

TEST_F(SystemTheme, TheVersionTellsOlderSystemsAndWindows11)
{
    TPersonalizeValues::Write(L"SystemUsesLightTheme", 1);
    TPersonalizeValues::Write(L"AppsUseLightTheme", 0);
    EXPECT_FALSE(TSystemTheme::Read().Windows11) << "Wine is a Windows 10";
    EXPECT_TRUE(TSystemTheme::Read().LightTaskbar);

    Versions::VerifyVersionInfoCall = &WindowsBuild<17763>;
    const TSystemLook Old = TSystemTheme::Read();
    EXPECT_FALSE(Old.LightTaskbar) << "Windows 10 1809 has no light taskbar";
    EXPECT_TRUE(Old.LightApps);
    EXPECT_FALSE(Old.Windows11);

    Versions::VerifyVersionInfoCall = &WindowsBuild<22000>;
    const TSystemLook Eleven = TSystemTheme::Read();
    EXPECT_TRUE(Eleven.Windows11);
    EXPECT_TRUE(Eleven.LightTaskbar);
    EXPECT_FALSE(Eleven.LightApps);
}

// Dark mode on the Windows that has only the apps' mode (Windows 10 before 1903) is that value
// alone; Windows without it (before 1607, and 7 and 8) does not offer the switch; a contrast theme
// leaves it without effect.
TEST_F(SystemTheme, DarkModeIsWhatThisWindowsHasOfIt)
{
    TPersonalizeValues::Write(L"SystemUsesLightTheme", 1);
    TPersonalizeValues::Write(L"AppsUseLightTheme", 1);
    Versions::VerifyVersionInfoCall = &WindowsBuild<17763>;
    EXPECT_TRUE(TColorMode::DarkModeAvailable());
    TColorMode::SetDarkMode(true);
    EXPECT_TRUE(TColorMode::DarkMode());
    EXPECT_EQ(ReadDwordValue(HKEY_CURRENT_USER, TSystemTheme::PersonalizeKey, L"AppsUseLightTheme"), 0u);
    EXPECT_EQ(ReadDwordValue(HKEY_CURRENT_USER, TSystemTheme::PersonalizeKey, L"SystemUsesLightTheme"), 1u) << "not this Windows' value";
    TColorMode::SetDarkMode(false);
    EXPECT_EQ(ReadDwordValue(HKEY_CURRENT_USER, TSystemTheme::PersonalizeKey, L"AppsUseLightTheme"), 1u);
    EXPECT_FALSE(TColorMode::DarkMode());

    Versions::VerifyVersionInfoCall = &WindowsBuild<10240>;
    EXPECT_FALSE(TColorMode::DarkModeAvailable());

    Versions::VerifyVersionInfoCall = &VerifyVersionInfoW;
    EXPECT_TRUE(TColorMode::DarkModeEffective());
    ThemeParametersInfoCall = &HighContrastOn;
    EXPECT_FALSE(TColorMode::DarkModeEffective());
}

TEST_F(SystemTheme, HighContrastIsTheSystemsOwnSetting)
{
    EXPECT_FALSE(TSystemTheme::Read().HighContrast) << "Wine has none";
    ThemeParametersInfoCall = &HighContrastOn;
    EXPECT_TRUE(TSystemTheme::Read().HighContrast);
    ThemeParametersInfoCall = &HighContrastRefused;
    EXPECT_FALSE(TSystemTheme::Read().HighContrast);
}

TEST_F(SystemTheme, EachChangeIsToldOnceAndNothingElseIs)
{
    TPersonalizeValues::Remove(L"SystemUsesLightTheme");
    TPersonalizeValues::Remove(L"AppsUseLightTheme");
    TSystemTheme::InitializeModule();
    std::vector<TSystemLook> Told;
    const int Id = TSystemTheme::Subscribe([&](const TSystemLook& Look) { Told.push_back(Look); });
    auto Settle = [] {
        FlushPostedMessages();
        PumpMessages();
    };

    TPersonalizeValues::Write(L"SystemUsesLightTheme", 1);
    BroadcastSettingChange(0, L"Environment");
    Settle();
    EXPECT_TRUE(Told.empty()) << "another setting's change reads nothing";

    BroadcastSettingChange(0, L"ImmersiveColorSet");
    Settle();
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_TRUE(Told[0].LightTaskbar);
    EXPECT_TRUE(TSystemTheme::Look().LightTaskbar);

    BroadcastSettingChange(0, L"ImmersiveColorSet");
    Settle();
    EXPECT_EQ(Told.size(), 1u) << "the same look again is no change";

    TPersonalizeValues::Write(L"AppsUseLightTheme", 0);
    DWORD_PTR Result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0, SMTO_ABORTIFHUNG, 10000, &Result);
    Settle();
    ASSERT_EQ(Told.size(), 2u);
    EXPECT_FALSE(Told[1].LightApps);

    ThemeParametersInfoCall = &HighContrastOn;
    BroadcastSettingChange(SPI_SETHIGHCONTRAST, L"");
    Settle();
    ASSERT_EQ(Told.size(), 3u);
    EXPECT_TRUE(Told[2].HighContrast);

    // Anything posted by anyone: texts that cannot be read are no change and no crash.
    ThemeParametersInfoCall = &SystemParametersInfoW;
    for (HWND Window : {FindProcessWindow(L"TSolvaneUtilWindow", GetCurrentProcessId())})
        for (LPARAM Junk : {LPARAM{1}, LPARAM{0x10}, LPARAM{-1}, reinterpret_cast<LPARAM>(L"Immersive")})
            PostMessageW(Window, WM_SETTINGCHANGE, 0, Junk);
    Settle();
    EXPECT_EQ(Told.size(), 3u);

    TSystemTheme::Unsubscribe(Id);
    BroadcastSettingChange(SPI_SETHIGHCONTRAST, L"");
    Settle();
    EXPECT_EQ(Told.size(), 3u) << "an ended subscription hears nothing";
    TSystemTheme::FinalizeModule();
}

TEST(FlyoutColours, EveryDarkTextReadsAt4_5To1OnBothGreys)
{
    const TFlyoutColors& Dark = *ColorsOf(flDark);
    for (TColor Text : {Dark.Text, Dark.Secondary, Dark.Tertiary, Dark.Link, Dark.LinkHot, Dark.LinkPressed, Dark.Disabled})
        for (TColor Background : {Dark.Window, Dark.LinkArea}) EXPECT_GE(ContrastRatio(Text, Background), 4.5) << std::hex << Text << " on " << Background;
    EXPECT_EQ(ColorsOf(flLight), nullptr) << "the light look is the design";
    const TFlyoutColors& High = *ColorsOf(flHighContrast);
    for (TColor Colour : {High.Window, High.LinkArea, High.Divider, High.Text, High.Secondary, High.Tertiary, High.Link, High.LinkHot,
                          High.LinkPressed, High.Disabled})
        EXPECT_TRUE(Colour & 0x80000000u) << "a system colour: " << std::hex << Colour;
}

// The light flyout's version line on white, Windows 10's and 11's flyout greys and the darkest of
// the light flyout themes.
TEST(FlyoutColours, TheLightVersionLineReadsAt4_5To1)
{
    for (COLORREF Background : {RGB(0xFF, 0xFF, 0xFF), RGB(0xF3, 0xF3, 0xF3), RGB(0xF0, 0xF0, 0xF0), RGB(0xE4, 0xE4, 0xE4)})
        EXPECT_GE(ContrastRatio(LightTertiary, Background), 4.5) << std::hex << Background;
}

TEST(FlyoutColours, TheLookFollowsHighContrastFirstThenTheApps)
{
    EXPECT_EQ(FlyoutLookOf({}), flLight);
    EXPECT_EQ(FlyoutLookOf({.LightTaskbar = true, .LightApps = false}), flDark);
    EXPECT_EQ(FlyoutLookOf({.LightTaskbar = false, .LightApps = false}), flDark);
    EXPECT_EQ(FlyoutLookOf({.LightTaskbar = false, .LightApps = true}), flLight) << "Windows 10's default: a dark taskbar, light apps";
    EXPECT_EQ(FlyoutLookOf({.LightApps = false, .HighContrast = true}), flHighContrast);
}

BOOL WINAPI IgnoreShell(DWORD, PNOTIFYICONDATAW) { return TRUE; }

// The body's pixel of each 16-pixel Windows 10 tray icon given to the shell: white for a dark
// taskbar, near black for a light one.
std::vector<COLORREF> TrayBodies;
BOOL WINAPI RecordTrayIcons(DWORD Message, PNOTIFYICONDATAW Data)
{
    if ((Message == NIM_ADD || Message == NIM_MODIFY) && (Data->uFlags & NIF_ICON)) TrayBodies.push_back(IconPixel(Data->hIcon, 0, 8));
    return TRUE;
}

// The main form of the program in this process, its flyout shown bottom right.
class FlyoutLook : public LookTest {
protected:
    static void SetUpTestSuite() { ShellNotifyIconCall = &IgnoreShell; }
    static void TearDownTestSuite() { ShellNotifyIconCall = &Shell_NotifyIconW; }
    void SetUp() override
    {
        TPersonalizeValues::Remove(L"SystemUsesLightTheme");
        TPersonalizeValues::Remove(L"AppsUseLightTheme");
        Modules = std::make_unique<TProgramModules>();
        TIconHelper::SetIconStyle(isWin10);
    }
    void TearDown() override
    {
        Form.reset();
        Modules.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Solvane");
        ShellNotifyIconCall = &IgnoreShell;
        LookTest::TearDown();
    }

    void CreateAndShow()
    {
        Form = NewForm<TSolvaneForm>();
        TIconHelper::SetIconStyle(isWin10);
        Form->UpdateIcons();
        SetCursorPos(1270, 790);
        ShowWindow(Form->Handle(), SW_RESTORE);
        ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(Form->Handle()) != FALSE; }));
        Settle();
    }
    void Settle()
    {
        FlushPostedMessages();
        RedrawWindow(Form->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpMessages();
    }
    // Switches the apps' shade as the user does, with the system's broadcast.
    void SetApps(bool Light)
    {
        TPersonalizeValues::Write(L"AppsUseLightTheme", Light ? 1 : 0);
        BroadcastSettingChange(0, L"ImmersiveColorSet");
        Settle();
    }

    std::unique_ptr<TProgramModules> Modules;
    std::unique_ptr<TSolvaneForm> Form;
};

TEST_F(FlyoutLook, DarkAppsTurnTheOpenFlyoutDarkAndLightAppsPutTheDesignBackPixelForPixel)
{
    CreateAndShow();
    const TScreenPixels Designed = CaptureWindow(Form->Handle());
    const TFlyoutColors& Dark = *ColorsOf(flDark);
    // The header picture of the designed flyout: a dark monitor on a light flyout.
    EXPECT_GT(CaptureWindow(Form->ImageIcon.Handle()).Count(RGB(0x2B, 0x30, 0x38)), 0u);

    SetApps(false);
    EXPECT_EQ(Form->Color(), Dark.Window);
    EXPECT_EQ(Form->PanelBottom.Color(), Dark.LinkArea);
    EXPECT_EQ(Form->LabelConfig.Font().Color(), Dark.Secondary);
    EXPECT_EQ(Form->LabelAppInfo.Font().Color(), Dark.Tertiary);
    EXPECT_EQ(Form->LabelAppName.Font().Color(), Dark.Text);
    EXPECT_EQ(Form->Link.LinkFont().Color(), Dark.Link);
    const TScreenPixels Shown = CaptureWindow(Form->Handle());
    EXPECT_GT(Shown.Count(Dark.Window), Shown.Pixels.size() / 3) << "the body is dark";
    EXPECT_GT(Shown.Count(Dark.LinkArea), 0u);
    const TScreenPixels Header = CaptureWindow(Form->ImageIcon.Handle());
    EXPECT_GT(Header.Count(RGB(0xE8, 0xEA, 0xED)), 0u) << "a light monitor on the dark flyout";
    EXPECT_EQ(Header.Count(RGB(0x2B, 0x30, 0x38)), 0u);

    SetApps(true);
    EXPECT_EQ(Form->Color(), clWindow);
    EXPECT_EQ(Form->PanelBottom.Color(), clMenu);
    EXPECT_EQ(Form->LabelAppInfo.Font().Color(), LightTertiary);
    EXPECT_TRUE(CaptureWindow(Form->Handle()) == Designed) << "the design, pixel for pixel";
}

TEST_F(FlyoutLook, TheTrayPictureFollowsTheTaskbarAndFlipsLeaveNoGdiObjectBehind)
{
    TrayBodies.clear();
    ShellNotifyIconCall = &RecordTrayIcons;
    CreateAndShow();
    ASSERT_FALSE(TrayBodies.empty());
    EXPECT_EQ(TrayBodies.back(), RGB(0xFF, 0xFF, 0xFF)) << "the dark taskbar's picture";

    TPersonalizeValues::Write(L"SystemUsesLightTheme", 1);
    BroadcastSettingChange(0, L"ImmersiveColorSet");
    Settle();
    EXPECT_EQ(TrayBodies.back(), RGB(0x1A, 0x1A, 0x1A)) << "the light taskbar's picture";

    // Flips of both shades with the flyout open: the GDI count settles and stays.
    auto Flip = [&](int Times) {
        for (int N = 0; N < Times; ++N) {
            TPersonalizeValues::Write(L"SystemUsesLightTheme", N % 2);
            TPersonalizeValues::Write(L"AppsUseLightTheme", N % 2);
            BroadcastSettingChange(0, L"ImmersiveColorSet");
            Settle();
        }
    };
    Flip(10);
    const int Settled = CountGdiObjects();
    Flip(100);
    EXPECT_LE(CountGdiObjects(), Settled);
}

TEST_F(FlyoutLook, DarkCheckBoxesAreDrawnInTheFlyoutsColoursGreyedAndFocusedToo)
{
    CreateAndShow();
    SetApps(false);
    const TFlyoutColors& Dark = *ColorsOf(flDark);
    HWND Box = Form->CheckBoxAnimation.Handle();
    const TScreenPixels Enabled = CaptureWindow(Box);
    EXPECT_GT(Enabled.Count(Dark.Window), Enabled.Pixels.size() / 2) << "the flyout's background behind the caption";
    EXPECT_GT(Enabled.Count(RGB(0xFF, 0xFF, 0xFF)), 0u) << "a white caption";
    EXPECT_EQ(Enabled.Count(RGB(0, 0, 0)), 0u) << "no black caption of the system's";

    Form->CheckBoxAnimation.SetEnabled(false);
    Settle();
    const TScreenPixels Greyed = CaptureWindow(Box);
    EXPECT_GT(Greyed.Count(Dark.Disabled), 0u);
    EXPECT_LT(Greyed.Count(RGB(0xFF, 0xFF, 0xFF)), Enabled.Count(RGB(0xFF, 0xFF, 0xFF)));
    Form->CheckBoxAnimation.SetEnabled(true);

    // With keyboard cues on, the focused box shows its focus rectangle.
    SendMessageW(Form->Handle(), WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
    Form->CheckBoxAnimation.SetFocus();
    Settle();
    EXPECT_FALSE(CaptureWindow(Box) == Enabled) << "the focus rectangle is drawn";
}

// Counts what the stand-in flyout theme was asked to draw.
int ThemedDraws = 0;
bool StandInEnabled() { return true; }
bool StandInDraw(HWND Window, HDC DC, TThemedFlyOut, const RECT& Rect)
{
    ++ThemedDraws;
    FillRect(DC, &Rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return Window != nullptr;
}
bool StandInHeight(HWND, HDC, TThemedFlyOut, int& Height)
{
    Height = 1;
    return true;
}
bool StandInColor(HWND, TThemedFlyOut, int, COLORREF& Color)
{
    Color = RGB(0, 0x66, 0xCC);
    return true;
}

void ExpectSystemColoursOnly(TControl& Control)
{
    EXPECT_TRUE(Control.Color() & 0x80000000u) << std::hex << Control.Color();
    EXPECT_TRUE(Control.Font().Color() & 0x80000000u) << std::hex << Control.Font().Color();
    if (auto* Panel = dynamic_cast<Core::UI::Controls::TPanel*>(&Control)) {
        EXPECT_EQ(Panel->ShapeColor(), clWindowText);
    }
    for (TControl* Child : Control.Controls()) ExpectSystemColoursOnly(*Child);
}

TEST_F(FlyoutLook, HighContrastPaintsWithTheSystemsColoursOnlyAndNoThemedPanel)
{
    FlyoutTheme = {&StandInEnabled, &StandInDraw, &StandInHeight, &StandInColor};
    ThemeParametersInfoCall = &HighContrastOn;
    TSystemTheme::Refresh();
    CreateAndShow();
    ThemedDraws = 0;
    RedrawWindow(Form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_EQ(ThemedDraws, 0);
    ExpectSystemColoursOnly(*Form);
    EXPECT_EQ(Form->Link.LinkFont().Color(), clHotLight);

    // High contrast off, as the system announces it: the themed design again.
    ThemeParametersInfoCall = &SystemParametersInfoW;
    BroadcastSettingChange(SPI_SETHIGHCONTRAST, L"");
    Settle();
    RedrawWindow(Form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_GT(ThemedDraws, 0);
    EXPECT_EQ(Form->LabelAppInfo.Font().Color(), LightTertiary);
    EXPECT_EQ(Form->Link.LinkFont().Color(), RGB(0, 0x66, 0xCC)) << "the theme's link colour";
}

class TLinkOwner final : public TForm {
public:
    TLinkOwner() : TForm(L"TLinkOwner", 200, 60, WS_POPUP, WS_EX_TOOLWINDOW) {}
};

TEST_F(FlyoutLook, TheDarkLinkHasItsColourWhenHotPressedAndGreyed)
{
    CreateAndShow();
    SetApps(false);
    const TFlyoutColors& Dark = *ColorsOf(flDark);
    // A link of its own, so that a press opens nothing.
    auto Owner = NewForm<TLinkOwner>();
    Tray::Notify::Controls::TStaticText Link(Owner.get());
    Link.SetText(L"Link");
    Link.SetLinkMode(true);
    Link.SetLookColors(&Dark);
    EXPECT_EQ(Link.LinkFont().Color(), Dark.Link);
    SendMessageW(Link.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(Link.LinkFont().Color(), Dark.LinkHot);
    SendMessageW(Link.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    EXPECT_TRUE(Link.Pressed());
    EXPECT_EQ(Link.LinkFont().Color(), Dark.LinkPressed);
    SendMessageW(Link.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(Link.LinkFont().Color(), Dark.LinkHot);
    Link.SetLookColors(nullptr);
    SendMessageW(Link.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    EXPECT_EQ(Link.LinkFont().Color(), clHotLight) << "the design has no pressed colour";

    Form->Link.SetEnabled(false);
    EXPECT_EQ(Form->Link.LinkFont().Color(), Dark.Disabled);
}

// What DWM was asked for.
struct TDwmCall {
    HWND Window;
    DWORD Attribute, Value;
};
std::vector<TDwmCall> DwmCalls;
HRESULT WINAPI RecordDwm(HWND Window, DWORD Attribute, LPCVOID Value, DWORD Size)
{
    DwmCalls.push_back({Window, Attribute, Size == sizeof(DWORD) ? *static_cast<const DWORD*>(Value) : ~0u});
    return S_OK;
}

TEST_F(FlyoutLook, OnWindows11TheFlyoutHasRoundCornersAndKeepsTheGapOfTheSystemsFlyouts)
{
    DwmSetWindowAttributeCall = &RecordDwm;
    DwmCalls.clear();
    CreateAndShow();
    RECT Ten{};
    GetWindowRect(Form->Handle(), &Ten);
    EXPECT_TRUE(std::none_of(DwmCalls.begin(), DwmCalls.end(), [](const TDwmCall& Call) { return Call.Attribute == 33; }))
        << "Windows 10 keeps its square corners";
    Form.reset();

    Versions::VerifyVersionInfoCall = &WindowsBuild<22000>;
    TSystemTheme::Refresh();
    CreateAndShow();
    RECT Eleven{};
    GetWindowRect(Form->Handle(), &Eleven);
    EXPECT_TRUE(std::any_of(DwmCalls.begin(), DwmCalls.end(), [&](const TDwmCall& Call) {
        return Call.Window == Form->Handle() && Call.Attribute == 33 && Call.Value == 2;
    })) << "DWMWA_WINDOW_CORNER_PREFERENCE = DWMWCP_ROUND";
    const int Gap = MulDiv(Windows11Gap, ScreenDpi(), 96);
    EXPECT_EQ(Eleven.right, Ten.right - Gap) << "off the screen's edge";
    EXPECT_EQ(Eleven.bottom, Ten.bottom - Gap) << "off the taskbar";
}

// DWM of Windows 10 1903 and 1909, which refuses the dark frame's later number.
HRESULT WINAPI RecordDwmBefore20H1(HWND Window, DWORD Attribute, LPCVOID Value, DWORD Size)
{
    RecordDwm(Window, Attribute, Value, Size);
    return Attribute == 20 ? E_INVALIDARG : S_OK;
}

TEST_F(FlyoutLook, TheDarkFrameIsAskedForByTheNumberTheSystemKnows)
{
    struct TCase {
        const char* What;
        TDwmSetWindowAttribute Dwm;
        bool Asks19;
    };
    const TCase Cases[] = {{"20H1 and later take 20", &RecordDwm, false}, {"1903 and 1909 refuse 20 and take 19", &RecordDwmBefore20H1, true}};
    for (const TCase& Case : Cases) {
        DwmSetWindowAttributeCall = Case.Dwm;
        DwmCalls.clear();
        CreateAndShow();
        SetApps(false);
        auto Asked = [&](DWORD Attribute) {
            return std::any_of(DwmCalls.begin(), DwmCalls.end(), [&](const TDwmCall& Call) {
                return Call.Window == Form->Handle() && Call.Attribute == Attribute && Call.Value == TRUE;
            });
        };
        EXPECT_TRUE(Asked(20)) << Case.What;
        EXPECT_EQ(Asked(19), Case.Asks19) << Case.What;
        SetApps(true);
        Form.reset();
    }
}

// The width of the caption's letters alone, as the control's font sets them.
int CaptionWidth(HWND Box, std::wstring Text)
{
    Text.erase(std::remove(Text.begin(), Text.end(), L'&'), Text.end());
    Text.erase(0, Text.find_first_not_of(L' '));
    Text.erase(Text.find_last_not_of(L' ') + 1);
    HDC DC = GetDC(Box);
    HGDIOBJ Old = SelectObject(DC, reinterpret_cast<HFONT>(SendMessageW(Box, WM_GETFONT, 0, 0)));
    SIZE Size{};
    GetTextExtentPoint32W(DC, Text.c_str(), static_cast<int>(Text.size()), &Size);
    SelectObject(DC, Old);
    ReleaseDC(Box, DC);
    return Size.cx;
}

BOOL CALLBACK CollectText(HWND Child, LPARAM Found)
{
    wchar_t Class[16] = {};
    GetClassNameW(Child, Class, 16);
    if (_wcsicmp(Class, L"STATIC") == 0 && GetWindowTextLengthW(Child) > 0) reinterpret_cast<std::vector<HWND>*>(Found)->push_back(Child);
    return TRUE;
}

// The window's texts: its labels and its link, shown or not (the version line shows on a click).
std::vector<HWND> TextsOf(HWND Window)
{
    std::vector<HWND> Texts;
    EnumChildWindows(Window, &CollectText, reinterpret_cast<LPARAM>(&Texts));
    return Texts;
}

// In every look and at every resolution, each caption shows whole: its letters end before the
// box's right edge, and they span the width the font gives them; every label and the link hold
// their text's width.
TEST_F(FlyoutLook, EveryCaptionShowsWholeInEveryLookAtEveryResolution)
{
    // Every switch shown: the longest captions of every language are among them.
    Choices::TShown Every{};
    Every.fill(true);
    ASSERT_TRUE(Choices::WriteShown(Every));
    for (int Dpi : {96, 120, 144, 192}) {
        CreateAndShow();
        // The version line too, which a click on the header shows.
        Form->SetUIInfo(UIInfoSN);
        if (Dpi != Form->PixelsPerInch()) {
            RECT Suggested{0, 0, MulDiv(Form->Width(), Dpi, Form->PixelsPerInch()), MulDiv(Form->Height(), Dpi, Form->PixelsPerInch())};
            SendMessageW(Form->Handle(), WM_DPICHANGED, MAKEWPARAM(Dpi, Dpi), reinterpret_cast<LPARAM>(&Suggested));
            Settle();
        }
        for (const char* Look : {"light", "dark", "high contrast"}) {
            if (std::string(Look) == "dark") SetApps(false);
            if (std::string(Look) == "high contrast") {
                SetApps(true);
                ThemeParametersInfoCall = &HighContrastOn;
                BroadcastSettingChange(SPI_SETHIGHCONTRAST, L"");
                Settle();
            }
            for (HWND Box : ButtonsOf(Form->Handle())) {
                if (!IsWindowVisible(Box)) continue;
                // At the largest resolutions every switch makes the flyout taller than the screen:
                // a row below its edge has no pixels to read.
                RECT Place{};
                GetWindowRect(Box, &Place);
                if (Place.bottom > GetSystemMetrics(SM_CYSCREEN)) continue;
                const TCaptionSpan Span = CaptionSpan(Box);
                wchar_t Text[128] = {};
                GetWindowTextW(Box, Text, 128);
                ASSERT_GE(Span.First, 0) << Look << " " << Dpi;
                EXPECT_LT(Span.Last, Span.Width - 1) << Look << " at " << Dpi << " dpi: cut at the right edge: " << std::wstring(Text);
                // The letters' bearings at both ends are not ink; a missing letter is wider.
                EXPECT_GE(Span.Last - Span.First + 1, CaptionWidth(Box, Text) - MulDiv(3, Dpi, 96))
                    << Look << " at " << Dpi << " dpi: letters missing: " << std::wstring(Text);
            }
            const std::vector<HWND> Texts = TextsOf(Form->Handle());
            EXPECT_EQ(Texts.size(), 4u) << "the name, the version line, the heading and the link";
            for (HWND Label : Texts) {
                wchar_t Text[128] = {};
                GetWindowTextW(Label, Text, 128);
                RECT Client{};
                GetClientRect(Label, &Client);
                EXPECT_LE(CaptionWidth(Label, Text), Client.right) << Look << " at " << Dpi << " dpi: wider than its control: " << std::wstring(Text);
            }
        }
        ThemeParametersInfoCall = &SystemParametersInfoW;
        BroadcastSettingChange(SPI_SETHIGHCONTRAST, L"");
        Form.reset();
    }
}

// How one text of a window reads after the whole flyout is painted anew.
std::wstring JudgeText(HWND Flyout, const std::wstring& What, HWND Control, RECT Area = {})
{
    // Wine hands a window's painting to the display from the message loop: a read right after a
    // repaint can find a control's area before its text reached the screen (seen as one colour
    // over the whole caption). Painted and read again, for a bounded time, until it reads well;
    // colours that really fall short still do after that.
    std::wstring ShortFall;
    WaitUntil(
        [&] {
            RedrawWindow(Flyout, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
            FlushPostedMessages();
            ShortFall = ControlTextShortFall(What, Control, Area);
            return ShortFall.empty();
        },
        3000);
    return ShortFall;
}

// The tray menu once it is on the screen, painted anew, its timer's waiting over; none before.
HWND OpenMenuOnce(UINT_PTR Timer)
{
    HWND Menu = ShownMenu();
    if (!Menu) return nullptr;
    KillTimer(nullptr, Timer);
    RedrawWindow(Menu, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME);
    return Menu;
}

// Measures every item of the open tray menu from inside its own loop, then closes it.
std::wstring MenuShortFalls;
bool MenuMeasured = false;
void CALLBACK MeasureOpenMenu(HWND, UINT, UINT_PTR Timer, DWORD)
{
    HWND Menu = OpenMenuOnce(Timer);
    if (!Menu) return;
    HMENU Items = reinterpret_cast<HMENU>(SendMessageW(Menu, MN_GETHMENU, 0, 0));
    const TScreenPixels Shot = CaptureWindow(Menu);
    RECT Window{};
    GetWindowRect(Menu, &Window);
    NONCLIENTMETRICSW Metrics{};
    Metrics.cbSize = sizeof(Metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(Metrics), &Metrics, 0);
    TGdiObject MenuFont(CreateFontIndirectW(&Metrics.lfMenuFont));
    for (int I = 0; I < GetMenuItemCount(Items); ++I) {
        MENUITEMINFOW Info{};
        Info.cbSize = sizeof(Info);
        Info.fMask = MIIM_FTYPE | MIIM_STATE;
        RECT Item{};
        if (!GetMenuItemInfoW(Items, static_cast<UINT>(I), TRUE, &Info) || (Info.fType & MFT_SEPARATOR) ||
            !GetMenuItemRect(nullptr, Items, static_cast<UINT>(I), &Item))
            continue;
        OffsetRect(&Item, -Window.left, -Window.top);
        wchar_t Text[128] = {};
        GetMenuStringW(Items, static_cast<UINT>(I), Text, 128, MF_BYPOSITION);
        const bool Greyed = (Info.fState & MFS_DISABLED) != 0;
        MenuShortFalls += TextShortFall(std::wstring(L"menu: ") + Text + (Greyed ? L" (greyed)" : L""), Shot, Item,
                                        RequiredContrast(static_cast<HFONT>(MenuFont.Get()), Greyed));
    }
    MenuMeasured = true;
    EndMenu();
}

// Every text the flyout shows, in every look with the colours Windows gives that look, measured
// from the screen: 4.5:1 against what it is drawn on, 3:1 when large or greyed. A failure names
// the look, the text and the colours seen.
TEST_F(FlyoutLook, EveryTextReadsAgainstWhatItIsDrawnOnInEveryLook)
{
    struct TLookCase {
        const char* Name;
        const wchar_t* File;
        const TColourScheme& Scheme;
        bool DarkApps, HighContrast;
    };
    const TLookCase Looks[] = {{"light", L"light", Windows10Colours(), false, false},
                               {"dark", L"dark", Windows10Colours(), true, false},
                               {"high contrast black", L"highcontrast-black", HighContrastBlackColours(), false, true},
                               {"high contrast white", L"highcontrast-white", HighContrastWhiteColours(), false, true}};
    CreateAndShow();
    Form->LabelAppName.Click(); // the version line as well
    ASSERT_TRUE(Form->LabelAppInfo.Visible());
    HWND Flyout = Form->Handle();
    for (const TLookCase& Look : Looks) {
        TSystemColours Colours(Look.Scheme);
        if (Look.DarkApps) SetApps(false);
        if (Look.HighContrast) {
            ThemeParametersInfoCall = &HighContrastOn;
            BroadcastSettingChange(SPI_SETHIGHCONTRAST, L"");
        }
        Settle();
        std::wstring ShortFalls;
        for (TControl* Label : {&Form->LabelAppName, &Form->LabelAppInfo, &Form->LabelConfig})
            ShortFalls += JudgeText(Flyout, Label->Text(), Label->Handle());
        for (HWND Box : ButtonsOf(Flyout)) {
            wchar_t Text[128] = {};
            GetWindowTextW(Box, Text, 128);
            ShortFalls += JudgeText(Flyout, Text, Box, CaptionArea(Box));
        }
        // Greyed while animations are off; the picture shows it so.
        HWND Greyed = Form->CheckBoxListboxSmoothScrolling.Handle();
        const RECT Caption = CaptionArea(Greyed);
        Form->CheckBoxListboxSmoothScrolling.SetEnabled(false);
        ShortFalls += JudgeText(Flyout, Form->CheckBoxListboxSmoothScrolling.Text() + L" (greyed)", Greyed, Caption);
        const std::wstring Shot = ScreenshotFolder() + L"\\contrast-" + std::wstring(Look.File) + L"-" + std::to_wstring(ScreenDpi()) + L".png";
        EXPECT_TRUE(SaveWindowScreenshot(Flyout, Shot));
        std::printf("screenshot: %ls\n", Shot.c_str());
        Form->CheckBoxListboxSmoothScrolling.SetEnabled(true);
        HWND Link = Form->Link.Handle();
        const std::wstring LinkText = Form->Link.Text();
        ShortFalls += JudgeText(Flyout, LinkText, Link);
        RECT Over{};
        GetWindowRect(Link, &Over);
        SetCursorPos((Over.left + Over.right) / 2, (Over.top + Over.bottom) / 2);
        SendMessageW(Link, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
        ShortFalls += JudgeText(Flyout, LinkText + L" (under the mouse)", Link);
        SendMessageW(Link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        ShortFalls += JudgeText(Flyout, LinkText + L" (pressed)", Link);
        // Let go without a click, which would open the settings.
        SendMessageW(Link, WM_CAPTURECHANGED, 0, 0);
        ReleaseCapture();
        // Away from the flyout and from where the menu opens, which would select what is under it.
        SetCursorPos(0, 0);
        SendMessageW(Link, WM_MOUSELEAVE, 0, 0);
        Settle();
        // The tray menu, with the switch that animations grey.
        Form->TrayMenuListboxSmoothScrolling.SetEnabled(false);
        MenuShortFalls.clear();
        MenuMeasured = false;
        SetTimer(nullptr, 0, 50, &MeasureOpenMenu);
        Form->PopupMenuTray.Popup(1200, 700);
        EXPECT_TRUE(MenuMeasured) << Look.Name;
        ShortFalls += MenuShortFalls;
        Form->TrayMenuListboxSmoothScrolling.SetEnabled(true);
        ShowWindow(Flyout, SW_RESTORE);
        ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(Flyout) != FALSE; }));
        EXPECT_TRUE(ShortFalls.empty()) << Look.Name << ":\n" << ShortFalls;

        if (Look.HighContrast) {
            ThemeParametersInfoCall = &SystemParametersInfoW;
            BroadcastSettingChange(SPI_SETHIGHCONTRAST, L"");
        }
        if (Look.DarkApps) SetApps(true);
    }
}

// Photographs the tray menu from inside its own loop, then closes it.
std::wstring MenuShotPath;
bool MenuShotSaved = false;
void CALLBACK ShootOpenMenu(HWND, UINT, UINT_PTR Timer, DWORD)
{
    HWND Menu = OpenMenuOnce(Timer);
    if (!Menu) return;
    MenuShotSaved = SaveWindowScreenshot(Menu, MenuShotPath);
    EndMenu();
}

// Photographs the flyout, then its tray menu, which closes the flyout; the flyout shows again.
void ShootFlyoutAndMenu(TSolvaneForm& Form, const std::wstring& Flyout, const std::wstring& Menu)
{
    EXPECT_TRUE(SaveWindowScreenshot(Form.Handle(), Flyout)) << "flyout";
    MenuShotPath = Menu;
    MenuShotSaved = false;
    SetTimer(nullptr, 0, 50, &ShootOpenMenu);
    Form.PopupMenuTray.Popup(1200, 700);
    EXPECT_TRUE(MenuShotSaved) << "menu";
    ShowWindow(Form.Handle(), SW_RESTORE);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(Form.Handle()) != FALSE; }));
}

TEST_F(FlyoutLook, ScreenshotsOfEveryLook)
{
    // For a person to look at: the flyout and the tray menu in the light, dark and high-contrast
    // look, and the flyout on Windows 11, in the colours Windows gives them. SOLVANE_SCREENSHOTS
    // names another folder.
    TSystemColours Windows(Windows10Colours());
    const std::wstring Folder = ScreenshotFolder();
    const std::wstring Suffix = L"-" + ShownLanguageTag() + L"-" +
                                std::to_wstring(ScreenDpi()) + L".png";
    auto Shoot = [&](const std::wstring& Look) {
        Settle();
        ShootFlyoutAndMenu(*Form, Folder + L"\\look-" + Look + Suffix, Folder + L"\\look-menu-" + Look + Suffix);
    };
    CreateAndShow();
    Shoot(L"light");
    SetApps(false);
    Shoot(L"dark");
    SetApps(true);

    // High contrast black, with the colours Windows gives it.
    {
        TSystemColours Black(HighContrastBlackColours());
        ThemeParametersInfoCall = &HighContrastOn;
        BroadcastSettingChange(SPI_SETHIGHCONTRAST, L"");
        Shoot(L"highcontrast");
    }
    ThemeParametersInfoCall = &SystemParametersInfoW;
    BroadcastSettingChange(SPI_SETHIGHCONTRAST, L"");
    Form.reset();

    Versions::VerifyVersionInfoCall = &WindowsBuild<22000>;
    TSystemTheme::Refresh();
    CreateAndShow();
    EXPECT_TRUE(SaveWindowScreenshot(Form->Handle(), Folder + L"\\look-windows11" + Suffix));
    SetApps(false);
    EXPECT_TRUE(SaveWindowScreenshot(Form->Handle(), Folder + L"\\look-windows11-dark" + Suffix));
    std::printf("screenshots: %ls\\look-*%ls\n", Folder.c_str(), Suffix.c_str());
}

TEST_F(FlyoutLook, ScreenshotsWithEverySwitchAndBeforeAndAfterItsDarkModeIsClicked)
{
    // For a person to look at: the flyout and the menu with every switch shown, then the flyout
    // before and after its dark-mode row is clicked; its own look follows the mode it set.
    TSystemColours Windows(Windows10Colours());
    TPersonalizeValues::Write(L"SystemUsesLightTheme", 1);
    TPersonalizeValues::Write(L"AppsUseLightTheme", 1);
    Choices::TShown Every{};
    Every.fill(true);
    ASSERT_TRUE(Choices::WriteShown(Every));
    const std::wstring Suffix = L"-" + ShownLanguageTag() + L"-" + std::to_wstring(ScreenDpi()) + L".png";
    const std::wstring Folder = ScreenshotFolder();
    CreateAndShow();
    const TMoreSwitchRows::TRow DarkMode = Form->MoreRows.Row(Policies::psDarkMode - TMoreSwitchRows::First);
    ASSERT_TRUE(DarkMode.Box.Visible());
    for (TControl* Control : Form->PanelConfig.Controls()) {
        auto* Box = dynamic_cast<Core::UI::Controls::TCheckBox*>(Control);
        if (!Box || !Box->Visible()) continue;
        const std::optional<SIZE> Needed = Box->PreferredSize();
        ASSERT_TRUE(Needed);
        EXPECT_LE(Needed->cx, Box->Width()) << "cut: " << testing::PrintToString(Box->Caption());
    }
    ShootFlyoutAndMenu(*Form, Folder + L"\\every-switch" + Suffix, Folder + L"\\every-switch-menu" + Suffix);
    Settle();

    const TScreenPixels Before = CaptureWindow(Form->Handle());
    EXPECT_TRUE(SaveWindowScreenshot(Form->Handle(), Folder + L"\\darkmode-before" + Suffix));
    SendMessageW(DarkMode.Box.Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return DarkMode.Box.Checked() && Tray::Notify::Look::IsDarkFlyout(TSystemTheme::Look()); }));
    Settle();
    const TScreenPixels After = CaptureWindow(Form->Handle());
    EXPECT_TRUE(SaveWindowScreenshot(Form->Handle(), Folder + L"\\darkmode-after" + Suffix));
    // The flyout's body is the dark look's now: its most common colour is no longer the light one.
    const COLORREF Light = Before.At(Before.Width - 3, Form->PanelConfig.Top() + 3);
    EXPECT_LT(After.Count(Light), Before.Count(Light) / 4) << "the light body is gone";

    // Under a contrast theme Windows ignores the mode: the row is greyed with its tick kept.
    ThemeParametersInfoCall = &HighContrastOn;
    BroadcastSettingChange(SPI_SETHIGHCONTRAST, L"");
    EXPECT_FALSE(DarkMode.Box.Enabled());
    EXPECT_FALSE(DarkMode.Item.Enabled());
    EXPECT_TRUE(DarkMode.Box.Checked());
    ThemeParametersInfoCall = &SystemParametersInfoW;
    BroadcastSettingChange(SPI_SETHIGHCONTRAST, L"");
    EXPECT_TRUE(DarkMode.Box.Enabled());
    std::printf("screenshots: %ls\\every-switch*%ls, darkmode-*%ls\n", Folder.c_str(), Suffix.c_str(), Suffix.c_str());
}

TEST_F(FlyoutLook, ScreenshotsOfTheManagedFlyout)
{
    // For a person to look at: a switch held by the organisation, one taken away, the look and
    // both hotkeys fixed; nothing of it changes the system's own settings.
    TSystemColours Windows(Windows10Colours());
    const TPolicyHives Hives;
    for (const auto& [Name, Value] : {std::pair{L"SharingFrameAtSessionStart", 1}, {L"SharingFrameLocked", 1}, {L"AnimationsAvailable", 0},
                                      {L"IconStyle", int{isWin10}}, {L"HotKeyBackground", 0}, {L"HotKeyAnimation", 0}})
        TPolicyHives::Set(HKEY_CURRENT_USER, Name, Value);
    const std::wstring Suffix = L"-" + ShownLanguageTag() + L"-" + std::to_wstring(ScreenDpi()) + L".png";
    const std::wstring Folder = ScreenshotFolder();
    CreateAndShow();
    ASSERT_FALSE(Form->CheckBoxSkypeCorners.Enabled());
    ASSERT_FALSE(Form->CheckBoxAnimation.Visible());
    const std::wstring Managed = TLang::GetString(416);
    ASSERT_FALSE(Managed.empty());
    EXPECT_NE(Form->CheckBoxSkypeCorners.Caption().find(Managed), std::wstring::npos);
    // The held switch's longer caption fits, as every caption does.
    const std::optional<SIZE> Needed = Form->CheckBoxSkypeCorners.PreferredSize();
    ASSERT_TRUE(Needed);
    EXPECT_LE(Needed->cx, Form->CheckBoxSkypeCorners.Width());
    ShootFlyoutAndMenu(*Form, Folder + L"\\managed" + Suffix, Folder + L"\\managed-menu" + Suffix);
    std::printf("screenshots: %ls\\managed*%ls\n", Folder.c_str(), Suffix.c_str());
}

} // namespace
