// Texts under the interface language that Wine reports for this process (LC_ALL, set by the test
// runner together with SOLVANE_TEST_LANGUAGE, the language the test expects).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "Core.Language.Choice.h"
#include "Core.Language.h"
#include "HotKey.h"
#include "TestSupport.h"

namespace {

// One expected row of the string table. Number is the string's resource number, from which the
// tests below work out block Number / 16 + 1 and slot Number % 16.
struct TText {
    UINT Number;
    const wchar_t* English;
    const wchar_t* Russian;
};

// Stands in both columns of row 12, because the address must read the same in every language; the
// translation and pseudo-locale tests hold text 12 to that as well.
constexpr const wchar_t* WebAddress = L"https://solvane.app/";

// Row order carries no meaning, as the resource test looks rows up by number. A number without a
// row counts as "must be empty" if its block exists, so a text added to the program needs a row
// here, and a text in a new block also needs that block in the list of
// HoldsExactlyTheTableInBothLanguages.
const TText Table[] = {
    {0, L"English", L"Русский"},
    {1, L"Solvane", L"Solvane"},
    {2, L"Settings:", L"Параметры программы:"},
    {3, L"&Show wallpaper", L"Показать &обои рабочего стола"},
    {4, L"Wallpaper enabled", L"Обои рабочего стола включены"},
    {5, L"Wallpaper disabled", L"Обои рабочего стола скрыты"},
    {6, L"&Autostart with Windows", L"&Автозапуск"},
    {7, L"&Enable animations", L"&Воспроизводить анимацию"},
    {8, L"&Personalization", L"&Персонализация"},
    {9, L"E&xit", L"В&ыход"},
    {10, L"Version", L"Версия"},
    {11, L"Solvane &website", L"Посетить &сайт Solvane"},
    {12, WebAddress, WebAddress},
    {20, L"Disable Skype's red &border", L"Отключить красную &рамку Skype"},
    {21, L"UI effects", L"UI эффекты"},
    {22, L"Listbox smooth scrolling", L"Гладкое прокручивание списков"},
    // The switches of today's Windows, in the words of its Performance Options.
    {48, L"Dark mode", L"Тёмный режим"},
    {49, L"Transparency effects", L"Эффекты прозрачности"},
    {50, L"Show window contents while dragging", L"Отображать содержимое окна при перетаскивании"},
    {51, L"Smooth edges of screen fonts", L"Сглаживание неровностей экранных шрифтов"},
    {52, L"Show shadows under windows", L"Отображать тени, отбрасываемые окнами"},
    {53, L"Animate windows when minimizing and maximizing", L"Анимация окон при свёртывании и развёртывании"},
    {54, L"Fade or slide menus into view", L"Эффекты затухания или скольжения при обращении к меню"},
    {55, L"Fade or slide ToolTips into view", L"Эффекты затухания или скольжения при появлении подсказок"},
    {56, L"Slide open combo boxes", L"Скольжение при раскрытии списков"},
    {57, L"Show shadows under mouse pointer", L"Отображать тени, отбрасываемые указателем мыши"},
    {58, L"Fade out menu items after clicking", L"Затухание меню после вызова команды"},
    {70, L"I&cons style", L"Стиль &значков"},
    {71, L"Windows &7", L"Windows &7"},
    {72, L"Windows &8", L"Windows &8"},
    {73, L"Windows &10", L"Windows &10"},
    {74, L"&Default", L"По &умолчанию"},
    {91, L"Disabled", L"Отключено"},
    {300, L"Hotkey", L"Горячая клавиша"},
    {301, L"Apply", L"Применить"},
    {302, L"Cancel", L"Отмена"},
    {310, L"Custom", L"Выбрать"},
    {320, L"Enable hotkey", L"Включить"},
    {350, L"None", L"Нет"},
    {500, L"The program is added to the startup without administrative privileges.",
     L"Программа добавлена в автозапуск без привилегий администратора."},
    {501, L"The program is added to the startup.", L"Программа добавлена в автозапуск."},
    {502, L"The program is removed from the startup.", L"Программа удалена из автозапуска."},
    {503, L"There was an error when adding the program to the startup.", L"Ошибка добавления в автозапуск."},
    {504, L"There was an error when removing the program from the startup.", L"Ошибка удаления из автозапуска."},
    // The hotkeys dialog and its menu item, a block of their own.
    {352, L"Shift", L"Shift"},
    {353, L"Ctrl", L"Ctrl"},
    {354, L"Alt", L"Alt"},
    {355, L"Win", L"Win"},
    {356, L"BkSp", L"Backspace"},
    {357, L"Tab", L"Tab"},
    {358, L"Enter", L"Enter"},
    {359, L"Esc", L"Esc"},
    {360, L"Space", L"Пробел"},
    {361, L"PgUp", L"PgUp"},
    {362, L"PgDn", L"PgDn"},
    {363, L"End", L"End"},
    {364, L"Home", L"Home"},
    {365, L"Left", L"Влево"},
    {366, L"Up", L"Вверх"},
    {367, L"Right", L"Вправо"},
    {368, L"Down", L"Вниз"},
    {369, L"Ins", L"Ins"},
    {370, L"Del", L"Del"},
    {400, L"Switches and &hotkeys\x2026", L"Переключатели и &горячие клавиши\x2026"},
    {401, L"Switches and hotkeys", L"Переключатели и горячие клавиши"},
    {404, L"with the Win key", L"с клавишей Win"},
    {405, L"Off", L"Выключить"},
    {406, L"Windows gave Solvane this combination.", L"Windows отдала Solvane это сочетание."},
    {407, L"Another program holds this combination.", L"Это сочетание занято другой программой."},
    {408, L"This hotkey is switched off.", L"Эта горячая клавиша выключена."},
    {409, L"OK", L"ОК"},
    {410, L"Cancel", L"Отмена"},
    {411, L"&Default", L"По &умолчанию"},
    {412, L"Choose a combination with Ctrl, Alt or the Win key.", L"Выберите сочетание с Ctrl, Alt или клавишей Win."},
    {413, L"Another switch has this combination already.", L"Это сочетание уже у другого переключателя."},
    {414, L"Solvane could not store the hotkeys. They work until Solvane ends.",
     L"Solvane не удалось сохранить горячие клавиши. Они действуют до закрытия Solvane."},
    {415, L"Solvane could not store its settings. The next start will have the earlier ones.",
     L"Solvane не удалось сохранить настройки. При следующем запуске будут прежние."},
    {416, L"Managed by your organisation", L"Управляется вашей организацией"},
    {417, L"Managed by your organisation. Windows refused this combination.", L"Управляется вашей организацией. Windows отклонила это сочетание."},
    {418, L"&Switches that the flyout and the menu show:", L"&Переключатели, которые показывают панель и меню:"},
    {419, L"Switch", L"Переключатель"},
    {420, L"Hotkey", L"Горячая клавиша"},
    {421, L"&Hotkey of the selected switch:", L"&Горячая клавиша выбранного переключателя:"},
    {600, L"Open", L"Открыть"},
};

// The name of the expected language, such as "de-AT". It selects rows in the tests' maps, so a
// language new to the runner needs an entry in each map that is guarded by an assertion.
std::string TestLanguage() { return TestEnvironment("SOLVANE_TEST_LANGUAGE"); }

// The languages the program speaks, besides English and Russian, whose texts are checked here
// against the English ones rather than word for word.
constexpr LANGID English = 1033;
// Inside tests of the Language fixture this name is hidden by the fixture's static method
// Russian(); elsewhere in the file it is the LANGID.
constexpr LANGID Russian = 1049;
// AllLanguages() builds on this list, so an entry added here is at once expected in every block of
// the program and held to the marks, tip length and access key tests.
constexpr LANGID Translations[] = {1031, 1036, 3082, 1040, 1046, 1045, 1058, 1055, 2052, 1041};

// Tests of TLang as the running process sees it. One process has one interface language, so
// covering several languages takes one run for each.
class Language : public ::testing::Test {
protected:
    // GoogleTest calls this once, before the first test of the suite, so the tests share the
    // language chosen here and only read from it.
    static void SetUpTestSuite() { InitializeLanguage(); }
    // True for "ru" alone. Every other language takes the English column, which is also right for
    // Swahili, whose texts fall back to English.
    static bool Russian() { return TestLanguage() == "ru"; }
};

// Separates what the system reports from what the program makes of it. For de-AT the report is
// 3079 (0x0C07) and the choice 1031 (0x0407): the low ten bits, the primary language, are 7 in
// both.
TEST_F(Language, ChoosesTheInterfaceLanguageThatWindowsReports)
{
    // Austrian German gets German; Swahili, which the program does not speak, stays the system's
    // language, whose texts then come from English.
    const std::map<std::string, std::pair<LANGID, LANGID>> Expected{
        {"ru", {1049, 1049}}, {"en", {1033, 1033}}, {"de", {1031, 1031}}, {"de-AT", {3079, 1031}}, {"ja", {1041, 1041}}, {"sw", {1089, 1089}}};
    // Has to be fatal: at() on the next line would throw for a name that the map lacks.
    ASSERT_TRUE(Expected.contains(TestLanguage())) << "SOLVANE_TEST_LANGUAGE must be one of the table's";
    const auto [Reported, Chosen] = Expected.at(TestLanguage());
    // Checks the environment before the program. If this fails, the process did not get the locale
    // the runner meant, and the failures after it say little about the choice itself.
    EXPECT_EQ(GetUserDefaultUILanguage(), Reported);
    EXPECT_EQ(LanguageChoice::PreferredUILanguages().front(), Reported);
    // For "sw" this stays 1089, although the program holds no such texts; only the fallback
    // language below makes them English.
    EXPECT_EQ(TLang::CurrentLanguage(), Chosen);
    EXPECT_EQ(TLang::FallbackLanguage(), 1033);
}

// English, Russian and Swahili runs compare every row of the table. Runs with an entry in
// Translated compare only the numbers listed there.
TEST_F(Language, EveryTextComesInTheChosenLanguageOrEnglish)
{
    // A few texts of the other languages, word for word: the rest are checked against English in
    // the resource tests below.
    const std::map<std::string, std::map<UINT, std::wstring>> Translated{
        {"de", {{3, L"&Hintergrundbild anzeigen"}, {9, L"&Beenden"}, {400, L"Schalter und &Tastenkombinationen\x2026"}}},
        {"de-AT", {{3, L"&Hintergrundbild anzeigen"}, {9, L"&Beenden"}, {400, L"Schalter und &Tastenkombinationen\x2026"}}},
        {"ja", {{3, L"デスクトップの背景を表示(&S)"}, {9, L"終了(&X)"}, {400, L"スイッチとホットキー(&H)\x2026"}}}};
    // The end iterator means that the language has no word list, and the loop then keeps the
    // expectation taken from the table's columns.
    const auto Words = Translated.find(TestLanguage());
    for (const TText& Text : Table) {
        std::wstring Expected = Russian() ? Text.Russian : Text.English;
        if (Words != Translated.end()) {
            const auto Word = Words->second.find(Text.Number);
            // A translated language has no wording in the table, so a number outside its short
            // list is passed over rather than compared with English.
            if (Word == Words->second.end()) continue;
            Expected = Word->second;
        }
        EXPECT_EQ(TLang::GetValues(Text.Number), Expected) << "text " << Text.Number;
    }
}

// A hotkey is written in the menu with the modifiers' and keys' names of the user's language, as
// Windows' own menus write them; a key without such a name keeps the keyboard layout's.
TEST_F(Language, HotKeysAreWrittenWithTheKeyNamesOfTheLanguage)
{
    // The modifiers come out in the order Shift, Ctrl, Win, whatever the order of the flags. The
    // second value ends in "]" in every row because VK_OEM_6 takes its name from the keyboard
    // layout, so the test depends on a layout that gives "]" for that key.
    const std::map<std::string, std::pair<std::wstring, std::wstring>> Expected{
        {"en", {L"Shift+Ctrl+Del", L"Ctrl+Win+]"}}, {"ru", {L"Shift+Ctrl+Del", L"Ctrl+Win+]"}},
        {"de", {L"Umschalt+Strg+Entf", L"Strg+Win+]"}}, {"de-AT", {L"Umschalt+Strg+Entf", L"Strg+Win+]"}},
        {"ja", {L"Shift+Ctrl+Del", L"Ctrl+Win+]"}}, {"sw", {L"Shift+Ctrl+Del", L"Ctrl+Win+]"}}};
    ASSERT_TRUE(Expected.contains(TestLanguage()));
    const auto& [Plain, WithWin] = Expected.at(TestLanguage());
    EXPECT_EQ(THotKeyValue::Create(MOD_SHIFT | MOD_CONTROL, VK_DELETE).ToString(), Plain);
    EXPECT_EQ(THotKeyValue::Create(MOD_CONTROL | MOD_WIN, VK_OEM_6).ToString(), WithWin);
}

// The three ways to have no text. Each must give an empty string, not an error or a neighbour's
// text.
TEST_F(Language, MissingTextsAreEmpty)
{
    // 13 / 16 + 1 = 1, a block that exists with texts up to number 12.
    EXPECT_EQ(TLang::GetString(13), L"") << "block exists, slot empty";
    // 40 / 16 + 1 = 3, a block that the program's table does not have.
    EXPECT_EQ(TLang::GetString(40), L"") << "block missing in both languages";
    // The largest UINT works out to block 0x10000000, which does not fit a 16-bit resource number;
    // a truncated number must not lead to some other text.
    EXPECT_EQ(TLang::GetString(0xFFFFFFFF), L"");
}

// The fallback to English works by block, not by slot. Both numbers lie in block 100 (1584 / 16 +
// 1), which exists in Russian, so its empty slot 0 is the answer for 1584 in a Russian run. A
// language without block 100 gets the English block whole, including its empty slot 1.
TEST_F(Language, AnEmptySlotInAnExistingBlockDoesNotFallBack)
{
    // The fixture block: 1584 is filled only in English, 1585 only in Russian.
    EXPECT_EQ(TLang::GetString(1584), Russian() ? L"" : L"only in English");
    // The reverse case: English has the block but nothing in slot 1, and the Russian words must
    // not show up in its place.
    EXPECT_EQ(TLang::GetString(1585), Russian() ? L"только по-русски" : L"");
}

using TBlocks = std::set<std::pair<UINT, LANGID>>;

// Innermost callback of the enumeration: adds one (block, language) pair to the set whose address
// travels in the LONG_PTR. The enumeration ends before its caller returns, so a set on the
// caller's stack is fine.
BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR Name, WORD Language, LONG_PTR Blocks)
{
    // String blocks are named by number, and Windows passes such a number in the pointer itself,
    // so Name is converted and must not be dereferenced.
    reinterpret_cast<TBlocks*>(Blocks)->emplace(static_cast<UINT>(reinterpret_cast<UINT_PTR>(Name)), Language);
    // FALSE would end the enumeration after the first language.
    return TRUE;
}

