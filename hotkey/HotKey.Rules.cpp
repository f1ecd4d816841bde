/*
 * Judges hotkey combinations and moves sets of them into a THotKeyHendler. IsUsable tests one
 * value, and Check builds on it to give each row its refusal. Apply and PutInForce share a
 * two-pass order, first giving up the rows that change and then registering them, but only Apply
 * goes back when Windows refuses.
 */
#include "HotKey.Rules.h"

namespace HotKeyRules {

bool IsUsable(THotKeyValue Value) noexcept
{
    constexpr WORD Known = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;
    constexpr WORD Holding = MOD_ALT | MOD_CONTROL | MOD_WIN;
    const WORD Key = Value.uVirtKey;
    // A modifier key cannot be the key of its own combination.
    const bool ModifierKey = Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU || (Key >= VK_LSHIFT && Key <= VK_RMENU) ||
                             Key == VK_LWIN || Key == VK_RWIN;
    // Shift alone fails the last test: MOD_SHIFT is 4 and Holding is 1 + 2 + 8 = 11, which share
    // no bit. Ctrl+Shift is 6 and passes through its Ctrl bit.
    return Key != 0 && Key <= 0xFE && !ModifierKey && (Value.fuModifiers & ~Known) == 0 && (Value.fuModifiers & Holding) != 0;
}

std::vector<TRefusal> Check(const std::vector<THotKeyValue>& Chosen, const std::vector<THotKeyValue>& InForce)
{
    std::vector<TRefusal> Result(Chosen.size(), hrNone);
    for (size_t Row = 0; Row < Chosen.size(); ++Row)
        if (!Chosen[Row].IsEmpty() && !IsUsable(Chosen[Row])) Result[Row] = hrNeedsModifier;
    for (size_t Later = 1; Later < Chosen.size(); ++Later)
        for (size_t Earlier = 0; Earlier < Later; ++Earlier) {
            if (Chosen[Later].IsEmpty() || Chosen[Later] != Chosen[Earlier]) continue;
            // With A and B in force, choosing B for row 0 gives B, B: row 1 still equals what is
            // in force, so row 0 is marked. Choosing A for row 1 marks row 1.
            const size_t Changed = Later < InForce.size() && Chosen[Later] == InForce[Later] ? Earlier : Later;
            // A row already marked hrNeedsModifier keeps that reason.
            if (Result[Changed] == hrNone) Result[Changed] = hrSameAsOther;
        }
    return Result;
}

bool IsExtendedKey(WORD VirtKey) noexcept
{
    switch (VirtKey) {
    case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
    case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
    case VK_INSERT: case VK_DELETE: case VK_DIVIDE: case VK_NUMLOCK: case VK_APPS: return true;
    default: return false;
    }
}

int Apply(THotKeyHendler& Handler, const std::vector<int>& Indexes, const std::vector<THotKeyValue>& Chosen)
{
    // Chosen must be at least as long as Indexes. Old is read before anything moves, so Changes
    // picks the same rows for the way in and the way back.
    std::vector<THotKeyValue> Old(Indexes.size());
    for (size_t Row = 0; Row < Indexes.size(); ++Row) Old[Row] = Handler.GetHotKey(Indexes[Row]);
    auto Changes = [&](size_t Row) { return Chosen[Row] != Old[Row]; };
    // Every row that changes is given up before any is registered, so that two rows can swap.
    auto Put = [&](const std::vector<THotKeyValue>& Values) {
        for (size_t Row = 0; Row < Indexes.size(); ++Row)
            if (Changes(Row)) Handler.UnregisterHotKey(Indexes[Row]);
        for (size_t Row = 0; Row < Indexes.size(); ++Row)
            if (Changes(Row) && !Values[Row].IsEmpty()) Handler.RegisterHotKey(Indexes[Row], Values[Row]);
    };
    Put(Chosen);
    for (size_t Row = 0; Row < Indexes.size(); ++Row) {
        // A disabled handler registers nothing with Windows, so a missing registration counts as a
        // refusal only while it is enabled.
        if (!Changes(Row) || Chosen[Row].IsEmpty() || !Handler.Enabled() || Handler.Registered(Indexes[Row])) continue;
        // This also takes back rows that Windows had accepted, so the set goes in whole or not at
        // all.
        Put(Old);
        return static_cast<int>(Row);
    }
    return -1;
}

void PutInForce(THotKeyHendler& Handler, const std::vector<int>& Indexes, const std::vector<THotKeyValue>& Values)
{
    auto Renews = [&](size_t Row) {
        const int Index = Indexes[Row];
        return Values[Row] != Handler.GetHotKey(Index) || (!Values[Row].IsEmpty() && Handler.Enabled() && !Handler.Registered(Index));
    };
    // The answers are fixed before the first row is given up: after UnregisterHotKey, GetHotKey
    // returns the empty value, and a row being switched off would no longer look different.
    std::vector<bool> Renewed(Indexes.size());
    for (size_t Row = 0; Row < Indexes.size(); ++Row) Renewed[Row] = Renews(Row);
    for (size_t Row = 0; Row < Indexes.size(); ++Row)
        if (Renewed[Row]) Handler.UnregisterHotKey(Indexes[Row]);
    for (size_t Row = 0; Row < Indexes.size(); ++Row)
        if (Renewed[Row] && !Values[Row].IsEmpty()) Handler.RegisterHotKey(Indexes[Row], Values[Row]);
}

} // namespace HotKeyRules
