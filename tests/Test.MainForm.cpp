// The main form in this process, over the real modules: its stored settings, its texts, the
// pairs of controls following what the system reports, the icon styles, the version line and
// the hotkey captions. SOLVANE_TEST_LANGUAGE names the user-interface language of the run.
#include <gtest/gtest.h>

#include <cstdio>

#include <windows.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Autorun.Manager.h"
#include "Autorun.Providers.Registry.h"
#include "Core.Deferred.h"
#include "Core.Language.h"
#include "Desktop.Icons.h"
#include "Desktop.Skype.h"
#include "Desktop.h"
#include "Forms.Application.h"
#include "HotKeys.h"
#include "HotKey.Settings.h"
#include "MainUnit.h"
#include "TestAnnotations.h"
#include "TestSupport.h"
#include "Tray.Keyboard.h"
#include "Version.h"
#include "Tray.Icon.h"
#include "Versions.Helpers.h"

namespace {

constexpr const wchar_t* SettingsKey = L"Software\\Solvane";

void Store(const wchar_t* Name, DWORD Value)
{
    RegSetKeyValueW(HKEY_CURRENT_USER, SettingsKey, Name, REG_DWORD, &Value, sizeof(Value));
}

BOOL WINAPI IgnoreShell(DWORD, PNOTIFYICONDATAW) { return TRUE; }

// Refuses to read smooth scrolling of list boxes, as a system without that setting would.
BOOL WINAPI WithoutSmoothScrolling(UINT Action, UINT Param, PVOID Data, UINT WinIni)
{
    if (Action == SPI_GETLISTBOXSMOOTHSCROLLING) return FALSE;
    return SystemParametersInfoW(Action, Param, Data, WinIni);
}

std::wstring Text(UINT Id) { return TLang::GetValues(Id); }

class MainForm : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Modules = std::make_unique<TProgramModules>();
        ShellNotifyIconCall = &IgnoreShell;
    }
    static void TearDownTestSuite()
    {
        ShellNotifyIconCall = &Shell_NotifyIconW;
        Modules.reset();
    }
    static inline std::unique_ptr<TProgramModules> Modules;
    void SetUp() override
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, SettingsKey);
        Saved = {TSolvane::DisableOverlappedContent(), TSolvane::ClientAreaAnimation(), TSolvane::UIEffects()};
    }
    void TearDown() override
    {
        Form.reset();
        SystemParametersInfoCall = &SystemParametersInfoW;
        // The system's switches as they were before the test.
        SetSwitch(&TSolvane::DisableOverlappedContent, &TSolvane::SetDisableOverlappedContent, Saved[0]);
        SetSwitch(&TSolvane::ClientAreaAnimation, &TSolvane::SetClientAreaAnimation, Saved[1]);
        SetSwitch(&TSolvane::UIEffects, &TSolvane::SetUIEffects, Saved[2]);
        RegDeleteTreeW(HKEY_CURRENT_USER, SettingsKey);
    }

    // Writes a switch and waits for the system's report of it.
    static void SetSwitch(bool (*Read)() noexcept, void (*Write)(bool) noexcept, bool Value)
    {
        if (Read() == Value) return;
        Write(Value);
        EXPECT_TRUE(WaitUntil([&] { return Read() == Value; }));
        FlushPostedMessages();
    }

    void Create() { Form = NewForm<TSolvaneForm>(); }

    std::unique_ptr<TSolvaneForm> Form;
    std::array<bool, 3> Saved{};
};

TEST_F(MainForm, SettingsAsStoredAndWrittenBackAtTheEnd)
{
    struct TCase {
        const char* What;
        std::optional<DWORD> Style, Corners;
        TIconStyle UsedStyle;
        int CheckedItem; // 0 old, 1 Windows 8, 2 Windows 10, -1 none
        bool CornersOn;
    };
    const TIconStyle Default = TIconHelper::DefaultIconStyle();
    const TCase Cases[] = {
        {"no key", std::nullopt, std::nullopt, Default, Default, true},
        {"style 5", 5, std::nullopt, Default, -1, true},
        {"style 258", 258, std::nullopt, isWin10, 2, true},
        {"style 0, corners 0", 0, 0, isOld, 0, false},
        {"corners 7", 1, 7, isWin8, 1, true},
    };
    for (const TCase& Case : Cases) {
        RegDeleteTreeW(HKEY_CURRENT_USER, SettingsKey);
        if (Case.Style) Store(L"Icon Style", *Case.Style);
        if (Case.Corners) Store(L"SkypeCorners", *Case.Corners);
        Create();
        EXPECT_EQ(TIconHelper::IconStyle(), Case.UsedStyle) << Case.What;
        const TMenuItem* Items[] = {&Form->TrayMenuIconStyleOld, &Form->TrayMenuIconStyleWin8, &Form->TrayMenuIconStyleWin10};
        for (int I = 0; I < 3; ++I) EXPECT_EQ(Items[I]->Checked(), I == Case.CheckedItem) << Case.What << ", item " << I;
        EXPECT_EQ(TSkypeBorder::Enabled(), Case.CornersOn) << Case.What;
        EXPECT_EQ(Form->CheckBoxSkypeCorners.Checked(), Case.CornersOn) << Case.What;
        EXPECT_EQ(Form->TrayMenuSkypeCorners.Checked(), Case.CornersOn) << Case.What;
        Form.reset();
        EXPECT_EQ(StoredSetting(L"Icon Style"), DWORD{Case.UsedStyle}) << Case.What;
        EXPECT_EQ(StoredSetting(L"SkypeCorners"), DWORD{Case.CornersOn}) << Case.What;
        EXPECT_EQ(StoredVersion(), L"" SOLVANE_VERSION_TEXT) << Case.What;
    }
}

TEST_F(MainForm, ChangesOfStyleAndBorderReachTheRegistryOnlyAtTheEnd)
{
    Create();
    Form->TrayMenuIconStyleOld.Click();
    SendMessageW(Form->CheckBoxSkypeCorners.Handle(), BM_CLICK, 0, 0);
    EXPECT_FALSE(TSkypeBorder::Enabled());
    EXPECT_EQ(StoredSetting(L"Icon Style"), std::nullopt);
    Form.reset();
    EXPECT_EQ(StoredSetting(L"Icon Style"), DWORD{isOld});
    EXPECT_EQ(StoredSetting(L"SkypeCorners"), 0u);
}

TEST_F(MainForm, EveryVisibleTextIsALanguageText)
{
    Create();
    EXPECT_EQ(Form->LabelAppName.Text(), Text(1));
    EXPECT_EQ(Form->LabelConfig.Text(), Text(2));
    EXPECT_EQ(Form->CheckBoxBackground.Caption(), Text(3));
    EXPECT_EQ(Form->CheckBoxAnimation.Caption(), Text(7));
    EXPECT_EQ(Form->CheckBoxUIEffects.Caption(), Text(21));
    EXPECT_EQ(Form->CheckBoxListboxSmoothScrolling.Caption(), Text(22));
    EXPECT_EQ(Form->CheckBoxSkypeCorners.Caption(), Text(20));
    EXPECT_EQ(Form->Link.Text(), Text(8));
    const std::pair<const TMenuItem*, UINT> Items[] = {
        {&Form->TrayMenuPersonalization, 8}, {&Form->TrayMenuSkypeCorners, 20}, {&Form->TrayMenuUIEffects, 21},
        {&Form->TrayMenuListboxSmoothScrolling, 22}, {&Form->TrayMenuAutorun, 6}, {&Form->TrayMenuIconStyle, 70},
        {&Form->TrayMenuIconStyleOld, 74}, {&Form->TrayMenuIconStyleWin8, 72}, {&Form->TrayMenuIconStyleWin10, 73},
        {&Form->TrayMenuWebsite, 11}, {&Form->TrayMenuClose, 9}};
    for (const auto& [Item, Id] : Items) EXPECT_EQ(Item->Caption(), Text(Id)) << "text " << Id;
    // The menu in its order, separators included; the hotkeys item follows the switches.
    const TMenuItem& Menu = Form->PopupMenuTray.Items();
    ASSERT_EQ(Menu.Count(), 15u);
    for (size_t I : {1u, 8u, 11u, 13u}) EXPECT_TRUE(Menu[I].IsLine()) << I;
    EXPECT_EQ(&Menu[6], &Form->TrayMenuListboxSmoothScrolling);
    EXPECT_EQ(&Menu[7], &Form->TrayMenuHotKeys);
    EXPECT_EQ(Form->TrayMenuHotKeys.Caption(), Text(400));
    EXPECT_EQ(&Menu[10], &Form->TrayMenuIconStyle);
    EXPECT_EQ(Form->TrayMenuIconStyle.Count(), 3u);
    EXPECT_EQ(&Menu[14], &Form->TrayMenuClose);

    if (TestEnvironment("SOLVANE_TEST_LANGUAGE") == "ru") {
        EXPECT_EQ(Form->LabelConfig.Text(), L"Параметры программы:");
        EXPECT_EQ(Form->CheckBoxBackground.Caption(), L"Показать &обои рабочего стола");
    } else {
        EXPECT_EQ(Form->LabelConfig.Text(), L"Settings:");
    }
}

// The header and the switches stand on the window colour, the link on the menu colour.
TEST_F(MainForm, TheTextsStandOnTheWindowColourAndTheLinkOnTheMenuColour)
{
    Create();
    for (TControl* Control : {static_cast<TControl*>(&Form->PanelTop), static_cast<TControl*>(&Form->LabelAppName),
                              static_cast<TControl*>(&Form->LabelAppInfo), static_cast<TControl*>(&Form->PanelConfig),
                              static_cast<TControl*>(&Form->LabelConfig), static_cast<TControl*>(&Form->CheckBoxAnimation)})
        EXPECT_EQ(Control->Color(), clWindow) << testing::PrintToString(Control->Text());
    EXPECT_EQ(Form->Link.Color(), clMenu);
}