// Called once for each string block. It starts a second enumeration over that block's languages
// and hands the set's address through unchanged.
BOOL CALLBACK CollectBlock(HMODULE Module, LPCWSTR, LPWSTR Name, LONG_PTR Blocks)
{
    // Any language counts here, so a block that exists in an unexpected language also reaches the
    // set and fails the comparison with the expected blocks.
    EnumResourceLanguagesW(Module, RT_STRING, Name, CollectLanguage, Blocks);
    return TRUE;
}

using TTexts = std::map<UINT, std::wstring>;

// Every slot of every block the module holds in one language, empty ones included.
TTexts ReadTable(HMODULE Module, const TBlocks& Blocks, LANGID Language)
{
    // The strings are copied out of the resource, so the result stays valid after the module is
    // freed.
    TTexts Texts;
    for (auto [Block, Held] : Blocks) {
        if (Held != Language) continue;
        HRSRC Info = FindResourceExW(Module, RT_STRING, MAKEINTRESOURCEW(Block), Language);
        // A block that cannot be found leaves its sixteen numbers out of the map altogether,
        // unlike an empty slot, which is present with an empty string. Callers that use at() rely
        // on that difference.
        if (!Info) continue;
        auto* Slot = static_cast<const WCHAR*>(LockResource(LoadResource(Module, Info)));
        // Block N holds the sixteen numbers from (N - 1) * 16 on: block 26 holds 400 to 415.
        for (UINT Number = (Block - 1) * 16; Number < Block * 16; ++Number) {
            // Each slot is a length word followed by that many characters, with no terminating
            // zero, so the length must be passed along. An empty slot is just a zero length.
            Texts[Number].assign(Slot + 1, *Slot);
            // Steps over the length word and the characters, 4 units for "Off". The slots can only
            // be reached in sequence, so this must happen for empty ones too.
            Slot += 1 + *Slot;
        }
    }
    return Texts;
}

