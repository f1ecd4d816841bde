#pragma once
// What the flyout's placement asks the shell costs calls into the shell's process, several
// milliseconds on the click's path: where the icon is, whether the taskbar hides itself and where
// it is, whether the hidden icons' overflow is open, and the work area of the monitor there. The
// shell tells the icon that the pointer is over it before any click can come; the facts read then
// serve a click that follows soon. The keyboard gives no such warning, and older facts are asked
// again.
#include <windows.h>

#include <functional>
#include <optional>

class TTrayIcon;

namespace Tray::Notify::Hover {

struct TShellFacts {
    RECT Anchor{}; // the icon's rectangle, else the notification toolbar's; empty when neither is known
    RECT Work{};   // the work area of the monitor at the anchor point
    bool TaskbarAutoHide = false;
    RECT Taskbar{}; // only read when the taskbar hides itself
    bool OverflowVisible = false;
};

// Asks the shell now; Cursor stands for the anchor when the icon's place is unknown.
TShellFacts Read(const TTrayIcon& Icon, POINT Cursor);

class TFacts {
public:
    // A click this long after the pointer came is still the pointer's; the facts are read again
    // when the pointer moves over the icon after the second figure.
    static constexpr DWORD FreshMs = 1000;
    static constexpr DWORD RereadMs = 250;

    explicit TFacts(std::function<TShellFacts()> Reader) : FReader(std::move(Reader)) {}

    void PointerOver(DWORD Now);
    // The facts the pointer's arrival read, while they are fresh.
    std::optional<TShellFacts> Fresh(DWORD Now) const;

private:
    std::function<TShellFacts()> FReader;
    std::optional<TShellFacts> FFacts;
    DWORD FReadAt = 0;
};

} // namespace Tray::Notify::Hover
