#pragma once
// The tray icon and the flyout header picture for the current state, in the chosen look and at
// the size the resolution asks for.
#include <windows.h>

#include <string>

#include "Helpers.Images.Generator.h"

enum TIconStyle : BYTE { isOld = 0, isWin8 = 1, isWin10 = 2 };

struct TIconParams {
    bool OverlappedContent = false; // the wallpaper is shown
    bool SkypeSharing = false;      // Skype's sharing frame is there
    // What the pictures stand on: the tray icon on a light taskbar, the header on a dark flyout.
    bool LightTaskbar = false;
    bool DarkFlyout = false;
    bool operator==(const TIconParams&) const = default;
};

class TIconHelper {
public:
    TIconHelper() = delete;

    // Module initialisation: the Windows 8 look until the main form chooses.
    static void InitializeModule() noexcept { FIconStyle = isWin8; }

    static TIconStyle IconStyle() noexcept { return FIconStyle; }
    // Values outside the three looks store the default look.
    static void SetIconStyle(BYTE Value) noexcept;
    static TIconStyle DefaultIconStyle();

    // New handles that the caller owns. Errors of the image code pass through as EImageError.
    static HICON GetIcon(TIconParams IconParams, int Dpi);
    static HBITMAP GetImage(TIconParams IconParams, int Dpi);
    static HICON GetImageAsIcon(TIconParams IconParams, int Dpi);

    // The strips drawn for a dark taskbar and a light flyout, or their counterparts.
    static std::wstring GetIconListName(int Dpi, bool LightTaskbar = false);
    static std::wstring GetImageListName(int Dpi, bool DarkFlyout = false);
    static Images::TIconIndexes GetIconIndexes(TIconParams IconParams);

private:
    static std::wstring StylePrefix();

    static inline TIconStyle FIconStyle = isWin8;
};