// Tests of the resources in the program's file itself. They read each language directly by its
// LANGID, so the result does not depend on the interface language of the run.
class ProgramStringTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Maps the file for its resources only: none of its code runs, and the handle serves the
        // resource functions, not calls into the program.
        Program = LoadLibraryExW(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        // A fatal failure in SetUp makes GoogleTest skip the test's body but still call TearDown,
        // hence the null check there.
        ASSERT_NE(Program, nullptr) << GetLastError();
        // GoogleTest creates a new fixture object for each test, so Blocks is empty before it is
        // filled here.
        EnumResourceNamesW(Program, RT_STRING, CollectBlock, reinterpret_cast<LONG_PTR>(&Blocks));
    }
    void TearDown() override
    {
        if (Program) FreeLibrary(Program);
    }
    // Reads the resources anew on each call and returns an independent map, so callers keep the
    // result in a variable while they loop over numbers.
    TTexts Texts(LANGID Language) const { return ReadTable(Program, Blocks, Language); }

    HMODULE Program = nullptr;
    TBlocks Blocks;
};

// English and Russian first, then the translations, which is not numeric order; a comparison with
// another list needs both sorted.
std::vector<LANGID> AllLanguages()
{
    std::vector<LANGID> Languages{English, Russian};
    Languages.insert(Languages.end(), std::begin(Translations), std::end(Translations));
    return Languages;
}

