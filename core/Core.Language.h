#pragma once
// The program's texts, from the string table in the user's interface language, else English.
#include <windows.h>

#include <string>

class TLang {
public:
    TLang() = delete;

    static void InitializeModule();

    static std::wstring GetString(UINT Index) noexcept;
    static std::wstring GetValues(UINT Index) noexcept { return GetString(Index); }
    static LANGID SetDefaultWindowsLang() noexcept;
    // The language the user prefers among those the program holds, chosen once at start-up.
    static void UseLanguage(LANGID Language) noexcept { FCurrentLanguage = Language; }

    static LANGID CurrentLanguage() noexcept { return FCurrentLanguage; }
    static LANGID FallbackLanguage() noexcept { return FFallbackLanguage; }

private:
    static std::wstring LoadFromTable(UINT Index, LANGID Language);

    static inline LANGID FCurrentLanguage = 0;
    static inline LANGID FFallbackLanguage = 0;
};
