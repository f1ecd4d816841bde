#pragma once
// The rows of the switches beyond the design's five (dark mode, transparency, Windows' visual
// effects): a check box in the flyout below the design's rows, and a menu item below theirs, for
// each. The boxes exist from the start, hidden, in the switches' order, so that the keyboard and
// the layout follow it; an item is in the menu only while the user has its switch shown, so that
// a user who never chose one has the design's menu as it is.
#include <array>
#include <memory>

#include "Core.Policies.h"
#include "Core.UI.Controls.h"
#include "Core.UI.h"
#include "Forms.Menus.h"
#include "Main.Choices.h"

class TMoreSwitchRows {
public:
    static constexpr int First = Policies::psDarkMode;
    static constexpr int Count = Policies::SwitchCount - First;

    struct TRow {
        Policies::TSwitch Switch;
        Core::UI::Controls::TCheckBox& Box;
        TMenuItem& Item;
        ILocker& Locker;
    };

    // The boxes go into the panel after the controls it has; the items go after Anchor.
    TMoreSwitchRows(TControl& Panel, TMenuItem& Anchor);
    TMoreSwitchRows(const TMoreSwitchRows&) = delete;
    TMoreSwitchRows& operator=(const TMoreSwitchRows&) = delete;
    ~TMoreSwitchRows();

    TRow Row(int Index) noexcept;
    // Puts the items of the shown switches in the menu, in the switches' order after the anchor,
    // and takes the others out of it.
    void PlaceInMenu(const Choices::TShown& Shown);

private:
    TMenuItem& FAnchor;
    std::array<std::unique_ptr<Core::UI::Controls::TCheckBox>, Count> FBoxes;
    std::array<TMenuItem*, Count> FItems{};
    // The items out of the menu, kept here; one in the menu is the menu's.
    std::array<std::unique_ptr<TMenuItem>, Count> FParked;
    std::array<std::shared_ptr<ILocker>, Count> FLockers;
};
