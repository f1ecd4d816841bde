#include "HotKey.h"

#include "Core.Language.h"

namespace {

constexpr WORD scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scWin = 0x1000;
constexpr UINT TextNone = 350;

std::wstring KeyName(BYTE Key)
{
    static const wchar_t* const Navigation[] = {L"Space", L"PgUp", L"PgDn", L"End", L"Home", L"Left", L"Up", L"Right", L"Down"};
    switch (Key) {
    case 0x08: return L"BkSp";
    case 0x09: return L"Tab";
    case 0x0D: return L"Enter";
    case 0x1B: return L"Esc";
    case 0x2D: return L"Ins";
    case 0x2E: return L"Del";
    default: break;
    }
    if (Key >= 0x20 && Key <= 0x28) return Navigation[Key - 0x20];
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
    if (ShortCut & scShift) Text += L"Shift+";
    if (ShortCut & scCtrl) Text += L"Ctrl+";
    if (ShortCut & scAlt) Text += L"Alt+";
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
    if (fuModifiers == MOD_ALT && uVirtKey == VK_PAUSE) return L"Alt+Pause";
    if (!(fuModifiers & MOD_WIN)) return ShortCutToText(ToShortCut());

    // The short-cut text knows no Win key: rebuild it with Win in its place, keeping the key's name.
    const std::wstring Text = ShortCutToText(ToShortCut());
    if (Text.empty()) return TLang::GetValues(TextNone);
    std::wstring Result;
    if (fuModifiers & MOD_SHIFT) Result += L"Shift+";
    if (fuModifiers & MOD_CONTROL) Result += L"Ctrl+";
    Result += L"Win+";
    if (fuModifiers & MOD_ALT) Result += L"Alt+";
    return Result + Text.substr(Text.find_last_of(L'+') == std::wstring::npos ? 0 : Text.find_last_of(L'+') + 1);
}
