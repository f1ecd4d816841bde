#pragma once
// A global hotkey as RegisterHotKey takes it, and its text for menus.
#include <windows.h>

#include <string>

struct THotKeyValue {
    WORD fuModifiers = 0; // MOD_ALT 1, MOD_CONTROL 2, MOD_SHIFT 4, MOD_WIN 8
    WORD uVirtKey = 0;

    static THotKeyValue Create(WORD Modifiers, WORD VirtKey) noexcept { return {Modifiers, VirtKey}; }
    static THotKeyValue Empty() noexcept { return {}; }
    bool IsEmpty() const noexcept { return fuModifiers == 0 && uVirtKey == 0; }

    // The menu short-cut code: the key plus 0x8000 Alt, 0x4000 Ctrl, 0x2000 Shift, 0x1000 Win.
    WORD ToShortCut() const noexcept;
    std::wstring ToString() const;

    bool operator==(const THotKeyValue&) const = default;
};
static_assert(sizeof(THotKeyValue) == 4);

// The menu text of a short-cut code: "Shift+", "Ctrl+", "Alt+" and the key's name; empty when the
// key has no name. The Win bit adds nothing here.
std::wstring ShortCutToText(WORD ShortCut);
