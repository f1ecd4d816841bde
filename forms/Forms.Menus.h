#pragma once
// Popup menus over real Win32 menus. The items are kept as objects and the Win32 menu is built
// from them each time the menu opens, so their state can change freely while it is closed.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "Forms.Classes.h"
#include "Forms.Window.h"

// An item's caption "-" makes it a separator line; a tab in the caption starts the right-hand
// short-cut column. An item with children opens them as a submenu.
class TMenuItem : public TObject {
public:
    TMenuItem() = default;
    explicit TMenuItem(std::wstring Caption, TNotifyEvent OnClick = nullptr);

    const std::wstring& Caption() const noexcept { return FCaption; }
    void SetCaption(const std::wstring& Value) { FCaption = Value; }
    void SetOnClick(TNotifyEvent Value) { FOnClick = std::move(Value); }
    bool IsLine() const { return FCaption == L"-"; }

    bool Checked() const noexcept { return FChecked; }
    void SetChecked(bool Value);
    // Checks and unchecks itself when clicked, before its click event runs.
    bool AutoCheck() const noexcept { return FAutoCheck; }
    void SetAutoCheck(bool Value) noexcept { FAutoCheck = Value; }
    // A radio item shows a dot; checking one unchecks the radio items of its group beside it.
    bool RadioItem() const noexcept { return FRadioItem; }
    void SetRadioItem(bool Value) noexcept { FRadioItem = Value; }
    BYTE GroupIndex() const noexcept { return FGroupIndex; }
    void SetGroupIndex(BYTE Value) noexcept { FGroupIndex = Value; }
    bool Visible() const noexcept { return FVisible; }
    void SetVisible(bool Value) noexcept { FVisible = Value; }
    bool Enabled() const noexcept { return FEnabled; }
    void SetEnabled(bool Value) noexcept { FEnabled = Value; }

    // Adds a child and returns it; the item owns its children.
    TMenuItem& Add(std::unique_ptr<TMenuItem> Item);
    // Puts a child at the place (its end at most) and returns it.
    TMenuItem& Insert(size_t Index, std::unique_ptr<TMenuItem> Item);
    // Hands a child back to the caller, out of this menu; null for an item that is no child.
    std::unique_ptr<TMenuItem> Take(const TMenuItem& Child);
    // The child's place, or Count() for an item that is no child.
    size_t IndexOf(const TMenuItem& Child) const noexcept;
    size_t Count() const noexcept { return FItems.size(); }
    TMenuItem& operator[](size_t Index) const { return *FItems[Index]; }
    TMenuItem* Parent() const noexcept { return FParent; }

    void Click();

private:
    friend class TPopupMenu;
    std::wstring FCaption;
    TNotifyEvent FOnClick;
    std::vector<std::unique_ptr<TMenuItem>> FItems;
    TMenuItem* FParent = nullptr;
    bool FChecked = false;
    bool FAutoCheck = false;
    bool FRadioItem = false;
    BYTE FGroupIndex = 0;
    bool FVisible = true;
    bool FEnabled = true;
};

class TPopupMenu : public TObject {
public:

    TMenuItem& Items() noexcept { return FItems; }
    bool AutoPopup() const noexcept { return FAutoPopup; }
    void SetAutoPopup(bool Value) noexcept { FAutoPopup = Value; }
    // Where the menu was last asked to open, in screen coordinates.
    POINT PopupPoint() const noexcept { return FPopupPoint; }

    // Shows the menu at the point and runs the chosen item's click before returning; true when an
    // item was chosen. While it is open (a call from inside its own message loop) a second one
    // does not open. SelectFirst: opened from the keyboard, the first item is selected at once.
    bool Popup(int X, int Y, bool SelectFirst = false);
    bool IsOpen() const noexcept { return FOpen; }

private:
    TMenuItem FItems;
    // The owner that a menu of this thread needs while it is open.
    TUtilityWindow FWindow{nullptr};
    bool FAutoPopup = true;
    bool FOpen = false;
    POINT FPopupPoint{};
};
