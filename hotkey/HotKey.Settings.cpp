#include "HotKey.Settings.h"

#include "Core.Handles.h"
#include "HotKey.Rules.h"

namespace HotKeySettings {

DWORD ToStored(THotKeyValue Value) noexcept { return static_cast<DWORD>(Value.fuModifiers) << 16 | Value.uVirtKey; }

THotKeyValue FromStored(DWORD Stored) noexcept { return THotKeyValue::Create(HIWORD(Stored), LOWORD(Stored)); }

THotKeyValue Read(const wchar_t* Name, THotKeyValue Default)
{
    const std::optional<DWORD> Stored = ReadDwordValue(HKEY_CURRENT_USER, Key, Name);
    if (!Stored) return Default;
    // A stored plain key, or no combination at all, from an older version or edited by hand, is
    // off: registered, it would be taken from every program on the desktop.
    const THotKeyValue Value = FromStored(*Stored);
    return HotKeyRules::IsUsable(Value) ? Value : THotKeyValue::Empty();
}

bool Write(const wchar_t* Name, THotKeyValue Value)
{
    const DWORD Stored = ToStored(Value);
    return RegSetKeyValueW(HKEY_CURRENT_USER, Key, Name, REG_DWORD, &Stored, sizeof(Stored)) == ERROR_SUCCESS;
}

} // namespace HotKeySettings
