#pragma once
// The program and the end of a logon session, or of itself for an installer. An installer closes
// running programs through the Restart Manager: WM_QUERYENDSESSION, then WM_ENDSESSION with
// ENDSESSION_CLOSEAPP, after which the program must end by itself; once the files are replaced,
// the Restart Manager starts again the programs that registered for it.
#include <windows.h>

namespace Session {

// Whether WM_ENDSESSION tells this program alone to close, with the session going on.
constexpr bool ClosesApplicationOnly(WPARAM Ending, LPARAM Flags) noexcept
{
    return Ending != FALSE && (Flags & ENDSESSION_CLOSEAPP) != 0;
}

// The system call behind RegisterForRestart; tests replace it to read what is asked.
using TRegisterApplicationRestart = HRESULT(WINAPI*)(PCWSTR CommandLine, DWORD Flags);
inline TRegisterApplicationRestart RegisterApplicationRestartCall = nullptr; // null: kernel32's own

// Asks Windows to start the program again, as it starts with no arguments (in the notification
// area, the flyout closed), after an installer closed it; not after a crash, a hang or a restart
// of Windows, where autostart decides.
bool RegisterForRestart() noexcept;

} // namespace Session
