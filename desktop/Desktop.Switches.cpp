#include "Desktop.Switches.h"

#include <array>

#include "Desktop.Skype.h"
#include "Desktop.h"

namespace Switches {

namespace {

bool Always() { return true; }

const std::array<TSwitchInfo, Policies::SwitchCount> Table{{
    {Policies::psSharingFrame, Policies::SwitchNames[Policies::psSharingFrame], &Always, &Always, [] { return TSkypeBorder::Enabled(); },
     [](bool On) { TSkypeBorder::SetEnabled(On); }},
    {Policies::psWallpaper, Policies::SwitchNames[Policies::psWallpaper], [] { return TSolvane::DisableOverlappedContentAvailable(); }, &Always,
     [] { return !TSolvane::DisableOverlappedContent(); }, [](bool Shown) { TSolvane::SetDisableOverlappedContent(!Shown); }},
    {Policies::psAnimations, Policies::SwitchNames[Policies::psAnimations], [] { return TSolvane::ClientAreaAnimationAvailable(); }, &Always,
     [] { return TSolvane::ClientAreaAnimation(); }, [](bool On) { TSolvane::SetClientAreaAnimation(On); }},
    {Policies::psUIEffects, Policies::SwitchNames[Policies::psUIEffects], [] { return TSolvane::UIEffectsAvailable(); }, &Always,
     [] { return TSolvane::UIEffects(); }, [](bool On) { TSolvane::SetUIEffects(On); }},
    {Policies::psSmoothScrolling, Policies::SwitchNames[Policies::psSmoothScrolling], [] { return TSolvane::ListboxSmoothScrollingAvailable(); },
     [] { return !TSolvane::UIEffectsAvailable() || TSolvane::UIEffects(); }, [] { return TSolvane::ListboxSmoothScrolling(); },
     [](bool On) { TSolvane::SetListboxSmoothScrolling(On); }},
}};

} // namespace

std::span<const TSwitchInfo> All() noexcept { return Table; }

const TSwitchInfo& Of(Policies::TSwitch Switch) noexcept { return Table[Switch]; }

const TSwitchInfo* Find(std::wstring_view Name) noexcept
{
    for (const TSwitchInfo& Info : Table) {
        const std::wstring_view Own(Info.Name);
        if (Own.size() == Name.size() &&
            CompareStringOrdinal(Own.data(), static_cast<int>(Own.size()), Name.data(), static_cast<int>(Name.size()), TRUE) == CSTR_EQUAL)
            return &Info;
    }
    return nullptr;
}

} // namespace Switches
