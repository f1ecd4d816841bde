#include "Autorun.h"

#include <winnetwk.h>

#include "Core.Libraries.h"
#include "Versions.Info.h"

TAutorunOptions::TAutorunOptions()
    : Name(Versions::FileDescription),
      Description(Versions::Comments),
      Author(Versions::CompanyName),
      FileName(Versions::FileName)
{
}

// Defined out of line so that the interface has one home for its vtable.
IAutorunProvider::~IAutorunProvider() = default;

std::wstring ExpandUNCFileName(const std::wstring& FileName)
{
    // Long paths are allowed on today's systems: the buffer takes whatever length Windows asks for.
    const DWORD Needed = GetFullPathNameW(FileName.c_str(), 0, nullptr, nullptr);
    if (Needed == 0) return FileName;
    std::wstring Path(Needed, L'\0');
    const DWORD Length = GetFullPathNameW(FileName.c_str(), Needed, Path.data(), nullptr);
    if (Length == 0 || Length >= Needed) return FileName;
    Path.resize(Length);
    if (Path.size() < 3 || Path[1] != L':') return Path;
    const std::wstring Root = Path.substr(0, 3);
    if (GetDriveTypeW(Root.c_str()) != DRIVE_REMOTE) return Path;

    // mpr is no known DLL: loaded from the system folder only, never from beside the program.
    using TGetUniversalName = DWORD(WINAPI*)(LPCWSTR, DWORD, LPVOID, LPDWORD);
    TLibrary Mpr = LoadSystemLibrary(L"mpr.dll");
    auto GetUniversalName = FindProc<TGetUniversalName>(Mpr.Get(), "WNetGetUniversalNameW");
    if (!GetUniversalName) return Path;
    BYTE Buffer[2048];
    DWORD Size = sizeof(Buffer);
    if (GetUniversalName(Path.c_str(), UNIVERSAL_NAME_INFO_LEVEL, Buffer, &Size) != NO_ERROR) return Path;
    return reinterpret_cast<UNIVERSAL_NAME_INFOW*>(Buffer)->lpUniversalName;
}

bool SameIgnoringAsciiCase(const std::wstring& A, const std::wstring& B)
{
    if (A.size() != B.size()) return false;
    auto Lower = [](wchar_t C) { return C >= L'A' && C <= L'Z' ? static_cast<wchar_t>(C - L'A' + L'a') : C; };
    for (size_t I = 0; I < A.size(); ++I)
        if (Lower(A[I]) != Lower(B[I])) return false;
    return true;
}

bool HasNames(const TAutorunOptions& Options) { return !Options.Name.empty() && !Options.FileName.empty(); }
