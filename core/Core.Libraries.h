#pragma once
// Optional system functions, looked up at run time so that the program still starts on systems
// that lack them. DLLs are loaded from the system folder only: the program also runs elevated,
// and a DLL planted beside it must never be picked up.
#include <windows.h>

#include "Core.Handles.h"

using TLibrary = TUniqueHandle<TCloseTraits<HMODULE, &FreeLibrary>>;

// How a DLL is loaded; tests replace it to play a system that refuses the search flags.
inline decltype(&LoadLibraryExW) LoadLibraryExCall = &LoadLibraryExW;

TLibrary LoadSystemLibrary(const wchar_t* Name) noexcept;

// The export as a typed function pointer, or null when the module or the export is missing.
template <class TFunction>
TFunction FindProc(HMODULE Module, const char* Name) noexcept
{
    // Through void*, since FARPROC and the real signature are unrelated function types.
    return Module ? reinterpret_cast<TFunction>(reinterpret_cast<void*>(GetProcAddress(Module, Name))) : nullptr;
}

// A DLL that is no known DLL, loaded once from the system folder and kept for the life of the
// process; null when it is missing. The program imports such DLLs only this way, so that the
// elevated copy never picks one up from its own folder.
HMODULE SystemModule(const wchar_t* Name) noexcept;

template <class TFunction>
TFunction SystemProc(const wchar_t* Dll, const char* Name) noexcept
{
    return FindProc<TFunction>(SystemModule(Dll), Name);
}
