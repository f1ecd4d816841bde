#include "Forms.Menus.h"

#include <algorithm>

#include "Core.Handles.h"
#include "Forms.Application.h"

TMenuItem::TMenuItem(std::wstring Caption, TNotifyEvent OnClick) : FCaption(std::move(Caption)), FOnClick(std::move(OnClick))
{
}

TMenuItem& TMenuItem::Add(std::unique_ptr<TMenuItem> Item)
{
    Item->FParent = this;
    FItems.push_back(std::move(Item));
    return *FItems.back();
}

TMenuItem& TMenuItem::Insert(size_t Index, std::unique_ptr<TMenuItem> Item)
{
    Item->FParent = this;
    return **FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(std::min(Index, FItems.size())), std::move(Item));
}

std::unique_ptr<TMenuItem> TMenuItem::Take(const TMenuItem& Child)
{
    const size_t Index = IndexOf(Child);
    if (Index == FItems.size()) return nullptr;
    std::unique_ptr<TMenuItem> Taken = std::move(FItems[Index]);
    FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(Index));
    Taken->FParent = nullptr;
    return Taken;
}

size_t TMenuItem::IndexOf(const TMenuItem& Child) const noexcept
{
    for (size_t Index = 0; Index < FItems.size(); ++Index)
        if (FItems[Index].get() == &Child) return Index;
    return FItems.size();
}

void TMenuItem::SetChecked(bool Value)
{
    FChecked = Value;
    if (!Value || !FRadioItem || !FParent) return;
    for (const auto& Sibling : FParent->FItems)
        if (Sibling.get() != this && Sibling->FRadioItem && Sibling->FGroupIndex == FGroupIndex) Sibling->FChecked = false;
}

void TMenuItem::Click()
{
    if (FAutoCheck) SetChecked(FRadioItem || !FChecked);
    if (FOnClick) FOnClick(this);
}

namespace {

// Builds the Win32 menu for the visible items; command ids are positions in Commands, plus one.
// Submenus belong to their menu and go with it.
HMENU BuildMenu(const TMenuItem& Parent, std::vector<TMenuItem*>& Commands)
{
    HMENU Menu = CreatePopupMenu();
    for (size_t I = 0; I < Parent.Count(); ++I) {
        TMenuItem& Item = Parent[I];
        if (!Item.Visible()) continue;
        MENUITEMINFOW Info{};
        Info.cbSize = sizeof(Info);
        Info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
        if (Item.IsLine()) {
            Info.fMask = MIIM_FTYPE;
            Info.fType = MFT_SEPARATOR;
        } else {
            Info.fType = Item.RadioItem() ? MFT_RADIOCHECK : 0;
            Info.fState = (Item.Checked() ? MFS_CHECKED : 0) | (Item.Enabled() ? 0 : MFS_DISABLED);
            Info.dwTypeData = const_cast<LPWSTR>(Item.Caption().c_str());
            Commands.push_back(&Item);
            Info.wID = static_cast<UINT>(Commands.size());
            if (Item.Count() > 0) {
                Info.fMask |= MIIM_SUBMENU;
                Info.hSubMenu = BuildMenu(Item, Commands);
            }
        }
        InsertMenuItemW(Menu, GetMenuItemCount(Menu), TRUE, &Info);
    }
    return Menu;
}

} // namespace

bool TPopupMenu::Popup(int X, int Y, bool SelectFirst)
{
    // Notifications keep arriving while the menu's own loop runs; each would open a menu inside
    // the last one, and none could end the program until all were closed.
    if (FOpen) return false;
    FPopupPoint = {X, Y};
    std::vector<TMenuItem*> Commands;
    TMenuHandle Menu(BuildMenu(FItems, Commands));
    UINT Command = 0;
    {
        const TFlagScope Open(FOpen);
        // The menu's own loop takes this key first, as if the user had pressed it.
        if (SelectFirst) PostMessageW(FWindow.Handle(), WM_KEYDOWN, VK_DOWN, 0);
        // Commands come back as the return value rather than as WM_COMMAND.
        Command = static_cast<UINT>(TrackPopupMenuEx(Menu.Get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, X, Y, FWindow.Handle(), nullptr));
    }
    // Lets the next menu close properly when the user clicks elsewhere.
    PostMessageW(FWindow.Handle(), WM_NULL, 0, 0);
    // The application was told to end while the menu was open; the menu's loop may have taken
    // the quit message with it.
    if (TApplication::Terminated()) {
        PostQuitMessage(0);
        return false;
    }
    if (Command == 0 || Command > Commands.size()) return false;
    Commands[Command - 1]->Click();
    return true;
}
