#include "MainUnit.h"

#include <shellapi.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>

#include "Autorun.Manager.h"
#include "Core.Handles.h"
#include "Core.Language.h"
#include "Core.Session.h"
#include "Core.Timeline.h"
#include "Desktop.Skype.h"
#include "Desktop.Switches.h"
#include "Desktop.h"
#include "Forms.Application.h"
#include "HotKey.Dialog.h"
#include "HotKey.Rules.h"
#include "HotKey.Settings.h"
#include "Versions.Helpers.h"
#include "Versions.Info.h"

namespace {

// The form's design at 96 pixels per inch; the form scales it to the screen after construction.
namespace Design {

struct TBounds {
    int Left, Top, Width, Height;
};

constexpr int ClientWidth = 257, ClientHeight = 249;
constexpr int FontHeight = -12; // Segoe UI, 9 points
constexpr int PanelTopHeight = 48;
constexpr TBounds ImageIcon{10, 6, 36, 36};
constexpr TBounds LabelAppName{51, 8, 191, 20};
constexpr TBounds LabelAppInfo{51, 25, 190, 20};
// Windows 10's header is this much lower; its name, version line and picture move up with it.
constexpr int Windows10HeaderLift = 3;
constexpr TSpacing PanelConfigPadding{4, 5, 4, 12};
constexpr int LabelConfigHeight = 20;
constexpr TSpacing LabelConfigMargins{12, 0, 12, 2};
constexpr int CheckBoxWidth = 217, CheckBoxHeight = 17;
constexpr TSpacing CheckBoxMargins{16, 4, 16, 4};
constexpr TSpacing LastCheckBoxMargins{16, 3, 16, 4};
constexpr int PanelBottomMinHeight = 43;
constexpr TSpacing LinkMargins{19, 14, 19, 8};

// The stored settings under HKEY_CURRENT_USER.
constexpr const wchar_t* SettingsKey = L"Software\\Solvane";
constexpr const wchar_t* IconStyleValue = L"Icon Style";
constexpr const wchar_t* SkypeCornersValue = L"SkypeCorners";
constexpr const wchar_t* VersionValue = L"Version";

constexpr const wchar_t* PersonalizationPage = L"Shell:::{ED834ED6-4B5A-4bfe-8F11-A626DCB6A921}";

} // namespace Design

void Place(TControl& Control, const Design::TBounds& B) { Control.SetBounds(B.Left, B.Top, B.Width, B.Height); }

TMenuItem& AddItem(TMenuItem& Parent, const std::wstring& Caption = L"")
{
    return Parent.Add(std::make_unique<TMenuItem>(Caption));
}

std::wstring LangText(UINT Id) { return TLang::GetValues(Id); }

std::wstring HeldCaption(const std::wstring& Caption, bool Held) { return Held ? TManagedSettings::ManagedCaption(Caption) : Caption; }

std::wstring TrayHint(bool WallpaperHidden) { return LangText(1) + L"\r\n" + LangText(WallpaperHidden ? 5 : 4); }

bool WriteDword(HKEY Key, const wchar_t* Name, DWORD Value)
{
    return RegSetValueExW(Key, Name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&Value), sizeof(Value)) == ERROR_SUCCESS;
}

} // namespace

TSolvaneForm::TSolvaneForm()
    : TTrayNotifyWindow(L"TSolvaneForm", Design::ClientWidth, Design::ClientHeight),
      TrayMenuPersonalization(AddItem(PopupMenuTray.Items())),
      TrayMenuSeparator1(AddItem(PopupMenuTray.Items(), L"-")),
      TrayMenuSkypeCorners(AddItem(PopupMenuTray.Items())),
      TrayMenuBackground(AddItem(PopupMenuTray.Items())),
      TrayMenuAnimation(AddItem(PopupMenuTray.Items())),
      TrayMenuUIEffects(AddItem(PopupMenuTray.Items())),
      TrayMenuListboxSmoothScrolling(AddItem(PopupMenuTray.Items())),
      TrayMenuHotKeys(AddItem(PopupMenuTray.Items())),
      TrayMenuSeparator2(AddItem(PopupMenuTray.Items(), L"-")),
      TrayMenuAutorun(AddItem(PopupMenuTray.Items())),
      TrayMenuIconStyle(AddItem(PopupMenuTray.Items())),
      TrayMenuIconStyleOld(AddItem(TrayMenuIconStyle)),
      TrayMenuIconStyleWin8(AddItem(TrayMenuIconStyle)),
      TrayMenuIconStyleWin10(AddItem(TrayMenuIconStyle)),
      TrayMenuSeparator3(AddItem(PopupMenuTray.Items(), L"-")),
      TrayMenuWebsite(AddItem(PopupMenuTray.Items())),
      TrayMenuSeparator4(AddItem(PopupMenuTray.Items(), L"-")),
      TrayMenuClose(AddItem(PopupMenuTray.Items()))
{
    SetCaption(L"SolvaneForm");
    BuildDesign();
    Timeline::Mark("form's controls made");
    SetOnCreate([this](TObject*) { FormCreate(); });
    SetOnDeactivate([this](TObject*) { SetUIInfo(UIInfoHide); });
}

