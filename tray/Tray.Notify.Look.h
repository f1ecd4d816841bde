#pragma once
// The flyout in the system's look. With light apps it keeps its designed colours; with dark apps
// (Windows 10 1903 and later, Windows 11) it takes the colours of the system's own dark flyouts;
// in high contrast it paints with the user's system colours only. On Windows 11 it has the
// system's rounded corners and keeps the gap of the system's flyouts from the taskbar and the
// screen's edges. The tray menu turns dark where the system offers it.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <map>

#include "Desktop.Theme.h"
#include "Forms.Graphics.h"

class TControl;

namespace Tray::Notify::Look {

enum TFlyoutLook { flLight, flDark, flHighContrast };

// High contrast wins over dark apps; without either the flyout is light.
TFlyoutLook FlyoutLookOf(const TSystemLook& Look) noexcept;

// Whether the flyout's background is dark: in the dark look, and in high contrast with a dark
// window colour (the header picture takes the shade that stands out from it).
bool IsDarkFlyout(const TSystemLook& Look) noexcept;

// The version line of the light flyout: #808080 reads at less than 4.5:1 on the light flyouts'
// greys, this at 4.5:1 or more down to #E4E4E4.
constexpr TColor LightTertiary = RGB(0x66, 0x66, 0x66);

// The colours of a flyout that does not paint in its designed colours.
struct TFlyoutColors {
    TColor Window;      // header and switches
    TColor LinkArea;    // the strip with the link at the bottom
    TColor Divider;
    TColor Text;
    TColor Secondary;   // the switches' heading
    TColor Tertiary;    // the version line
    TColor Link, LinkHot, LinkPressed;
    TColor Disabled;    // greyed captions and the greyed link
    bool OwnCheckBoxes; // the system draws check box captions dark: the flyout paints them itself
};

// The colours of the dark and the high-contrast look; the light look has none (the design).
const TFlyoutColors* ColorsOf(TFlyoutLook Look) noexcept;
// The design's own colours as a set, for painting in the light look what the system would draw.
const TFlyoutColors& DesignColors() noexcept;

// Paints the check box that sends the NM_CUSTOMDRAW: the glyph in the control's visual style
// (the system's dark one where it has one), the caption, keyboard cue and focus rectangle in the
// colours on the background. The flyout paints its dark check boxes with it, and the flyout and
// the Hotkeys dialog their greyed ones, whose captions the system draws too pale to read (the
// classic look embosses them in the shadow colour, and some themes grey them paler still).
// Returns what the notification must answer.
LRESULT PaintCheckBox(const NMCUSTOMDRAW& Draw, const TFlyoutColors& Colors, TColor Background);

// The gap that Windows 11's flyouts keep from the taskbar and the screen's edges, at 96 dpi.
constexpr int Windows11Gap = 12;
RECT Windows11Margins(int Dpi) noexcept;

// How DWM is asked for window attributes; tests replace it, as Wine has no Windows 11 corners.
using TDwmSetWindowAttribute = HRESULT(WINAPI*)(HWND Window, DWORD Attribute, LPCVOID Value, DWORD Size);
inline TDwmSetWindowAttribute DwmSetWindowAttributeCall = nullptr; // null: DWM's own, looked up

// Windows 11's rounded corners for a window; false where DWM refuses or is missing.
bool RoundCorners(HWND Window) noexcept;
// A dark or light window frame (Windows 10 20H1 and later; older systems ignore it).
void SetDarkFrame(HWND Window, bool Dark) noexcept;
// Lets this process's menus follow the dark look. Windows offers it only through an unnamed
// export of uxtheme (Windows 10 1903 and later), looked up at run time; without it menus stay light.
bool SetDarkMenus(bool Dark) noexcept;

// Keeps one flyout in the system's look: applies it at once and after every change, then renews
// the flyout's pictures, which follow the taskbar's and the flyout's shade.
class TLookFollower {
public:
    // FitToText lays the flyout out again after its fonts took another text size.
    TLookFollower(TControl& Flyout, std::function<void()> RenewPictures, std::function<void()> FitToText = nullptr);
    ~TLookFollower();
    TLookFollower(const TLookFollower&) = delete;
    TLookFollower& operator=(const TLookFollower&) = delete;

    TFlyoutLook Current() const noexcept { return FCurrent; }

private:
    struct TDesign {
        TColor Color, FontColor, ShapeColor;
    };

    void Apply(const TSystemLook& Look);
    void ApplyTextScale(int Scale);
    void ApplyTo(TControl& Control, const TFlyoutColors* Colors);
    const TDesign& DesignOf(TControl& Control);
    void RememberDesign(TControl& Control);

    TControl& FFlyout;
    std::function<void()> FRenewPictures;
    std::function<void()> FFitToText;
    TSystemLook FLook; // the look last applied; the design's text size until then
    std::map<TControl*, TDesign> FDesign;
    TFlyoutLook FCurrent = flLight;
    bool FLeftDesign = false; // a look other than the design was applied once
    int FSubscription = 0;
};

} // namespace Tray::Notify::Look
