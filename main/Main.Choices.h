#pragma once
// Which switches the flyout and the menu show and which hotkey each switch has: the user's
// choice, stored beside the program's other settings. A user who never chose has the design's
// five rows and its two hotkeys.
#include <windows.h>

#include <array>
#include <optional>
#include <string>

#include "Core.Policies.h"
#include "HotKey.h"

namespace Choices {

using TShown = std::array<bool, Policies::SwitchCount>;
using THotKeys = std::array<THotKeyValue, Policies::SwitchCount>;

// The value that holds the shown switches: their names, separated by commas, in any order.
constexpr const wchar_t* ShownValue = L"Shown Switches";

// A switch's hotkey with the hotkey handler: the design's two keep the numbers they always had.
int HotKeyIndex(Policies::TSwitch Switch) noexcept;
std::optional<Policies::TSwitch> SwitchOfHotKey(int Index) noexcept;
// Ctrl+Win+] shows or hides the wallpaper, Ctrl+Win+[ switches window animations; no other switch
// has a hotkey until the user gives it one.
THotKeyValue DefaultHotKey(Policies::TSwitch Switch) noexcept;

TShown DefaultShown() noexcept;
// The stored choice; a missing value, or one of another type, is the default. Names the program
// does not know are passed over.
TShown ReadShown();
bool WriteShown(const TShown& Shown);
std::wstring ShownText(const TShown& Shown);
TShown ShownFromText(std::wstring_view Text);

// Every switch's stored hotkey, the default where none is stored.
THotKeys ReadHotKeys();
// True when every value was written.
bool WriteHotKeys(const THotKeys& HotKeys);

} // namespace Choices