// The letter after a single "&", upper case; 0 for none. "&&" is an ampersand, not a key.
std::vector<wchar_t> AccessKeys(const std::wstring& Text)
{
    std::vector<wchar_t> Keys;
    // Stopping one short of the end means that a trailing "&" names no key, and writing it as At +
    // 1 keeps an empty text from wrapping the unsigned size.
    for (size_t At = 0; At + 1 < Text.size(); ++At) {
        if (Text[At] != L'&') continue;
        wchar_t Key = Text[At + 1];
        if (Key != L'&') {
            // Makes keys comparable whatever their case, Cyrillic letters included: "E&xit" gives
            // X.
            CharUpperBuffW(&Key, 1);
            Keys.push_back(Key);
        }
        // Skips the character after the "&" as well. Without this, the second half of "&&" would
        // start a new mark and "A&&B" would give the key B; with it, "&&&C" still gives C.
        ++At;
    }
    return Keys;
}

size_t CountOf(const std::wstring& Text, wchar_t Mark) { return static_cast<size_t>(std::count(Text.begin(), Text.end(), Mark)); }

// The tray icon's tip, the product's name and the wallpaper's state, must fit the notification
// area's 127 characters.
size_t LongestTip(const TTexts& Texts) { return Texts.at(1).size() + 2 + std::max(Texts.at(4).size(), Texts.at(5).size()); }

