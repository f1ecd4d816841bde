#pragma once
// The main form: the flyout with the switches, the tray icon's menu, the hotkeys and the
// program's own settings. A click only asks the owner of a setting for a change; the controls
// follow what the owner reports, written under a lock so that their own click events are told
// apart from the user's. Its window class name is how a second instance finds the first.
#include <functional>
#include <memory>
#include <vector>

#include "Core.Accessibility.h"
#include "Core.Deferred.h"
#include "Core.UI.h"
#include "Desktop.Icons.h"
#include "Forms.Menus.h"
#include "HotKey.Dialog.h"
#include "HotKey.Handler.h"
#include "Main.Choices.h"
#include "Main.Managed.h"
#include "Main.Script.h"
#include "Main.SwitchRows.h"
#include "Tray.Notify.Controls.h"
#include "Tray.Notify.Look.h"
#include "Tray.Notify.Window.h"
#include "Tray.Pictures.h"

enum TUIInfo { UIInfoHide, UIInfoSN };

struct TFormSettings {
    BYTE IconStyle = isWin8; // as stored: a number outside the three looks is kept as it is
    bool SkypeCorners = true;
};

class TSolvaneForm final : public TTrayNotifyWindow {
    using TFlyoutPanel = Tray::Notify::Controls::TPanel;
    using TCheckBox = Core::UI::Controls::TCheckBox;

public:
    TSolvaneForm();
    ~TSolvaneForm() override;

    void UpdateIcons() override;
    TUIInfo UIInfo() const noexcept { return FUIInfo; }
    void SetUIInfo(TUIInfo Value);
    THotKeyHendler& HotKeys() noexcept { return *HotKeyHandler; }

    // The components, as the flyout and its menu show them.
    TFlyoutPanel PanelTop{this};
    TFlyoutPanel PanelConfig{this};
    TFlyoutPanel PanelBottom{this};
    TLabel LabelAppName{&PanelTop};
    TLabel LabelConfig{&PanelConfig, true};
    TCheckBox CheckBoxSkypeCorners{&PanelConfig};
    TCheckBox CheckBoxBackground{&PanelConfig};
    TCheckBox CheckBoxAnimation{&PanelConfig};
    TCheckBox CheckBoxUIEffects{&PanelConfig};
    TCheckBox CheckBoxListboxSmoothScrolling{&PanelConfig};
    TPopupMenu PopupMenuTray;
    TMenuItem& TrayMenuPersonalization;
    TMenuItem& TrayMenuSeparator1;
    TMenuItem& TrayMenuSkypeCorners;
    TMenuItem& TrayMenuBackground;
    TMenuItem& TrayMenuAnimation;
    TMenuItem& TrayMenuUIEffects;
    TMenuItem& TrayMenuListboxSmoothScrolling;
    TMenuItem& TrayMenuHotKeys;
    TMenuItem& TrayMenuSeparator2;
    TMenuItem& TrayMenuAutorun;
    TMenuItem& TrayMenuIconStyle;
    TMenuItem& TrayMenuIconStyleOld;
    TMenuItem& TrayMenuIconStyleWin8;
    TMenuItem& TrayMenuIconStyleWin10;
    TMenuItem& TrayMenuSeparator3;
    TMenuItem& TrayMenuWebsite;
    TMenuItem& TrayMenuSeparator4;
    TMenuItem& TrayMenuClose;
    TImage ImageIcon{&PanelTop};
    TLabel LabelAppInfo{&PanelTop};
    TGridPanel LinkGridPanel{&PanelBottom};
    Tray::Notify::Controls::TStaticText Link{&LinkGridPanel};
    // The switches beyond the design's, below its rows in the flyout and in the menu.
    TMoreSwitchRows MoreRows{PanelConfig, TrayMenuListboxSmoothScrolling};

protected:
    LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

private:
    void BuildDesign();
    void FormCreate();
    void FormShow();
    void LabelAppInfoClick();
    void ApplyTexts();
    void FitWidthToCaptions();
    void FitToText();
    static std::wstring InfoLine();
    std::vector<TCheckBox*> SwitchBoxes() noexcept;
    void SetTrayHint(bool WallpaperHidden);
    static TFormSettings ReadSettings();
    // True when every value was written.
    static bool WriteSettings(TFormSettings Settings);
    bool SaveSettings();
    // The shown switches and the hotkeys, as the user chose them.
    bool StoreChoices();

