#include "Core.Libraries.h"

void TLibraryHandleTraits::Close(HMODULE Handle) noexcept { FreeLibrary(Handle); }

TLibrary LoadSystemLibrary(const wchar_t* Name) noexcept
{
    return TLibrary(LoadLibraryExW(Name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
}
