// Hotkey texts, and the handler against the system's real hotkeys: registration, switching off
// and on, a real key press, and a combination that another window already holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core.Language.h"
#include "HotKey.Handler.h"
#include "TestSupport.h"

namespace {

std::wstring KeyNameOf(WORD Key)
{
    wchar_t Name[64] = {};
    GetKeyNameTextW(static_cast<LONG>(MapVirtualKeyW(Key, MAPVK_VK_TO_VSC) << 16), Name, 64);
    return Name;
}

class HotKeyText : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TLang::InitializeModule(); }
};

TEST_F(HotKeyText, ReadsAsTheMenusShowIt)
{
    struct TCase {
        WORD Modifiers, Key;
        std::wstring Text;
    };
    const TCase Cases[] = {
        {MOD_CONTROL | MOD_WIN, 0xDD, L"Ctrl+Win+" + KeyNameOf(0xDD)},
        {MOD_WIN, 'A', L"Win+A"},
        {MOD_CONTROL | MOD_ALT | MOD_WIN, 'A', L"Ctrl+Win+Alt+A"},
        {MOD_CONTROL | MOD_SHIFT | MOD_WIN, 'A', L"Shift+Ctrl+Win+A"},
        {MOD_CONTROL | MOD_SHIFT, 'A', L"Shift+Ctrl+A"},
        {MOD_ALT, VK_PAUSE, L"Alt+Pause"},
        {MOD_ALT | MOD_SHIFT, VK_PAUSE, L"Shift+Alt+" + KeyNameOf(VK_PAUSE)},
        {MOD_CONTROL, VK_F1, L"Ctrl+F1"},
        {0, VK_F24, L"F24"},
        {MOD_ALT, VK_NUMPAD0, L"Alt+0"},
        {MOD_ALT, VK_NUMPAD9, L"Alt+9"},
        {0, '7', L"7"},
        {0, VK_BACK, L"BkSp"},
        {0, VK_TAB, L"Tab"},
        {0, VK_RETURN, L"Enter"},
        {0, VK_ESCAPE, L"Esc"},
        {0, VK_SPACE, L"Space"},
        {0, VK_PRIOR, L"PgUp"},
        {0, VK_NEXT, L"PgDn"},
        {0, VK_END, L"End"},
        {0, VK_HOME, L"Home"},
        {0, VK_LEFT, L"Left"},
        {0, VK_UP, L"Up"},
        {0, VK_RIGHT, L"Right"},
        {0, VK_DOWN, L"Down"},
        {MOD_SHIFT, VK_INSERT, L"Shift+Ins"},
        {MOD_CONTROL | MOD_ALT, VK_DELETE, L"Ctrl+Alt+Del"},
        {MOD_CONTROL, 0xFF, L""}, // a key without a name gives no text
    };
    ASSERT_FALSE(KeyNameOf(0xDD).empty());
    for (const TCase& Case : Cases)
        EXPECT_EQ(THotKeyValue::Create(Case.Modifiers, Case.Key).ToString(), Case.Text) << Case.Modifiers << "/" << Case.Key;
}

TEST_F(HotKeyText, NothingReadsAsTheNoneText)
{
    const std::wstring None = TestEnvironment("SOLVANE_TEST_LANGUAGE") == "ru" ? L"Нет" : L"None";
    EXPECT_EQ(THotKeyValue::Empty().ToString(), None);
    EXPECT_EQ(THotKeyValue::Create(MOD_WIN | MOD_CONTROL, 0xFF).ToString(), None) << "a Win combination whose key has no name";
}

TEST_F(HotKeyText, TheShortCutCodeAddsEachModifierOnce)
{
    EXPECT_EQ(THotKeyValue::Create(MOD_CONTROL | MOD_WIN, 0xDD).ToShortCut(), 0x4000 + 0x1000 + 0xDD);
    EXPECT_EQ(THotKeyValue::Create(MOD_ALT | MOD_SHIFT, 'A').ToShortCut(), 0x8000 + 0x2000 + 'A');
    EXPECT_TRUE(THotKeyValue::Empty().IsEmpty());
    EXPECT_FALSE(THotKeyValue::Create(0, 'A').IsEmpty());
}

const THotKeyValue Wallpaper = THotKeyValue::Create(MOD_CONTROL | MOD_WIN, 0xDD);
const THotKeyValue Animations = THotKeyValue::Create(MOD_CONTROL | MOD_WIN, 0xDB);

// Whether the combination is free: only then can another window take it.
bool Free(THotKeyValue Value)
{
    TUtilityWindow Probe(nullptr);
    if (!RegisterHotKey(Probe.Handle(), 1, Value.fuModifiers, Value.uVirtKey)) return false;
    UnregisterHotKey(Probe.Handle(), 1);
    return true;
}

void Press(THotKeyValue Value)
{
    std::vector<WORD> Keys;
    if (Value.fuModifiers & MOD_CONTROL) Keys.push_back(VK_CONTROL);
    if (Value.fuModifiers & MOD_WIN) Keys.push_back(VK_LWIN);
    Keys.push_back(Value.uVirtKey);
    std::vector<INPUT> Inputs;
    for (WORD Key : Keys) Inputs.push_back({.type = INPUT_KEYBOARD, .ki = {Key, 0, 0, 0, 0}});
    for (auto Key = Keys.rbegin(); Key != Keys.rend(); ++Key) Inputs.push_back({.type = INPUT_KEYBOARD, .ki = {*Key, 0, KEYEVENTF_KEYUP, 0, 0}});
    SendInput(static_cast<UINT>(Inputs.size()), Inputs.data(), sizeof(INPUT));
}