TEST_F(MainForm, EveryCaptionFitsInsideTheFlyout)
{
    Create();
    RECT Client{};
    GetClientRect(Form->Handle(), &Client);
    EXPECT_GE(Client.right, MulDiv(257, Form->PixelsPerInch(), 96)) << "never narrower than the design";
    for (auto* Box : {&Form->CheckBoxSkypeCorners, &Form->CheckBoxBackground, &Form->CheckBoxAnimation, &Form->CheckBoxUIEffects,
                      &Form->CheckBoxListboxSmoothScrolling}) {
        const auto Size = Box->PreferredSize();
        ASSERT_TRUE(Size.has_value());
        EXPECT_LE(Box->Margins().Left + Size->cx + Box->Margins().Right, Form->PanelConfig.Width() - 8)
            << testing::PrintToString(Box->Caption()) << " keeps its margins inside the panel's padding";
    }
}

// Windows' text size enlarges every text; the rows, the header and the link area grow to their
// texts, the flyout stays within the screen, and back at 100 % the flyout is the design again.
TEST_F(MainForm, TheTextSizeEnlargesEveryTextAndTheFlyoutGrowsAroundThemAndBack)
{
    Create();
    const RECT Design = Form->BoundsRect();
    const RECT DesignHeader = Form->PanelTop.BoundsRect();
    TControl* const Texts[] = {&Form->LabelAppName, &Form->LabelAppInfo, &Form->LabelConfig, &Form->CheckBoxAnimation, &Form->Link};
    std::vector<int> DesignHeights;
    for (TControl* Text : Texts) DesignHeights.push_back(Text->Font().Height());
    for (const DWORD Percent : {150u, 225u}) {
        SCOPED_TRACE(Percent);
        TTextSize Larger(Percent);
        BroadcastSettingChange(SPI_SETNONCLIENTMETRICS, L"WindowMetrics");
        for (size_t I = 0; I < std::size(Texts); ++I) EXPECT_EQ(Texts[I]->Font().Height(), MulDiv(DesignHeights[I], static_cast<int>(Percent), 100));
        SendMessageW(Form->ImageIcon.Handle(), WM_LBUTTONUP, 0, 0); // the version line too
        ASSERT_TRUE(Form->LabelAppInfo.Visible());
        for (TControl* Text : {&Form->LabelAppName, &Form->LabelAppInfo, &Form->LabelConfig}) {
            SIZE Needed{};
            ASSERT_TRUE(MeasureText(Text->Handle(), Text->Font().Handle(), Text->Text(), DT_SINGLELINE | DT_NOPREFIX, Needed));
            EXPECT_LE(Needed.cx, Text->Width()) << testing::PrintToString(Text->Text());
            EXPECT_LE(Needed.cy, Text->Height()) << testing::PrintToString(Text->Text());
            RECT Client{};
            GetClientRect(Form->Handle(), &Client);
            EXPECT_LE(Text->Left() + Text->Width(), Client.right) << testing::PrintToString(Text->Text());
        }
        EXPECT_LE(Form->LabelAppInfo.Top() + Form->LabelAppInfo.Height(), Form->PanelTop.Height());
        for (auto* Box : {&Form->CheckBoxSkypeCorners, &Form->CheckBoxBackground, &Form->CheckBoxAnimation, &Form->CheckBoxUIEffects,
                          &Form->CheckBoxListboxSmoothScrolling}) {
            const auto Size = Box->PreferredSize();
            ASSERT_TRUE(Size.has_value());
            EXPECT_LE(Box->Margins().Left + Size->cx + Box->Margins().Right, Form->PanelConfig.Width()) << testing::PrintToString(Box->Caption());
            EXPECT_GE(Box->Height(), Size->cy) << testing::PrintToString(Box->Caption());
        }
        EXPECT_LE(Form->Link.Height() + Form->Link.Margins().Top + Form->Link.Margins().Bottom, Form->LinkGridPanel.Height());
        EXPECT_LE(Form->Link.Left() + Form->Link.Width(), Form->LinkGridPanel.Width());
        // As opened from the keyboard: the focus on the first switch, its rectangle shown.
        Form->Show();
        ASSERT_TRUE(Form->Showing());
        TrayKeyboard::FocusFirstControl(Form->Handle());
        TrayKeyboard::ShowCues(Form->Handle());
        RedrawWindow(Form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        const std::wstring Shot = ScreenshotFolder() + L"\\flyout-text" + std::to_wstring(Percent) + L"-" +
                                  (TestEnvironment("SOLVANE_TEST_LANGUAGE") == "ru" ? L"ru" : L"en") + L"-" +
                                  std::to_wstring(Form->PixelsPerInch()) + L".png";
        EXPECT_TRUE(SaveWindowScreenshot(Form->Handle(), Shot));
        std::printf("screenshot: %ls\n", Shot.c_str());
        RECT Window{}, Work{};
        GetWindowRect(Form->Handle(), &Window);
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &Work, 0);
        EXPECT_TRUE(Window.left >= Work.left && Window.top >= Work.top && Window.right <= Work.right && Window.bottom <= Work.bottom)
            << testing::PrintToString(Window) << " within " << testing::PrintToString(Work);
        Form->Hide();
        if (Form->LabelAppInfo.Visible()) SendMessageW(Form->ImageIcon.Handle(), WM_LBUTTONUP, 0, 0);
    }
    BroadcastSettingChange(SPI_SETNONCLIENTMETRICS, L"WindowMetrics");
    for (size_t I = 0; I < std::size(Texts); ++I) EXPECT_EQ(Texts[I]->Font().Height(), DesignHeights[I]);
    // Within the pixel that the resolution's own rounding of the design may differ by.
    EXPECT_NEAR(Form->Width(), Design.right - Design.left, 1);
    EXPECT_EQ(Form->Height(), Design.bottom - Design.top);
    EXPECT_NEAR(Form->PanelTop.Width(), DesignHeader.right - DesignHeader.left, 1);
    EXPECT_EQ(Form->PanelTop.Height(), DesignHeader.bottom - DesignHeader.top);
}

// With every switch shown, every row's caption is whole at the larger text sizes too, each row as
// tall as its text, and the keyboard goes through the rows in their order.
TEST_F(MainForm, EverySwitchShownFitsItsCaptionsAtEveryTextSize)
{
    Choices::TShown Every{};
    Every.fill(true);
    ASSERT_TRUE(Choices::WriteShown(Every));
    // With UI effects on, no row is greyed, and Tab reaches every one.
    SetSwitch(&TSolvane::UIEffects, &TSolvane::SetUIEffects, true);
    Create();
    ASSERT_TRUE(WaitUntil([&] { return Form->MoreRows.Row(0).Box.Visible(); }));
    std::vector<Core::UI::Controls::TCheckBox*> Rows;
    for (TControl* Control : Form->PanelConfig.Controls())
        if (auto* Box = dynamic_cast<Core::UI::Controls::TCheckBox*>(Control); Box && Box->Visible()) Rows.push_back(Box);
    ASSERT_GT(Rows.size(), 10u) << "the switches of this Windows";
    for (size_t Row = 1; Row < Rows.size(); ++Row)
        EXPECT_EQ(GetNextDlgTabItem(Form->Handle(), Rows[Row - 1]->Handle(), FALSE), Rows[Row]->Handle())
            << "Tab from row " << Row << ": " << testing::PrintToString(Rows[Row - 1]->Caption());
    for (const DWORD Percent : {100u, 150u, 225u}) {
        SCOPED_TRACE(Percent);
        TTextSize Larger(Percent);
        BroadcastSettingChange(SPI_SETNONCLIENTMETRICS, L"WindowMetrics");
        for (auto* Box : Rows) {
            const auto Size = Box->PreferredSize();
            ASSERT_TRUE(Size.has_value());
            EXPECT_LE(Box->Margins().Left + Size->cx + Box->Margins().Right, Form->PanelConfig.Width()) << testing::PrintToString(Box->Caption());
            EXPECT_GE(Box->Height(), Size->cy) << testing::PrintToString(Box->Caption());
        }
    }
    BroadcastSettingChange(SPI_SETNONCLIENTMETRICS, L"WindowMetrics");
}

TEST_F(MainForm, HotKeyItemsShowTheirKeysOrTheDisabledText)
{
    Create();
    const std::wstring Background = THotKeyValue::Create(MOD_CONTROL | MOD_WIN, VK_OEM_6).ToString();
    const std::wstring Animation = THotKeyValue::Create(MOD_CONTROL | MOD_WIN, VK_OEM_4).ToString();
    EXPECT_EQ(Background, L"Ctrl+Win+]");
    EXPECT_EQ(Form->TrayMenuBackground.Caption(), Text(3) + L"\t" + Background);
    EXPECT_EQ(Form->TrayMenuAnimation.Caption(), Text(7) + L"\t" + Animation);
    Form->HotKeys().SetEnabled(false);
    EXPECT_EQ(Form->TrayMenuBackground.Caption(), Text(3) + L"\t" + Text(91));
    EXPECT_EQ(Form->TrayMenuAnimation.Caption(), Text(7) + L"\t" + Text(91));
}

