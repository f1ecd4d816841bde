#pragma once
// The controls of the switches and hotkeys dialog (HotKeys.rc): the list of switches, then the
// hotkey of the one selected, whose identifiers are its first plus 0 label, 1 hotkey control,
// 2 Win key, 3 off, 4 state line.
#define IDC_LIST_LABEL 90
#define IDC_LIST 91
#define IDC_ROW_LABEL 100
#define IDC_ROW_KEY 101
#define IDC_ROW_WIN 102
#define IDC_ROW_OFF 103
#define IDC_ROW_STATE 104
#define IDC_DEFAULT 120
