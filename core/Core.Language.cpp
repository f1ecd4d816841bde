/*
 * Fetches a text by number from the executable's string-table resources, first in the current
 * language, then in the fallback. InitializeModule has to run before the first GetString, since
 * both languages are 0 until then; UseLanguage may replace the current one afterwards. A failed
 * lookup throws inside LoadFromTable and ends in GetString, which gives an empty text at worst.
 */
#include "Core.Language.h"

#include <stdexcept>

namespace {

constexpr LANGID EnglishUS = 1033;
constexpr UINT SlotsPerBlock = 16;

} // namespace

void TLang::InitializeModule()
{
    FFallbackLanguage = EnglishUS;
    SetDefaultWindowsLang();
}

LANGID TLang::SetDefaultWindowsLang() noexcept
{
    FCurrentLanguage = GetUserDefaultUILanguage();
    return FCurrentLanguage;
}

// Reads one slot of a string-table block by hand, because LoadStringW would pick the language
// itself and could not tell a missing block from an empty text.
std::wstring TLang::LoadFromTable(UINT Index, LANGID Language)
{
    std::wstring Result;
    HMODULE Module = GetModuleHandleW(nullptr);
    // Blocks hold 16 texts and their ids start at 1: index 600 lies in block 600 / 16 + 1 = 38, at
    // slot 600 % 16 = 8.
    HRSRC Info = FindResourceExW(Module, RT_STRING, MAKEINTRESOURCEW(Index / SlotsPerBlock + 1), Language);
    if (!Info) throw std::runtime_error("Resource not found");
    HGLOBAL Data = LoadResource(Module, Info);
    if (!Data) throw std::runtime_error("Resource not load");
    auto* Slot = static_cast<const WCHAR*>(LockResource(Data));
    if (!Slot) throw std::runtime_error("Resource not lock");
    if (SizeofResource(Module, Info) == 0) throw std::runtime_error("Zero resource size");

    // A slot is a length word and that many characters without a terminator, so a slot is reached
    // only by stepping over those before it. A slot of length 0 gives an empty text without
    // throwing, and the fallback is then not tried.
    for (UINT Number = 0; Number < SlotsPerBlock; ++Number) {
        const size_t Length = static_cast<WORD>(*Slot);
        const WCHAR* Text = Slot + 1;
        if (Number == Index % SlotsPerBlock) {
            Result.assign(Text, Length);
            break;
        }
        Slot = Text + Length;
    }
    return Result;
}

std::wstring TLang::GetString(UINT Index) noexcept
{
    try {
        return LoadFromTable(Index, FCurrentLanguage);
    } catch (...) {
    }
    try {
        return LoadFromTable(Index, FFallbackLanguage);
    } catch (...) {
    }
    return {};
}
