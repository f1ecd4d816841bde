#include "HotKey.Settings.h"

#include "Core.Handles.h"

namespace HotKeySettings {

DWORD ToStored(THotKeyValue Value) noexcept { return static_cast<DWORD>(Value.fuModifiers) << 16 | Value.uVirtKey; }

THotKeyValue FromStored(DWORD Stored) noexcept { return THotKeyValue::Create(HIWORD(Stored), LOWORD(Stored)); }

THotKeyValue Read(const wchar_t* Name, THotKeyValue Default)
{
    const std::optional<DWORD> Stored = ReadDwordValue(HKEY_CURRENT_USER, Key, Name);
    return Stored ? FromStored(*Stored) : Default;
}

bool Write(const wchar_t* Name, THotKeyValue Value)
{
    const DWORD Stored = ToStored(Value);
    return RegSetKeyValueW(HKEY_CURRENT_USER, Key, Name, REG_DWORD, &Stored, sizeof(Stored)) == ERROR_SUCCESS;
}

} // namespace HotKeySettings
