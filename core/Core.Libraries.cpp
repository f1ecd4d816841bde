#include "Core.Libraries.h"

#include <map>
#include <string>

namespace {

// Vista and 7 without update KB2533623 refuse the search flag with ERROR_INVALID_PARAMETER; the
// full path in the system folder loads the same file there, and its own imports are searched
// from that folder too.
HMODULE LoadFromSystemFolder(const wchar_t* Name) noexcept
{
    try {
        std::wstring Path(MAX_PATH, L'\0');
        const UINT Length = GetSystemDirectoryW(Path.data(), MAX_PATH);
        if (Length == 0 || Length >= MAX_PATH) return nullptr;
        Path.resize(Length);
        Path += L'\\';
        Path += Name;
        return LoadLibraryExCall(Path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

TLibrary LoadSystemLibrary(const wchar_t* Name) noexcept
{
    HMODULE Module = LoadLibraryExCall(Name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!Module && GetLastError() == ERROR_INVALID_PARAMETER) Module = LoadFromSystemFolder(Name);
    return TLibrary(Module);
}

HMODULE SystemModule(const wchar_t* Name) noexcept
{
    static std::map<std::wstring, TLibrary> Loaded;
    try {
        auto [Entry, Added] = Loaded.try_emplace(Name);
        if (Added) Entry->second = LoadSystemLibrary(Name);
        return Entry->second.Get();
    } catch (...) {
        return nullptr;
    }
}
