#pragma once
// The switches and hotkeys dialog: the list of every switch, ticked where the flyout and the menu
// show it, with its hotkey; below, the hotkey of the selected switch in the system's hotkey
// control, a check box for the Win key (which the hotkey control cannot take), one that switches
// the hotkey off, and a line that says whether Windows gave the program the combination. A real
// modal dialog, so the dialog manager gives it Tab, Esc and Enter and screen readers read its
// controls.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "HotKey.h"

struct THotKeyRow {
    THotKeyValue Value;   // Empty: switched off
    THotKeyValue Default; // what "Default" puts back
    bool Registered;      // Windows gave the program the combination
    bool Managed = false; // held by the organisation's policy: shown, not changed
    std::wstring Caption{}; // the switch, as the flyout names it
    bool Shown = true;    // the flyout and the menu show the switch
    bool ShownByDefault = true;
};

class THotKeyDialog {
public:
    THotKeyDialog() = delete;

    // Puts the chosen hotkeys and rows in force; answers the row whose combination Windows
    // refused, with nothing changed then, or -1 when all took. Editable: the rows whose hotkey
    // the user could change when OK was pressed (a row that a policy held shows the policy's
    // combination, not the user's). Shown: the rows ticked for the flyout and the menu.
    using TApply = std::function<int(const std::vector<THotKeyValue>& Chosen, const std::vector<bool>& Editable,
                                     const std::vector<bool>& Shown)>;

    // Shows the dialog over the owner. OK hands the choice to Apply before the dialog goes, so
    // that what the user sees closing is already in force and stored; a hotkey that no row may
    // have, or one that Windows refused, keeps the dialog open on that row with its reason.
    // Cancel changes nothing. Rows: the switches in the flyout's order. True after OK. It opens
    // on the monitor at Anchor (where the notification area was used), scaled for it.
    static bool Execute(HWND Owner, POINT Anchor, const std::vector<THotKeyRow>& Rows, const TApply& Apply);

    // The hotkey control's value (HKM_GETHOTKEY) and the Win key as a hotkey, and back.
    static THotKeyValue FromControl(WORD Control, bool Win) noexcept;
    static WORD ToControl(THotKeyValue Value) noexcept;

    // What is in force changed while the dialog is open (a policy came or went): a row that a
    // policy holds, held before, or that the user has not edited shows the new row at once;
    // the focus leaves a control that is greyed now. Nothing when no dialog is open.
    static void Update(const std::vector<THotKeyRow>& Rows);

    // Whether the dialog is open now; Execute opens one at a time.
    static bool Open() noexcept { return FOpen; }

private:
    static INT_PTR CALLBACK DialogProc(HWND Dialog, UINT Msg, WPARAM wParam, LPARAM lParam);
    static INT_PTR HandleMessage(HWND Dialog, UINT Msg, WPARAM wParam, LPARAM lParam);

    static inline bool FOpen = false;
    static inline HWND FWindow = nullptr;
};