TEST_F(MainForm, StoredHotKeysAreTheMenusTheirStateItsText)
{
    // Held elsewhere, switched off, and the user's own: each shows in the shortcut column.
    TUtilityWindow Elsewhere([](HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) { return DefWindowProcW(Wnd, Msg, wParam, lParam); });
    ASSERT_TRUE(RegisterHotKey(Elsewhere.Handle(), 1, MOD_SHIFT | MOD_ALT, VK_F10));
    struct TCase {
        const char* What;
        std::optional<DWORD> Stored;
        std::wstring Column;
    };
    const TCase Cases[] = {
        {"Alt+F9", DWORD{MOD_ALT << 16 | VK_F9}, THotKeyValue::Create(MOD_ALT, VK_F9).ToString()},
        {"switched off", DWORD{0}, L""},
        {"held by another program", DWORD{(MOD_SHIFT | MOD_ALT) << 16 | VK_F10}, Text(91)},
        {"text instead of a number", std::nullopt, THotKeyValue::Create(MOD_CONTROL | MOD_WIN, VK_OEM_6).ToString()},
    };
    for (const TCase& Case : Cases) {
        RegDeleteTreeW(HKEY_CURRENT_USER, SettingsKey);
        if (Case.Stored) Store(L"HotKeyBackground", *Case.Stored);
        else RegSetKeyValueW(HKEY_CURRENT_USER, SettingsKey, L"HotKeyBackground", REG_SZ, L"7", 4);
        Create();
        EXPECT_EQ(Form->TrayMenuBackground.Caption(), Text(3) + L"\t" + Case.Column) << Case.What;
        EXPECT_EQ(Form->HotKeys().GetHotKey(10).IsEmpty(), Case.Column.empty()) << Case.What << ": nothing registered when off";
        Form.reset();
    }
    UnregisterHotKey(Elsewhere.Handle(), 1);
}

TEST_F(MainForm, TheWallpaperPairTheHintAndThePicturesFollowTheSystem)
{
    SetSwitch(&TSolvane::DisableOverlappedContent, &TSolvane::SetDisableOverlappedContent, false);
    Create();
    EXPECT_TRUE(Form->CheckBoxBackground.Checked());
    EXPECT_TRUE(Form->TrayMenuBackground.Checked());
    EXPECT_EQ(Form->TrayIcon().Hint(), Text(1) + L"\r\n" + Text(4));
    const HICON ShownIcon = Form->TrayIcon().Icon();
    const HBITMAP ShownPicture = Form->ImageIcon.Picture();

    // The user clears the check box: the system hides the wallpaper, and its report moves both.
    SendMessageW(Form->CheckBoxBackground.Handle(), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitUntil([] { return TSolvane::DisableOverlappedContent(); }));
    BOOL Hidden = FALSE;
    SystemParametersInfoW(SPI_GETDISABLEOVERLAPPEDCONTENT, 0, &Hidden, 0);
    EXPECT_TRUE(Hidden);
    EXPECT_FALSE(Form->CheckBoxBackground.Checked());
    EXPECT_FALSE(Form->TrayMenuBackground.Checked());
    EXPECT_EQ(Form->TrayIcon().Hint(), Text(1) + L"\r\n" + Text(5));
    EXPECT_NE(Form->TrayIcon().Icon(), ShownIcon);
    EXPECT_NE(Form->ImageIcon.Picture(), ShownPicture);

    // The menu item asks the other way round.
    Form->TrayMenuBackground.Click();
    ASSERT_TRUE(WaitUntil([] { return !TSolvane::DisableOverlappedContent(); }));
    EXPECT_TRUE(Form->CheckBoxBackground.Checked());
    EXPECT_EQ(Form->TrayIcon().Hint(), Text(1) + L"\r\n" + Text(4));
}

int SwitchWrites = 0;

// Counts the writes of the switches: their SPI_SET* actions are the odd ones of each pair.
BOOL WINAPI CountingWrites(UINT Action, UINT Param, PVOID Data, UINT WinIni)
{
    if (Action & 1) ++SwitchWrites;
    return SystemParametersInfoW(Action, Param, Data, WinIni);
}

TEST_F(MainForm, TheFormsOwnUpdatesChangeNothingInTheSystem)
{
    SwitchWrites = 0;
    SystemParametersInfoCall = &CountingWrites;
    Create();
    EXPECT_EQ(SwitchWrites, 0) << "bringing the controls into step writes nothing";
    SetSwitch(&TSolvane::ClientAreaAnimation, &TSolvane::SetClientAreaAnimation, !TSolvane::ClientAreaAnimation());
    EXPECT_EQ(SwitchWrites, 1) << "a report from the system sets both controls and writes nothing back";
    EXPECT_EQ(Form->CheckBoxAnimation.Checked(), TSolvane::ClientAreaAnimation());
}

// Every switch shown: reading them and following broadcasts writes none of them, nor the colour
// mode's values.
TEST_F(MainForm, EverySwitchShownWritesNothingUntilTheUserSwitches)
{
    const TPersonalizeValues Kept;
    TPersonalizeValues::Write(L"SystemUsesLightTheme", 0);
    TPersonalizeValues::Write(L"AppsUseLightTheme", 1);
    Choices::TShown Every{};
    Every.fill(true);
    ASSERT_TRUE(Choices::WriteShown(Every));
    SwitchWrites = 0;
    SystemParametersInfoCall = &CountingWrites;
    Create();
    EXPECT_TRUE(WaitUntil([&] { return Form->MoreRows.Row(0).Box.Visible(); }));
    BroadcastSettingChange(0, L"ImmersiveColorSet");
    BroadcastSettingChange(SPI_SETUIEFFECTS, L"");
    FlushPostedMessages();
    EXPECT_EQ(SwitchWrites, 0);
    DWORD Value = 2, Size = sizeof(Value);
    RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", L"AppsUseLightTheme", RRF_RT_REG_DWORD,
                 nullptr, &Value, &Size);
    EXPECT_EQ(Value, 1u) << "the apps' mode as it was";
    Form.reset();
    EXPECT_EQ(StoredSetting(L"Mode Before Dark"), std::nullopt);
}

TEST_F(MainForm, UIEffectsOffGreysSmoothScrollingAndKeepsItsCheck)
{
    SetSwitch(&TSolvane::UIEffects, &TSolvane::SetUIEffects, true);
    Create();
    const bool Smooth = Form->CheckBoxListboxSmoothScrolling.Checked();
    EXPECT_TRUE(Form->CheckBoxListboxSmoothScrolling.Enabled());
    Form->TrayMenuUIEffects.Click();
    ASSERT_TRUE(WaitUntil([] { return !TSolvane::UIEffects(); }));
    EXPECT_FALSE(Form->CheckBoxUIEffects.Checked());
    EXPECT_FALSE(Form->CheckBoxListboxSmoothScrolling.Enabled());
    EXPECT_FALSE(Form->TrayMenuListboxSmoothScrolling.Enabled());
    EXPECT_TRUE(Form->CheckBoxListboxSmoothScrolling.Visible());
    EXPECT_EQ(Form->CheckBoxListboxSmoothScrolling.Checked(), Smooth);
    SetSwitch(&TSolvane::UIEffects, &TSolvane::SetUIEffects, true);
    EXPECT_TRUE(Form->CheckBoxListboxSmoothScrolling.Enabled());
    EXPECT_TRUE(Form->TrayMenuListboxSmoothScrolling.Enabled());
}

TEST_F(MainForm, ASwitchTheSystemDoesNotReportTakesItsRowAway)
{
    Create();
    const int FullHeight = Form->Height();
    const int Row = Form->CheckBoxListboxSmoothScrolling.Height() + Form->CheckBoxListboxSmoothScrolling.Margins().Top +
                    Form->CheckBoxListboxSmoothScrolling.Margins().Bottom;
    SystemParametersInfoCall = &WithoutSmoothScrolling;
    SendMessageW(TSolvane::WindowHandle(), WM_SETTINGCHANGE, SPI_SETLISTBOXSMOOTHSCROLLING, 0);
    EXPECT_FALSE(TSolvane::ListboxSmoothScrollingAvailable());
    EXPECT_FALSE(Form->CheckBoxListboxSmoothScrolling.Visible());
    EXPECT_FALSE(Form->TrayMenuListboxSmoothScrolling.Visible());
    EXPECT_EQ(Form->Height(), FullHeight - Row) << "one row shorter";

    SystemParametersInfoCall = &SystemParametersInfoW;
    SendMessageW(TSolvane::WindowHandle(), WM_SETTINGCHANGE, SPI_SETLISTBOXSMOOTHSCROLLING, 0);
    EXPECT_TRUE(Form->CheckBoxListboxSmoothScrolling.Visible());
    EXPECT_TRUE(Form->TrayMenuListboxSmoothScrolling.Visible());
    EXPECT_EQ(Form->Height(), FullHeight);
}

