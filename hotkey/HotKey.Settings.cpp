#include "HotKey.Settings.h"

namespace HotKeySettings {

DWORD ToStored(THotKeyValue Value) noexcept { return static_cast<DWORD>(Value.fuModifiers) << 16 | Value.uVirtKey; }

THotKeyValue FromStored(DWORD Stored) noexcept { return THotKeyValue::Create(HIWORD(Stored), LOWORD(Stored)); }

THotKeyValue Read(const wchar_t* Name, THotKeyValue Default)
{
    DWORD Stored = 0, Type = REG_NONE, Size = sizeof(Stored);
    if (RegGetValueW(HKEY_CURRENT_USER, Key, Name, RRF_RT_ANY, &Type, &Stored, &Size) != ERROR_SUCCESS) return Default;
    if (Type != REG_DWORD || Size != sizeof(Stored)) return Default;
    return FromStored(Stored);
}

bool Write(const wchar_t* Name, THotKeyValue Value)
{
    const DWORD Stored = ToStored(Value);
    return RegSetKeyValueW(HKEY_CURRENT_USER, Key, Name, REG_DWORD, &Stored, sizeof(Stored)) == ERROR_SUCCESS;
}

} // namespace HotKeySettings
