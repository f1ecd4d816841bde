#pragma once
// What the Windows Installer package does beyond copying files, in a helper program that only
// the package carries and runs from its Binary table; the program itself never runs it. A
// program rather than a custom-action DLL: the installer only starts it and reads nothing back,
// and it runs wherever a 32-bit program runs, also where the installer's 32-bit DLL host does
// not (Wine on a machine that emulates 32-bit code). Every step is best effort and reports
// nothing: a copy that will not close, or an autostart that cannot be moved, must not undo an
// install or a removal; Windows Installer's own handling of files in use then takes over.
#include <windows.h>

#include <string>
#include <vector>

namespace SetupActions {

// Asks every running copy of the package's executables in the folders (Solvane64.exe or
// Solvane32.exe there, the very files, by whatever path they were started) to end the way Restart Manager asks (WM_QUERYENDSESSION, then
// WM_ENDSESSION, both with ENDSESSION_CLOSEAPP): it saves its settings, takes its icon away and
// ends, so that its file can be replaced or removed at once, without a restart of Windows. A copy
// that answers but goes on running (a build that knew no such close) is then asked the way the
// user's Exit asks. Copies started from anywhere else are not the package's and are left alone.
// The paths of the copies that ended.
std::vector<std::wstring> CloseRunningCopies(const std::vector<std::wstring>& Folders);

// The note, kept under the package's own key, that a copy ended for the install, with its path: it
// outlives the helper, which ends before the new files are in place.
void RememberToStartAgain(const std::wstring& Exe);
// Starts Exe when the note is there, and removes the note: the install went through.
void StartAgainIfRemembered(const std::wstring& Exe);
// Starts the copy the note names, as it was before the install, and removes the note: the install
// failed or was cancelled, and Windows Installer has put the earlier files back. Only when the
// note names one of the package's executables in the folders: anything can write the note.
void RestartRemembered(const std::vector<std::wstring>& Folders);

// The user's autostart entry starts Exe, written as the program writes it. Switch is Windows'
// startup switch of the entry as the package read it before anything was removed ("#x" and hex
// digits, empty when there was none): the switch keeps the state the user gave it.
void PointAutostartAt(const std::wstring& Exe, const std::wstring& Switch);

// The helper's command line, without the program's own name:
//   close FOLDER... [remember] CloseRunningCopies; with "remember", RememberToStartAgain if one ended
//   start EXE                  StartAgainIfRemembered
//   restart FOLDER...          RestartRemembered
//   autostart EXE [SWITCH]     PointAutostartAt
// Answers 0 for a known command, 1 for anything else.
int Perform(const std::vector<std::wstring>& Arguments);

} // namespace SetupActions
