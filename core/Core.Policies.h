#pragma once
// What an organisation decides for the program through Group Policy: numbers under
// SOFTWARE\Policies\Solvane of the machine and of the user. The machine's value wins over the
// user's; a value of another type or outside its range counts as not set, so that nothing is
// ever obeyed in part. The administrative templates write exactly the values of Rules().
#include <windows.h>

#include <array>
#include <optional>
#include <span>

namespace Policies {

constexpr const wchar_t* Key = L"SOFTWARE\\Policies\\Solvane";
// The text of the WM_SETTINGCHANGE that Group Policy broadcasts after it has applied a change.
constexpr const wchar_t* ChangeArea = L"Policy";

// The switches: the flyout's five in its order from the top, then the settings of today's Windows
// (its colours and its visual effects).
enum TSwitch : int {
    psSharingFrame, psWallpaper, psAnimations, psUIEffects, psSmoothScrolling,
    psDarkMode, psTransparency,
    psDragFullWindows, psFontSmoothing, psDropShadow, psMinimizeAnimation, psMenuAnimation, psTooltipAnimation, psComboBoxAnimation,
    psCursorShadow, psSelectionFade
};
constexpr int SwitchCount = 16;
// The names the switches' values begin with, in the same order.
constexpr const wchar_t* SwitchNames[SwitchCount] = {
    L"SharingFrame", L"Wallpaper", L"Animations", L"UIEffects", L"SmoothScrolling",
    L"DarkMode", L"Transparency",
    L"DragFullWindows", L"FontSmoothing", L"DropShadow", L"MinimizeAnimation", L"MenuAnimation", L"TooltipAnimation", L"ComboBoxAnimation",
    L"CursorShadow", L"SelectionFade"};
// The names of the switches' hotkeys, in the same order: both the user's stored choice and the
// policy's value. The wallpaper's and the animations' keep the names they have always had.
constexpr const wchar_t* HotKeyNames[SwitchCount] = {
    L"HotKeySharingFrame", L"HotKeyBackground", L"HotKeyAnimation", L"HotKeyUIEffects", L"HotKeySmoothScrolling",
    L"HotKeyDarkMode", L"HotKeyTransparency",
    L"HotKeyDragFullWindows", L"HotKeyFontSmoothing", L"HotKeyDropShadow", L"HotKeyMinimizeAnimation", L"HotKeyMenuAnimation",
    L"HotKeyTooltipAnimation", L"HotKeyComboBoxAnimation", L"HotKeyCursorShadow", L"HotKeySelectionFade"};

struct TSwitchPolicy {
    bool Removed = false;
    // The state the switch is set to when the program starts: true is ticked (the wallpaper
    // shown, the animations on, ...).
    std::optional<bool> AtSessionStart;
    // Kept at that state for the whole session; never without AtSessionStart.
    bool Locked = false;
    bool operator==(const TSwitchPolicy&) const = default;
};

struct TPolicies {
    // The switches' hotkeys, stored as the user's own are (modifiers in the high word, the key in
    // the low word); 0 is off.
    std::array<std::optional<DWORD>, SwitchCount> HotKeys;
    std::optional<bool> Autostart;
    std::array<TSwitchPolicy, SwitchCount> Switches;
    std::optional<BYTE> IconStyle;
    bool operator==(const TPolicies&) const = default;
};

enum TValueKind { pvNumber, pvHotKey };
// A number the program reads under the key, with the range it takes; a hotkey must also be a
// combination fit for the whole desktop, or 0.
struct TValueRule {
    const wchar_t* Name;
    DWORD Low, High;
    TValueKind Kind = pvNumber;
};
std::span<const TValueRule> Rules() noexcept;

// The policies in force: both hives, in their 64-bit view, where Group Policy writes them.
TPolicies Read();
// The same from opened keys; either may be null.
TPolicies Read(HKEY Machine, HKEY User);

// Whether a message says that the policies may have changed.
bool IsChangeMessage(UINT Msg, LPARAM lParam) noexcept;

} // namespace Policies
