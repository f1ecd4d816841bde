#pragma once
// Windows' dark mode and its transparency effects: the values the Settings app writes under
// HKEY_CURRENT_USER\...\Themes\Personalize, announced as the Settings app announces them
// (WM_SETTINGCHANGE "ImmersiveColorSet"), so that the taskbar and open programs follow at once.
// Dark mode is both Windows and the apps dark; ticking it makes both dark, and unticking it gives
// back the mode the user had before (a mix such as dark Windows with light apps comes back as it
// was), both light when nothing is known.
#include <windows.h>

#include <optional>

class TColorMode {
public:
    TColorMode() = delete;

    // Windows 10 from 1903 has both values; before that only the apps' (which the switch then
    // reads and sets alone); Windows 7 and 8 have neither.
    static bool DarkModeAvailable() noexcept;
    // Windows ignores the mode while a contrast theme is on.
    static bool DarkModeEffective() noexcept;
    static bool DarkMode() noexcept;
    static void SetDarkMode(bool Value);

    static bool TransparencyAvailable() noexcept;
    static bool Transparency() noexcept;
    static void SetTransparency(bool Value);

    // The values' names, and where the mode before dark is kept, beside the program's settings.
    static constexpr const wchar_t* SystemValue = L"SystemUsesLightTheme";
    static constexpr const wchar_t* AppsValue = L"AppsUseLightTheme";
    static constexpr const wchar_t* TransparencyValue = L"EnableTransparency";
    static constexpr const wchar_t* EarlierModeValue = L"Mode Before Dark";

private:
    static bool AppsOnly() noexcept;
    static void Announce() noexcept;
};