// Rows the user chose beyond the design's five come below them in the flyout and in the menu, in
// the switches' order; each follows a change that another program announces, and one that Windows
// governs by UI effects is greyed with its tick kept while they are off.
TEST_F(MainForm, ChosenRowsGrowTheFlyoutByWholeRowsAndFollowTheSystem)
{
    SetSwitch(&TSolvane::UIEffects, &TSolvane::SetUIEffects, true);
    Create();
    const int FiveRows = Form->Height();
    ASSERT_EQ(Form->PopupMenuTray.Items().Count(), 15u);
    Form.reset();

    const std::wstring Chosen = L"SharingFrame,Wallpaper,Animations,UIEffects,SmoothScrolling,DropShadow,MenuAnimation";
    RegSetKeyValueW(HKEY_CURRENT_USER, SettingsKey, L"Shown Switches", REG_SZ, Chosen.c_str(), static_cast<DWORD>((Chosen.size() + 1) * sizeof(wchar_t)));
    BOOL Shadow = FALSE, Menus = FALSE;
    SystemParametersInfoW(SPI_GETDROPSHADOW, 0, &Shadow, 0);
    SystemParametersInfoW(SPI_GETMENUANIMATION, 0, &Menus, 0);
    Create();
    const TMoreSwitchRows::TRow ShadowRow = Form->MoreRows.Row(Policies::psDropShadow - TMoreSwitchRows::First);
    const TMoreSwitchRows::TRow MenuRow = Form->MoreRows.Row(Policies::psMenuAnimation - TMoreSwitchRows::First);
    // Shown once the start-up's later work runs, after the tray icon.
    ASSERT_TRUE(WaitUntil([&] { return ShadowRow.Box.Visible(); }));
    for (int Index = 0; Index < TMoreSwitchRows::Count; ++Index) {
        const TMoreSwitchRows::TRow Row = Form->MoreRows.Row(Index);
        EXPECT_EQ(Row.Box.Visible(), Row.Switch == Policies::psDropShadow || Row.Switch == Policies::psMenuAnimation) << Row.Switch;
    }
    EXPECT_EQ(ShadowRow.Box.Caption(), Text(52));
    EXPECT_EQ(ShadowRow.Box.Checked(), Shadow != FALSE);
    EXPECT_EQ(MenuRow.Box.Checked(), Menus != FALSE);
    const int Row = ShadowRow.Box.Height() + ShadowRow.Box.Margins().Top + ShadowRow.Box.Margins().Bottom;
    EXPECT_EQ(Form->Height(), FiveRows + 2 * Row) << "two whole rows more";
    EXPECT_GT(ShadowRow.Box.Top(), Form->CheckBoxListboxSmoothScrolling.Top()) << "below the design's rows";
    EXPECT_GT(MenuRow.Box.Top(), ShadowRow.Box.Top()) << "in the switches' order";
    const TMenuItem& Menu = Form->PopupMenuTray.Items();
    ASSERT_EQ(Menu.Count(), 17u);
    EXPECT_EQ(&Menu[6], &Form->TrayMenuListboxSmoothScrolling);
    EXPECT_EQ(&Menu[7], &ShadowRow.Item);
    EXPECT_EQ(&Menu[8], &MenuRow.Item);
    EXPECT_EQ(&Menu[9], &Form->TrayMenuHotKeys);
    EXPECT_EQ(MenuRow.Item.Caption(), Text(54)) << "no hotkey, no hotkey column";

    // Changed by a program that announces it, as Windows' own settings do.
    SystemParametersInfoW(SPI_SETDROPSHADOW, 0, reinterpret_cast<PVOID>(static_cast<UINT_PTR>(!Shadow)), SPIF_UPDATEINIFILE);
    BroadcastSettingChange(SPI_SETDROPSHADOW, L"");
    EXPECT_TRUE(WaitUntil([&] { return ShadowRow.Box.Checked() == !Shadow && ShadowRow.Item.Checked() == !Shadow; }));
    // The menu's item switches it back.
    ShadowRow.Item.Click();
    BOOL Now = !Shadow;
    EXPECT_TRUE(WaitUntil([&] { return SystemParametersInfoW(SPI_GETDROPSHADOW, 0, &Now, 0) && Now == Shadow; }));

    SetSwitch(&TSolvane::UIEffects, &TSolvane::SetUIEffects, false);
    EXPECT_TRUE(WaitUntil([&] { return !MenuRow.Box.Enabled(); })) << "menu animation needs UI effects";
    EXPECT_FALSE(MenuRow.Item.Enabled());
    EXPECT_EQ(MenuRow.Box.Checked(), Menus != FALSE) << "its tick kept";
    EXPECT_TRUE(ShadowRow.Box.Enabled()) << "shadows do not";
    SetSwitch(&TSolvane::UIEffects, &TSolvane::SetUIEffects, true);
    EXPECT_TRUE(WaitUntil([&] { return MenuRow.Box.Enabled(); }));
    SystemParametersInfoW(SPI_SETDROPSHADOW, 0, reinterpret_cast<PVOID>(static_cast<UINT_PTR>(Shadow)), SPIF_SENDCHANGE);
}

TEST_F(MainForm, AnIconStyleChangesThePicturesAtOnce)
{
    Store(L"Icon Style", isWin10);
    Create();
    const HICON Before = Form->TrayIcon().Icon();
    const HBITMAP PictureBefore = Form->ImageIcon.Picture();
    Form->TrayMenuIconStyleOld.Click();
    EXPECT_EQ(TIconHelper::IconStyle(), isOld);
    EXPECT_TRUE(Form->TrayMenuIconStyleOld.Checked());
    EXPECT_FALSE(Form->TrayMenuIconStyleWin10.Checked()) << "one radio item of the group is checked";
    EXPECT_NE(Form->TrayIcon().Icon(), Before);
    EXPECT_NE(Form->ImageIcon.Picture(), PictureBefore);
}

TEST_F(MainForm, TheHeaderSwitchesTheVersionLineAndDeactivationHidesIt)
{
    Create();
    const std::wstring Line = Text(10) + L": " SOLVANE_VERSION_TEXT " " + (sizeof(void*) == 8 ? L"x64" : L"x86");
    EXPECT_FALSE(Form->LabelAppInfo.Visible());
    SendMessageW(Form->ImageIcon.Handle(), WM_LBUTTONUP, 0, 0);
    EXPECT_TRUE(Form->LabelAppInfo.Visible());
    EXPECT_EQ(Form->LabelAppInfo.Text(), Line);
    Form->LabelAppInfo.Click();
    EXPECT_FALSE(Form->LabelAppInfo.Visible());
    Form->LabelAppName.Click();
    EXPECT_TRUE(Form->LabelAppInfo.Visible());

    ShowWindow(Form->Handle(), SW_RESTORE);
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == Form->Handle(); }));
    HWND Other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(Other);
    EXPECT_TRUE(WaitUntil([&] { return !Form->Showing(); }));
    EXPECT_EQ(Form->UIInfo(), UIInfoHide);
    EXPECT_FALSE(Form->LabelAppInfo.Visible());
    DestroyWindow(Other);
}

// A screen reader reads the flyout as the product in the user's language, while the window's own
// text stays as it is; the header's picture is a named graphic. Nothing of it is asked for before
// the flyout first shows, so that a start-up without assistive technology pays nothing.
TEST_F(MainForm, TheFlyoutAndItsPictureAreNamedForAssistiveTechnologyWhenItFirstShows)
{
    TRecordedAnnotations Recorder;
    Create();
    EXPECT_EQ(TRecordedAnnotations::AnnotatedWindows(), 0u);
    Form->Show();
    ASSERT_TRUE(Form->Showing());
    EXPECT_EQ(TRecordedAnnotations::Text(Form->Handle(), PROPID_ACC_NAME), Text(1));
    EXPECT_EQ(Form->Caption(), L"SolvaneForm");
    EXPECT_EQ(TRecordedAnnotations::Text(Form->ImageIcon.Handle(), PROPID_ACC_NAME), Text(1));
    EXPECT_EQ(TRecordedAnnotations::Role(Form->ImageIcon.Handle()), ROLE_SYSTEM_GRAPHIC);
    Form.reset();
    EXPECT_EQ(TRecordedAnnotations::AnnotatedWindows(), 0u) << "cleared with the form";
}

TEST_F(MainForm, OnWindows10TheHeaderIsThreePixelsLower)
{
    Create();
    const int Lift = Versions::IsWindows10OrGreater() ? 3 : 0;
    const int Dpi = Form->PixelsPerInch();
    EXPECT_EQ(Form->PanelTop.Height(), MulDiv(48, Dpi, 96) - MulDiv(Lift, Dpi, 96));
    EXPECT_EQ(Form->ImageIcon.Top(), MulDiv(6, Dpi, 96) - MulDiv(Lift, Dpi, 96));
}

TEST_F(MainForm, TheHotKeysSwitchWithTheFlyoutHidden)
{
    SetSwitch(&TSolvane::DisableOverlappedContent, &TSolvane::SetDisableOverlappedContent, false);
    SetSwitch(&TSolvane::ClientAreaAnimation, &TSolvane::SetClientAreaAnimation, false);
    Create();
    ASSERT_FALSE(Form->Showing());
    PressControlWinKey(VK_OEM_6);
    EXPECT_TRUE(WaitUntil([] { return TSolvane::DisableOverlappedContent(); }));
    EXPECT_FALSE(Form->CheckBoxBackground.Checked());
    EXPECT_EQ(Form->TrayIcon().Hint(), Text(1) + L"\r\n" + Text(5));
    PressControlWinKey(VK_OEM_4);
    EXPECT_TRUE(WaitUntil([] { return TSolvane::ClientAreaAnimation(); }));
    EXPECT_TRUE(Form->CheckBoxAnimation.Checked());
    EXPECT_TRUE(Form->TrayMenuAnimation.Checked());
}

// The reports of errors that reached the program's message boundary.
std::vector<std::wstring> Reports;

int WINAPI RecordReport(HWND, LPCWSTR Text, LPCWSTR, UINT)
{
    Reports.emplace_back(Text);
    return IDOK;
}

// Takes every free GDI handle of this process, as a leaking program beside it would, and gives
// them back when it goes.
class TGdiExhausted {
public:
    TGdiExhausted()
    {
        while (HBRUSH Brush = CreateSolidBrush(RGB(1, 2, 3))) FBrushes.push_back(Brush);
    }
    ~TGdiExhausted()
    {
        for (HBRUSH Brush : FBrushes) DeleteObject(Brush);
    }
    size_t Taken() const noexcept { return FBrushes.size(); }

private:
    std::vector<HBRUSH> FBrushes;
};

