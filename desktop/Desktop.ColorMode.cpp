#include "Desktop.ColorMode.h"

#include "Core.Handles.h"
#include "Desktop.Theme.h"
#include "HotKey.Settings.h"
#include "Versions.Helpers.h"

namespace {

// The apps' value came with Windows 10 1607.
constexpr DWORD AppsModeBuild = 14393;
// A hung window must not hold the change up for long: Windows has made it already.
constexpr UINT AnnounceTimeout = 2000;
// The mode before dark: bit 0 Windows light, bit 1 the apps light.
constexpr DWORD SystemLightBit = 1, AppsLightBit = 2;

bool Light(const wchar_t* Name) { return ReadDwordValue(HKEY_CURRENT_USER, TSystemTheme::PersonalizeKey, Name).value_or(1) != 0; }

void WriteValue(const wchar_t* SubKey, const wchar_t* Name, DWORD Value)
{
    RegSetKeyValueW(HKEY_CURRENT_USER, SubKey, Name, REG_DWORD, &Value, sizeof(Value));
}

} // namespace

bool TColorMode::AppsOnly() noexcept { return !Versions::IsWindows10BuildOrGreater(TSystemTheme::LightTaskbarBuild); }

bool TColorMode::DarkModeAvailable() noexcept { return Versions::IsWindows10BuildOrGreater(AppsModeBuild); }

bool TColorMode::DarkModeEffective() noexcept { return !TSystemTheme::Read().HighContrast; }

bool TColorMode::DarkMode() noexcept { return !Light(AppsValue) && (AppsOnly() || !Light(SystemValue)); }

void TColorMode::SetDarkMode(bool Value)
{
    if (Value == DarkMode()) return;
    DWORD System = 1, Apps = 1;
    if (Value) {
        // What to give back later; a note already there is the user's own, kept.
        const DWORD Earlier = (Light(SystemValue) ? SystemLightBit : 0) | (Light(AppsValue) ? AppsLightBit : 0);
        if (!ReadDwordValue(HKEY_CURRENT_USER, HotKeySettings::Key, EarlierModeValue)) WriteValue(HotKeySettings::Key, EarlierModeValue, Earlier);
        System = Apps = 0;
    } else if (const std::optional<DWORD> Earlier = ReadDwordValue(HKEY_CURRENT_USER, HotKeySettings::Key, EarlierModeValue)) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, HotKeySettings::Key, EarlierModeValue);
        // A note of both dark would give nothing back: light then, as with no note.
        if (*Earlier & (SystemLightBit | AppsLightBit)) {
            System = (*Earlier & SystemLightBit) ? 1 : 0;
            Apps = (*Earlier & AppsLightBit) ? 1 : 0;
        }
    }
    if (!AppsOnly()) WriteValue(TSystemTheme::PersonalizeKey, SystemValue, System);
    WriteValue(TSystemTheme::PersonalizeKey, AppsValue, Apps);
    Announce();
}

bool TColorMode::TransparencyAvailable() noexcept { return Versions::IsWindows10OrGreater(); }

bool TColorMode::Transparency() noexcept
{
    return ReadDwordValue(HKEY_CURRENT_USER, TSystemTheme::PersonalizeKey, TransparencyValue).value_or(1) != 0;
}

void TColorMode::SetTransparency(bool Value)
{
    if (Value == Transparency()) return;
    WriteValue(TSystemTheme::PersonalizeKey, TransparencyValue, Value ? 1 : 0);
    Announce();
}

void TColorMode::Announce() noexcept
{
    DWORD_PTR Ignored = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"), SMTO_ABORTIFHUNG, AnnounceTimeout,
                        &Ignored);
}
