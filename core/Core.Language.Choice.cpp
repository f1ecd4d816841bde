/*
 * Picks the interface language: InitializeModule sets the user's preferred languages against those
 * the program's string table holds and passes the match to TLang. The preferences decide the
 * order, and the held list limits the choice. Without a match TLang is not called.
 */
#include "Core.Language.Choice.h"

#include <algorithm>

#include "Core.Language.h"
#include "Core.Libraries.h"

namespace LanguageChoice {

namespace {

BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD Language, LONG_PTR Found)
{
    reinterpret_cast<std::vector<LANGID>*>(Found)->push_back(Language);
    return TRUE;
}

// Chinese is two written languages under one number: Simplified (China, Singapore, zh-Hans) and
// Traditional (Taiwan, Hong Kong, Macao, zh-Hant), which a reader of the other cannot take.
bool IsSimplifiedChinese(LANGID Language)
{
    const WORD Sub = SUBLANGID(Language);
    return Sub == SUBLANG_NEUTRAL || Sub == SUBLANG_CHINESE_SIMPLIFIED || Sub == SUBLANG_CHINESE_SINGAPORE;
}

// The primary language is the low 10 bits: 0x0C07 and 0x0407 both give 7, so Austrian German is
// served by German.
bool IsVariantOf(LANGID Preferred, LANGID Held)
{
    if (PRIMARYLANGID(Preferred) != PRIMARYLANGID(Held)) return false;
    if (PRIMARYLANGID(Held) == LANG_CHINESE) return IsSimplifiedChinese(Preferred) == IsSimplifiedChinese(Held);
    return true;
}

// "0407\0" "0409\0\0": the identifiers as hexadecimal texts.
std::vector<LANGID> ParseIdentifiers(const std::vector<wchar_t>& Buffer)
{
    std::vector<LANGID> Result;
    for (const wchar_t* Text = Buffer.data(); Text < Buffer.data() + Buffer.size() && *Text; Text += wcslen(Text) + 1) {
        wchar_t* End = nullptr;
        const unsigned long Value = wcstoul(Text, &End, 16);
        // A text counts only if it is hexadecimal to its end and fits a LANGID; zero is left out
        // because Choose returns it for no match.
        if (End != Text && *End == L'\0' && Value != 0 && Value <= 0xFFFF) Result.push_back(static_cast<LANGID>(Value));
    }
    return Result;
}

} // namespace

std::vector<LANGID> HeldLanguages(HMODULE Module)
{
    std::vector<LANGID> Held;
    // Only string block 1 is looked at, so a language without that block does not count as held.
    EnumResourceLanguagesW(Module, RT_STRING, MAKEINTRESOURCEW(1), CollectLanguage, reinterpret_cast<LONG_PTR>(&Held));
    return Held;
}

std::vector<LANGID> PreferredUILanguages()
{
    using TGetPreferred = BOOL(WINAPI*)(DWORD, PULONG, PZZWSTR, PULONG);
    TLibrary Kernel = LoadSystemLibrary(L"kernel32.dll");
    if (auto GetPreferred = FindProc<TGetPreferred>(Kernel.Get(), "GetUserPreferredUILanguages")) {
        ULONG Count = 0;
        ULONG Size = 0;
        // The first call only asks for the buffer size, in characters.
        if (GetPreferred(MUI_LANGUAGE_ID, &Count, nullptr, &Size) && Size > 0) {
            std::vector<wchar_t> Buffer(Size);
            if (GetPreferred(MUI_LANGUAGE_ID, &Count, Buffer.data(), &Size)) {
                std::vector<LANGID> Languages = ParseIdentifiers(Buffer);
                if (!Languages.empty()) return Languages;
            }
        }
    }
    return {GetUserDefaultUILanguage()};
}

LANGID Choose(const std::vector<LANGID>& Preferred, const std::vector<LANGID>& Held)
{
    // A variant of an earlier preference beats an exact match of a later one: 0x0C07, 0x0409
    // against held 0x0409, 0x0407 gives 0x0407.
    for (LANGID Wanted : Preferred) {
        if (std::find(Held.begin(), Held.end(), Wanted) != Held.end()) return Wanted;
        const auto Variant = std::find_if(Held.begin(), Held.end(), [Wanted](LANGID Language) { return IsVariantOf(Wanted, Language); });
        if (Variant != Held.end()) return *Variant;
    }
    return 0;
}

void InitializeModule()
{
    if (const LANGID Chosen = Choose(PreferredUILanguages(), HeldLanguages(GetModuleHandleW(nullptr)))) TLang::UseLanguage(Chosen);
}

} // namespace LanguageChoice