// The design: places, sizes, colours and fonts, and which event each control raises.
void TSolvaneForm::BuildDesign()
{
    SetColor(clWindow);
    Font() = TFont(L"Segoe UI", Design::FontHeight, clWindowText, RUSSIAN_CHARSET);
    SetKeyPreview(true);

    PanelTop.SetAlign(alTop);
    PanelTop.SetHeight(Design::PanelTopHeight);
    Place(ImageIcon, Design::ImageIcon);
    Place(LabelAppName, Design::LabelAppName);
    Place(LabelAppInfo, Design::LabelAppInfo);
    LabelAppInfo.Font().SetColor(Tray::Notify::Look::LightTertiary);
    LabelAppInfo.SetVisible(false);
    for (TControl* Header : {static_cast<TControl*>(&ImageIcon), static_cast<TControl*>(&LabelAppName), static_cast<TControl*>(&LabelAppInfo)})
        Header->SetOnClick([this](TObject*) { LabelAppInfoClick(); });

    PanelConfig.SetAlign(alTop);
    PanelConfig.SetPadding(Design::PanelConfigPadding);
    LabelConfig.SetAlign(alTop);
    LabelConfig.SetHeight(Design::LabelConfigHeight);
    LabelConfig.SetMargins(Design::LabelConfigMargins);
    LabelConfig.Font().SetColor(clGrayText);
    for (TCheckBox* Box : SwitchBoxes()) {
        Box->SetAlign(alTop);
        Box->SetBounds(0, 0, Design::CheckBoxWidth, Design::CheckBoxHeight);
        Box->SetMargins(Box == &CheckBoxListboxSmoothScrolling ? Design::LastCheckBoxMargins : Design::CheckBoxMargins);
    }
    for (int Index = 0; Index < TMoreSwitchRows::Count; ++Index) {
        const TMoreSwitchRows::TRow Row = MoreRows.Row(Index);
        TCheckBox* Box = &Row.Box;
        TMenuItem* Item = &Row.Item;
        ILocker* Locker = &Row.Locker;
        const Policies::TSwitch Switch = Row.Switch;
        Box->SetOnClick([this, Box, Locker, Switch](TObject*) { SwitchClicked(Switch, *Locker, Box->Checked()); });
        Item->SetOnClick([this, Item, Locker, Switch](TObject*) { SwitchClicked(Switch, *Locker, Item->Checked()); });
        Item->SetAutoCheck(true);
    }
    PanelConfig.SetAutoSize(true);

    PanelBottom.SetAlign(alTop);
    PanelBottom.SetColor(clMenu);
    LinkGridPanel.SetAlign(alTop);
    LinkGridPanel.SetColor(clMenu);
    LinkGridPanel.SetHeight(Design::PanelBottomMinHeight);
    Link.SetMargins(Design::LinkMargins);
    Link.SetShowAccelChar(false);
    Link.SetOnClick([this](TObject*) { OpenPersonalization(); });
    PanelBottom.SetMinHeight(Design::PanelBottomMinHeight);
    PanelBottom.SetAutoSize(true);

    // The switches: a click asks the owner; the owner's report sets both controls of the pair.
    struct TSwitchPair {
        TCheckBox& Box;
        TMenuItem& Item;
        std::shared_ptr<ILocker>& Locker;
        Policies::TSwitch Switch;
    };
    const TSwitchPair Pairs[] = {{CheckBoxBackground, TrayMenuBackground, LockerDesktopBackground, Policies::psWallpaper},
                                 {CheckBoxAnimation, TrayMenuAnimation, LockerAnimations, Policies::psAnimations},
                                 {CheckBoxUIEffects, TrayMenuUIEffects, LockerUIEffects, Policies::psUIEffects},
                                 {CheckBoxListboxSmoothScrolling, TrayMenuListboxSmoothScrolling, LockerListboxSmoothScrolling, Policies::psSmoothScrolling},
                                 {CheckBoxSkypeCorners, TrayMenuSkypeCorners, LockerSkypeCorners, Policies::psSharingFrame}};
    for (const TSwitchPair& Pair : Pairs) {
        TCheckBox* Box = &Pair.Box;
        TMenuItem* Item = &Pair.Item;
        std::shared_ptr<ILocker>* Locker = &Pair.Locker;
        const Policies::TSwitch Switch = Pair.Switch;
        Box->SetOnClick([this, Box, Locker, Switch](TObject*) { SwitchClicked(Switch, **Locker, Box->Checked()); });
        Item->SetOnClick([this, Item, Locker, Switch](TObject*) { SwitchClicked(Switch, **Locker, Item->Checked()); });
        Item->SetAutoCheck(true);
    }

    TrayMenuAutorun.SetAutoCheck(true);
    TrayMenuAutorun.SetOnClick([this](TObject*) { TrayMenuAutorunClick(); });
    const std::pair<TMenuItem*, TIconStyle> Styles[] = {{&TrayMenuIconStyleOld, isOld}, {&TrayMenuIconStyleWin8, isWin8}, {&TrayMenuIconStyleWin10, isWin10}};
    for (const auto& [Item, Style] : Styles) {
        Item->SetAutoCheck(true);
        Item->SetRadioItem(true);
        Item->SetOnClick([this, Style](TObject*) { IconStyleClick(Style); });
    }
    TrayMenuPersonalization.SetOnClick([this](TObject*) { OpenPersonalization(); });
    TrayMenuHotKeys.SetOnClick([this](TObject*) { ChooseSwitchesAndHotKeys(); });
    TrayMenuWebsite.SetOnClick([this](TObject*) { OpenWebsite(); });
    TrayMenuClose.SetOnClick([this](TObject*) { Close(); });
}

TSolvaneForm::~TSolvaneForm()
{
    // Settings already written for the end of the session are not written, nor reported, again.
    if (WindowCreated() && !FSessionEnded && !SaveSettings()) TApplication::ShowError(LangText(415));
    // The owners' reports must not reach a form that is going.
    TSolvane::SetOnDisableOverlappedContent(nullptr);
    TSolvane::SetOnClientAreaAnimation(nullptr);
    TSolvane::SetOnUIEffects(nullptr);
    TSolvane::SetOnListboxSmoothScrolling(nullptr);
    TSkypeBorder::SetOnEnabledChange(nullptr);
    TSkypeBorder::SetOnSharingChange(nullptr);
    if (AutorunManager) AutorunManager->SetOnAutorun(nullptr);
    if (HotKeyHandler) {
        // Freeing the handler releases the hotkeys, which it would report to this form.
        HotKeyHandler->SetOnEnabled(nullptr);
        HotKeyHandler->SetOnChange(nullptr);
        HotKeyHandler.reset();
    }
}

