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

bool Always() { return true; }

// One entry of a visual effect, by its number in the effects' own table.
template <Policies::TSwitch Switch, TVisualEffect Effect>
constexpr TSwitchInfo VisualEffect()
{
    return {Switch, Policies::SwitchNames[Switch], [] { return TVisualEffects::Available(Effect); },
            [] { return TVisualEffects::Effective(Effect); }, [] { return TVisualEffects::Get(Effect); },
            [](bool On) { TVisualEffects::Set(Effect, On); }};
}

using namespace Policies;

// In the order of the policies' switches, which Of() takes as the index.
const std::array<TSwitchInfo, SwitchCount> Table{{
    {psSharingFrame, SwitchNames[psSharingFrame], &Always, &Always, [] { return TSkypeBorder::Enabled(); },
     [](bool On) { TSkypeBorder::SetEnabled(On); }},
    {psWallpaper, SwitchNames[psWallpaper], [] { return TSolvane::DisableOverlappedContentAvailable(); }, &Always,
     [] { return !TSolvane::DisableOverlappedContent(); }, [](bool Shown) { TSolvane::SetDisableOverlappedContent(!Shown); }},
    {psAnimations, SwitchNames[psAnimations], [] { return TSolvane::ClientAreaAnimationAvailable(); }, &Always,
     [] { return TSolvane::ClientAreaAnimation(); }, [](bool On) { TSolvane::SetClientAreaAnimation(On); }},
    {psUIEffects, SwitchNames[psUIEffects], [] { return TSolvane::UIEffectsAvailable(); }, &Always, [] { return TSolvane::UIEffects(); },
     [](bool On) { TSolvane::SetUIEffects(On); }},
    {psSmoothScrolling, SwitchNames[psSmoothScrolling], [] { return TSolvane::ListboxSmoothScrollingAvailable(); },
     [] { return !TSolvane::UIEffectsAvailable() || TSolvane::UIEffects(); }, [] { return TSolvane::ListboxSmoothScrolling(); },
     [](bool On) { TSolvane::SetListboxSmoothScrolling(On); }},
    {psDarkMode, SwitchNames[psDarkMode], [] { return TColorMode::DarkModeAvailable(); }, [] { return TColorMode::DarkModeEffective(); },
     [] { return TColorMode::DarkMode(); }, [](bool On) { TColorMode::SetDarkMode(On); }},
    {psTransparency, SwitchNames[psTransparency], [] { return TColorMode::TransparencyAvailable(); }, &Always,
     [] { return TColorMode::Transparency(); }, [](bool On) { TColorMode::SetTransparency(On); }},
    VisualEffect<psDragFullWindows, veDragFullWindows>(),
    VisualEffect<psFontSmoothing, veFontSmoothing>(),
    VisualEffect<psDropShadow, veDropShadow>(),
    VisualEffect<psMinimizeAnimation, veMinimizeAnimation>(),
    VisualEffect<psMenuAnimation, veMenuAnimation>(),
    VisualEffect<psTooltipAnimation, veTooltipAnimation>(),
    VisualEffect<psComboBoxAnimation, veComboBoxAnimation>(),
    VisualEffect<psCursorShadow, veCursorShadow>(),
    VisualEffect<psSelectionFade, veSelectionFade>(),
}};

} // namespace

std::span<const TSwitchInfo> All() noexcept { return Table; }

const TSwitchInfo& Of(Policies::TSwitch Switch) noexcept { return Table[Switch]; }

const TSwitchInfo* Find(std::wstring_view Name) noexcept
{
    const std::wstring Wanted(Name);
    for (const TSwitchInfo& Info : Table)
        if (SameIgnoringAsciiCase(Info.Name, Wanted)) return &Info;
    return nullptr;
}

} // namespace Switches