class HotKeyHandler : public ::testing::Test {
protected:
    void SetUp() override
    {
        Handler.SetOnEnabled([this](TObject* Sender, bool Value) {
            EXPECT_EQ(Sender, &Handler);
            Enabled.push_back(Value);
        });
        Handler.SetOnChange([this](TObject*, int Index) { Changed.push_back(Index); });
        Handler.SetOnHotKey([this](TObject*, int Index) { Pressed.push_back(Index); });
        Enabled.clear();
    }
    THotKeyHendler Handler;
    std::vector<bool> Enabled;
    std::vector<int> Changed, Pressed;
};

TEST_F(HotKeyHandler, SettingOnEnabledTellsTheStateAtOnceTheOtherEventsNothing)
{
    std::vector<bool> Heard;
    Handler.SetOnEnabled([&](TObject*, bool Value) { Heard.push_back(Value); });
    EXPECT_EQ(Heard, (std::vector<bool>{false}));
    EXPECT_TRUE(Changed.empty());
    EXPECT_TRUE(Pressed.empty());
}

TEST_F(HotKeyHandler, RegisteringWhileOffStoresButTouchesNothingUntilSwitchedOn)
{
    Handler.RegisterHotKey(10, Wallpaper);
    EXPECT_EQ(Changed, (std::vector<int>{10}));
    EXPECT_EQ(Handler.GetHotKey(10), Wallpaper);
    EXPECT_EQ(Handler.GetHotKey(20), THotKeyValue::Empty()) << "never registered";
    EXPECT_EQ(Handler.WindowHandle(), nullptr);
    EXPECT_TRUE(Free(Wallpaper));

    Handler.SetEnabled(true);
    Handler.SetEnabled(true);
    EXPECT_EQ(Enabled, (std::vector<bool>{true}));
    EXPECT_NE(Handler.WindowHandle(), nullptr);
    EXPECT_FALSE(Free(Wallpaper)) << "registered with the system";

    const HWND Window = Handler.WindowHandle();
    Handler.SetEnabled(false);
    EXPECT_EQ(Enabled, (std::vector<bool>{true, false}));
    EXPECT_TRUE(Free(Wallpaper));
    EXPECT_FALSE(IsWindow(Window));
    EXPECT_EQ(Handler.GetHotKey(10), Wallpaper) << "kept for the next switch on";
}

TEST_F(HotKeyHandler, SwitchedOnWithNothingItMakesTheWindowOnTheFirstRegistration)
{
    Handler.SetEnabled(true);
    EXPECT_EQ(Enabled, (std::vector<bool>{true}));
    EXPECT_EQ(Handler.WindowHandle(), nullptr);
    Handler.RegisterHotKey(20, Animations);
    EXPECT_NE(Handler.WindowHandle(), nullptr);
    EXPECT_FALSE(Free(Animations));
}

TEST_F(HotKeyHandler, AHotKeyOfAnotherIndexCallsNothing)
{
    Handler.SetEnabled(true);
    Handler.RegisterHotKey(10, Wallpaper);
    SendMessageW(Handler.WindowHandle(), WM_HOTKEY, 99, 0);
    EXPECT_TRUE(Pressed.empty());
    SendMessageW(Handler.WindowHandle(), WM_HOTKEY, 10, 0);
    EXPECT_EQ(Pressed, (std::vector<int>{10}));
}

TEST_F(HotKeyHandler, ARealKeyPressReachesOnHotKey)
{
    Handler.RegisterHotKey(10, Wallpaper);
    Handler.RegisterHotKey(20, Animations);
    Handler.SetEnabled(true);
    Press(Wallpaper);
    ASSERT_TRUE(WaitUntil([&] { return !Pressed.empty(); }, 10000));
    Press(Animations);
    ASSERT_TRUE(WaitUntil([&] { return Pressed.size() == 2; }, 10000));
    EXPECT_EQ(Pressed, (std::vector<int>{10, 20}));
}

TEST_F(HotKeyHandler, ACombinationHeldElsewhereIsKeptAndNeverFires)
{
    int ElsewherePresses = 0;
    TUtilityWindow Elsewhere([&](HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
        if (Msg == WM_HOTKEY) ++ElsewherePresses;
        return DefWindowProcW(Wnd, Msg, wParam, lParam);
    });
    ASSERT_TRUE(RegisterHotKey(Elsewhere.Handle(), 5, Animations.fuModifiers, Animations.uVirtKey));
    Handler.SetEnabled(true);
    Handler.RegisterHotKey(20, Animations);
    EXPECT_EQ(Changed, (std::vector<int>{20}));
    EXPECT_EQ(Handler.GetHotKey(20), Animations);
    Press(Animations);
    ASSERT_TRUE(WaitUntil([&] { return ElsewherePresses > 0; }, 10000));
    EXPECT_TRUE(Pressed.empty());
    UnregisterHotKey(Elsewhere.Handle(), 5);
}

TEST_F(HotKeyHandler, UnregisteringAnIndexFreesItsCombination)
{
    Handler.SetEnabled(true);
    Handler.RegisterHotKey(10, Wallpaper);
    Handler.UnregisterHotKey(10);
    EXPECT_TRUE(Free(Wallpaper));
    EXPECT_EQ(Handler.GetHotKey(10), THotKeyValue::Empty());
    EXPECT_EQ(Handler.WindowHandle(), nullptr);
}

TEST_F(HotKeyHandler, DestroyingItSwitchesOffAndFreesEverything)
{
    {
        THotKeyHendler Temporary;
        std::vector<bool> Heard;
        Temporary.RegisterHotKey(10, Wallpaper);
        Temporary.SetEnabled(true);
        Temporary.SetOnEnabled([&](TObject*, bool Value) { Heard.push_back(Value); });
        ASSERT_FALSE(Free(Wallpaper));
    }
    EXPECT_TRUE(Free(Wallpaper));
}

} // namespace
