// Texts under the interface language that Wine reports for this process (LC_ALL, set by the test
// runner together with SOLVANE_TEST_LANGUAGE, the language the test expects).
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Core.Language.h"
#include "TestSupport.h"

namespace {

struct TText {
    UINT Number;
    const wchar_t* English;
    const wchar_t* Russian;
};

constexpr const wchar_t* WebAddress = L"https://solvane.app/";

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
    {400, L"&Hotkeys\x2026", L"&Горячие клавиши\x2026"},
    {401, L"Hotkeys", L"Горячие клавиши"},
    {402, L"&Show or hide the wallpaper:", L"Показать или скрыть &обои:"},
    {403, L"Switch window &animations:", L"Включить или выключить &анимацию:"},
    {404, L"with the Win key", L"с клавишей Win"},
    {405, L"Off", L"Выключить"},
    {406, L"Windows gave Solvane this combination.", L"Windows отдала Solvane это сочетание."},
    {407, L"Another program holds this combination.", L"Это сочетание занято другой программой."},
    {408, L"This hotkey is switched off.", L"Эта горячая клавиша выключена."},
    {409, L"OK", L"ОК"},
    {410, L"Cancel", L"Отмена"},
    {411, L"&Default", L"По &умолчанию"},
    {412, L"Choose a combination with Ctrl, Alt or the Win key.", L"Выберите сочетание с Ctrl, Alt или клавишей Win."},
    {413, L"The other hotkey has this combination already.", L"Это сочетание уже у другой горячей клавиши."},
    {414, L"Solvane could not store the hotkeys. They work until Solvane ends.",
     L"Solvane не удалось сохранить горячие клавиши. Они действуют до закрытия Solvane."},
    {415, L"Solvane could not store its settings. The next start will have the earlier ones.",
     L"Solvane не удалось сохранить настройки. При следующем запуске будут прежние."},
    {600, L"Open", L"Открыть"},
};

std::string TestLanguage() { return TestEnvironment("SOLVANE_TEST_LANGUAGE"); }

class Language : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TLang::InitializeModule(); }
    static bool Russian() { return TestLanguage() == "ru"; }
};

TEST_F(Language, ChoosesTheInterfaceLanguageThatWindowsReports)
{
    const std::map<std::string, LANGID> Expected{{"ru", 1049}, {"en", 1033}, {"de", 1031}};
    ASSERT_TRUE(Expected.contains(TestLanguage())) << "SOLVANE_TEST_LANGUAGE must be ru, en or de";
    EXPECT_EQ(TLang::CurrentLanguage(), Expected.at(TestLanguage()));
    EXPECT_EQ(TLang::FallbackLanguage(), 1033);
}

TEST_F(Language, EveryTextComesInTheChosenLanguageOrEnglish)
{
    for (const TText& Text : Table)
        EXPECT_EQ(TLang::GetValues(Text.Number), Russian() ? Text.Russian : Text.English) << "text " << Text.Number;
}

TEST_F(Language, MissingTextsAreEmpty)
{
    EXPECT_EQ(TLang::GetString(13), L"") << "block exists, slot empty";
    EXPECT_EQ(TLang::GetString(40), L"") << "block missing in both languages";
    EXPECT_EQ(TLang::GetString(0xFFFFFFFF), L"");
}

TEST_F(Language, AnEmptySlotInAnExistingBlockDoesNotFallBack)
{
    // The fixture block: 1584 is filled only in English, 1585 only in Russian.
    EXPECT_EQ(TLang::GetString(1584), Russian() ? L"" : L"only in English");
    EXPECT_EQ(TLang::GetString(1585), Russian() ? L"только по-русски" : L"");
}

using TBlocks = std::set<std::pair<UINT, LANGID>>;

BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR Name, WORD Language, LONG_PTR Blocks)
{
    reinterpret_cast<TBlocks*>(Blocks)->emplace(static_cast<UINT>(reinterpret_cast<UINT_PTR>(Name)), Language);
    return TRUE;
}

BOOL CALLBACK CollectBlock(HMODULE Module, LPCWSTR, LPWSTR Name, LONG_PTR Blocks)
{
    EnumResourceLanguagesW(Module, RT_STRING, Name, CollectLanguage, Blocks);
    return TRUE;
}

// The program's own executable holds exactly the documented blocks, in both languages, and no
// text outside the table.
TEST(ProgramStringTable, HoldsExactlyTheTableInBothLanguages)
{
    HMODULE Program = LoadLibraryExW(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(Program, nullptr) << GetLastError();

    TBlocks Blocks;
    EnumResourceNamesW(Program, RT_STRING, CollectBlock, reinterpret_cast<LONG_PTR>(&Blocks));

    TBlocks ExpectedBlocks;
    for (UINT Block : {1, 2, 5, 6, 19, 20, 21, 22, 26, 32, 38})
        for (LANGID Language : {1033, 1049}) ExpectedBlocks.emplace(Block, Language);
    EXPECT_EQ(Blocks, ExpectedBlocks);

    std::map<UINT, const TText*> ByNumber;
    for (const TText& Text : Table) ByNumber[Text.Number] = &Text;
    for (auto [Block, Language] : Blocks) {
        HRSRC Info = FindResourceExW(Program, RT_STRING, MAKEINTRESOURCEW(Block), Language);
        ASSERT_NE(Info, nullptr);
        auto* Slot = static_cast<const WCHAR*>(LockResource(LoadResource(Program, Info)));
        for (UINT Number = (Block - 1) * 16; Number < Block * 16; ++Number) {
            std::wstring Text(Slot + 1, *Slot);
            Slot += 1 + *Slot;
            const TText* Expected = ByNumber.contains(Number) ? ByNumber[Number] : nullptr;
            std::wstring ExpectedText = !Expected ? L"" : Language == 1049 ? Expected->Russian : Expected->English;
            EXPECT_EQ(Text, ExpectedText) << "text " << Number << " in " << Language;
        }
    }
    FreeLibrary(Program);
}

} // namespace
