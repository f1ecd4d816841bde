/*
 * Reads and writes nine Windows visual effects through SystemParametersInfoCall, keeping no copy
 * of them. The effect's number picks a row in a constant table, which tells the actions to call
 * and the form the value takes. One private helper yields both success and value, and availability
 * and state are each derived from it. The only shared state consulted is the master switch cached
 * by TSolvane.
 */
#include "Desktop.VisualEffects.h"

#include "Desktop.h"

namespace {

// How each effect travels: most take the new value in the pointer argument itself; two take it
// in the number argument; the animation of windows goes in a structure both ways.
enum TCarrier { vcPointer, vcNumber, vcAnimationInfo };

struct TEffect {
    UINT Get, Set;
    TCarrier Carrier;
    bool GovernedByUIEffects;
};

// Indexed directly by TVisualEffect, so the rows must keep the order of that enum: veCursorShadow
// is 7 and picks the SPI_GETCURSORSHADOW row.
const std::array<TEffect, VisualEffectCount> Effects{{
    {SPI_GETDRAGFULLWINDOWS, SPI_SETDRAGFULLWINDOWS, vcNumber, false},
    {SPI_GETFONTSMOOTHING, SPI_SETFONTSMOOTHING, vcNumber, false},
    {SPI_GETDROPSHADOW, SPI_SETDROPSHADOW, vcPointer, false},
    {SPI_GETANIMATION, SPI_SETANIMATION, vcAnimationInfo, false},
    {SPI_GETMENUANIMATION, SPI_SETMENUANIMATION, vcPointer, true},
    {SPI_GETTOOLTIPANIMATION, SPI_SETTOOLTIPANIMATION, vcPointer, true},
    {SPI_GETCOMBOBOXANIMATION, SPI_SETCOMBOBOXANIMATION, vcPointer, true},
    {SPI_GETCURSORSHADOW, SPI_SETCURSORSHADOW, vcPointer, true},
    {SPI_GETSELECTIONFADE, SPI_SETSELECTIONFADE, vcPointer, true},
}};

constexpr UINT WriteAndAnnounce = SPIF_UPDATEINIFILE | SPIF_SENDCHANGE;

} // namespace

bool TVisualEffects::Read(TVisualEffect Effect, bool& Value) noexcept
{
    const TEffect& Info = Effects[Effect];
    if (Info.Carrier == vcAnimationInfo) {
        // The structure's size must be filled in before the call, for reading as for writing.
        ANIMATIONINFO Animation{sizeof(ANIMATIONINFO), 0};
        const bool Read = SystemParametersInfoCall(Info.Get, sizeof(Animation), &Animation, 0) != FALSE;
        Value = Animation.iMinAnimate != 0;
        return Read;
    }
    // The carrier matters only for writing: both other kinds are read through a pointer to a BOOL.
    BOOL Data = FALSE;
    const bool Read = SystemParametersInfoCall(Info.Get, 0, &Data, 0) != FALSE;
    Value = Data != FALSE;
    return Read;
}

bool TVisualEffects::Available(TVisualEffect Effect) noexcept
{
    bool Ignored = false;
    return Read(Effect, Ignored);
}

bool TVisualEffects::Effective(TVisualEffect Effect) noexcept
{
    // An unavailable master switch is cached as false; without the middle test, that would report
    // every governed effect as ineffective.
    return !Effects[Effect].GovernedByUIEffects || !TSolvane::UIEffectsAvailable() || TSolvane::UIEffects();
}

bool TVisualEffects::Get(TVisualEffect Effect) noexcept
{
    bool Value = false;
    // A refused read counts as off; Available tells the two apart.
    return Read(Effect, Value) && Value;
}

void TVisualEffects::Set(TVisualEffect Effect, bool Value) noexcept
{
    const TEffect& Info = Effects[Effect];
    switch (Info.Carrier) {
    case vcNumber: SystemParametersInfoCall(Info.Set, Value ? 1 : 0, nullptr, WriteAndAnnounce); break;
    case vcPointer: SystemParametersInfoCall(Info.Set, 0, reinterpret_cast<PVOID>(static_cast<UINT_PTR>(Value ? 1 : 0)), WriteAndAnnounce); break;
    case vcAnimationInfo: {
        ANIMATIONINFO Animation{sizeof(ANIMATIONINFO), Value ? 1 : 0};
        SystemParametersInfoCall(Info.Set, sizeof(Animation), &Animation, WriteAndAnnounce);
        break;
    }
    }
}
