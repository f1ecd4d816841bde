#include "Core.Policies.h"

#include <string_view>

#include "Core.Handles.h"
#include "Forms.Window.h"
#include "HotKey.Rules.h"
#include "HotKey.Settings.h"

namespace Policies {

namespace {

constexpr DWORD LargestHotKey = 0x000F00FF; // every modifier, the largest virtual key

// Every value, by name, as the templates write them. The order is the readers': the two hotkeys of
// the design, autostart, the icon style, then for each switch from the top its availability, its
// state at the start of a session and that state's lock, then the other switches' hotkeys.
constexpr std::array<TValueRule, 4 + 3 * SwitchCount + SwitchCount - 2> AllRules{{
    {L"HotKeyBackground", 0, LargestHotKey, pvHotKey},
    {L"HotKeyAnimation", 0, LargestHotKey, pvHotKey},
    {L"Autostart", 0, 1},
    {L"IconStyle", 0, 2},
    {L"SharingFrameAvailable", 0, 1},
    {L"SharingFrameAtSessionStart", 0, 1},
    {L"SharingFrameLocked", 0, 1},
    {L"WallpaperAvailable", 0, 1},
    {L"WallpaperAtSessionStart", 0, 1},
    {L"WallpaperLocked", 0, 1},
    {L"AnimationsAvailable", 0, 1},
    {L"AnimationsAtSessionStart", 0, 1},
    {L"AnimationsLocked", 0, 1},
    {L"UIEffectsAvailable", 0, 1},
    {L"UIEffectsAtSessionStart", 0, 1},
    {L"UIEffectsLocked", 0, 1},
    {L"SmoothScrollingAvailable", 0, 1},
    {L"SmoothScrollingAtSessionStart", 0, 1},
    {L"SmoothScrollingLocked", 0, 1},
    {L"DarkModeAvailable", 0, 1},
    {L"DarkModeAtSessionStart", 0, 1},
    {L"DarkModeLocked", 0, 1},
    {L"TransparencyAvailable", 0, 1},
    {L"TransparencyAtSessionStart", 0, 1},
    {L"TransparencyLocked", 0, 1},
    {L"DragFullWindowsAvailable", 0, 1},
    {L"DragFullWindowsAtSessionStart", 0, 1},
    {L"DragFullWindowsLocked", 0, 1},
    {L"FontSmoothingAvailable", 0, 1},
    {L"FontSmoothingAtSessionStart", 0, 1},
    {L"FontSmoothingLocked", 0, 1},
    {L"DropShadowAvailable", 0, 1},
    {L"DropShadowAtSessionStart", 0, 1},
    {L"DropShadowLocked", 0, 1},
    {L"MinimizeAnimationAvailable", 0, 1},
    {L"MinimizeAnimationAtSessionStart", 0, 1},
    {L"MinimizeAnimationLocked", 0, 1},
    {L"MenuAnimationAvailable", 0, 1},
    {L"MenuAnimationAtSessionStart", 0, 1},
    {L"MenuAnimationLocked", 0, 1},
    {L"TooltipAnimationAvailable", 0, 1},
    {L"TooltipAnimationAtSessionStart", 0, 1},
    {L"TooltipAnimationLocked", 0, 1},
    {L"ComboBoxAnimationAvailable", 0, 1},
    {L"ComboBoxAnimationAtSessionStart", 0, 1},
    {L"ComboBoxAnimationLocked", 0, 1},
    {L"CursorShadowAvailable", 0, 1},
    {L"CursorShadowAtSessionStart", 0, 1},
    {L"CursorShadowLocked", 0, 1},
    {L"SelectionFadeAvailable", 0, 1},
    {L"SelectionFadeAtSessionStart", 0, 1},
    {L"SelectionFadeLocked", 0, 1},
    {L"HotKeySharingFrame", 0, LargestHotKey, pvHotKey},
    {L"HotKeyUIEffects", 0, LargestHotKey, pvHotKey},
    {L"HotKeySmoothScrolling", 0, LargestHotKey, pvHotKey},
    {L"HotKeyDarkMode", 0, LargestHotKey, pvHotKey},
    {L"HotKeyTransparency", 0, LargestHotKey, pvHotKey},
    {L"HotKeyDragFullWindows", 0, LargestHotKey, pvHotKey},
    {L"HotKeyFontSmoothing", 0, LargestHotKey, pvHotKey},
    {L"HotKeyDropShadow", 0, LargestHotKey, pvHotKey},
    {L"HotKeyMinimizeAnimation", 0, LargestHotKey, pvHotKey},
    {L"HotKeyMenuAnimation", 0, LargestHotKey, pvHotKey},
    {L"HotKeyTooltipAnimation", 0, LargestHotKey, pvHotKey},
    {L"HotKeyComboBoxAnimation", 0, LargestHotKey, pvHotKey},
    {L"HotKeyCursorShadow", 0, LargestHotKey, pvHotKey},
    {L"HotKeySelectionFade", 0, LargestHotKey, pvHotKey},
}};
enum TRuleIndex { riAutostart = 2, riIconStyle, riFirstSwitch };
enum TSwitchValue { svAvailable, svAtSessionStart, svLocked };

const TValueRule& SwitchRule(int Switch, TSwitchValue Value) { return AllRules[riFirstSwitch + 3 * Switch + Value]; }

const TValueRule& HotKeyRule(int Switch)
{
    for (const TValueRule& Rule : AllRules)
        if (std::wstring_view(Rule.Name) == HotKeyNames[Switch]) return Rule;
    return AllRules[0]; // every switch's hotkey has its rule
}

// The value of one hive when it is one the rule takes.
std::optional<DWORD> ReadValid(HKEY Key, const TValueRule& Rule)
{
    if (!Key) return std::nullopt;
    const std::optional<DWORD> Value = ReadDwordValue(Key, nullptr, Rule.Name);
    if (!Value || *Value < Rule.Low || *Value > Rule.High) return std::nullopt;
    if (Rule.Kind == pvHotKey && *Value != 0 && !HotKeyRules::IsUsable(HotKeySettings::FromStored(*Value))) return std::nullopt;
    return Value;
}

std::optional<DWORD> ReadValid(HKEY Machine, HKEY User, const TValueRule& Rule)
{
    if (const std::optional<DWORD> Value = ReadValid(Machine, Rule)) return Value;
    return ReadValid(User, Rule);
}

// The state and its lock go together, from the hive that sets the state.
void ReadSessionStart(HKEY Machine, HKEY User, int Switch, TSwitchPolicy& Policy)
{
    for (HKEY Hive : {Machine, User}) {
        if (const std::optional<DWORD> Value = ReadValid(Hive, SwitchRule(Switch, svAtSessionStart))) {
            Policy.AtSessionStart = *Value != 0;
            Policy.Locked = ReadValid(Hive, SwitchRule(Switch, svLocked)).value_or(0) != 0;
            return;
        }
    }
}

TRegKey OpenPolicies(HKEY Hive)
{
    TRegKey Key;
    // Group Policy writes the 64-bit view; the 32-bit build reads it too. Older Windows without
    // that view ignores the flag.
    if (RegOpenKeyExW(Hive, Policies::Key, 0, KEY_READ | KEY_WOW64_64KEY, Key.Receive()) != ERROR_SUCCESS) Key.Release();
    return Key;
}

} // namespace

std::span<const TValueRule> Rules() noexcept { return AllRules; }

TPolicies Read(HKEY Machine, HKEY User)
{
    TPolicies Result;
    if (const auto Value = ReadValid(Machine, User, AllRules[riAutostart])) Result.Autostart = *Value != 0;
    if (const auto Value = ReadValid(Machine, User, AllRules[riIconStyle])) Result.IconStyle = static_cast<BYTE>(*Value);
    for (int Switch = 0; Switch < SwitchCount; ++Switch) {
        TSwitchPolicy& Policy = Result.Switches[Switch];
        Policy.Removed = ReadValid(Machine, User, SwitchRule(Switch, svAvailable)) == 0u;
        ReadSessionStart(Machine, User, Switch, Policy);
        Result.HotKeys[Switch] = ReadValid(Machine, User, HotKeyRule(Switch));
    }
    return Result;
}

TPolicies Read()
{
    const TRegKey Machine = OpenPolicies(HKEY_LOCAL_MACHINE), User = OpenPolicies(HKEY_CURRENT_USER);
    return Read(Machine.Get(), User.Get());
}

bool IsChangeMessage(UINT Msg, LPARAM lParam) noexcept
{
    // Any process can send the message with any value: the text is read only where it can be.
    return Msg == WM_SETTINGCHANGE && MessageTextIs(lParam, ChangeArea);
}

} // namespace Policies
