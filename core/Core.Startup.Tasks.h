#pragma once
// The command-line tasks of an elevated copy: "-Autorun" and "-DelAutorun" change autostart and
// end the process with the outcome as exit code, before any window or the single-instance guard.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

class TTasks {
public:
    TTasks() = delete;

    // 0 when the task succeeded or the text is no switch; 1 for a failed "-Autorun", 2 for a
    // failed "-DelAutorun". CallExit becomes true when a switch was performed.
    static DWORD Perform(const std::wstring& Task, bool& CallExit);

private:
    static DWORD PerformAutorun(bool& CallExit);
    static DWORD PerformDeleteAutorun(bool& CallExit);
};

// The first block of the entry: registers the autostart providers and performs the switches
// among the parameters; the exit code when at least one was performed, else nothing.
std::optional<DWORD> RunCommandLineTasks(const std::vector<std::wstring>& Parameters);
// The program's parameters, without its own path.
std::vector<std::wstring> CommandLineParameters();
