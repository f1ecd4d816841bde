/*
 * Gathers the shell's answers for placing the flyout and keeps the last set with its tick, so a
 * click can reuse what the pointer's arrival read.
 */
#include "Tray.Notify.Hover.h"

#include "Tray.Helpers.h"
#include "Tray.Icon.h"
#include "Tray.Notify.Window.h"

namespace Tray::Notify::Hover {

TShellFacts Read(const TTrayIcon& Icon, POINT Cursor)
{
    TShellFacts Facts;
    Facts.Anchor = Icon.GetIconRect();
    if (IsRectEmpty(&Facts.Anchor)) {
        // An empty rectangle can still hold coordinates; zeroed, it makes AnchorPoint fall back to
        // the cursor if the toolbar gives none either.
        Facts.Anchor = {};
        if (HWND Toolbar = GetTrayToolbarWindow()) GetWindowRect(Toolbar, &Facts.Anchor);
    }
    MONITORINFO Monitor{};
    Monitor.cbSize = sizeof(Monitor);
    GetMonitorInfoW(MonitorFromPoint(AnchorPoint(Facts.Anchor, Cursor), MONITOR_DEFAULTTONEAREST), &Monitor);
    Facts.Work = Monitor.rcWork;
    Facts.TaskbarAutoHide = IsTaskbarAutoHide();
    if (Facts.TaskbarAutoHide) Facts.Taskbar = GetTaskbarRect();
    Facts.OverflowVisible = IsOverflowWindowVisible();
    return Facts;
}

// The tick difference is taken in 32 bits, so it survives the wrap.
void TFacts::PointerOver(DWORD Now)
{
    if (FFacts && Now - FReadAt < RereadMs) return;
    FFacts = FReader();
    // Now predates the reading, so the time FReader takes counts towards the facts' age.
    FReadAt = Now;
}

std::optional<TShellFacts> TFacts::Fresh(DWORD Now) const
{
    // Facts read at tick 5000 serve until 5999; at 6000 the caller gets nothing and must ask the
    // shell itself.
    if (!FFacts || Now - FReadAt >= FreshMs) return std::nullopt;
    return FFacts;
}

} // namespace Tray::Notify::Hover
