#pragma once
// Which of the program's languages the user gets: the first of the user's preferred interface
// languages that the string table is held in, a regional variant standing for its language
// (Austrian German gets German), else what the system reports, which the texts' own fallback
// turns into English.
#include <windows.h>

#include <vector>

namespace LanguageChoice {

// The languages of the program's first string-table block: every language holds it.
std::vector<LANGID> HeldLanguages(HMODULE Module);

// The user's interface languages, most wanted first (Windows Vista and later); before that, the
// one language the system reports.
std::vector<LANGID> PreferredUILanguages();

// The first preferred language that is held, exactly or as a variant of the same language; 0
// when none is.
LANGID Choose(const std::vector<LANGID>& Preferred, const std::vector<LANGID>& Held);

// Runs after the texts' module has taken the system's language, and replaces it when the user
// prefers a language the program holds.
void InitializeModule();

} // namespace LanguageChoice
