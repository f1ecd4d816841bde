#pragma once
// The system's look as today's Windows shows it: a light or dark taskbar, light or dark apps,
// high contrast, Windows 11, the text size. Read at start and again whenever Windows says any of
// it changed (WM_SETTINGCHANGE "ImmersiveColorSet", "WindowMetrics", SPI_SETHIGHCONTRAST or
// SPI_SETNONCLIENTMETRICS, which the text size's change brings with its larger system fonts;
// WM_SYSCOLORCHANGE); subscribers
// hear of every change. Without these settings (before Windows 10 1903) the look is the one the
// program was first drawn for: a dark taskbar, light apps.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>

#include "Forms.Window.h"

struct TSystemLook {
    bool LightTaskbar = false;
    bool LightApps = true;
    bool HighContrast = false;
    bool Windows11 = false;
    // Windows' "Text size" (Accessibility), in per cent: 100 to 225, 100 where it is not set.
    int TextScale = 100;
    bool operator==(const TSystemLook&) const = default;
};

// The system calls behind the look; tests replace them where Wine has no such setting.
using TThemeParametersInfo = BOOL(WINAPI*)(UINT Action, UINT Param, PVOID Data, UINT WinIni);
inline TThemeParametersInfo ThemeParametersInfoCall = &SystemParametersInfoW;

using TLookChangeEvent = std::function<void(const TSystemLook& Look)>;

class TSystemTheme {
public:
    TSystemTheme() = delete;

    // Module initialisation: reads the look and starts listening for its changes.
    static void InitializeModule();
    static void FinalizeModule() noexcept;

    static const TSystemLook& Look() noexcept { return FLook; }
    // What the system says now; the module's answer is only renewed by Refresh.
    static TSystemLook Read();
    // Windows' text size alone, for a window that follows nothing else of the look.
    static int ReadTextScale();
    // Reads the look again and tells every subscriber when it changed.
    static void Refresh();
    // Whether a message tells of a change of the look.
    static bool IsLookMessage(UINT Msg, WPARAM wParam, LPARAM lParam) noexcept;

    // Windows 10 1903 brought the light taskbar and dark menus; Windows 11 is 10.0 from 22000 on.
    static constexpr DWORD LightTaskbarBuild = 18362;
    static constexpr DWORD Windows11Build = 22000;

    // A subscription lasts until the returned number is given back.
    static int Subscribe(TLookChangeEvent Handler);
    static void Unsubscribe(int Id) noexcept;

    // The registry values of Windows 10 1903 and later; anything but a 4-byte REG_DWORD (a missing
    // value, text, a short number) reads as missing.
    static constexpr const wchar_t* PersonalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    static constexpr const wchar_t* AccessibilityKey = L"Software\\Microsoft\\Accessibility";
    static constexpr int LargestTextScale = 225;

private:
    static LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam);

    static inline TSystemLook FLook;
    static inline std::unique_ptr<TUtilityWindow> FWindow;
    static inline std::map<int, TLookChangeEvent> FSubscribers;
    static inline int FNextId = 1;
};
