#pragma once
// Windows' own switch for each Run entry: Task Manager's Startup page and Settings → Apps →
// Startup keep it under Explorer\StartupApproved\Run, in the same root as the Run value, as 12
// bytes whose first byte is even while the entry is enabled and odd once the user disabled it.
// Windows starts a Run entry whose switch says disabled no more. It keeps the switches in its own
// (64-bit) view of the registry: those of machine-wide entries that a 32-bit program writes (into
// the 32-bit view of HKLM Run) are under StartupApproved\Run32 there.
#include <windows.h>

#include <string>

namespace StartupApproved {

constexpr const wchar_t* Key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
constexpr const wchar_t* Key32 = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run32";

// Only the switch's own form (binary, 12 bytes) with an odd first byte disables; a missing value,
// another type or other data leaves the entry as Windows takes it by default: enabled.
bool IsDisabled(HKEY Root, const std::wstring& Name);
// The form Task Manager writes when the user enables the entry: 2, then eleven zero bytes.
bool MarkEnabled(HKEY Root, const std::wstring& Name);
// True when no switch of the name is left under the root.
bool Remove(HKEY Root, const std::wstring& Name);

} // namespace StartupApproved
