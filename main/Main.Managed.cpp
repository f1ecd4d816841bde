/*
 * Lays the policies last read over the user's own settings: each getter answers the policy's value
 * where there is one and otherwise the caller's. The own-state functions park a yes or no of the
 * user's in the registry until it is taken back or forgotten.
 */
#include "Main.Managed.h"

#include "Core.Handles.h"
#include "Core.Language.h"
#include "HotKey.Settings.h"

namespace {
constexpr UINT ManagedText = 416;
} // namespace

bool TManagedSettings::Refresh()
{
    Policies::TPolicies Read = Policies::Read();
    // Equal policies return false, so a caller can skip its update.
    if (Read == FPolicies) return false;
    FPolicies = Read;
    return true;
}

bool TManagedSettings::AtSessionStart(Policies::TSwitch Switch, bool Own) const noexcept
{
    return FPolicies.Switches[Switch].AtSessionStart.value_or(Own);
}

THotKeyValue TManagedSettings::HotKey(Policies::TSwitch Switch, THotKeyValue Own) const noexcept
{
    // A stored 0x000A00DD unpacks to modifiers 10, Ctrl (2) + Win (8), and key 0xDD.
    return FPolicies.HotKeys[Switch] ? HotKeySettings::FromStored(*FPolicies.HotKeys[Switch]) : Own;
}

std::wstring TManagedSettings::OwnState(Policies::TSwitch Switch) { return std::wstring(L"Own ") + Policies::SwitchNames[Switch]; }

void TManagedSettings::KeepOwn(const std::wstring& Name, bool Own) noexcept
{
    // A value already kept stays, so a repeated call cannot overwrite the first one.
    if (ReadDwordValue(HKEY_CURRENT_USER, HotKeySettings::Key, Name.c_str())) return;
    const DWORD Value = Own ? 1 : 0;
    RegSetKeyValueW(HKEY_CURRENT_USER, HotKeySettings::Key, Name.c_str(), REG_DWORD, &Value, sizeof(Value));
}

std::optional<bool> TManagedSettings::TakeOwn(const std::wstring& Name) noexcept
{
    const std::optional<DWORD> Own = ReadDwordValue(HKEY_CURRENT_USER, HotKeySettings::Key, Name.c_str());
    if (!Own) return std::nullopt;
    // Deleted once read, so a second call gives nullopt and KeepOwn can store anew.
    ForgetOwn(Name);
    return *Own != 0;
}

void TManagedSettings::ForgetOwn(const std::wstring& Name) noexcept { RegDeleteKeyValueW(HKEY_CURRENT_USER, HotKeySettings::Key, Name.c_str()); }

std::wstring TManagedSettings::ManagedCaption(const std::wstring& Caption)
{
    // A hotkey's column stays the last one; the note goes with the text.
    const size_t Tab = Caption.find(L'\t');
    const std::wstring Note = L" (" + TLang::GetString(ManagedText) + L")";
    // substr(Tab) begins with the tab itself, so the column separator is kept.
    return Tab == std::wstring::npos ? Caption + Note : Caption.substr(0, Tab) + Note + Caption.substr(Tab);
}
