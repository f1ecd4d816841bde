// Entry of the Windows Installer package's helper program (Setup.Actions.h). A program of the
// windows subsystem, so that no console appears while it works.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "Setup.Actions.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int Count = 0;
    LPWSTR* Words = CommandLineToArgvW(GetCommandLineW(), &Count);
    if (!Words) return 1;
    const std::vector<std::wstring> Arguments(Words + (Count > 0 ? 1 : 0), Words + Count);
    LocalFree(Words);
    return SetupActions::Perform(Arguments);
}
