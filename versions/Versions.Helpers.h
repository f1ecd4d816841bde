#pragma once
// The only way the program asks which Windows it runs on. Each answer is computed once.
#include <windows.h>

namespace Versions {

// The system call behind the version test; tests replace it to count the questions asked.
using TVerifyVersionInfo = BOOL(WINAPI*)(OSVERSIONINFOEXW* Info, DWORD TypeMask, DWORDLONG ConditionMask);
inline TVerifyVersionInfo VerifyVersionInfoCall = &VerifyVersionInfoW;

bool IsWindowsVersionOrGreater(WORD Major, WORD Minor, WORD ServicePackMajor);
// Windows 10 (or 11) of this build or later; asked anew each time, like the general form above.
bool IsWindows10BuildOrGreater(DWORD Build);

bool IsWindowsVistaOrGreater();
bool IsWindows7OrGreater();
bool IsWindows8OrGreater();
bool IsWindows10OrGreater();
bool IsWindows64Bit();

// Module initialisation: forgets every cached answer.
void InitializeVersionHelpers() noexcept;

} // namespace Versions
