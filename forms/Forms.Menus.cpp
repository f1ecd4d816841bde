#include "Forms.Menus.h"

#include "Core.Handles.h"

TMenuItem::TMenuItem(std::wstring Caption, TNotifyEvent OnClick) : FCaption(std::move(Caption)), FOnClick(std::move(OnClick))
{
}

TMenuItem& TMenuItem::Add(std::unique_ptr<TMenuItem> Item)
{
    FItems.push_back(std::move(Item));
    return *FItems.back();
}

void TMenuItem::Click()
{
    if (FOnClick) FOnClick(this);
}

namespace {

// Builds the Win32 menu for the items; command ids are positions in Commands, plus one.
HMENU BuildMenu(const TMenuItem& Parent, std::vector<TMenuItem*>& Commands)
{
    HMENU Menu = CreatePopupMenu();
    for (size_t I = 0; I < Parent.Count(); ++I) {
        TMenuItem& Item = Parent[I];
        Commands.push_back(&Item);
        AppendMenuW(Menu, MF_STRING, Commands.size(), Item.Caption().c_str());
    }
    return Menu;
}

} // namespace

void TPopupMenu::Popup(int X, int Y)
{
    FPopupPoint = {X, Y};
    std::vector<TMenuItem*> Commands;
    TMenuHandle Menu(BuildMenu(FItems, Commands));
    // Commands come back as the return value rather than as WM_COMMAND.
    const UINT Command = static_cast<UINT>(
        TrackPopupMenuEx(Menu.Get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, X, Y, FWindow.Handle(), nullptr));
    // Lets the next menu close properly when the user clicks elsewhere.
    PostMessageW(FWindow.Handle(), WM_NULL, 0, 0);
    if (Command > 0 && Command <= Commands.size()) Commands[Command - 1]->Click();
}
