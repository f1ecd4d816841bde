#pragma once
// A start while the running copy closes. The user asked for the program, so the new copy waits
// for the closing one to let go of the single-instance guard, a few seconds at most, and then
// runs as the only copy; a copy that runs on is still only brought forward.
#include <windows.h>

namespace Instance {

// How long a new copy waits for a closing one: its last call into the shell can take a second
// when Explorer is busy.
constexpr DWORD HandoverWaitMs = 5000;

// Marks the main window of this copy as closing, for a copy started meanwhile.
void MarkClosing(HWND MainWindow) noexcept;
// Whether the running copy's main window says it is closing or no longer answers. A copy without
// a window yet is starting, not closing.
bool IsClosing(HWND MainWindow) noexcept;
// Waits for the closing copy to release the guard; true when this copy holds it now.
bool TakeOver(HANDLE Guard) noexcept;

} // namespace Instance
