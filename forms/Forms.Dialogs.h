#pragma once
// Dialogs of a per-monitor-aware program. The dialog manager lays a dialog out at the system's
// resolution; on a monitor of another resolution it would be too small or too large, and it is
// the program's own work to scale it, when it opens and when Windows moves it (WM_DPICHANGED).
#include <windows.h>

#include "Forms.Graphics.h"

// The resolution of a monitor; tests replace it to play a monitor that Wine does not have.
using TMonitorDpi = int (*)(HMONITOR Monitor);
inline TMonitorDpi MonitorDpiCall = nullptr; // null: the system's, where it has one

namespace Dialogs {

// The monitor's resolution: GetDpiForMonitor from Windows 8.1 on, the system's before.
int MonitorDpi(HMONITOR Monitor) noexcept;
// The resolution the dialog manager lays dialogs out at.
int SystemDpi() noexcept;

// Scales the dialog's font, its controls and its size from one resolution to another. Font keeps
// the font made for the new one, which must outlive the dialog's controls.
void Scale(HWND Dialog, int From, int To, TGdiObject& Font);

// The resolution to lay a dialog out at, now laid out at From, for a monitor of Dpi and Windows'
// text size in per cent: the monitor's, enlarged by the text size as far as the whole dialog
// still fits the work area, and never below the monitor's own.
int TextResolution(HWND Dialog, int From, int Dpi, int TextScale, const RECT& Work) noexcept;

// Widens the controls whose texts do not fit, for texts longer than the ones the dialog was
// designed with: a control's neighbours to its right in its row move along, and the dialog grows
// by what its widest row grew. Controls that ended at the right edge keep to it: push buttons
// move, the rest widen. Run once the texts are set, before the dialog is scaled and placed.
void GrowToTexts(HWND Dialog);

// Scales the dialog for the monitor at the point and the text size and centres it in that
// monitor's work area; answers the dialog's resolution now.
// From is the resolution it is laid out at now, the system's while it opens.
int PlaceOnMonitorAt(HWND Dialog, POINT Anchor, TGdiObject& Font, int TextScale = 100, int From = 0);

} // namespace Dialogs