// The program's own executable holds exactly the documented blocks in every language, English and
// Russian word for word, and no text outside the table.
TEST_F(ProgramStringTable, HoldsExactlyTheTableInBothLanguages)
{
    TBlocks ExpectedBlocks;
    // Every block that a table row falls into: text 600, for example, is in 600 / 16 + 1 = 38.
    // Fifteen blocks in twelve languages make 180 pairs.
    for (UINT Block : {1, 2, 4, 5, 6, 19, 20, 21, 22, 23, 24, 26, 27, 32, 38})
        for (LANGID Language : AllLanguages()) ExpectedBlocks.emplace(Block, Language);
    // Comparing whole sets catches both a block missing from one language and a block or language
    // too many.
    EXPECT_EQ(Blocks, ExpectedBlocks);
    std::vector<LANGID> Held = LanguageChoice::HeldLanguages(Program);
    std::vector<LANGID> Expected = AllLanguages();
    // Order does not matter here, but duplicates do: sorting keeps them, so a language reported
    // twice would fail.
    std::sort(Held.begin(), Held.end());
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(Held, Expected);

    std::map<UINT, const TText*> ByNumber;
    for (const TText& Text : Table) ByNumber[Text.Number] = &Text;
    for (LANGID Language : {English, Russian})
        for (const auto& [Number, Text] : Texts(Language)) {
            // Null marks a slot without a row. It must then be empty, which is how a text left in
            // the program but not in the table is found. As empty slots are read too, a row whose
            // text is missing fails the same comparison.
            const TText* Expected = ByNumber.contains(Number) ? ByNumber[Number] : nullptr;
            std::wstring ExpectedText = !Expected ? L"" : Language == Russian ? Expected->Russian : Expected->English;
            EXPECT_EQ(Text, ExpectedText) << "text " << Number << " in " << Language;
        }
}