// A storm of wallpaper reports while no picture can be made: after a real change each one tries
// the pictures again and fails, the user hears of it once, and the program goes on as before.
TEST_F(MainForm, ErrorsInAMessageStormAreReportedOnceAndTheProgramGoesOn)
{
    Reports.clear();
    ApplicationMessageBoxCall = &RecordReport;
    Create();
    {
        TGdiExhausted Exhausted;
        ASSERT_GT(Exhausted.Taken(), 1000u);
        TSolvane::SetDisableOverlappedContent(!TSolvane::DisableOverlappedContent());
        for (int I = 0; I < 50; ++I)
            SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETDISABLEOVERLAPPEDCONTENT, 0, SMTO_ABORTIFHUNG, 10000, nullptr);
    }
    ApplicationMessageBoxCall = &MessageBoxW;
    ASSERT_EQ(Reports.size(), 1u) << "one report for the storm";
    EXPECT_NE(Reports[0].find(L"failed"), std::wstring::npos) << testing::PrintToString(Reports[0]);

    // With handles free again the form works as before, and ends saving its settings.
    const HICON Before = Form->TrayIcon().Icon();
    Form->TrayMenuIconStyleOld.Click();
    EXPECT_NE(Form->TrayIcon().Icon(), Before);
    EXPECT_FALSE(Form->CheckBoxBackground.Checked() == TSolvane::DisableOverlappedContent());
    Form.reset();
    EXPECT_EQ(StoredSetting(L"Icon Style"), DWORD{isOld});
}

// Windows refuses one class of window at a time: the form's construction fails at once with the
// error, and nothing it had shown (the tray icon) stays behind.
const wchar_t* RefusedClass = nullptr;

HWND WINAPI RefusingClass(DWORD ExStyle, LPCWSTR Class, LPCWSTR Name, DWORD Style, int X, int Y, int Width, int Height, HWND Parent,
                          HMENU Menu, HINSTANCE Instance, LPVOID Param)
{
    if (!IS_INTRESOURCE(Class) && lstrcmpiW(Class, RefusedClass) == 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return CreateWindowExW(ExStyle, Class, Name, Style, X, Y, Width, Height, Parent, Menu, Instance, Param);
}

std::vector<DWORD> ShellRecords;

BOOL WINAPI RecordShell(DWORD Message, PNOTIFYICONDATAW)
{
    ShellRecords.push_back(Message);
    return TRUE;
}

// Windows broadcasts a setting to every program whether it changed or not: a burst that changes
// nothing renews no picture and sends the notification area nothing, while a real change gives
// one record with the new picture and the new tip.
TEST_F(MainForm, ABurstOfUnchangedBroadcastsRenewsNothingAndARealChangeGivesOneRecord)
{
    Create();
    ShellNotifyIconCall = &RecordShell;
    ShellRecords.clear();
    const HBITMAP Picture = Form->ImageIcon.Picture();
    const HICON Icon = Form->TrayIcon().Icon();
    for (int N = 0; N < 300; ++N) BroadcastSettingChange(SPI_SETDISABLEOVERLAPPEDCONTENT, L"");
    FlushPostedMessages();
    EXPECT_TRUE(ShellRecords.empty()) << ShellRecords.size() << " records";
    EXPECT_EQ(Form->ImageIcon.Picture(), Picture);

    const bool Hidden = TSolvane::DisableOverlappedContent();
    SetSwitch(&TSolvane::DisableOverlappedContent, &TSolvane::SetDisableOverlappedContent, !Hidden);
    EXPECT_EQ(ShellRecords, std::vector<DWORD>{NIM_MODIFY});
    EXPECT_NE(Form->ImageIcon.Picture(), Picture);
    EXPECT_NE(Form->TrayIcon().Icon(), Icon);
    EXPECT_EQ(std::wstring(Form->TrayIcon().NotifyIconData().szTip), Text(1) + L"\r\n" + Text(Hidden ? 4 : 5)) << "the tip in the same record";
    ShellNotifyIconCall = &IgnoreShell;
}

// Runs the posted and timer messages of this thread for a while.
void PumpFor(DWORD Ms)
{
    const ULONGLONG End = GetTickCount64() + Ms;
    WaitUntil([&] { return GetTickCount64() >= End; });
}

// The start-up's later work waits behind whatever the queue holds, and then a moment more; it
// runs once, in the order given. Needed sooner, it runs at once and not again; dropped with its
// owner, it never runs, and its timer's message does no harm.
TEST(DeferredWork, WaitsForTheEmptiedQueueAndAMomentThenRunsOnceInOrder)
{
    std::vector<int> Done;
    {
        bool RanBeforeTheQueue = false;
        TUtilityWindow Queue([&](HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (Msg == WM_APP && !Done.empty()) RanBeforeTheQueue = true;
            return DefWindowProcW(Wnd, Msg, wParam, lParam);
        });
        TDeferredWork Work;
        const ULONGLONG Added = GetTickCount64();
        Work.Add([&] { Done.push_back(1); });
        Work.Add([&] { Done.push_back(2); });
        for (int N = 0; N < 200; ++N) PostMessageW(Queue.Handle(), WM_APP, 0, 0);
        EXPECT_TRUE(Done.empty());
        ASSERT_TRUE(WaitUntil([&] { return !Done.empty(); }));
        // The timer's own granularity (one tick of the system clock) is allowed for.
        EXPECT_GE(GetTickCount64() - Added + 16, ULONGLONG{TDeferredWork::DelayMs});
        EXPECT_FALSE(RanBeforeTheQueue);
        EXPECT_EQ(Done, (std::vector<int>{1, 2}));
        Work.RunNow();
        PumpFor(3 * TDeferredWork::DelayMs);
        EXPECT_EQ(Done, (std::vector<int>{1, 2})) << "once";
    }
    Done.clear();
    {
        TDeferredWork Work;
        Work.Add([&] { Done.push_back(3); });
        Work.RunNow();
        EXPECT_EQ(Done, std::vector<int>{3}) << "at once when needed";
        PumpFor(3 * TDeferredWork::DelayMs);
        EXPECT_EQ(Done, std::vector<int>{3}) << "and not again";
    }
    Done.clear();
    {
        auto Work = std::make_unique<TDeferredWork>();
        Work->Add([&] { Done.push_back(4); });
        Work.reset();
        PumpFor(3 * TDeferredWork::DelayMs);
        EXPECT_TRUE(Done.empty());
    }
}

// Made as the program makes it, the form shows its tray icon before its flyout's windows and
// the autostart question. A click on the icon before they are done opens the whole flyout,
// showing the system's switches; left alone, both are done once the queue is idle.
TEST_F(MainForm, AClickBeforeTheStartUpsLaterWorkFindsEverythingInPlace)
{
    // The registry's Run key, as the entry gives the program.
    const auto RunKey = std::make_shared<TRegistryProvider>();
    AutorunManager->AddProvider(RunKey, true, true);
    const TAutorunOptions& Options = AutorunManager->Options();
    const std::wstring Run = L"\"" + Options.FileName + L"\"";
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", Options.Name.c_str(), REG_SZ, Run.c_str(),
                    static_cast<DWORD>((Run.size() + 1) * sizeof(wchar_t)));
    for (const char* Way : {"click", "idle"}) {
        SCOPED_TRACE(Way);
        const std::string How = Way;
        TControl::SetChildWindowsWait(true);
        Create();
        TControl::SetChildWindowsWait(false);
        EXPECT_FALSE(Form->CheckBoxBackground.HandleAllocated()) << "the flyout's windows wait";
        EXPECT_FALSE(Form->TrayMenuAutorun.Checked()) << "not yet asked";
        auto TrayEvent = [&](UINT Event) {
            SendMessageW(Form->TrayIcon().Handle(), TTrayIcon::CallbackMessage, MAKEWPARAM(1200, 780), MAKELPARAM(Event, 0));
        };
        if (How == "click") {
            TrayEvent(WM_LBUTTONDOWN);
            TrayEvent(WM_LBUTTONUP);
            EXPECT_TRUE(IsWindowVisible(Form->Handle()));
            const std::vector<HWND> Boxes = ButtonsOf(Form->Handle());
            ASSERT_EQ(Boxes.size(), 5u) << "every switch";
            EXPECT_EQ(Boxes[0], Form->CheckBoxSkypeCorners.Handle()) << "in the design's order";
            EXPECT_EQ(Boxes[1], Form->CheckBoxBackground.Handle());
            EXPECT_EQ(SendMessageW(Boxes[1], BM_GETCHECK, 0, 0) == BST_CHECKED, !TSolvane::DisableOverlappedContent());
            EXPECT_EQ(SendMessageW(Form->CheckBoxAnimation.Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED, TSolvane::ClientAreaAnimation());
            EXPECT_EQ(WindowText(Boxes[1]), L" " + Text(3) + L" ");
            EXPECT_EQ(WindowText(Form->Link.Handle()), Text(8));
            Form->Hide();
        } else {
            EXPECT_TRUE(WaitUntil([&] { return Form->TrayMenuAutorun.Checked() && Form->CheckBoxBackground.HandleAllocated(); }));
            EXPECT_EQ(ButtonsOf(Form->Handle()).size(), 5u);
        }
        Form.reset();
    }
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", Options.Name.c_str());
    AutorunManager->RemoveProvider(RunKey);
}

TEST_F(MainForm, ARefusedWindowEndsTheConstructionAndLeavesNoIconBehind)
{
    for (const wchar_t* Class : {L"TSolvaneForm", L"TSolvaneUtilWindow", L"TPanel", L"BUTTON", L"STATIC", L"TImage"}) {
        const std::string What = testing::PrintToString(std::wstring(Class));
        RefusedClass = Class;
        CreateWindowCall = &RefusingClass;
        ShellNotifyIconCall = &RecordShell;
        ShellRecords.clear();
        try {
            Create();
            ADD_FAILURE() << What << " refused, yet the form was made";
        } catch (const EWindowError& Error) {
            EXPECT_NE(std::string(Error.what()).find(std::string(What.begin() + 2, What.end() - 1)), std::string::npos) << Error.what();
        }
        CreateWindowCall = &CreateWindowExW;
        Form.reset();
        const auto LastAdd = std::find(ShellRecords.rbegin(), ShellRecords.rend(), DWORD{NIM_ADD});
        EXPECT_TRUE(LastAdd == ShellRecords.rend() || std::find(ShellRecords.rbegin(), LastAdd, DWORD{NIM_DELETE}) != LastAdd)
            << What << ": an icon added is taken away";
        EXPECT_EQ(FindProcessWindow(L"TSolvaneForm", GetCurrentProcessId()), nullptr) << What;
    }
    ShellNotifyIconCall = &IgnoreShell;
    Create();
    EXPECT_NE(Form->Handle(), nullptr) << "and nothing of it lingers for the next form";
}

// Posts tray events at random to the icon's window, then closes whatever menu is open once all
// of them have been handled (posted messages keep their order).
void StormTrayEvents(HWND Tray, int Count, unsigned Seed)
{
    const UINT Events[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONUP, WM_CONTEXTMENU, NIN_SELECT, NIN_KEYSELECT, WM_MOUSEMOVE};
    std::mt19937 Random(Seed);
    std::uniform_int_distribution<size_t> Pick(0, std::size(Events) - 1);
    for (int I = 0; I < Count; ++I)
        PostMessageW(Tray, TTrayIcon::CallbackMessage, MAKEWPARAM(600 + I % 50, 700), MAKELPARAM(Events[Pick(Random)], 0));
    TUtilityWindow Closer([](HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (Msg == WM_APP) EndMenu();
        return DefWindowProcW(Wnd, Msg, wParam, lParam);
    });
    PostMessageW(Closer.Handle(), WM_APP, 0, 0);
    FlushPostedMessages();
}

TEST_F(MainForm, AStormOfTrayEventsLeavesNoGdiObjectBehind)
{
    Create();
    // First storms until the count settles: what Windows and the form make once and keep (menu
    // bitmaps, the flyout's first painting) is then counted before.
    int Before = -1;
    for (unsigned Seed = 1; Seed <= 5; ++Seed) {
        StormTrayEvents(Form->TrayIcon().Handle(), 1000, Seed);
        Form->Hide();
        FlushPostedMessages();
        const int Now = CountGdiObjects();
        if (Now == Before) break;
        Before = Now;
    }
    StormTrayEvents(Form->TrayIcon().Handle(), 5000, 6);
    Form->Hide();
    FlushPostedMessages();
    EXPECT_LE(CountGdiObjects(), Before);
    EXPECT_FALSE(Form->PopupMenuTray.IsOpen());
}

// 500 %, the most Windows offers: more than a 1280x800 screen can hold. The layout ends with the
// window as large as Windows lets it be, and the flyout opens within the work area.
TEST_F(MainForm, AtTheLargestScaleTheLayoutEndsAndTheFlyoutOpens)
{
    Create();
    const int Dpi = Form->PixelsPerInch();
    RECT Suggested{0, 0, MulDiv(Form->Width(), 480, Dpi), MulDiv(Form->Height(), 480, Dpi)};
    SendMessageW(Form->Handle(), WM_DPICHANGED, MAKEWPARAM(480, 480), reinterpret_cast<LPARAM>(&Suggested));
    EXPECT_EQ(Form->PixelsPerInch(), 480);
    Form->Show();
    ASSERT_TRUE(Form->Showing());
    RECT Window{};
    GetWindowRect(Form->Handle(), &Window);
    EXPECT_GE(Window.left, 0);
    EXPECT_GE(Window.top, 0);
    EXPECT_GT(Window.bottom - Window.top, 600);
    Form->Hide();
}

// Any process can post WM_DPICHANGED, with any numbers: they change nothing.
TEST_F(MainForm, ADpiChangeWithoutAValidRectangleOrResolutionIsIgnored)
{
    Create();
    const int Dpi = Form->PixelsPerInch();
    const RECT Bounds = Form->BoundsRect();
    RECT Valid{0, 0, 300, 300};
    RECT Empty{10, 10, 10, 10};
    struct TCase {
        const char* What;
        WPARAM Dpis;
        LPARAM Rect;
    };
    const TCase Cases[] = {
        {"no rectangle", MAKEWPARAM(144, 144), 0},
        {"an address nothing is at", MAKEWPARAM(144, 144), 0x10},
        {"an empty rectangle", MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&Empty)},
        {"resolution 0", MAKEWPARAM(0, 0), reinterpret_cast<LPARAM>(&Valid)},
        {"resolution 1", MAKEWPARAM(1, 1), reinterpret_cast<LPARAM>(&Valid)},
        {"beyond 500 %", MAKEWPARAM(4800, 4800), reinterpret_cast<LPARAM>(&Valid)},
        {"two resolutions", MAKEWPARAM(96, 144), reinterpret_cast<LPARAM>(&Valid)},
    };
    for (const TCase& Case : Cases) {
        SendMessageW(Form->Handle(), WM_DPICHANGED, Case.Dpis, Case.Rect);
        PostMessageW(Form->Handle(), WM_DPICHANGED, Case.Dpis, Case.Rect);
        FlushPostedMessages();
        EXPECT_EQ(Form->PixelsPerInch(), Dpi) << Case.What;
        EXPECT_EQ(Form->BoundsRect(), Bounds) << Case.What;
    }
}

} // namespace

