#pragma once
// The hotkeys dialog: for each of the two hotkeys, the system's hotkey control with the
// combination, a check box for the Win key (which the hotkey control cannot take), one that
// switches the hotkey off, and a line that says whether Windows gave the program the combination.
// A real modal dialog, so the dialog manager gives it Tab, Esc and Enter and screen readers read
// its controls.
#include <windows.h>

#include <array>
#include <functional>

#include "HotKey.h"

struct THotKeyRow {
    THotKeyValue Value;   // Empty: switched off
    THotKeyValue Default; // what "Default" puts back
    bool Registered;      // Windows gave the program the combination
    bool Managed = false; // held by the organisation's policy: shown, not changed
};

class THotKeyDialog {
public:
    THotKeyDialog() = delete;

    // Puts the chosen hotkeys in force; answers the row whose combination Windows refused, with
    // nothing changed then, or -1 when all took. Editable: the rows the user could change when
    // OK was pressed (a row that a policy held shows the policy's combination, not the user's).
    using TApply = std::function<int(const std::array<THotKeyValue, 2>& Chosen, const std::array<bool, 2>& Editable)>;

    // Shows the dialog over the owner. OK hands the chosen hotkeys to Apply before the dialog
    // goes, so that what the user sees closing is already in force and stored; a pair that no
    // hotkey may have, or one that Windows refused, keeps the dialog open on that row with its
    // reason. Cancel changes nothing. Rows: the wallpaper's, then the animations'. True after OK.
    // It opens on the monitor at Anchor (where the notification area was used), scaled for it.
    static bool Execute(HWND Owner, POINT Anchor, const std::array<THotKeyRow, 2>& Rows, const TApply& Apply);

    // The hotkey control's value (HKM_GETHOTKEY) and the Win key as a hotkey, and back.
    static THotKeyValue FromControl(WORD Control, bool Win) noexcept;
    static WORD ToControl(THotKeyValue Value) noexcept;

    // What is in force changed while the dialog is open (a policy came or went): a row that a
    // policy holds, held before, or that the user has not edited shows the new row at once;
    // the focus leaves a control that is greyed now. Nothing when no dialog is open.
    static void Update(const std::array<THotKeyRow, 2>& Rows);

    // Whether the dialog is open now; Execute opens one at a time.
    static bool Open() noexcept { return FOpen; }

private:
    static INT_PTR CALLBACK DialogProc(HWND Dialog, UINT Msg, WPARAM wParam, LPARAM lParam);
    static INT_PTR HandleMessage(HWND Dialog, UINT Msg, WPARAM wParam, LPARAM lParam);

    static inline bool FOpen = false;
    static inline HWND FWindow = nullptr;
};