// Each translation holds every text English holds, with as many access keys, tabs, placeholders
// and ellipses; the product's name and web address stay as they are.
TEST_F(ProgramStringTable, EveryLanguageHoldsEveryTextWithTheMarksOfTheEnglishOne)
{
    const TTexts Original = Texts(English);
    for (LANGID Language : Translations) {
        const TTexts Translated = Texts(Language);
        for (const auto& [Number, Text] : Original) {
            // A number missing from the translation reads as empty and fails the next check if
            // English has words there. The conditional yields a temporary string, which the
            // reference keeps alive for the rest of the loop's body.
            const std::wstring& Other = Translated.contains(Number) ? Translated.at(Number) : L"";
            const std::string Where = "text " + std::to_string(Number) + " in " + std::to_string(Language);
            // Works in both directions: a translation may neither lack an English text nor fill a
            // slot that English leaves empty.
            EXPECT_EQ(Other.empty(), Text.empty()) << Where;
            // Only the number of keys has to agree, since a translation may choose its own
            // letters, such as B in the German "&Beenden" for X in "E&xit".
            EXPECT_EQ(AccessKeys(Other).size(), AccessKeys(Text).size()) << Where;
            for (wchar_t Mark : {L'\t', L'%', L'\x2026', L'\n'}) EXPECT_EQ(CountOf(Other, Mark), CountOf(Text, Mark)) << Where;
            if (Number == 1 || Number == 12) {
                EXPECT_EQ(Other, Text) << Where;
            }
        }
        // The English tip, for scale, is 7 + 2 + 18 = 27 characters: "Solvane", two for the
        // separator and "Wallpaper disabled".
        EXPECT_LT(LongestTip(Translated), 128u) << Language;
    }
}

