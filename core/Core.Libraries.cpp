#include "Core.Libraries.h"

#include <map>
#include <string>

TLibrary LoadSystemLibrary(const wchar_t* Name) noexcept
{
    return TLibrary(LoadLibraryExW(Name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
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
