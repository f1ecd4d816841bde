/*
 * Keeps a map of numbered combinations and mirrors it into Windows while enabled. Registering,
 * removing or switching works on the map and the system together, and a second set records which
 * indexes Windows granted. The message window exists only while the handler is enabled and the map
 * holds something; WndProc turns its WM_HOTKEY messages into the FOnHotKey event.
 */
#include "HotKey.Handler.h"

#include "Forms.Application.h"

// An enabled handler gives its combinations back here and calls FOnEnabled one last time, so
// whatever that callback uses must still be alive.
THotKeyHendler::~THotKeyHendler() { SetEnabled(false); }

void THotKeyHendler::CreateMessageWindow()
{
    FMsgWnd = std::make_unique<TUtilityWindow>(
        [this](HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) { return WndProc(Wnd, Msg, wParam, lParam); });
}

void THotKeyHendler::RegisterHotKey(int Index, THotKeyValue Value)
{
    if (FEnabled) {
        // The map is tested before the index goes in, so the first hotkey creates the window that
        // Register needs.
        if (FHotKeyDict.empty()) CreateMessageWindow();
        Register(Index, Value);
    }
    FHotKeyDict[Index] = Value;
    if (FOnChange) FOnChange(this, Index);
}

void THotKeyHendler::Register(int Index, THotKeyValue Value)
{
    if (::RegisterHotKey(WindowHandle(), Index, Value.fuModifiers, Value.uVirtKey))
        FRegistered.insert(Index);
    else
        FRegistered.erase(Index);
}

void THotKeyHendler::UnregisterHotKey(int Index)
{
    // An unknown index ends here, with no call to Windows.
    if (!FHotKeyDict.erase(Index)) return;
    if (!FEnabled) return;
    ::UnregisterHotKey(WindowHandle(), Index);
    FRegistered.erase(Index);
    if (FHotKeyDict.empty()) FMsgWnd.reset();
}

THotKeyValue THotKeyHendler::GetHotKey(int Index) const
{
    const auto Found = FHotKeyDict.find(Index);
    return Found == FHotKeyDict.end() ? THotKeyValue::Empty() : Found->second;
}

void THotKeyHendler::SetEnabled(bool Value)
{
    if (Value == FEnabled) return;
    FEnabled = Value;
    if (Value) {
        if (!FHotKeyDict.empty()) CreateMessageWindow();
        for (const auto& [Index, HotKey] : FHotKeyDict) Register(Index, HotKey);
    } else {
        // Unregistering needs the handle, so it comes before the window goes. The map stays, and
        // enabling again registers the same combinations.
        for (const auto& Entry : FHotKeyDict) ::UnregisterHotKey(WindowHandle(), Entry.first);
        FRegistered.clear();
        FMsgWnd.reset();
    }
    if (FOnEnabled) FOnEnabled(this, FEnabled);
}

void THotKeyHendler::SetOnEnabled(TEnabledEvent Value)
{
    FOnEnabled = std::move(Value);
    if (FOnEnabled) FOnEnabled(this, FEnabled);
}

LRESULT THotKeyHendler::WndProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    const LRESULT Result = DefWindowProcW(Wnd, Msg, wParam, lParam);
    // A press queued behind an Exit or an installer's close, which saved the settings already,
    // changes nothing any more.
    if (Msg == WM_HOTKEY && !TApplication::Terminated()) {
        const auto Index = static_cast<int>(static_cast<INT32>(wParam));
        // A press still queued when its hotkey was removed finds no entry and is dropped.
        if (FHotKeyDict.contains(Index) && FOnHotKey) FOnHotKey(this, Index);
    }
    return Result;
}
