#include "HotKey.h"

#include "Core.Language.h"

namespace {

constexpr WORD scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scWin = 0x1000;
constexpr UINT TextNone = 350;
// The names of the modifiers and of the named keys as the user's language writes them in menus
// ("Strg+Entf" in German), in the string table.
enum TKeyText : UINT { ktShift = 352, ktCtrl, ktAlt, ktWin, ktBackspace, ktTab, ktEnter, ktEscape, ktSpace };
constexpr UINT ktInsert = 369, ktDelete = 370;

std::wstring Named(UINT Text) { return TLang::GetValues(Text); }

std::wstring KeyName(BYTE Key)
{
    switch (Key) {
    case VK_BACK: return Named(ktBackspace);
    case VK_TAB: return Named(ktTab);
    case VK_RETURN: return Named(ktEnter);
    case VK_ESCAPE: return Named(ktEscape);
    case VK_INSERT: return Named(ktInsert);
    case VK_DELETE: return Named(ktDelete);
    default: break;
    }
    // Space, PgUp, PgDn, End, Home and the four arrows, in the order of their key codes.
    if (Key >= VK_SPACE && Key <= VK_DOWN) return Named(ktSpace + (Key - VK_SPACE));
    if ((Key >= 0x30 && Key <= 0x39) || (Key >= 0x41 && Key <= 0x5A)) return std::wstring(1, static_cast<wchar_t>(Key));
    if (Key >= 0x60 && Key <= 0x69) return std::wstring(1, static_cast<wchar_t>(L'0' + Key - 0x60));
    if (Key >= 0x70 && Key <= 0x87) return L"F" + std::to_wstring(Key - 0x70 + 1);
    // Any other key: the keyboard layout's own name for it.
    const UINT ScanCode = MapVirtualKeyW(Key, MAPVK_VK_TO_VSC);
    wchar_t Name[64] = {};
    if (ScanCode == 0 || GetKeyNameTextW(static_cast<LONG>(ScanCode << 16), Name, 64) <= 0) return {};
    return Name;
}

} // namespace

std::wstring ShortCutToText(WORD ShortCut)
{
    const std::wstring Name = KeyName(LOBYTE(ShortCut));
    if (Name.empty()) return {};
    std::wstring Text;
    if (ShortCut & scShift) Text += Named(ktShift) + L"+";
    if (ShortCut & scCtrl) Text += Named(ktCtrl) + L"+";
    if (ShortCut & scAlt) Text += Named(ktAlt) + L"+";
    return Text + Name;
}

WORD THotKeyValue::ToShortCut() const noexcept
{
    WORD Code = uVirtKey;
    if (fuModifiers & MOD_ALT) Code += scAlt;
    if (fuModifiers & MOD_CONTROL) Code += scCtrl;
    if (fuModifiers & MOD_SHIFT) Code += scShift;
    if (fuModifiers & MOD_WIN) Code += scWin;
    return Code;
}

std::wstring THotKeyValue::ToString() const
{
    if (IsEmpty()) return TLang::GetValues(TextNone);
    if (fuModifiers == MOD_ALT && uVirtKey == VK_PAUSE) return Named(ktAlt) + L"+Pause";
    if (!(fuModifiers & MOD_WIN)) return ShortCutToText(ToShortCut());

    // The short-cut text knows no Win key: built again with Win in its place, around the key's name.
    const std::wstring Name = KeyName(static_cast<BYTE>(uVirtKey));
    if (Name.empty()) return TLang::GetValues(TextNone);
    std::wstring Result;
    if (fuModifiers & MOD_SHIFT) Result += Named(ktShift) + L"+";
    if (fuModifiers & MOD_CONTROL) Result += Named(ktCtrl) + L"+";
    Result += Named(ktWin) + L"+";
    if (fuModifiers & MOD_ALT) Result += Named(ktAlt) + L"+";
    return Result + Name;
}