namespace {

// The organisation's policies in the user's hive, where Group Policy writes them; gone afterwards.
class ManagedForm : public MainForm {
protected:
    void SetUp() override
    {
        MainForm::SetUp();
        TPolicyHives::Clear();
    }
    void TearDown() override
    {
        MainForm::TearDown();
        TPolicyHives::Clear();
    }
    static void Policy(const wchar_t* Name, DWORD Value) { TPolicyHives::Set(HKEY_CURRENT_USER, Name, Value); }
    // What Group Policy broadcasts after it has applied a change.
    void Broadcast() { SendMessageW(Form->Handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Policy")); }
    static std::wstring Managed(UINT Id)
    {
        EXPECT_FALSE(Text(416).empty());
        return Text(Id) + L" (" + Text(416) + L")";
    }
};

// A hotkey policy on a switch beyond the design's: in force from the start, named in the switch's
// item, and gone with the policy, since the user gave that switch none.
TEST_F(ManagedForm, AHotKeyPolicyOnANewSwitchHoldsFromTheStartAndGoesWithThePolicy)
{
    const THotKeyValue Held = THotKeyValue::Create(MOD_CONTROL | MOD_ALT, VK_F7);
    const std::wstring Chosen = L"DropShadow";
    RegSetKeyValueW(HKEY_CURRENT_USER, SettingsKey, L"Shown Switches", REG_SZ, Chosen.c_str(), static_cast<DWORD>((Chosen.size() + 1) * sizeof(wchar_t)));
    Policy(L"HotKeyDropShadow", HotKeySettings::ToStored(Held));
    Create();
    const int Index = Choices::HotKeyIndex(Policies::psDropShadow);
    EXPECT_EQ(Form->HotKeys().GetHotKey(Index), Held);
    EXPECT_TRUE(Form->HotKeys().Registered(Index));
    const TMoreSwitchRows::TRow Row = Form->MoreRows.Row(Policies::psDropShadow - TMoreSwitchRows::First);
    EXPECT_EQ(Row.Item.Caption(), Text(52) + L"\t" + Held.ToString());
    EXPECT_FALSE(Form->CheckBoxBackground.Visible()) << "only the chosen row";

    TPolicyHives::Clear();
    Broadcast();
    EXPECT_TRUE(Form->HotKeys().GetHotKey(Index).IsEmpty());
    EXPECT_EQ(Row.Item.Caption(), Text(52));
    Form.reset();
    EXPECT_EQ(StoredSetting(L"HotKeyDropShadow"), 0u) << "the user's own: none";
}

TEST_F(ManagedForm, PoliciesHoldTheirSettingsGreyedAndTheUsersOwnComeBackWhenTheyGo)
{
    Store(L"Icon Style", isWin8);
    Store(L"HotKeyBackground", MOD_ALT << 16 | VK_F9);
    SetSwitch(&TSolvane::UIEffects, &TSolvane::SetUIEffects, true);
    Policy(L"IconStyle", isOld);
    Policy(L"HotKeyBackground", 0);
    Policy(L"UIEffectsAtSessionStart", 0);
    Policy(L"UIEffectsLocked", 1);
    Policy(L"AnimationsAvailable", 0);
    Policy(L"HotKeyAnimation", 0); // both hotkeys held: the dialog still chooses the rows
    Create();
    EXPECT_TRUE(WaitUntil([] { return !TSolvane::UIEffects(); })) << "the state at the start of the session";
    FlushPostedMessages();
    EXPECT_EQ(TIconHelper::IconStyle(), isOld);
    EXPECT_FALSE(Form->TrayMenuIconStyle.Enabled());
    EXPECT_TRUE(Form->TrayMenuIconStyleOld.Checked());
    EXPECT_EQ(Form->TrayMenuIconStyle.Caption(), Managed(70));
    EXPECT_TRUE(Form->HotKeys().GetHotKey(10).IsEmpty());
    EXPECT_TRUE(Form->TrayMenuHotKeys.Enabled());
    EXPECT_EQ(Form->TrayMenuHotKeys.Caption(), Text(400));
    EXPECT_FALSE(Form->CheckBoxUIEffects.Checked());
    EXPECT_FALSE(Form->CheckBoxUIEffects.Enabled());
    EXPECT_FALSE(Form->TrayMenuUIEffects.Enabled());
    EXPECT_EQ(Form->CheckBoxUIEffects.Caption(), Managed(21));
    EXPECT_EQ(Form->TrayMenuUIEffects.Caption(), Managed(21));
    EXPECT_FALSE(Form->CheckBoxAnimation.Visible());
    EXPECT_FALSE(Form->TrayMenuAnimation.Visible());
    EXPECT_TRUE(Form->CheckBoxBackground.Visible() && Form->CheckBoxBackground.Enabled());

    // The policies go while the program runs: the user's own again, at once.
    TPolicyHives::Clear();
    Broadcast();
    FlushPostedMessages();
    EXPECT_EQ(TIconHelper::IconStyle(), isWin8);
    EXPECT_TRUE(Form->TrayMenuIconStyle.Enabled());
    EXPECT_EQ(Form->TrayMenuIconStyle.Caption(), Text(70));
    EXPECT_EQ(Form->HotKeys().GetHotKey(10), THotKeyValue::Create(MOD_ALT, VK_F9));
    EXPECT_TRUE(Form->TrayMenuHotKeys.Enabled());
    EXPECT_TRUE(Form->CheckBoxUIEffects.Enabled());
    EXPECT_EQ(Form->CheckBoxUIEffects.Caption(), Text(21));
    EXPECT_TRUE(Form->CheckBoxAnimation.Visible());
    EXPECT_TRUE(Form->TrayMenuAnimation.Visible());
    EXPECT_TRUE(WaitUntil([] { return TSolvane::UIEffects(); })) << "the locked state gives the user's own back";
    Form.reset();
    EXPECT_EQ(StoredSetting(L"Icon Style"), DWORD{isWin8});
    EXPECT_EQ(StoredSetting(L"HotKeyBackground"), DWORD{MOD_ALT << 16 | VK_F9});
}

TEST_F(ManagedForm, APolicyThatComesWhileTheProgramRunsHoldsAtOnceAndTheUsersChoiceIsStored)
{
    Store(L"Icon Style", isWin10);
    Store(L"HotKeyBackground", MOD_ALT << 16 | VK_F9);
    SetSwitch(&TSolvane::ClientAreaAnimation, &TSolvane::SetClientAreaAnimation, true);
    Create();
    Policy(L"IconStyle", isOld);
    Policy(L"HotKeyBackground", (MOD_CONTROL | MOD_WIN) << 16 | VK_F9);
    Policy(L"AnimationsAtSessionStart", 0);
    Broadcast();
    FlushPostedMessages();
    EXPECT_EQ(TIconHelper::IconStyle(), isOld);
    EXPECT_EQ(Form->HotKeys().GetHotKey(10), THotKeyValue::Create(MOD_CONTROL | MOD_WIN, VK_F9));
    EXPECT_EQ(Form->TrayMenuBackground.Caption(), Text(3) + L"\t" + THotKeyValue::Create(MOD_CONTROL | MOD_WIN, VK_F9).ToString());
    EXPECT_TRUE(TSolvane::ClientAreaAnimation()) << "a state that is not locked waits for the next session";
    Policy(L"AnimationsLocked", 1);
    Broadcast();
    EXPECT_TRUE(WaitUntil([] { return !TSolvane::ClientAreaAnimation(); })) << "a locked state holds at once";
    FlushPostedMessages();
    EXPECT_FALSE(Form->CheckBoxAnimation.Enabled());
    EXPECT_EQ(Form->TrayMenuAnimation.Caption(), Managed(7) + L"\t" + THotKeyValue::Create(MOD_CONTROL | MOD_WIN, VK_OEM_4).ToString());
    // The held switch's hotkey does nothing; the wallpaper's, fixed by the policy, works. The
    // presses arrive in order, so once the second has worked the first has been handled.
    const bool Hidden = TSolvane::DisableOverlappedContent();
    PressControlWinKey(VK_OEM_4);
    PressControlWinKey(VK_F9);
    EXPECT_TRUE(WaitUntil([&] { return TSolvane::DisableOverlappedContent() != Hidden; }));
    FlushPostedMessages();
    EXPECT_FALSE(TSolvane::ClientAreaAnimation());
    Form.reset();
    EXPECT_EQ(StoredSetting(L"Icon Style"), DWORD{isWin10});
    EXPECT_EQ(StoredSetting(L"HotKeyBackground"), DWORD{MOD_ALT << 16 | VK_F9});
}

// The frame switch is the program's own setting: a policy's state at the start is not stored as
// the user's, a click of the user's is.
TEST_F(ManagedForm, APolicysStartStateOfTheFrameIsNotStoredAsTheUsersChoice)
{
    Store(L"SkypeCorners", 1);
    Policy(L"SharingFrameAtSessionStart", 0);
    Create();
    EXPECT_FALSE(TSkypeBorder::Enabled()) << "the policy's state for the start";
    EXPECT_TRUE(Form->CheckBoxSkypeCorners.Enabled()) << "not locked: the user may change it";
    Form.reset();
    EXPECT_EQ(StoredSetting(L"SkypeCorners"), 1u);
    Store(L"SkypeCorners", 0);
    Policy(L"SharingFrameAtSessionStart", 1);
    Create();
    ASSERT_TRUE(TSkypeBorder::Enabled());
    SendMessageW(Form->CheckBoxSkypeCorners.Handle(), BM_CLICK, 0, 0);
    SendMessageW(Form->CheckBoxSkypeCorners.Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(TSkypeBorder::Enabled());
    Form.reset();
    EXPECT_EQ(StoredSetting(L"SkypeCorners"), 1u) << "the user's own clicks";
}

// Autostart forced by a policy, and the user's own choice back once it goes, also across a restart.
TEST_F(ManagedForm, AForcedAutostartGivesTheUsersOwnChoiceBackWhenThePolicyGoes)
{
    const auto RunKey = std::make_shared<TRegistryProvider>();
    AutorunManager->AddProvider(RunKey, true, true);
    const std::wstring Name = AutorunManager->Options().Name;
    auto RunValue = [&] {
        return RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", Name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                            nullptr) == ERROR_SUCCESS;
    };
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", Name.c_str());
    Policy(L"Autostart", 1);
    Create();
    EXPECT_TRUE(WaitUntil([&] { return RunValue() && Form->TrayMenuAutorun.Checked(); })) << "on, as the policy has it";
    EXPECT_FALSE(Form->TrayMenuAutorun.Enabled());
    EXPECT_EQ(Form->TrayMenuAutorun.Caption(), Managed(6));
    Form.reset();
    // The next start under the same policy: the note of the user's choice stays the user's.
    Create();
    EXPECT_TRUE(WaitUntil([&] { return Form->TrayMenuAutorun.Checked(); }));
    TPolicyHives::Clear();
    Broadcast();
    EXPECT_TRUE(WaitUntil([&] { return !RunValue(); })) << "off again, as the user had it";
    EXPECT_FALSE(Form->TrayMenuAutorun.Checked());
    EXPECT_TRUE(Form->TrayMenuAutorun.Enabled());
    EXPECT_EQ(Form->TrayMenuAutorun.Caption(), Text(6));
    Form.reset();
    EXPECT_EQ(StoredSetting(L"Own Autostart"), std::nullopt) << "nothing left to give back";
    AutorunManager->RemoveProvider(RunKey);
}

} // namespace

namespace {

class ManagedMoments : public ManagedForm {
protected:
    static constexpr DWORD Stored(THotKeyValue Value) { return static_cast<DWORD>(Value.fuModifiers) << 16 | Value.uVirtKey; }
    // Whether a combination is free for any program now: this process can take it.
    static bool Free(THotKeyValue Value)
    {
        TUtilityWindow Probe([](HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) { return DefWindowProcW(Wnd, Msg, wParam, lParam); });
        if (!RegisterHotKey(Probe.Handle(), 1, Value.fuModifiers, Value.uVirtKey)) return false;
        UnregisterHotKey(Probe.Handle(), 1);
        return true;
    }
};

// A hotkey policy that arrives while the program runs decides its row as it does at the start,
// also where Windows refuses the combination: the user's own is given up, the row says so, the
// other row stays, and a later broadcast asks Windows again.
TEST_F(ManagedMoments, AHotKeyPolicyThatWindowsRefusesStillDecidesItsRowAndIsAskedForAgain)
{
    const THotKeyValue Own = THotKeyValue::Create(MOD_ALT, VK_F9), Animations = THotKeyValue::Create(MOD_CONTROL | MOD_WIN, VK_OEM_4);
    const THotKeyValue Taken = THotKeyValue::Create(MOD_CONTROL | MOD_WIN, VK_F11);
    struct TCase {
        const char* What;
        THotKeyValue Policy;
        bool HeldHere; // this process holds it, as another program would
    };
    for (const TCase& Case : {TCase{"another program holds it", Taken, true}, TCase{"it is the user's other hotkey", Animations, false}}) {
        SCOPED_TRACE(Case.What);
        TPolicyHives::Clear();
        Store(L"HotKeyBackground", Stored(Own));
        Create();
        ASSERT_TRUE(Form->HotKeys().Registered(10));
        TUtilityWindow Elsewhere([](HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) { return DefWindowProcW(Wnd, Msg, wParam, lParam); });
        if (Case.HeldHere) {
            ASSERT_TRUE(RegisterHotKey(Elsewhere.Handle(), 7, Case.Policy.fuModifiers, Case.Policy.uVirtKey));
        }
        Policy(L"HotKeyBackground", Stored(Case.Policy));
        Broadcast();
        EXPECT_EQ(Form->HotKeys().GetHotKey(10), Case.Policy) << "the policy's row, not the user's";
        EXPECT_FALSE(Form->HotKeys().Registered(10));
        EXPECT_TRUE(Free(Own)) << "the user's own combination is given up";
        EXPECT_EQ(Form->TrayMenuBackground.Caption(), Text(3) + L"\t" + Text(91)) << "refused by Windows";
        EXPECT_EQ(Form->HotKeys().GetHotKey(20), Animations) << "the other row is untouched";
        EXPECT_TRUE(Form->HotKeys().Registered(20));
        if (Case.HeldHere) {
            // The other program lets it go; the next broadcast, with the same policies, takes it.
            UnregisterHotKey(Elsewhere.Handle(), 7);
            Broadcast();
            EXPECT_TRUE(Form->HotKeys().Registered(10)) << "asked for again";
            EXPECT_FALSE(Free(Case.Policy));
        }
        Form.reset();
        EXPECT_EQ(StoredSetting(L"HotKeyBackground"), Stored(Own)) << "the user's own is what is stored";
    }
}

// A menu opened before a policy came still shows the items as they were: choosing one of them
// changes nothing that the policy now holds or took away, with or without the broadcast seen.
// The autostart's report of a change, which the stale item must not cause: counted, not shown.
int AutostartReports = 0;
int WINAPI CountAutostartReport(HWND, LPCWSTR, LPCWSTR, UINT)
{
    ++AutostartReports;
    return IDOK;
}

TEST_F(ManagedMoments, AMenuOpenedBeforeAPolicyCameChangesNothingThePolicyHolds)
{
    AutorunMessageBoxCall = &CountAutostartReport;
    AutostartReports = 0;
    const auto RunKey = std::make_shared<TRegistryProvider>();
    AutorunManager->AddProvider(RunKey, true, true);
    const std::wstring Name = AutorunManager->Options().Name;
    constexpr const wchar_t* Run = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    RegDeleteKeyValueW(HKEY_CURRENT_USER, Run, Name.c_str());
    auto RunValue = [&] { return RegGetValueW(HKEY_CURRENT_USER, Run, Name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, nullptr) == ERROR_SUCCESS; };
    Store(L"Icon Style", isWin8);
    SetSwitch(&TSolvane::ClientAreaAnimation, &TSolvane::SetClientAreaAnimation, true);
    SetSwitch(&TSolvane::DisableOverlappedContent, &TSolvane::SetDisableOverlappedContent, false);
    for (const bool Announced : {true, false}) {
        SCOPED_TRACE(Announced ? "after Group Policy's broadcast" : "before it");
        TPolicyHives::Clear();
        Create();
        ASSERT_TRUE(WaitUntil([&] { return !Form->TrayMenuAutorun.Checked() && Form->TrayMenuAutorun.Enabled(); }));
        Policy(L"AnimationsAtSessionStart", 1);
        Policy(L"AnimationsLocked", 1);
        Policy(L"WallpaperAvailable", 0);
        Policy(L"Autostart", 0);
        Policy(L"IconStyle", isOld);
        if (Announced) Broadcast();
        Form->TrayMenuAnimation.Click();
        Form->TrayMenuBackground.Click();
        Form->TrayMenuAutorun.Click();
        Form->TrayMenuIconStyleWin10.Click();
        FlushPostedMessages();
        EXPECT_TRUE(TSolvane::ClientAreaAnimation()) << "locked on";
        EXPECT_TRUE(Form->TrayMenuAnimation.Checked());
        EXPECT_TRUE(Form->CheckBoxAnimation.Checked());
        EXPECT_FALSE(TSolvane::DisableOverlappedContent()) << "the wallpaper's switch is taken away";
        EXPECT_FALSE(RunValue()) << "autostart is held off";
        EXPECT_FALSE(Form->TrayMenuAutorun.Checked());
        EXPECT_EQ(TIconHelper::IconStyle(), isOld);
        EXPECT_TRUE(Form->TrayMenuIconStyleOld.Checked());
        EXPECT_FALSE(Form->TrayMenuIconStyleWin10.Checked());

        // A click that a greyed box cannot give, sent to it as any program can send it.
        SendMessageW(Form->CheckBoxAnimation.Handle(), BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageW(GetParent(Form->CheckBoxAnimation.Handle()), WM_COMMAND,
                     MAKEWPARAM(GetDlgCtrlID(Form->CheckBoxAnimation.Handle()), BN_CLICKED),
                     reinterpret_cast<LPARAM>(Form->CheckBoxAnimation.Handle()));
        FlushPostedMessages();
        EXPECT_TRUE(TSolvane::ClientAreaAnimation());
        EXPECT_TRUE(Form->CheckBoxAnimation.Checked()) << "the box shows the switch as it is again";
        Form.reset();
        EXPECT_EQ(StoredSetting(L"Icon Style"), DWORD{isWin8}) << "the user's own look";
    }
    EXPECT_EQ(AutostartReports, 0) << "no change of autostart was even tried";
    AutorunMessageBoxCall = &MessageBoxW;
    AutorunManager->RemoveProvider(RunKey);
}

// Drives the hotkeys dialog that the form opens: the policy that held the wallpaper's row goes
// while the dialog is open, then OK.
struct TDialogWhilePolicyGoes {
    static inline std::function<void()> Announce;
    static inline bool FreedAtOnce = false;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR Timer, DWORD)
    {
        HWND Dialog = FindWindowW(L"#32770", nullptr);
        if (!Dialog || !IsWindowVisible(Dialog)) return;
        KillTimer(nullptr, Timer);
        TPolicyHives::Clear();
        Announce();
        // The wallpaper's row, the list's second, in the editor.
        LVITEMW Item{};
        Item.stateMask = Item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(GetDlgItem(Dialog, IDC_LIST), LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&Item));
        FreedAtOnce = IsWindowEnabled(GetDlgItem(Dialog, IDC_ROW_KEY)) != FALSE;
        PostMessageW(Dialog, WM_COMMAND, IDOK, 0);
    }
};

TEST_F(ManagedMoments, APolicyThatGoesWhileTheHotKeysDialogIsOpenLeavesTheUsersOwnCombination)
{
    const THotKeyValue Own = THotKeyValue::Create(MOD_ALT, VK_F9), Held = THotKeyValue::Create(MOD_CONTROL | MOD_WIN, VK_F11);
    Store(L"HotKeyBackground", Stored(Own));
    Policy(L"HotKeyBackground", Stored(Held));
    Create();
    ASSERT_EQ(Form->HotKeys().GetHotKey(10), Held);
    TDialogWhilePolicyGoes::Announce = [this] { Broadcast(); };
    SetTimer(nullptr, 0, 50, &TDialogWhilePolicyGoes::Tick);
    Form->TrayMenuHotKeys.Click();
    EXPECT_TRUE(TDialogWhilePolicyGoes::FreedAtOnce) << "the row is the user's again while the dialog is open";
    EXPECT_EQ(Form->HotKeys().GetHotKey(10), Own);
    EXPECT_EQ(StoredSetting(L"HotKeyBackground"), Stored(Own)) << "OK stored the user's own, not the policy's";
    Form.reset();
    EXPECT_EQ(StoredSetting(L"HotKeyBackground"), Stored(Own));
}

// A locked state that goes while the program runs, or before its next start, gives the user's
// own state back: the frame's stored setting, and a system switch noted when the policy came. A
// choice the user makes meanwhile is the user's from then on.
TEST_F(ManagedMoments, ALockedStateGivesTheUsersOwnBackWhenThePolicyGoes)
{
    Store(L"SkypeCorners", 1);
    SetSwitch(&TSolvane::ClientAreaAnimation, &TSolvane::SetClientAreaAnimation, true);
    Policy(L"SharingFrameAtSessionStart", 0);
    Policy(L"SharingFrameLocked", 1);
    Policy(L"AnimationsAtSessionStart", 0);
    Policy(L"AnimationsLocked", 1);
    Create();
    EXPECT_TRUE(WaitUntil([] { return !TSolvane::ClientAreaAnimation(); }));
    EXPECT_FALSE(TSkypeBorder::Enabled());
    TPolicyHives::Clear();
    Broadcast();
    EXPECT_TRUE(WaitUntil([] { return TSolvane::ClientAreaAnimation(); })) << "the user's own, while the program runs";
    EXPECT_TRUE(TSkypeBorder::Enabled());
    FlushPostedMessages();
    EXPECT_TRUE(Form->CheckBoxAnimation.Checked() && Form->CheckBoxAnimation.Enabled());
    EXPECT_EQ(StoredSetting(L"Own Animations"), std::nullopt) << "the note is forgotten once given back";
    Form.reset();
    EXPECT_EQ(StoredSetting(L"SkypeCorners"), 1u) << "the user's own frame choice is what is stored";

    // Gone while the program did not run: the next start gives it back.
    Policy(L"AnimationsAtSessionStart", 0);
    Policy(L"AnimationsLocked", 1);
    Create();
    EXPECT_TRUE(WaitUntil([] { return !TSolvane::ClientAreaAnimation(); }));
    Form.reset();
    TPolicyHives::Clear();
    Create();
    EXPECT_TRUE(WaitUntil([] { return TSolvane::ClientAreaAnimation(); })) << "the user's own, at the next start";
    Form.reset();

    // A state the policy sets at the start without a lock, then changed by the user: the user's.
    Policy(L"AnimationsAtSessionStart", 0);
    Create();
    EXPECT_TRUE(WaitUntil([] { return !TSolvane::ClientAreaAnimation(); }));
    SendMessageW(Form->CheckBoxAnimation.Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitUntil([] { return TSolvane::ClientAreaAnimation(); }));
    SendMessageW(Form->CheckBoxAnimation.Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitUntil([] { return !TSolvane::ClientAreaAnimation(); }));
    TPolicyHives::Clear();
    Broadcast();
    FlushPostedMessages();
    EXPECT_FALSE(TSolvane::ClientAreaAnimation()) << "the user's last choice stays";
}

} // namespace
