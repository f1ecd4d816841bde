#pragma once
// The visual effects of Windows' Performance Options, through the system-parameters interface,
// written to the user's profile and broadcast as the other switches are. Each effect is read
// from the system whenever asked, so that a change by anyone else is what it reports.
#include <windows.h>

#include <array>

enum TVisualEffect : int {
    veDragFullWindows,   // show window contents while dragging
    veFontSmoothing,     // smooth edges of screen fonts
    veDropShadow,        // shadows under windows
    veMinimizeAnimation, // animate windows when minimising and maximising
    veMenuAnimation,     // fade or slide menus into view
    veTooltipAnimation,  // fade or slide tooltips into view
    veComboBoxAnimation, // slide open combo boxes
    veCursorShadow,      // shadow under the mouse pointer
    veSelectionFade,     // fade out menu items after clicking
};
constexpr int VisualEffectCount = 9;

class TVisualEffects {
public:
    TVisualEffects() = delete;

    static bool Available(TVisualEffect Effect) noexcept;
    // Windows documents these as governed by the master switch of UI effects: without it they
    // have no effect, whatever their own value.
    static bool Effective(TVisualEffect Effect) noexcept;
    static bool Get(TVisualEffect Effect) noexcept;
    static void Set(TVisualEffect Effect, bool Value) noexcept;

private:
    static bool Read(TVisualEffect Effect, bool& Value) noexcept;
};