void TSolvaneForm::FormCreate()
{
    LockerAutorun = NewLocker(false);
    LockerDesktopBackground = NewLocker(false);
    LockerAnimations = NewLocker(false);
    LockerUIEffects = NewLocker(false);
    LockerListboxSmoothScrolling = NewLocker(false);
    LockerSkypeCorners = NewLocker(false);
    const TFormSettings Settings = ReadSettings();
    FOwnSettings = Settings;
    FShown = Choices::ReadShown();
    MoreRows.PlaceInMenu(FShown);
    Managed.Refresh();
    Timeline::Mark("settings read");
    Link.SetLinkMode(true);

    using namespace Tray::Notify::Controls;
    PanelTop.SetShape(Core::UI::Controls::psBottomLine);
    PanelTop.SetStyle(tfpsHeader);
    PanelConfig.SetShape(Core::UI::Controls::psBottomLine);
    PanelConfig.SetStyle(tfpsBody);
    PanelBottom.SetStyle(tfpsLinkArea);
    LabelAppName.SetText(Versions::ProductName);

    for (TCheckBox* Box : SwitchBoxes()) Box->SetAutoSize(true);
    for (TCheckBox* Box : SwitchBoxes()) Box->SetAdditionalSpace(true);
    SetUIInfo(UIInfoHide);
    for (TLabel* Label : {&LabelAppName, &LabelAppInfo, &LabelConfig}) Label->Font().SetHeight(Font().Height());

    if (Versions::IsWindows10OrGreater()) {
        const int Lift = PixelToDpi(Design::Windows10HeaderLift);
        PanelTop.SetHeight(PanelTop.Height() - Lift);
        for (TControl* Header : {static_cast<TControl*>(&LabelAppName), static_cast<TControl*>(&LabelAppInfo), static_cast<TControl*>(&ImageIcon)})
            Header->SetBounds(Header->Left(), Header->Top() - Lift, Header->Width(), Header->Height());
    }

    TrayIcon().SetPopupMenu(&PopupMenuTray);
    TrayIcon().SetIcon(CopyIcon(LoadIconW(GetModuleHandleW(nullptr), L"MAINICON")));

    Timeline::Mark("panels styled, application icon");
    AfterTheTrayIcon.Add([this] { ShowChosenRows(); });
    AfterTheTrayIcon.Add([this] {
        AutorunManager->SetOnAutorun([this](TObject*, bool Autorun) { AutorunChanged(Autorun); });
        FAutorunAsked = true;
        ApplyAutostartPolicy();
        Timeline::Mark("autorun asked");
    });
    AfterTheTrayIcon.Add([this] {
        MakeWaitingWindows();
        Timeline::Mark("flyout's windows made");
    });
    TrayIcon().SetOnPopupMenu([this](TObject*, TShiftState) { AfterTheTrayIcon.RunNow(); });

    ApplyIconStyle();

    TSolvane::SetOnDisableOverlappedContent([this](TObject*, bool Available, bool Value) { DesktopBackgroundChanged(Available, Value); });
    TSolvane::SetOnClientAreaAnimation([this](TObject*, bool Available, bool Value) {
        SwitchChanged(*LockerAnimations, CheckBoxAnimation, TrayMenuAnimation, Available, Value);
    });
    TSolvane::SetOnUIEffects([this](TObject*, bool Available, bool Value) { UIEffectsChanged(Available, Value); });
    TSolvane::SetOnListboxSmoothScrolling([this](TObject*, bool Available, bool Value) {
        SwitchChanged(*LockerListboxSmoothScrolling, CheckBoxListboxSmoothScrolling, TrayMenuListboxSmoothScrolling, Available, Value);
    });
    TSkypeBorder::SetOnEnabledChange([this](TObject*, bool Value) { SkypeCornersChanged(Value); });
    TSkypeBorder::SetOnSharingChange([this](TObject*, bool) { UpdateIcons(); });
    TSkypeBorder::SetEnabled(Managed.AtSessionStart(Policies::psSharingFrame, Settings.SkypeCorners));
    SetStatesAtSessionStart(false);
    Timeline::Mark("switches read");

    HotKeyHandler = std::make_unique<THotKeyHendler>();
    HotKeyHandler->SetOnHotKey([this](TObject*, int Index) { HotKeyPressed(Index); });
    HotKeyHandler->SetOnChange([this](TObject*, int Index) {
        if (Choices::SwitchOfHotKey(Index)) UpdateHotKeyCaptions();
    });
    HotKeyHandler->SetOnEnabled([this](TObject*, bool) { UpdateHotKeyCaptions(); });
    // The user's own combinations where stored; a hotkey switched off is not registered at all.
    FOwnHotKeys = Choices::ReadHotKeys();
    for (int Index = 0; Index < Policies::SwitchCount; ++Index) {
        const auto Switch = static_cast<Policies::TSwitch>(Index);
        const THotKeyValue Value = Managed.HotKey(Switch, FOwnHotKeys[Switch]);
        if (!Value.IsEmpty()) HotKeyHandler->RegisterHotKey(Choices::HotKeyIndex(Switch), Value);
    }
    HotKeyHandler->SetEnabled(true);
    Timeline::Mark("hotkeys registered");

    ApplyTexts();
    // Without a policy there is nothing to take away, grey or note.
    if (Managed.Any()) ShowPolicies();
    ShowFrameRow();
    FitWidthToCaptions();
    Timeline::Mark("texts applied");
    LookFollower = std::make_unique<Tray::Notify::Look::TLookFollower>(*this, [this] { UpdateIcons(); }, [this] { FitToText(); });
    Timeline::Mark("look applied");
    TrayIcon().SetVisible(true);
}

// The switches' check boxes, from the top.
std::vector<Core::UI::Controls::TCheckBox*> TSolvaneForm::SwitchBoxes() noexcept
{
    std::vector<TCheckBox*> Boxes{&CheckBoxSkypeCorners, &CheckBoxBackground, &CheckBoxAnimation, &CheckBoxUIEffects, &CheckBoxListboxSmoothScrolling};
    for (int Index = 0; Index < TMoreSwitchRows::Count; ++Index) Boxes.push_back(&MoreRows.Row(Index).Box);
    return Boxes;
}

// A caption longer than the design allows (a translation, a larger font) widens the flyout, so
// that no row runs into its edge.
void TSolvaneForm::FitWidthToCaptions()
{
    int Needed = 0;
    const std::vector<TCheckBox*> Boxes = SwitchBoxes();
    for (size_t Row = 0; Row < Boxes.size(); ++Row) {
        TCheckBox* Box = Boxes[Row];
        // The design's rows count whether shown or not, as they always have; the others while shown.
        if (static_cast<int>(Row) >= TMoreSwitchRows::First && !Box->Visible()) continue;
        if (const std::optional<SIZE> Size = Box->PreferredSize())
            Needed = std::max(Needed, static_cast<int>(Size->cx) + Box->Margins().Left + Box->Margins().Right);
    }
    Needed += PanelConfig.Padding().Left + PanelConfig.Padding().Right;
    const RECT Client = ClientRect();
    if (Needed > Client.right - Client.left) SetClientSize(Needed, Client.bottom - Client.top);
}

