#pragma once
// The controls of the hotkeys dialog (HotKeys.rc), one row of five for each hotkey: the row's
// identifiers are its first plus 0 label, 1 hotkey control, 2 Win key, 3 off, 4 state line.
#define IDC_BACKGROUND_LABEL 100
#define IDC_BACKGROUND_KEY 101
#define IDC_BACKGROUND_WIN 102
#define IDC_BACKGROUND_OFF 103
#define IDC_BACKGROUND_STATE 104
#define IDC_ANIMATION_LABEL 110
#define IDC_ANIMATION_KEY 111
#define IDC_ANIMATION_WIN 112
#define IDC_ANIMATION_OFF 113
#define IDC_ANIMATION_STATE 114
#define IDC_DEFAULT 120
