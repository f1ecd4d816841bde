/*
 * Compares a state with the last one recorded; before any, all differ.
 */
#include "Tray.Pictures.h"

namespace Tray::Pictures {

bool TShownPictures::Differ(const TPictured& State) const noexcept { return FShown != State; }

void TShownPictures::Shown(const TPictured& State) noexcept { FShown = State; }

} // namespace Tray::Pictures
