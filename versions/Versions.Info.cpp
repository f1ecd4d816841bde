/*
 * Reads a file's version resource and binary type into the namespace's shared values, and splits
 * and joins dotted version text. LoadVersionInfo clears the values first and returns early when
 * the file, version.dll or the resource cannot be used, so values it did not reach stay empty.
 * InitializeVersionInfo runs it on the path from OwnExecutablePath, and BinaryTypeName puts the
 * stored type into words.
 */
#include "Versions.Info.h"

#include <cwchar>

#include "Core.Libraries.h"
#include <vector>

TVersion TVersion::Create(const std::wstring& Version)
{
    TVersion Result;
    std::wstring* Parts[] = {&Result.Major, &Result.Minor, &Result.Release, &Result.Build, &Result.Other};
    size_t Start = 0;
    for (std::wstring* Part : Parts) {
        // A Start equal to the size still gives an empty part after a trailing dot; one past it
        // means the text is used up. For "1.2" the dot at 1 gives "1" and Start 2, then "2" and
        // Start 4, which ends the loop with the later parts empty.
        if (Start > Version.size()) break;
        const size_t Dot = Version.find(L'.', Start);
        *Part = Version.substr(Start, Dot == std::wstring::npos ? std::wstring::npos : Dot - Start);
        Start = Dot == std::wstring::npos ? Version.size() + 1 : Dot + 1;
    }
    return Result;
}

std::wstring TVersion::ToString() const
{
    std::wstring Result;
    for (const std::wstring* Part : {&Major, &Minor, &Release, &Build, &Other}) {
        // Skipping empty parts also closes gaps: "1..3" comes back as "1.3".
        if (Part->empty()) continue;
        if (!Result.empty()) Result += L'.';
        Result += *Part;
    }
    return Result;
}

namespace Versions {

namespace {

// version.dll is no known DLL: bound from the system folder, never imported.
struct TVersionDll {
    decltype(&GetFileVersionInfoSizeW) InfoSize = SystemProc<decltype(&GetFileVersionInfoSizeW)>(L"version.dll", "GetFileVersionInfoSizeW");
    decltype(&GetFileVersionInfoW) Info = SystemProc<decltype(&GetFileVersionInfoW)>(L"version.dll", "GetFileVersionInfoW");
    decltype(&VerQueryValueW) Query = SystemProc<decltype(&VerQueryValueW)>(L"version.dll", "VerQueryValueW");
    bool Bound() const noexcept { return InfoSize && Info && Query; }
};

const TVersionDll& VersionDll()
{
    // Bound on first use and kept; a failed binding is not tried again.
    static const TVersionDll Dll;
    return Dll;
}

// One value of the first translation's string table, or empty.
std::wstring QueryValue(const std::vector<BYTE>& Block, DWORD Translation, const wchar_t* Name)
{
    wchar_t Path[128];
    // The low word is the language and the high word the code page: 0x04B00409 gives the key
    // 040904b0.
    std::swprintf(Path, std::size(Path), L"\\StringFileInfo\\%.4x%.4x\\%ls", LOWORD(Translation), HIWORD(Translation), Name);
    void* Value = nullptr;
    UINT Length = 0;
    if (!VersionDll().Query(Block.data(), Path, &Value, &Length) || Length == 0) return {};
    // Value points into Block, so the text is copied out before the block is freed.
    return static_cast<const wchar_t*>(Value);
}

void ClearValues(const std::wstring& File)
{
    // The name is kept even when the load that follows finds nothing.
    FileName = File;
    CompanyName.clear();
    FileDescription.clear();
    FileVersion = {};
    ProductName.clear();
    Comments.clear();
    BinaryType = -1;
}

} // namespace

// With long paths enabled the program may live deeper than MAX_PATH: a cut path would become the
// Run value, the task's action and the file started elevated. Windows fills the buffer and says
// it was too small, so the buffer grows until the whole path fits.
std::wstring OwnExecutablePath()
{
    std::wstring Buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD Length = ModuleFileNameCall(nullptr, Buffer.data(), static_cast<DWORD>(Buffer.size()));
        if (Length == 0) return {};
        // A cut path returns the full buffer size, so only a smaller length proves the path is
        // whole. A path of 300 characters fills 260, then fits in 520 and is trimmed to 300.
        if (Length < Buffer.size()) {
            Buffer.resize(Length);
            return Buffer;
        }
        // The longest path Windows knows is 32,767 characters.
        if (Buffer.size() > 32768) return {};
        // Doubling from 260 ends at 33,280, the last size tried.
        Buffer.resize(Buffer.size() * 2);
    }
}

void InitializeVersionInfo() { LoadVersionInfo(OwnExecutablePath()); }

void FinalizeVersionInfo() noexcept { ClearValues({}); }

void LoadVersionInfo(const std::wstring& File)
{
    ClearValues(File);
    if (GetFileAttributesW(File.c_str()) == INVALID_FILE_ATTRIBUTES) return;

    const TVersionDll& Dll = VersionDll();
    if (!Dll.Bound()) return;
    DWORD Ignored = 0;
    const DWORD Size = Dll.InfoSize(File.c_str(), &Ignored);
    if (Size == 0) return;
    std::vector<BYTE> Block(Size);
    if (!Dll.Info(File.c_str(), 0, Size, Block.data())) return;

    void* Translations = nullptr;
    UINT Length = 0;
    // Without one whole language and code page pair there is no string table to name.
    if (!Dll.Query(Block.data(), L"\\VarFileInfo\\Translation", &Translations, &Length) || Length < sizeof(DWORD))
        return;
    const DWORD Translation = *static_cast<const DWORD*>(Translations);
    CompanyName = QueryValue(Block, Translation, L"CompanyName");
    FileDescription = QueryValue(Block, Translation, L"FileDescription");
    FileVersion = TVersion::Create(QueryValue(Block, Translation, L"FileVersion"));
    ProductName = QueryValue(Block, Translation, L"ProductName");
    Comments = QueryValue(Block, Translation, L"Comments");

    DWORD Type = 0;
    // Reached only when the version resource was read. On failure -1 stays, since 0 already means
    // a 32-bit program.
    if (GetBinaryTypeW(File.c_str(), &Type)) BinaryType = static_cast<LONG>(Type);
}

std::wstring BinaryTypeName()
{
    switch (BinaryType) {
    case SCS_32BIT_BINARY: return L"x86";
    case SCS_DOS_BINARY: return L"MS-DOS";
    case SCS_WOW_BINARY: return L"Win16";
    case SCS_PIF_BINARY: return L"PIF";
    case SCS_POSIX_BINARY: return L"POSIX";
    case SCS_OS216_BINARY: return L"16-bit OS/2";
    case SCS_64BIT_BINARY: return L"x64";
    default: return {};
    }
}

} // namespace Versions
