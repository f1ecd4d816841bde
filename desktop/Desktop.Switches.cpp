/*
 * Ties each switch to the functions that read, write and judge it, so that callers can handle them
 * all alike through one constant table. All() hands out the whole table, Of() indexes it by the
 * switch's number and Find() searches it by name; after that the caller calls the entry's function
 * pointers, which pass straight to the classes that own the settings. The table keeps no state, so
 * each read asks the owning class anew. The wallpaper entry turns its value round both ways,
 * because the class behind it stores "disabled" while a ticked switch means shown.
 */
#include "Desktop.Switches.h"

#include <array>
#include <string>

#include "Autorun.h"

#include "Desktop.ColorMode.h"
#include "Desktop.Skype.h"
#include "Desktop.VisualEffects.h"
#include "Desktop.h"

namespace Switches {

namespace {

// Stands in for a check that a switch does not need, so that callers can call Available and
// Effective without testing for null.
bool Always() { return true; }

// One entry of a visual effect, by its number in the effects' own table.
template <Policies::TSwitch Switch, TVisualEffect Effect>
constexpr TSwitchInfo VisualEffect(UINT TextId)
{
    // Effect is a template argument, not a captured variable: only lambdas without captures
    // convert to the plain function pointers of TSwitchInfo. The closing false keeps these entries
    // out of the default display.
    return {Switch, Policies::SwitchNames[Switch], [] { return TVisualEffects::Available(Effect); },
            [] { return TVisualEffects::Effective(Effect); }, [] { return TVisualEffects::Get(Effect); },
            [](bool On) { TVisualEffects::Set(Effect, On); }, TextId, false};
}

using namespace Policies;

// In the order of the policies' switches, which Of() takes as the index.
const std::array<TSwitchInfo, SwitchCount> Table{{
    {psSharingFrame, SwitchNames[psSharingFrame], &Always, &Always, [] { return TSkypeBorder::Enabled(); },
     [](bool On) { TSkypeBorder::SetEnabled(On); }, 20, true},
    {psWallpaper, SwitchNames[psWallpaper], [] { return TSolvane::DisableOverlappedContentAvailable(); }, &Always,
     [] { return !TSolvane::DisableOverlappedContent(); }, [](bool Shown) { TSolvane::SetDisableOverlappedContent(!Shown); }, 3, true},
    {psAnimations, SwitchNames[psAnimations], [] { return TSolvane::ClientAreaAnimationAvailable(); }, &Always,
     [] { return TSolvane::ClientAreaAnimation(); }, [](bool On) { TSolvane::SetClientAreaAnimation(On); }, 7, true},
    {psUIEffects, SwitchNames[psUIEffects], [] { return TSolvane::UIEffectsAvailable(); }, &Always, [] { return TSolvane::UIEffects(); },
     [](bool On) { TSolvane::SetUIEffects(On); }, 21, true},
    {psSmoothScrolling, SwitchNames[psSmoothScrolling], [] { return TSolvane::ListboxSmoothScrollingAvailable(); },
     [] { return !TSolvane::UIEffectsAvailable() || TSolvane::UIEffects(); }, [] { return TSolvane::ListboxSmoothScrolling(); },
     [](bool On) { TSolvane::SetListboxSmoothScrolling(On); }, 22, true},
    {psDarkMode, SwitchNames[psDarkMode], [] { return TColorMode::DarkModeAvailable(); }, [] { return TColorMode::DarkModeEffective(); },
     [] { return TColorMode::DarkMode(); }, [](bool On) { TColorMode::SetDarkMode(On); }, 48, false},
    {psTransparency, SwitchNames[psTransparency], [] { return TColorMode::TransparencyAvailable(); }, &Always,
     [] { return TColorMode::Transparency(); }, [](bool On) { TColorMode::SetTransparency(On); }, 49, false},
    VisualEffect<psDragFullWindows, veDragFullWindows>(50),
    VisualEffect<psFontSmoothing, veFontSmoothing>(51),
    VisualEffect<psDropShadow, veDropShadow>(52),
    VisualEffect<psMinimizeAnimation, veMinimizeAnimation>(53),
    VisualEffect<psMenuAnimation, veMenuAnimation>(54),
    VisualEffect<psTooltipAnimation, veTooltipAnimation>(55),
    VisualEffect<psComboBoxAnimation, veComboBoxAnimation>(56),
    VisualEffect<psCursorShadow, veCursorShadow>(57),
    VisualEffect<psSelectionFade, veSelectionFade>(58),
}};

} // namespace

std::span<const TSwitchInfo> All() noexcept { return Table; }

// Unchecked index: Switch must be below SwitchCount, and a new entry must stand at the position of
// its enum value, or another switch's functions are returned.
const TSwitchInfo& Of(Policies::TSwitch Switch) noexcept { return Table[Switch]; }

// The pointer leads into the constant table, so the caller must not free it.
const TSwitchInfo* Find(std::wstring_view Name) noexcept
{
    // A view need not end in a null character; the copy does.
    const std::wstring Wanted(Name);
    for (const TSwitchInfo& Info : Table)
        if (SameIgnoringAsciiCase(Info.Name, Wanted)) return &Info;
    return nullptr;
}

} // namespace Switches