// Texts at a larger text size than the design's: the header's lines, the settings line and the
// link area grow to their texts and the flyout widens to the widest; back at the design's size,
// everything is the design again.
void TSolvaneForm::FitToText()
{
    auto Extent = [](TControl& Control, const std::wstring& Text) {
        SIZE Size{};
        MeasureText(Control, Text, DT_SINGLELINE | DT_NOPREFIX, Size);
        return Size;
    };
    DisableAlign();
    const SIZE Name = Extent(LabelAppName, LabelAppName.Text()), Info = Extent(LabelAppInfo, InfoLine());
    const int NameHeight = std::max<int>(PixelToDpi(Design::LabelAppName.Height), Name.cy);
    const int InfoHeight = std::max<int>(PixelToDpi(Design::LabelAppInfo.Height), Info.cy);
    const int Overlap = PixelToDpi(Design::LabelAppName.Top + Design::LabelAppName.Height - Design::LabelAppInfo.Top);
    LabelAppName.SetBounds(LabelAppName.Left(), LabelAppName.Top(), std::max<int>(PixelToDpi(Design::LabelAppName.Width), Name.cx), NameHeight);
    const int InfoTop = LabelAppName.Top() + NameHeight - Overlap;
    LabelAppInfo.SetBounds(LabelAppInfo.Left(), InfoTop, std::max<int>(PixelToDpi(Design::LabelAppInfo.Width), Info.cx), InfoHeight);
    const int Below = PixelToDpi(Design::PanelTopHeight - Design::LabelAppInfo.Top - Design::LabelAppInfo.Height);
    PanelTop.SetHeight(InfoTop + InfoHeight + Below);
    LabelConfig.SetHeight(std::max<int>(PixelToDpi(Design::LabelConfigHeight), Extent(LabelConfig, LabelConfig.Text()).cy));
    LinkGridPanel.SetHeight(std::max(PixelToDpi(Design::PanelBottomMinHeight), Link.Height() + Link.Margins().Top + Link.Margins().Bottom));
    EnableAlign();
    int Needed = PixelToDpi(Design::ClientWidth);
    for (TControl* Line : {static_cast<TControl*>(&LabelAppName), static_cast<TControl*>(&LabelAppInfo)})
        Needed = std::max(Needed, Line->Left() + Line->Width() + PixelToDpi(Design::ImageIcon.Left));
    Needed = std::max(Needed, Link.Width() + Link.Margins().Left + Link.Margins().Right);
    const RECT Client = ClientRect();
    SetClientSize(Needed, Client.bottom - Client.top);
    FitWidthToCaptions();
}

void TSolvaneForm::FormShow()
{
    Timeline::Mark("flyout shown");
    PanelConfig.Realign();
    // The flyout is read as the product, while its window text stays the class-like name; the
    // header's picture is named, not left as an unnamed element.
    Annotations.SetName(Handle(), LangText(1));
    Annotations.SetPicture(ImageIcon.Handle(), LangText(1));
}

std::wstring TSolvaneForm::InfoLine() { return LangText(10) + L": " + Versions::FileVersion.ToString() + L" " + Versions::BinaryTypeName(); }

void TSolvaneForm::LabelAppInfoClick() { SetUIInfo(FUIInfo == UIInfoSN ? UIInfoHide : UIInfoSN); }

void TSolvaneForm::SetUIInfo(TUIInfo Value)
{
    FUIInfo = Value;
    if (Value == UIInfoSN) {
        LabelAppInfo.SetText(InfoLine());
        LabelAppInfo.SetVisible(true);
    } else {
        LabelAppInfo.SetVisible(false);
    }
}

void TSolvaneForm::ApplyTexts()
{
    const std::pair<TControl*, UINT> Controls[] = {
        {&LabelAppName, 1},       {&LabelConfig, 2},        {&CheckBoxBackground, 3},          {&CheckBoxAnimation, 7},
        {&CheckBoxUIEffects, 21}, {&CheckBoxListboxSmoothScrolling, 22}, {&CheckBoxSkypeCorners, 20}, {&Link, 8}};
    for (const auto& [Control, Id] : Controls) {
        if (auto* Box = dynamic_cast<TCheckBox*>(Control))
            Box->SetCaption(LangText(Id));
        else
            Control->SetText(LangText(Id));
    }
    const std::pair<TMenuItem*, UINT> Items[] = {
        {&TrayMenuPersonalization, 8}, {&TrayMenuHotKeys, 400},   {&TrayMenuUIEffects, 21}, {&TrayMenuListboxSmoothScrolling, 22}, {&TrayMenuSkypeCorners, 20},
        {&TrayMenuAutorun, 6},         {&TrayMenuWebsite, 11},   {&TrayMenuClose, 9},                    {&TrayMenuIconStyle, 70},
        {&TrayMenuIconStyleOld, 74},   {&TrayMenuIconStyleWin8, 72}, {&TrayMenuIconStyleWin10, 73}};
    for (const auto& [Item, Id] : Items) Item->SetCaption(LangText(Id));
    for (int Index = 0; Index < TMoreSwitchRows::Count; ++Index) {
        const TMoreSwitchRows::TRow Row = MoreRows.Row(Index);
        Row.Box.SetCaption(LangText(Switches::Of(Row.Switch).TextId));
        Row.Item.SetCaption(LangText(Switches::Of(Row.Switch).TextId));
    }
    UpdateHotKeyCaptions();
    SetTrayHint(TSolvane::DisableOverlappedContent());
}

void TSolvaneForm::SetTrayHint(bool WallpaperHidden) { TrayIcon().SetHint(TrayHint(WallpaperHidden)); }

TFormSettings TSolvaneForm::ReadSettings()
{
    TFormSettings Settings{static_cast<BYTE>(TIconHelper::DefaultIconStyle()), true};
    HKEY Key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Design::SettingsKey, 0, KEY_READ, &Key) != ERROR_SUCCESS) return Settings;
    const TRegKey Settled(Key);
    // Anything but a proper number stored under a name is as good as missing: the default applies.
    if (const auto Style = ReadDwordValue(Key, nullptr, Design::IconStyleValue)) Settings.IconStyle = static_cast<BYTE>(*Style & 0xFF);
    if (const auto Corners = ReadDwordValue(Key, nullptr, Design::SkypeCornersValue)) Settings.SkypeCorners = *Corners != 0;
    return Settings;
}

