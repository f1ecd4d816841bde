#pragma once
// The hotkeys as the user chose them, stored beside the program's other settings under
// HKEY_CURRENT_USER\Software\Solvane as 32-bit numbers: the modifiers in the high word, the key
// in the low word, 0 for a hotkey switched off. Each switch's under its own name (Policies::HotKeyNames).
#include <windows.h>

#include "HotKey.h"

namespace HotKeySettings {

constexpr const wchar_t* Key = L"Software\\Solvane";

DWORD ToStored(THotKeyValue Value) noexcept;
THotKeyValue FromStored(DWORD Stored) noexcept;

// The stored hotkey; a missing value or anything but a 4-byte REG_DWORD gives the default, so
// that settings stored before there was a choice keep working. A number that is no usable
// combination reads as switched off.
THotKeyValue Read(const wchar_t* Name, THotKeyValue Default);
bool Write(const wchar_t* Name, THotKeyValue Value);

} // namespace HotKeySettings
