#pragma once
// What the tray icon and the header picture were last made for. Windows broadcasts a setting to
// every program whether it changed or not, and the program that broadcast waits until each has
// answered; the pictures are the dearest thing the program renews, so they are made again, and
// the notification area asked to redraw, only when what they show would differ.
#include <optional>

#include "Desktop.Icons.h"

namespace Tray::Pictures {

struct TPictured {
    TIconParams Params;
    int Dpi = 0;
    TIconStyle Style = isWin8;
    bool operator==(const TPictured&) const = default;
};

class TShownPictures {
public:
    // Whether pictures made for State would differ from the ones shown.
    bool Differ(const TPictured& State) const noexcept;
    // Pictures for State are shown now.
    void Shown(const TPictured& State) noexcept;

private:
    std::optional<TPictured> FShown;
};

} // namespace Tray::Pictures
