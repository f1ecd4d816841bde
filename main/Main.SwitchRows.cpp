/*
 * Creates a hidden check box, a parked menu item and a locker per extra switch, then moves items
 * between FParked and the menu as choices change.
 */
#include "Main.SwitchRows.h"

TMoreSwitchRows::TMoreSwitchRows(TControl& Panel, TMenuItem& Anchor) : FAnchor(Anchor)
{
    for (int Index = 0; Index < Count; ++Index) {
        FBoxes[Index] = std::make_unique<Core::UI::Controls::TCheckBox>(&Panel);
        FBoxes[Index]->SetVisible(false);
        FParked[Index] = std::make_unique<TMenuItem>();
        // Stays valid while ownership of the item moves between FParked and the menu.
        FItems[Index] = FParked[Index].get();
        FLockers[Index] = NewLocker(false);
    }
}

// The menu owns the items it holds and frees them with itself; the others go here.
TMoreSwitchRows::~TMoreSwitchRows() = default;

TMoreSwitchRows::TRow TMoreSwitchRows::Row(int Index) noexcept
{
    return {static_cast<Policies::TSwitch>(First + Index), *FBoxes[Index], *FItems[Index], *FLockers[Index]};
}

void TMoreSwitchRows::PlaceInMenu(const Choices::TShown& Shown)
{
    TMenuItem* Menu = FAnchor.Parent();
    if (!Menu) return;
    // An empty slot means the menu holds the item; all come back first, so reinsertion starts from
    // a clean order.
    for (int Index = 0; Index < Count; ++Index)
        if (!FParked[Index]) FParked[Index] = Menu->Take(*FItems[Index]);
    size_t Place = Menu->IndexOf(FAnchor) + 1;
    // Place advances only for shown rows: with the anchor at 6 and rows 0 and 2 shown, they land
    // at 7 and 8.
    for (int Index = 0; Index < Count; ++Index)
        if (Shown[First + Index]) Menu->Insert(Place++, std::move(FParked[Index]));
}
