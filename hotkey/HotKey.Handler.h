#pragma once
// Numbered global hotkeys registered through a hidden window, switched off and on together.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

#include "Forms.Classes.h"
#include "Forms.Window.h"
#include "HotKey.h"

using TEnabledEvent = std::function<void(TObject* Sender, bool Enable)>;
using THotKeyEvent = std::function<void(TObject* Sender, int Index)>;

class THotKeyHendler final : public TObject {
public:
    THotKeyHendler() = default;
    ~THotKeyHendler() override;

    // Adds or replaces the hotkey of the index; registered with Windows at once while enabled.
    // A combination that Windows refuses is kept all the same and simply never fires.
    void RegisterHotKey(int Index, THotKeyValue Value);
    // Takes the hotkey of the index away, from Windows too.
    void UnregisterHotKey(int Index);
    THotKeyValue GetHotKey(int Index) const;
    // Whether Windows gave the hotkey of the index to this program (another program may hold it).
    bool Registered(int Index) const { return FRegistered.contains(Index); }

    bool Enabled() const noexcept { return FEnabled; }
    void SetEnabled(bool Value);

    void SetOnEnabled(TEnabledEvent Value);
    void SetOnHotKey(THotKeyEvent Value) { FOnHotKey = std::move(Value); }
    void SetOnChange(THotKeyEvent Value) { FOnChange = std::move(Value); }

    // The window that receives the hotkeys; null while there is nothing to receive.
    HWND WindowHandle() const noexcept { return FMsgWnd ? FMsgWnd->Handle() : nullptr; }

private:
    void CreateMessageWindow();
    void Register(int Index, THotKeyValue Value);
    LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam);

    std::unique_ptr<TUtilityWindow> FMsgWnd;
    std::map<int, THotKeyValue> FHotKeyDict;
    std::set<int> FRegistered;
    bool FEnabled = false;
    TEnabledEvent FOnEnabled;
    THotKeyEvent FOnHotKey;
    THotKeyEvent FOnChange;
};