// The pseudo-locale that the windows' tests use: each English text bracketed, accented and at
// least 40 % longer, its access key's letter and its marks kept.
TEST(PseudoLocale, HoldsEveryEnglishTextBracketedAccentedAndLonger)
{
    // The pseudo-locale is read from the test executable, not from the program. This call does not
    // add a reference to the module, so there is nothing to free.
    HMODULE Self = GetModuleHandleW(nullptr);
    TBlocks Blocks;
    EnumResourceNamesW(Self, RT_STRING, CollectBlock, reinterpret_cast<LONG_PTR>(&Blocks));
    const TTexts Original = ReadTable(Self, Blocks, English);
    const TTexts Pseudo = ReadTable(Self, Blocks, PseudoLocale);
    // Length without the "&" marks, which are not drawn: 4 for "E&xit".
    auto Visible = [](const std::wstring& Text) { return Text.size() - AccessKeys(Text).size(); };
    for (const auto& [Number, Text] : Original) {
        // The language tests' own block is English and Russian only.
        if (Number / 16 + 1 == 100) continue;
        const std::wstring Other = Pseudo.contains(Number) ? Pseudo.at(Number) : L"";
        const std::string Where = "text " + std::to_string(Number);
        // Empty slots, the product's name and the web address must come through unchanged, so the
        // checks for brackets and length do not apply to them.
        if (Text.empty() || Number == 1 || Number == 12) {
            EXPECT_EQ(Other, Text) << Where;
            continue;
        }
        // Fatal, because front() and back() below are undefined on an empty string; two characters
        // are the least that can hold both brackets.
        ASSERT_GE(Other.size(), 2u) << Where;
        EXPECT_EQ(Other.front(), L'[') << Where;
        EXPECT_EQ(Other.back(), L']') << Where;
        // The factor 1.4 in whole numbers, to avoid rounding. "E&xit" has 4 visible characters, so
        // 10 * n must reach 56 and n must be at least 6, brackets included.
        EXPECT_GE(10 * Visible(Other), 14 * Visible(Text)) << Where;
        // Stricter than for real translations: the letters themselves and their order must match,
        // not just their number.
        EXPECT_EQ(AccessKeys(Other), AccessKeys(Text)) << Where;
        for (wchar_t Mark : {L'\t', L'%', L'\x2026', L'\n'}) EXPECT_EQ(CountOf(Other, Mark), CountOf(Text, Mark)) << Where;
        // Finds letters that were left without an accent. The letter right after an "&" is exempt,
        // because it has to stay the plain access key.
        for (size_t At = 0; At < Other.size(); ++At)
            if (iswascii(Other[At]) && iswalpha(Other[At]) && (At == 0 || Other[At - 1] != L'&'))
                ADD_FAILURE() << Where << ": a plain letter " << static_cast<char>(Other[At]);
    }
    EXPECT_LT(LongestTip(Pseudo), 128u);
}

