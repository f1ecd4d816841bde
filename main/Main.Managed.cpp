#include "Main.Managed.h"

#include "Core.Handles.h"
#include "Core.Language.h"
#include "HotKey.Settings.h"

namespace {
constexpr UINT ManagedText = 416;
// Beside the program's other settings.
constexpr const wchar_t* OwnAutostartValue = L"Own Autostart";
} // namespace

bool TManagedSettings::Refresh()
{
    Policies::TPolicies Read = Policies::Read();
    if (Read == FPolicies) return false;
    FPolicies = Read;
    return true;
}

bool TManagedSettings::AtSessionStart(Policies::TSwitch Switch, bool Own) const noexcept
{
    return FPolicies.Switches[Switch].AtSessionStart.value_or(Own);
}

THotKeyValue TManagedSettings::HotKey(int Row, THotKeyValue Own) const noexcept
{
    return FPolicies.HotKeys[Row] ? HotKeySettings::FromStored(*FPolicies.HotKeys[Row]) : Own;
}

void TManagedSettings::KeepOwnAutostart(bool Own) noexcept
{
    if (ReadDwordValue(HKEY_CURRENT_USER, HotKeySettings::Key, OwnAutostartValue)) return;
    const DWORD Value = Own ? 1 : 0;
    RegSetKeyValueW(HKEY_CURRENT_USER, HotKeySettings::Key, OwnAutostartValue, REG_DWORD, &Value, sizeof(Value));
}

std::optional<bool> TManagedSettings::TakeOwnAutostart() noexcept
{
    const std::optional<DWORD> Own = ReadDwordValue(HKEY_CURRENT_USER, HotKeySettings::Key, OwnAutostartValue);
    if (!Own) return std::nullopt;
    RegDeleteKeyValueW(HKEY_CURRENT_USER, HotKeySettings::Key, OwnAutostartValue);
    return *Own != 0;
}

std::wstring TManagedSettings::ManagedCaption(const std::wstring& Caption)
{
    // A hotkey's column stays the last one; the note goes with the text.
    const size_t Tab = Caption.find(L'\t');
    const std::wstring Note = L" (" + TLang::GetString(ManagedText) + L")";
    return Tab == std::wstring::npos ? Caption + Note : Caption.substr(0, Tab) + Note + Caption.substr(Tab);
}