bool TSolvaneForm::WriteSettings(TFormSettings Settings)
{
    HKEY Key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, Design::SettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &Key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const TRegKey Settled(Key);
    const std::wstring Version = Versions::FileVersion.ToString();
    const bool VersionWritten = RegSetValueExW(Key, Design::VersionValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(Version.c_str()),
                                               static_cast<DWORD>((Version.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    const bool StyleWritten = WriteDword(Key, Design::IconStyleValue, Settings.IconStyle);
    return WriteDword(Key, Design::SkypeCornersValue, Settings.SkypeCorners ? 1 : 0) && StyleWritten && VersionWritten;
}

// Everything the program holds, the hotkeys too: a key deleted meanwhile must not bring back at
// the next start a hotkey the user had switched off or changed.
bool TSolvaneForm::SaveSettings()
{
    const BYTE Style = Managed.IconStyleManaged() ? FOwnSettings.IconStyle : static_cast<BYTE>(TIconHelper::IconStyle());
    // The frame switch is the program's own setting: what a policy set, whenever it went, is not the
    // user's; the user's own clicks are.
    const bool Written = WriteSettings({Style, FOwnSettings.SkypeCorners});
    return StoreChoices() && Written;
}

// Without the handler (a start that failed half way) there is nothing chosen to store.
bool TSolvaneForm::StoreChoices()
{
    if (!HotKeyHandler) return true;
    Choices::THotKeys Own = FOwnHotKeys;
    for (int Index = 0; Index < Policies::SwitchCount; ++Index) {
        const auto Switch = static_cast<Policies::TSwitch>(Index);
        if (!Managed.HotKeyManaged(Switch)) Own[Switch] = HotKeyHandler->GetHotKey(Choices::HotKeyIndex(Switch));
    }
    const bool Shown = Choices::WriteShown(FShown);
    return Choices::WriteHotKeys(Own) && Shown;
}

void TSolvaneForm::SwitchClicked(Policies::TSwitch Switch, const ILocker& Locker, bool Checked)
{
    if (Locker.IsLocked()) return;
    // Refused: the box or item that the click ticked shows the switch as it is again.
    if (!ChangeSwitch(Switch, Checked)) ShowSwitchState(Switch);
}

// Every road by which the user changes a switch (its box, its menu item, its hotkey) comes here,
// where the policies are asked as they are at this moment: a menu opened before a policy came
// still offers what the policy took away since.
bool TSolvaneForm::ChangeSwitch(Policies::TSwitch Switch, bool Value)
{
    RefreshPolicies();
    if (!SwitchOffered(Switch) || !SwitchChangeable(Switch)) return false;
    // The user's choice from now on: no earlier one comes back when a policy goes. The frame's
    // is the program's own stored setting.
    if (Switch == Policies::psSharingFrame)
        FOwnSettings.SkypeCorners = Value;
    else
        TManagedSettings::ForgetOwn(TManagedSettings::OwnState(Switch));
    Switches::Of(Switch).Write(Value);
    return true;
}

// A script's request that another copy of the program handed over (or any program sent):
// answered with the code that copy ends with.
DWORD TSolvaneForm::SwitchByScript(const std::variant<Script::TRequest, DWORD>& Read)
{
    if (const DWORD* Refused = std::get_if<DWORD>(&Read)) return *Refused;
    const Script::TRequest& Request = std::get<Script::TRequest>(Read);
    const Switches::TSwitchInfo& Info = *Request.Switch;
    if (ChangeSwitch(Info.Switch, Script::Resolve(Request.Wanted, Info.Read()))) return Script::soDone;
    // The policies as the refusal found them.
    return Managed.Removed(Info.Switch) || Managed.Locked(Info.Switch) ? Script::soHeldByPolicy : Script::soNotOnThisSystem;
}

void TSolvaneForm::ShowSwitchState(Policies::TSwitch Switch)
{
    const auto Rows = SwitchRows();
    const TSwitchRow& Row = Rows[Switch];
    const bool Value = Switches::Of(Switch).Read();
    Row.Locker.Lock();
    Row.Box.SetChecked(Value);
    Row.Item.SetChecked(Value);
    Row.Locker.Unlock();
}

// The panel lays its rows out once, after the pair's visibility is settled, so that the flyout
// grows or shrinks by exactly one row.
void TSolvaneForm::SwitchChanged(ILocker& Locker, TCheckBox& Box, TMenuItem& Item, bool Available, bool Checked,
                                 const std::function<void()>& Also)
{
    Locker.Lock();
    PanelConfig.SetAutoSize(false);
    PanelConfig.DisableAlign();
    struct TResume {
        TSolvaneForm& Form;
        ILocker& Locker;
        ~TResume()
        {
            Form.PanelConfig.EnableAlign();
            Form.PanelConfig.SetAutoSize(true);
            Locker.Unlock();
        }
    } Resume{*this, Locker};
    const Policies::TSwitch Switch = SwitchOf(Box);
    const bool Shown = Available && !Managed.Removed(Switch) && FShown[Switch];
    Box.SetVisible(Shown);
    Item.SetVisible(Shown);
    Box.SetChecked(Checked);
    Item.SetChecked(Checked);
    if (Also) Also();
}

void TSolvaneForm::DesktopBackgroundChanged(bool Available, bool Value)
{
    SwitchChanged(*LockerDesktopBackground, CheckBoxBackground, TrayMenuBackground, Available, !Value, [this, Value] {
        const TTrayIcon::THold OneRecord(TrayIcon());
        SetTrayHint(Value);
        UpdateIcons();
    });
}

// Smooth scrolling of list boxes works only with UI effects on: greyed, its check kept, while off.
void TSolvaneForm::UIEffectsChanged(bool Available, bool Value)
{
    SwitchChanged(*LockerUIEffects, CheckBoxUIEffects, TrayMenuUIEffects, Available, Value, [this, Available, Value] {
        // Some of Windows' visual effects, too, work only with UI effects on.
        FollowMoreSwitches();
        if (!Available) return;
        const bool Changeable = SwitchChangeable(Policies::psSmoothScrolling);
        CheckBoxListboxSmoothScrolling.SetEnabled(Changeable);
        TrayMenuListboxSmoothScrolling.SetEnabled(Changeable);
    });
}

void TSolvaneForm::SkypeCornersChanged(bool Value)
{
    LockerSkypeCorners->Lock();
    CheckBoxSkypeCorners.SetChecked(Value);
    TrayMenuSkypeCorners.SetChecked(Value);
    LockerSkypeCorners->Unlock();
}

void TSolvaneForm::AutorunChanged(bool Autorun)
{
    LockerAutorun->Lock();
    TrayMenuAutorun.SetChecked(Autorun);
    LockerAutorun->Unlock();
}

void TSolvaneForm::TrayMenuAutorunClick()
{
    if (LockerAutorun->IsLocked()) return;
    const bool Wanted = TrayMenuAutorun.Checked();
    // A policy that came while the menu was open decides: the item shows what is, nothing changes.
    RefreshPolicies();
    if (Managed.Autostart()) {
        AutorunChanged(AutorunManager->IsAutorun());
        return;
    }
    // Greyed while the change runs, which may wait for the elevated copy with the menu usable.
    TrayMenuAutorun.SetEnabled(false);
    AutorunManager->SetAutorunEx(Wanted);
    TrayMenuAutorun.SetEnabled(true);
    SetForegroundWindow(TrayIcon().Handle());
}

void TSolvaneForm::IconStyleClick(TIconStyle Style)
{
    RefreshPolicies();
    // The item's dot goes back to the look in force.
    if (Managed.IconStyleManaged()) {
        ApplyIconStyle();
        return;
    }
    FOwnSettings.IconStyle = Style;
    TIconHelper::SetIconStyle(Style);
    UpdateIcons();
}

void TSolvaneForm::UpdateIcons()
{
    const TSystemLook& Look = TSystemTheme::Look();
    const TIconParams Params{!TSolvane::DisableOverlappedContent(), TSkypeBorder::Sharing(), Look.LightTaskbar,
                             Tray::Notify::Look::IsDarkFlyout(Look)};
    const int Dpi = PixelsPerInch();
    const Tray::Pictures::TPictured State{Params, Dpi, TIconHelper::IconStyle()};
    if (!ShownPictures.Differ(State)) return;
    TrayIcon().SetIcon(TIconHelper::GetIcon(Params, Dpi));
    // A 32-bit bitmap with alpha on every system: the image draws it blended, also before Vista.
    ImageIcon.SetPicture(TGdiObject(TIconHelper::GetImage(Params, Dpi)));
    ShownPictures.Shown(State);
    Timeline::Mark("pictures made");
}

void TSolvaneForm::HotKeyPressed(int Index)
{
    if (const std::optional<Policies::TSwitch> Switch = Choices::SwitchOfHotKey(Index)) ChangeSwitch(*Switch, !Switches::Of(*Switch).Read());
}

// A hotkey switched off shows nothing; one that Windows refused says so. The items of the design's
// two hotkeys always have the hotkey's column; the others have it while they have a hotkey.
void TSolvaneForm::UpdateHotKeyCaptions()
{
    if (!HotKeyHandler) return;
    auto KeyText = [this](int Index) {
        const THotKeyValue Value = HotKeyHandler->GetHotKey(Index);
        if (Value.IsEmpty()) return std::wstring();
        return HotKeyHandler->Enabled() && HotKeyHandler->Registered(Index) ? Value.ToString() : LangText(91);
    };
    for (const TSwitchRow& Row : SwitchRows()) {
        const std::wstring Key = KeyText(Choices::HotKeyIndex(Row.Switch));
        if (Key.empty() && Choices::DefaultHotKey(Row.Switch).IsEmpty()) continue;
        Row.Item.SetCaption(HeldCaption(LangText(Switches::Of(Row.Switch).TextId) + L"\t" + Key, Managed.Locked(Row.Switch)));
    }
}

// Applied and stored while the dialog closes, so that a choice survives a crash.
void TSolvaneForm::ChooseSwitchesAndHotKeys()
{
    POINT Cursor{};
    GetCursorPos(&Cursor);
    const POINT Anchor = AnchorPoint(TrayIcon().GetIconRect(), Cursor);
    const std::vector<Policies::TSwitch> Rows = ChoosableSwitches();
    auto Apply = [this, &Rows](const std::vector<THotKeyValue>& Chosen, const std::vector<bool>& Editable, const std::vector<bool>& Shown) {
        return ApplyChoice(Rows, Chosen, Editable, Shown);
    };
    THotKeyDialog::Execute(TrayIcon().Handle(), Anchor, HotKeyRows(Rows), Apply);
    ReturnFocusToNotificationArea();
}

// The dialog's OK: the hotkeys first, all or none; then the rows. The row Windows refused, or -1.
int TSolvaneForm::ApplyChoice(const std::vector<Policies::TSwitch>& Rows, std::vector<THotKeyValue> Chosen, const std::vector<bool>& Editable,
                              const std::vector<bool>& Shown)
{
    // A row that a policy holds now, or held when OK was pressed, keeps what is in force: only
    // what the user set in a row the user could edit is the user's.
    RefreshPolicies();
    std::vector<int> Indexes;
    std::vector<bool> Own;
    bool Changed = false;
    for (size_t Row = 0; Row < Rows.size(); ++Row) {
        Indexes.push_back(Choices::HotKeyIndex(Rows[Row]));
        Own.push_back(Editable[Row] && !Managed.HotKeyManaged(Rows[Row]));
        if (!Own[Row]) Chosen[Row] = HotKeyHandler->GetHotKey(Indexes[Row]);
        Changed = Changed || Chosen[Row] != HotKeyHandler->GetHotKey(Indexes[Row]);
    }
    const int Refused = HotKeyRules::Apply(*HotKeyHandler, Indexes, Chosen);
    if (Refused >= 0) return Refused;
    for (size_t Row = 0; Row < Rows.size(); ++Row)
        if (Own[Row]) FOwnHotKeys[Rows[Row]] = Chosen[Row];
    for (size_t Row = 0; Row < Rows.size(); ++Row) {
        Changed = Changed || FShown[Rows[Row]] != Shown[Row];
        FShown[Rows[Row]] = Shown[Row];
    }
    MoreRows.PlaceInMenu(FShown);
    const HWND Focused = GetFocus();
    ShowPolicies();
    FitToText();
    KeepFocusUsable(Focused);
    // What is in force stays in force when it cannot be stored; the user learns it will not last.
    if (Changed && !StoreChoices()) TApplication::ShowError(LangText(414));
    return -1;
}

void TSolvaneForm::OpenPersonalization()
{
    if (Versions::IsWindowsVistaOrGreater()) {
        ShellExecuteW(nullptr, L"open", Design::PersonalizationPage, L"", L"", SW_RESTORE);
        return;
    }
    wchar_t CommandLine[] = L"control desk.cpl";
    STARTUPINFOW Startup{};
    Startup.cb = sizeof(Startup);
    Startup.dwFlags = STARTF_USESHOWWINDOW;
    Startup.wShowWindow = SW_RESTORE;
    PROCESS_INFORMATION Process{};
    if (!CreateProcessW(nullptr, CommandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup, &Process)) return;
    const TKernelHandle Thread(Process.hThread), Started(Process.hProcess);
}

void TSolvaneForm::OpenWebsite() { ShellExecuteW(Handle(), L"open", LangText(12).c_str(), nullptr, nullptr, SW_RESTORE); }

LRESULT TSolvaneForm::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam)
{
    switch (Msg) {
    case WM_SHOWWINDOW: {
        // Opened before the start-up's later work: the rows first, then the flyout's place.
        if (wParam && !FChosenRowsShown) ShowChosenRows();
        const LRESULT Result = TTrayNotifyWindow::WndProc(Msg, wParam, lParam);
        if (wParam) FormShow();
        return Result;
    }
    case WM_ENDSESSION:
        // Windows ends the process once this returns, before any destructor runs. No box may hold
        // the end of the session up, so a failed write goes untold here.
        if (wParam && WindowCreated()) {
            SaveSettings();
            FSessionEnded = true;
        }
        // An installer closing the program: it ends by itself, so that its files can be replaced
        // without a restart of Windows. The icon goes once, with the form, as at an Exit.
        if (Session::ClosesApplicationOnly(wParam, lParam)) TApplication::Terminate();
        return 0;
    case WM_COPYDATA:
        if (Script::IsRequest(Msg, lParam)) return SwitchByScript(Script::ReadRequest(lParam));
        return TTrayNotifyWindow::WndProc(Msg, wParam, lParam);
    default:
        // Unchanged policies still ask Windows again for a hotkey it refused them: another
        // program may have let it go.
        if (Policies::IsChangeMessage(Msg, lParam) && !RefreshPolicies()) ApplyHotKeyPolicies();
        if (Msg == WM_SETTINGCHANGE) FollowMoreSwitches();
        return TTrayNotifyWindow::WndProc(Msg, wParam, lParam);
    }
}

Policies::TSwitch TSolvaneForm::SwitchOf(const TCheckBox& Box) noexcept
{
    for (const TSwitchRow& Row : SwitchRows())
        if (&Row.Box == &Box) return Row.Switch;
    return Policies::psSharingFrame; // every check box is a switch's
}

bool TSolvaneForm::RefreshPolicies()
{
    if (!Managed.Refresh()) return false;
    ApplyPolicies();
    return true;
}

// What the policies decide, put in force at once: a change needs no restart.
void TSolvaneForm::ApplyPolicies()
{
    // Greying or hiding the focused switch takes the focus away: what had it is known before.
    const HWND Focused = GetFocus();
    ApplyIconStyle();
    ApplyHotKeyPolicies();
    ApplyAutostartPolicy();
    // A state that is locked holds from the moment it is; one that is not waits for the next session.
    SetStatesAtSessionStart(true);
    // Also the new look's pictures and the hotkeys' captions.
    ShowPolicies();
    FitToText();
    KeepFocusUsable(Focused);
}

// The switch that had the focus is greyed or gone: the focus goes on to the next control that
// Tab reaches, as a dialog moves it, so that the keyboard still reaches every remaining row.
void TSolvaneForm::KeepFocusUsable(HWND Focused)
{
    if (!Focused || !IsChild(Handle(), Focused) || (IsWindowVisible(Focused) && IsWindowEnabled(Focused))) return;
    if (HWND Next = GetNextDlgTabItem(Handle(), Focused, FALSE)) ::SetFocus(Next);
}

// A switch that no policy decides any more gets the user's own state back, noted when a policy
// first changed it.
void TSolvaneForm::SetStatesAtSessionStart(bool LockedOnly)
{
    for (int Index = 0; Index < Policies::SwitchCount; ++Index) {
        const auto Switch = static_cast<Policies::TSwitch>(Index);
        const Switches::TSwitchInfo& Owner = Switches::Of(Switch);
        if (!Managed.StartStateSet(Switch)) {
            GiveOwnStateBack(Switch);
            continue;
        }
        if (LockedOnly && !Managed.Locked(Switch)) continue;
        const bool Now = Owner.Read();
        if (Managed.AtSessionStart(Switch, Now) == Now) continue;
        // The frame's own state is the stored setting, kept apart from the policy's already.
        if (Switch != Policies::psSharingFrame) TManagedSettings::KeepOwn(TManagedSettings::OwnState(Switch), Now);
        Owner.Write(!Now);
    }
}

void TSolvaneForm::GiveOwnStateBack(Policies::TSwitch Switch)
{
    const Switches::TSwitchInfo& Owner = Switches::Of(Switch);
    const std::optional<bool> Own = Switch == Policies::psSharingFrame ? std::optional<bool>(FOwnSettings.SkypeCorners)
                                                                        : TManagedSettings::TakeOwn(TManagedSettings::OwnState(Switch));
    if (Own && *Own != Owner.Read()) Owner.Write(*Own);
}

void TSolvaneForm::ApplyIconStyle()
{
    const BYTE Style = Managed.IconStyle(FOwnSettings.IconStyle);
    TIconHelper::SetIconStyle(Style);
    TrayMenuIconStyleOld.SetChecked(Style == isOld);
    TrayMenuIconStyleWin8.SetChecked(Style == isWin8);
    TrayMenuIconStyleWin10.SetChecked(Style == isWin10);
}

// Each hotkey as the policy has it, or the user's own again when the policy went.
void TSolvaneForm::ApplyHotKeyPolicies()
{
    std::vector<int> Indexes;
    std::vector<THotKeyValue> InForce;
    for (int Index = 0; Index < Policies::SwitchCount; ++Index) {
        const auto Switch = static_cast<Policies::TSwitch>(Index);
        Indexes.push_back(Choices::HotKeyIndex(Switch));
        InForce.push_back(Managed.HotKey(Switch, FOwnHotKeys[Switch]));
    }
    HotKeyRules::PutInForce(*HotKeyHandler, Indexes, InForce);
    // The dialog's rows are made only for an open dialog: every policy broadcast comes here.
    if (THotKeyDialog::Open()) THotKeyDialog::Update(HotKeyRows(ChoosableSwitches()));
}

std::vector<Policies::TSwitch> TSolvaneForm::ChoosableSwitches() const
{
    std::vector<Policies::TSwitch> Offered;
    for (const Switches::TSwitchInfo& Info : Switches::All())
        if (SwitchOffered(Info.Switch)) Offered.push_back(Info.Switch);
    return Offered;
}

// The dialog's rows: what is in force, the design's combination, Windows' answer, the policy,
// and whether the flyout shows the switch.
std::vector<THotKeyRow> TSolvaneForm::HotKeyRows(const std::vector<Policies::TSwitch>& Switches) const
{
    std::vector<THotKeyRow> Rows;
    for (const Policies::TSwitch Switch : Switches) {
        const int Index = Choices::HotKeyIndex(Switch);
        Rows.push_back({HotKeyHandler->GetHotKey(Index), Choices::DefaultHotKey(Switch), HotKeyHandler->Registered(Index), Managed.HotKeyManaged(Switch),
                        Accessibility::NameFromText(LangText(Switches::Of(Switch).TextId)), FShown[Switch],
                        Switches::Of(Switch).ShownByDefault});
    }
    return Rows;
}

// Asked only once the autostart question has been answered (after the tray icon, or at the
// menu's first opening), which is when the menu's item shows it. The user's own choice is noted
// before a policy changes it, and put back once no policy decides.
void TSolvaneForm::ApplyAutostartPolicy()
{
    if (!FAutorunAsked) return;
    const bool Now = AutorunManager->IsAutorun();
    std::optional<bool> Wanted = Managed.Autostart();
    if (Wanted && *Wanted != Now) TManagedSettings::KeepOwn(TManagedSettings::OwnAutostart(), Now);
    // Without a policy, the user's own choice that an earlier one changed comes back.
    if (!Wanted) Wanted = TManagedSettings::TakeOwn(TManagedSettings::OwnAutostart());
    if (!Wanted || *Wanted == Now) return;
    *Wanted ? AutorunManager->Autorun() : AutorunManager->DeleteAutorun();
    AutorunChanged(AutorunManager->IsAutorun());
}

// What a policy takes away or holds, in the flyout and the menu, greyed with captions that say why.
void TSolvaneForm::ShowPolicies()
{
    // The owners' last reports again, now read through the policies.
    DesktopBackgroundChanged(TSolvane::DisableOverlappedContentAvailable(), TSolvane::DisableOverlappedContent());
    SwitchChanged(*LockerAnimations, CheckBoxAnimation, TrayMenuAnimation, TSolvane::ClientAreaAnimationAvailable(), TSolvane::ClientAreaAnimation());
    UIEffectsChanged(TSolvane::UIEffectsAvailable(), TSolvane::UIEffects());
    SwitchChanged(*LockerListboxSmoothScrolling, CheckBoxListboxSmoothScrolling, TrayMenuListboxSmoothScrolling,
                  TSolvane::ListboxSmoothScrollingAvailable(), TSolvane::ListboxSmoothScrolling());
    ShowFrameRow();
    FollowMoreSwitches();
    for (const TSwitchRow& Row : SwitchRows()) {
        const bool Held = Managed.Locked(Row.Switch), Changeable = SwitchChangeable(Row.Switch);
        const UINT TextId = Switches::Of(Row.Switch).TextId;
        Row.Box.SetEnabled(Changeable);
        Row.Item.SetEnabled(Changeable);
        Row.Box.SetCaption(HeldCaption(LangText(TextId), Held));
        // Items with a hotkey also name it.
        Row.Item.SetCaption(HeldCaption(LangText(TextId), Held));
    }
    UpdateHotKeyCaptions();
    // The dialog chooses the rows too: no hotkey policy leaves it nothing to offer.
    const std::tuple<TMenuItem*, UINT, bool> Items[] = {{&TrayMenuHotKeys, 400, false},
                                                        {&TrayMenuAutorun, 6, Managed.Autostart().has_value()},
                                                        {&TrayMenuIconStyle, 70, Managed.IconStyleManaged()}};
    for (const auto& [Item, TextId, Held] : Items) {
        Item->SetEnabled(!Held);
        Item->SetCaption(HeldCaption(LangText(TextId), Held));
    }
}

// The frame's owner reports no availability: its row shows unless a policy took it away or the
// user chose not to have it.
void TSolvaneForm::ShowFrameRow()
{
    const bool Shown = !Managed.Removed(Policies::psSharingFrame) && FShown[Policies::psSharingFrame];
    CheckBoxSkypeCorners.SetVisible(Shown);
    TrayMenuSkypeCorners.SetVisible(Shown);
}

bool TSolvaneForm::SwitchOffered(Policies::TSwitch Switch) const noexcept { return Switches::Of(Switch).Available() && !Managed.Removed(Switch); }

// Smooth scrolling of list boxes works only with UI effects on.
bool TSolvaneForm::SwitchChangeable(Policies::TSwitch Switch) const noexcept
{
    return !Managed.Locked(Switch) && Switches::Of(Switch).Effective();
}

// The switches' rows in the flyout's order, which is also the policies'.
std::vector<TSolvaneForm::TSwitchRow> TSolvaneForm::SwitchRows() noexcept
{
    std::vector<TSwitchRow> Rows{{Policies::psSharingFrame, CheckBoxSkypeCorners, TrayMenuSkypeCorners, *LockerSkypeCorners},
                                 {Policies::psWallpaper, CheckBoxBackground, TrayMenuBackground, *LockerDesktopBackground},
                                 {Policies::psAnimations, CheckBoxAnimation, TrayMenuAnimation, *LockerAnimations},
                                 {Policies::psUIEffects, CheckBoxUIEffects, TrayMenuUIEffects, *LockerUIEffects},
                                 {Policies::psSmoothScrolling, CheckBoxListboxSmoothScrolling, TrayMenuListboxSmoothScrolling, *LockerListboxSmoothScrolling}};
    for (int Index = 0; Index < TMoreSwitchRows::Count; ++Index) {
        const TMoreSwitchRows::TRow Row = MoreRows.Row(Index);
        Rows.push_back({Row.Switch, Row.Box, Row.Item, Row.Locker});
    }
    return Rows;
}

// The rows the user chose beyond the design's, shown after the tray icon or at the flyout's first
// opening, whichever comes first: the tray icon of a start-up with every switch comes as soon as
// one with the design's five.
void TSolvaneForm::ShowChosenRows()
{
    FChosenRowsShown = true;
    if (std::none_of(FShown.begin() + TMoreSwitchRows::First, FShown.end(), [](bool Shown) { return Shown; })) return;
    FollowMoreSwitches();
    FitWidthToCaptions();
    Timeline::Mark("chosen rows shown");
}

// Only the rows that show, or that showed until now, are read: a switch nobody chose costs nothing.
void TSolvaneForm::FollowMoreSwitches()
{
    // Not before the rows are first shown: the tray icon does not wait for them.
    if (!FChosenRowsShown) return;
    std::vector<TMoreSwitchRows::TRow> Rows;
    for (int Index = 0; Index < TMoreSwitchRows::Count; ++Index)
        if (const TMoreSwitchRows::TRow Row = MoreRows.Row(Index); FShown[Row.Switch] || Row.Box.Visible()) Rows.push_back(Row);
    // The design's rows alone: nothing to read, nothing to lay out again.
    if (Rows.empty()) return;
    struct TRead {
        bool Available, Value;
    };
    std::vector<TRead> Reads;
    bool Changed = false;
    for (const TMoreSwitchRows::TRow& Row : Rows) {
        const Switches::TSwitchInfo& Owner = Switches::Of(Row.Switch);
        const bool Available = FShown[Row.Switch] && Owner.Available();
        const bool Shown = Available && !Managed.Removed(Row.Switch), Value = Available && Owner.Read();
        Reads.push_back({Available, Value});
        Changed = Changed || Row.Box.Visible() != Shown || Row.Item.Visible() != Shown || Row.Box.Checked() != Value || Row.Item.Checked() != Value;
    }
    // Windows broadcasts every change to every program: the rows are laid out again only when
    // one of their switches changed, so a click elsewhere costs no layout of every row.
    if (Changed) {
        PanelConfig.DisableAlign();
        for (size_t Index = 0; Index < Rows.size(); ++Index)
            SwitchChanged(Rows[Index].Locker, Rows[Index].Box, Rows[Index].Item, Reads[Index].Available, Reads[Index].Value);
        PanelConfig.EnableAlign();
    }
    for (const TMoreSwitchRows::TRow& Row : Rows) {
        const bool Changeable = SwitchChangeable(Row.Switch);
        if (Row.Box.Enabled() == Changeable && Row.Item.Enabled() == Changeable) continue;
        Row.Box.SetEnabled(Changeable);
        Row.Item.SetEnabled(Changeable);
    }
}
