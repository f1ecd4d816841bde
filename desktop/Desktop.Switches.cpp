#include "Desktop.Switches.h"

#include <array>

#include "Desktop.ColorMode.h"
#include "Desktop.Skype.h"
#include "Desktop.VisualEffects.h"
#include "Desktop.h"

namespace Switches {

namespace {

bool Always() { return true; }

// One entry of a visual effect, by its number in the effects' own table.
template <TVisualEffect Effect>
constexpr TSwitchInfo VisualEffect(const wchar_t* Name)
{
    return {Name, std::nullopt, [] { return TVisualEffects::Available(Effect); }, [] { return TVisualEffects::Effective(Effect); },
            [] { return TVisualEffects::Get(Effect); }, [](bool On) { TVisualEffects::Set(Effect, On); }};
}

const std::array<TSwitchInfo, 16> Table{{
    {Policies::SwitchNames[Policies::psSharingFrame], Policies::psSharingFrame, &Always, &Always, [] { return TSkypeBorder::Enabled(); },
     [](bool On) { TSkypeBorder::SetEnabled(On); }},
    {Policies::SwitchNames[Policies::psWallpaper], Policies::psWallpaper, [] { return TSolvane::DisableOverlappedContentAvailable(); }, &Always,
     [] { return !TSolvane::DisableOverlappedContent(); }, [](bool Shown) { TSolvane::SetDisableOverlappedContent(!Shown); }},
    {Policies::SwitchNames[Policies::psAnimations], Policies::psAnimations, [] { return TSolvane::ClientAreaAnimationAvailable(); }, &Always,
     [] { return TSolvane::ClientAreaAnimation(); }, [](bool On) { TSolvane::SetClientAreaAnimation(On); }},
    {Policies::SwitchNames[Policies::psUIEffects], Policies::psUIEffects, [] { return TSolvane::UIEffectsAvailable(); }, &Always,
     [] { return TSolvane::UIEffects(); }, [](bool On) { TSolvane::SetUIEffects(On); }},
    {Policies::SwitchNames[Policies::psSmoothScrolling], Policies::psSmoothScrolling, [] { return TSolvane::ListboxSmoothScrollingAvailable(); },
     [] { return !TSolvane::UIEffectsAvailable() || TSolvane::UIEffects(); }, [] { return TSolvane::ListboxSmoothScrolling(); },
     [](bool On) { TSolvane::SetListboxSmoothScrolling(On); }},
    {L"DarkMode", std::nullopt, [] { return TColorMode::DarkModeAvailable(); }, [] { return TColorMode::DarkModeEffective(); },
     [] { return TColorMode::DarkMode(); }, [](bool On) { TColorMode::SetDarkMode(On); }},
    {L"Transparency", std::nullopt, [] { return TColorMode::TransparencyAvailable(); }, &Always, [] { return TColorMode::Transparency(); },
     [](bool On) { TColorMode::SetTransparency(On); }},
    VisualEffect<veDragFullWindows>(L"DragFullWindows"),
    VisualEffect<veFontSmoothing>(L"FontSmoothing"),
    VisualEffect<veDropShadow>(L"DropShadow"),
    VisualEffect<veMinimizeAnimation>(L"MinimizeAnimation"),
    VisualEffect<veMenuAnimation>(L"MenuAnimation"),
    VisualEffect<veTooltipAnimation>(L"TooltipAnimation"),
    VisualEffect<veComboBoxAnimation>(L"ComboBoxAnimation"),
    VisualEffect<veCursorShadow>(L"CursorShadow"),
    VisualEffect<veSelectionFade>(L"SelectionFade"),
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