// The items the user sees together, each reached by its own key: the tray menu, its icon-style
// submenu, the flyout's check boxes and link, and the hotkeys dialog.
TEST_F(ProgramStringTable, NoTwoItemsOfAMenuFlyoutOrDialogShareAnAccessKey)
{
    // A text may belong to several groups, as 8 and 20 do. Only texts of the same group compete
    // for a letter, so an item added to a menu or dialog must be added to its list here to be
    // checked.
    const std::map<std::string, std::vector<UINT>> Groups{{"menu", {8, 20, 3, 7, 21, 22, 400, 6, 70, 11, 9}},
                                                          {"icon-style submenu", {74, 72, 73}},
                                                          {"flyout", {20, 3, 7, 21, 22, 8}},
                                                          {"hotkeys dialog", {402, 403, 404, 405, 411, 409, 410}}};
    for (LANGID Language : AllLanguages()) {
        const TTexts Translated = Texts(Language);
        for (const auto& [Name, Numbers] : Groups) {
            // Starts empty for each group and language, and maps each letter to the first text
            // that claimed it.
            std::map<wchar_t, UINT> Taken;
            // at() throws if a listed number's block is missing in this language; a number whose
            // slot is merely empty adds no keys.
            for (UINT Number : Numbers)
                for (wchar_t Key : AccessKeys(Translated.at(Number))) {
                    // emplace leaves an existing entry alone, so on a clash Found still points to
                    // the earlier text and the message can name both.
                    const auto [Found, New] = Taken.emplace(Key, Number);
                    EXPECT_TRUE(New) << Name << " in " << Language << ": texts " << Found->second << " and " << Number << " share a key";
                }
        }
    }
}

// Preferred languages in, the program's language out: an exact match, else another variant of the
// same language, the first preferred one that has either; Chinese by its script.
TEST(LanguageChoice, TakesTheFirstPreferredLanguageHeldOrAVariantOfIt)
{
    std::vector<LANGID> Held = AllLanguages();
    // A copy of the held languages with the pseudo-locale added, to show that holding it does not
    // change the outcome for users of other languages.
    const std::vector<LANGID> WithPseudo = [&] {
        std::vector<LANGID> Languages = Held;
        Languages.push_back(PseudoLocale);
        return Languages;
    }();
    // The order of preference outweighs exactness: Canadian French before German gives French
    // (1036), although German is held exactly. Chinese is the exception to matching by primary
    // language: 0x1004 and 0x0404 share the primary language 4, but only the first gets 2052.
    const struct {
        const char* Case;
        std::vector<LANGID> Preferred;
        // A reference, so the vectors above must outlive the table; each row picks one of the two.
        const std::vector<LANGID>& Held;
        // Zero means that no preferred language is held, not even as a variant. An empty list of
        // preferences gives the same.
        LANGID Chosen;
    } Cases[] = {
        {"German", {1031}, Held, 1031},
        {"Austrian German", {0x0C07}, Held, 1031},
        {"Swiss German", {0x0807}, Held, 1031},
        {"Portuguese of Portugal", {0x0816}, Held, 1046},
        {"Mexican Spanish", {0x080A}, Held, 3082},
        {"Spanish, traditional sort", {0x040A}, Held, 3082},
        {"Chinese of Singapore", {0x1004}, Held, 2052},
        {"Chinese, Simplified script", {0x0004}, Held, 2052},
        {"Chinese of Taiwan", {0x0404}, Held, 0},
        {"Chinese of Hong Kong", {0x0C04}, Held, 0},
        {"Chinese, Traditional script", {0x7C04}, Held, 0},
        {"British English", {0x0809}, Held, 1033},
        {"Russian", {1049}, Held, 1049},
        {"Swahili", {0x0441}, Held, 0},
        {"Swahili, then French", {0x0441, 0x040C}, Held, 1036},
        {"Taiwanese Chinese, then Japanese", {0x0404, 1041}, Held, 1041},
        {"Canadian French before German", {0x0C0C, 1031}, Held, 1036},
        {"an exact match before a variant of the first", {0x0809, 1033}, Held, 1033},
        {"nothing preferred", {}, Held, 0},
        {"Arabic, with the pseudo-locale held", {0x0401}, WithPseudo, 0},
        {"the pseudo-locale itself", {PseudoLocale}, WithPseudo, PseudoLocale},
        {"the mirrored pseudo-locale, another language", {0x09FF}, WithPseudo, 0},
    };
    for (const auto& Case : Cases) EXPECT_EQ(LanguageChoice::Choose(Case.Preferred, Case.Held), Case.Chosen) << Case.Case;
}

} // namespace
