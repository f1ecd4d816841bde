#pragma once
// The program's switches in one table, by the stable English names that the policies and the
// command line use: who reads each, who writes it, whether this system has it and whether a change
// has any effect now. The flyout's five come first, in its order from the top, which is also the
// policies'; the settings of today's Windows follow.
#include <windows.h>

#include <span>
#include <string_view>

#include "Core.Policies.h"

namespace Switches {

struct TSwitchInfo {
    Policies::TSwitch Switch; // also the number of its policies
    const wchar_t* Name;      // "Wallpaper", "Animations", ..., "DarkMode", "DropShadow", ...
    bool (*Available)();
    // Whether a change has any effect now: smooth scrolling of list boxes, for one, only with UI
    // effects on.
    bool (*Effective)();
    // True is ticked: the wallpaper shown, the animations on, the frame hidden, dark mode on.
    bool (*Read)();
    void (*Write)(bool);
    UINT TextId; // its caption in the string table
    // The design's five show in the flyout and the menu until the user chooses otherwise.
    bool ShownByDefault;
};

std::span<const TSwitchInfo> All() noexcept;
const TSwitchInfo& Of(Policies::TSwitch Switch) noexcept;
// The switch of the name, whatever the case of its letters; null for any other name.
const TSwitchInfo* Find(std::wstring_view Name) noexcept;

} // namespace Switches
