/*
 * Turns the user's choice of shown switches and hotkeys into registry values and back, and ties
 * each switch to its number in the hotkey handler. The shown switches travel as one
 * comma-separated text, through ShownText on the way out and ShownFromText on the way in. Hotkeys
 * are stored one value per switch through HotKeySettings.
 */
#include "Main.Choices.h"

#include "Core.Handles.h"
#include "Desktop.Switches.h"
#include "HotKey.Settings.h"

namespace Choices {

namespace {

// The numbers must stay distinct, since SwitchOfHotKey returns the first switch that matches. The
// other switches count up from 100, clear of 10 and 20.
constexpr int WallpaperHotKey = 10, AnimationsHotKey = 20, OtherHotKeys = 100;
constexpr WORD DesignModifiers = MOD_CONTROL | MOD_WIN;

std::optional<std::wstring> ReadText(const wchar_t* Name)
{
    DWORD Type = 0, Size = 0;
    // The first call only asks for the size in bytes; a missing value or another type ends here.
    if (RegGetValueW(HKEY_CURRENT_USER, HotKeySettings::Key, Name, RRF_RT_REG_SZ, &Type, nullptr, &Size) != ERROR_SUCCESS) return std::nullopt;
    std::wstring Text(Size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, HotKeySettings::Key, Name, RRF_RT_REG_SZ, &Type, Text.data(), &Size) != ERROR_SUCCESS)
        return std::nullopt;
    // The size counts the terminating null: "AB" takes 6 bytes, so 3 characters, and is cut to 2
    // here.
    Text.resize(wcsnlen(Text.c_str(), Text.size()));
    return Text;
}

} // namespace

int HotKeyIndex(Policies::TSwitch Switch) noexcept
{
    switch (Switch) {
    case Policies::psWallpaper: return WallpaperHotKey;
    case Policies::psAnimations: return AnimationsHotKey;
    default: return OtherHotKeys + Switch;
    }
}

std::optional<Policies::TSwitch> SwitchOfHotKey(int Index) noexcept
{
    // Searches through HotKeyIndex itself, so the two directions cannot drift apart; a number of
    // no switch gives nullopt.
    for (int Switch = 0; Switch < Policies::SwitchCount; ++Switch)
        if (HotKeyIndex(static_cast<Policies::TSwitch>(Switch)) == Index) return static_cast<Policies::TSwitch>(Switch);
    return std::nullopt;
}

THotKeyValue DefaultHotKey(Policies::TSwitch Switch) noexcept
{
    switch (Switch) {
    case Policies::psWallpaper: return THotKeyValue::Create(DesignModifiers, VK_OEM_6);
    case Policies::psAnimations: return THotKeyValue::Create(DesignModifiers, VK_OEM_4);
    default: return THotKeyValue::Empty();
    }
}

TShown DefaultShown() noexcept
{
    TShown Shown{};
    // The array starts all false, so a switch that the list leaves out is not shown.
    for (const Switches::TSwitchInfo& Info : Switches::All()) Shown[Info.Switch] = Info.ShownByDefault;
    return Shown;
}

std::wstring ShownText(const TShown& Shown)
{
    std::wstring Text;
    for (int Switch = 0; Switch < Policies::SwitchCount; ++Switch) {
        if (!Shown[Switch]) continue;
        if (!Text.empty()) Text += L',';
        Text += Policies::SwitchNames[Switch];
    }
    return Text;
}

TShown ShownFromText(std::wstring_view Text)
{
    TShown Shown{};
    while (!Text.empty()) {
        const size_t Comma = Text.find(L',');
        // For the last name Comma is npos, so substr takes all that is left, and the next line
        // ends the loop.
        if (const Switches::TSwitchInfo* Info = Switches::Find(Text.substr(0, Comma))) Shown[Info->Switch] = true;
        Text = Comma == std::wstring_view::npos ? std::wstring_view() : Text.substr(Comma + 1);
    }
    return Shown;
}

TShown ReadShown()
{
    const std::optional<std::wstring> Text = ReadText(ShownValue);
    // A stored text that names no switch is still a choice and shows none; only a failed read
    // brings the default.
    return Text ? ShownFromText(*Text) : DefaultShown();
}

bool WriteShown(const TShown& Shown)
{
    const std::wstring Text = ShownText(Shown);
    // The size is in bytes and includes the terminating null, as REG_SZ data should.
    return RegSetKeyValueW(HKEY_CURRENT_USER, HotKeySettings::Key, ShownValue, REG_SZ, Text.c_str(),
                           static_cast<DWORD>((Text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

THotKeys ReadHotKeys()
{
    THotKeys HotKeys;
    for (int Switch = 0; Switch < Policies::SwitchCount; ++Switch)
        HotKeys[Switch] = HotKeySettings::Read(Policies::HotKeyNames[Switch], DefaultHotKey(static_cast<Policies::TSwitch>(Switch)));
    return HotKeys;
}

bool WriteHotKeys(const THotKeys& HotKeys)
{
    bool Written = true;
    // Write stands before the && so that one failed value does not keep the later ones from being
    // written.
    for (int Switch = 0; Switch < Policies::SwitchCount; ++Switch)
        Written = HotKeySettings::Write(Policies::HotKeyNames[Switch], HotKeys[Switch]) && Written;
    return Written;
}

} // namespace Choices
