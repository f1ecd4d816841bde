#pragma once
// What makes a hotkey fit for the whole desktop, and putting the chosen rows in force together.
#include <windows.h>

#include <vector>

#include "HotKey.Handler.h"
#include "HotKey.h"

namespace HotKeyRules {

// A key with Ctrl, Alt or Win, and no modifier bits of other kinds. A plain key, or one with Shift
// alone, would be taken from every program on the desktop.
bool IsUsable(THotKeyValue Value) noexcept;

enum TRefusal { hrNone, hrNeedsModifier, hrSameAsOther };
// Why the rows chosen in the dialog cannot be taken, row by row; a row switched off always passes.
// The same combination in two rows is laid on the later row, unless only the earlier changed from
// what is in force.
std::vector<TRefusal> Check(const std::vector<THotKeyValue>& Chosen, const std::vector<THotKeyValue>& InForce);

// Navigation keys are the extended ones on a keyboard (the grey Home, not the keypad's 7): the
// hotkey control names the key by this flag, RegisterHotKey does not need it.
bool IsExtendedKey(WORD VirtKey) noexcept;

// Puts the chosen hotkeys of the indexes in force together. The rows that change are all given
// up before any is registered again, so that two combinations can swap; when Windows refuses any
// new one, every row gets its old combination back. The refused row, or -1 when all took.
int Apply(THotKeyHendler& Handler, const std::vector<int>& Indexes, const std::vector<THotKeyValue>& Chosen);

// Puts combinations in force that are decided, not asked for (the organisation's): each row gets
// its combination whatever Windows says, and one that Windows refused, now or before, is asked
// for again. The rows that change are given up first, as in Apply; nothing is rolled back.
void PutInForce(THotKeyHendler& Handler, const std::vector<int>& Indexes, const std::vector<THotKeyValue>& Values);

} // namespace HotKeyRules
