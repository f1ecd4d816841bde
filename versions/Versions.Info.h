#pragma once
// What the program knows about its own file: the version resource's values and the binary type.
#include <windows.h>

#include <string>

struct TVersion {
    std::wstring Major, Minor, Release, Build, Other;

    // Splits at every "." into at most five parts; text after the fifth is dropped.
    static TVersion Create(const std::wstring& Version);
    // The non-empty parts joined with ".".
    std::wstring ToString() const;

    bool operator==(const TVersion&) const = default;
};

namespace Versions {

// Module initialisation reads the program's own executable; finalisation clears the values.
void InitializeVersionInfo();
void FinalizeVersionInfo() noexcept;

void LoadVersionInfo(const std::wstring& File);
// The full path of the program's own executable, however long; empty when Windows cannot say.
std::wstring OwnExecutablePath();
// How the path is asked for; tests replace it to play a system with long paths.
inline decltype(&GetModuleFileNameW) ModuleFileNameCall = &GetModuleFileNameW;
std::wstring BinaryTypeName();

// Filled by LoadVersionInfo, then only read.
inline std::wstring FileName;
inline std::wstring CompanyName;
inline std::wstring FileDescription;
inline TVersion FileVersion;
inline std::wstring ProductName;
inline std::wstring Comments;
inline LONG BinaryType = -1;

} // namespace Versions
