#pragma once
// The organisation's policies in the main form's terms: which switch is taken away or locked,
// which state a switch starts the session in, and which look, hotkeys and autostart are in
// force. What the user chose stays the user's: the form keeps and stores it beside what a policy
// puts in force, so that it comes back when the policy goes.
#include <windows.h>

#include <optional>
#include <string>

#include "Core.Policies.h"
#include "HotKey.h"

class TManagedSettings {
public:
    // Reads the policies in force; true when they differ from the last reading.
    bool Refresh();
    // Whether any policy decides anything.
    bool Any() const noexcept { return FPolicies != Policies::TPolicies{}; }

    bool Removed(Policies::TSwitch Switch) const noexcept { return FPolicies.Switches[Switch].Removed; }
    bool Locked(Policies::TSwitch Switch) const noexcept { return FPolicies.Switches[Switch].Locked; }
    bool StartStateSet(Policies::TSwitch Switch) const noexcept { return FPolicies.Switches[Switch].AtSessionStart.has_value(); }
    // The policy's state for the start of a session where it sets one, else Own.
    bool AtSessionStart(Policies::TSwitch Switch, bool Own) const noexcept;
    bool IconStyleManaged() const noexcept { return FPolicies.IconStyle.has_value(); }
    BYTE IconStyle(BYTE Own) const noexcept { return FPolicies.IconStyle.value_or(Own); }
    bool HotKeyManaged(Policies::TSwitch Switch) const noexcept { return FPolicies.HotKeys[Switch].has_value(); }
    THotKeyValue HotKey(Policies::TSwitch Switch, THotKeyValue Own) const noexcept;
    const std::optional<bool>& Autostart() const noexcept { return FPolicies.Autostart; }

    // The user's own state of autostart or of a switch, noted when a policy first changes it (a
    // note already there is kept: it is the user's, an earlier policy's change is not), taken back
    // when no policy decides any more, and forgotten when the user chooses anew.
    static std::wstring OwnAutostart() { return L"Own Autostart"; }
    static std::wstring OwnState(Policies::TSwitch Switch);
    static void KeepOwn(const std::wstring& Name, bool Own) noexcept;
    static std::optional<bool> TakeOwn(const std::wstring& Name) noexcept;
    static void ForgetOwn(const std::wstring& Name) noexcept;

    // The caption of a menu item that a policy holds: its own text and the managed note.
    static std::wstring ManagedCaption(const std::wstring& Caption);

private:
    Policies::TPolicies FPolicies;
};