    // Writes a reported switch into its check box and menu item.
    void SwitchChanged(ILocker& Locker, TCheckBox& Box, TMenuItem& Item, bool Available, bool Checked,
                       const std::function<void()>& Also = nullptr);
    void DesktopBackgroundChanged(bool Available, bool Value);
    void UIEffectsChanged(bool Available, bool Value);
    void SkypeCornersChanged(bool Value);
    void AutorunChanged(bool Autorun);
    void SwitchClicked(Policies::TSwitch Switch, const ILocker& Locker, bool Checked);
    // True when the policies in force now let the user change the switch, which is then changed.
    bool ChangeSwitch(Policies::TSwitch Switch, bool Value);
    void ShowSwitchState(Policies::TSwitch Switch);
    DWORD SwitchByScript(const std::variant<Script::TRequest, DWORD>& Read);
    void TrayMenuAutorunClick();
    void IconStyleClick(TIconStyle Style);
    void HotKeyPressed(int Index);
    void UpdateHotKeyCaptions();
    void ChooseSwitchesAndHotKeys();
    int ApplyChoice(const std::vector<Policies::TSwitch>& Rows, std::vector<THotKeyValue> Chosen, const std::vector<bool>& Editable,
                    const std::vector<bool>& Shown);
    void OpenPersonalization();
    void OpenWebsite();

    // The organisation's policies: put in force at the start and whenever Windows says they changed.
    struct TSwitchRow {
        Policies::TSwitch Switch;
        TCheckBox& Box;
        TMenuItem& Item;
        ILocker& Locker;
    };
    // Every switch's row, in the order of the policies' switches: the design's five, then the others.
    std::vector<TSwitchRow> SwitchRows() noexcept;
    // The others' rows show what their owners read now; Windows tells of a change only by its
    // broadcast.
    void FollowMoreSwitches();
    void ShowChosenRows();
    Policies::TSwitch SwitchOf(const TCheckBox& Box) noexcept;
    bool SwitchOffered(Policies::TSwitch Switch) const noexcept;
    bool SwitchChangeable(Policies::TSwitch Switch) const noexcept;
    // Reads the policies; true when they changed, and are then in force.
    bool RefreshPolicies();
    void ApplyPolicies();
    void KeepFocusUsable(HWND Focused);
    void GiveOwnStateBack(Policies::TSwitch Switch);
    // The switches the dialog offers: those of this Windows that no policy took away.
    std::vector<Policies::TSwitch> ChoosableSwitches() const;
    std::vector<THotKeyRow> HotKeyRows(const std::vector<Policies::TSwitch>& Switches) const;
    // Only the locked states after the start: the others wait for the next session.
    void SetStatesAtSessionStart(bool LockedOnly);
    void ApplyIconStyle();
    void ApplyHotKeyPolicies();
    void ApplyAutostartPolicy();
    void ShowPolicies();
    void ShowFrameRow();

    std::shared_ptr<ILocker> LockerAutorun;
    std::shared_ptr<ILocker> LockerDesktopBackground;
    std::shared_ptr<ILocker> LockerAnimations;
    std::shared_ptr<ILocker> LockerUIEffects;
    std::shared_ptr<ILocker> LockerListboxSmoothScrolling;
    std::shared_ptr<ILocker> LockerSkypeCorners;
    TManagedSettings Managed;
    // The user's own choices where a policy puts another in force: what is stored.
    TFormSettings FOwnSettings;
    Choices::THotKeys FOwnHotKeys;
    Choices::TShown FShown = Choices::DefaultShown();
    bool FAutorunAsked = false;
    bool FChosenRowsShown = false;
    TUIInfo FUIInfo = UIInfoHide;
    bool FSessionEnded = false;
    std::unique_ptr<THotKeyHendler> HotKeyHandler;
    Tray::Pictures::TShownPictures ShownPictures;
    // What the tray icon's first frame does not need: the autostart question (Task Scheduler's
    // service, a COM server), whose answer only the menu shows and which the menu asks first when
    // opened sooner, and the flyout's windows where they wait (they are made at its first show
    // when that comes sooner).
    TDeferredWork AfterTheTrayIcon;
    // Names for assistive technology, given when the flyout first shows, not at start-up.
    Accessibility::TAnnotations Annotations;
    // Last, so that it goes first: it repaints the controls above.
    std::unique_ptr<Tray::Notify::Look::TLookFollower> LookFollower;
};
