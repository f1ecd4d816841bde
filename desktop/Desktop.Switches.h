#pragma once
// The program's switches in one table, by the stable English names that the policies and the
// command line use: who reads each, who writes it, and whether this system has it. The flyout's
// order from the top, which is also the policies'.
#include <windows.h>

#include <span>
#include <string_view>

#include "Core.Policies.h"

namespace Switches {

struct TSwitchInfo {
    Policies::TSwitch Switch;
    const wchar_t* Name; // as in the policies' names: "Wallpaper", "Animations", ...
    bool (*Available)();
    // Whether a change has any effect now: smooth scrolling of list boxes only with UI effects on.
    bool (*Effective)();
    // True is ticked: the wallpaper shown, the animations on, the frame hidden.
    bool (*Read)();
    void (*Write)(bool);
};

std::span<const TSwitchInfo> All() noexcept;
const TSwitchInfo& Of(Policies::TSwitch Switch) noexcept;
// The switch of the name, whatever the case of its letters; null for any other name.
const TSwitchInfo* Find(std::wstring_view Name) noexcept;

} // namespace Switches
