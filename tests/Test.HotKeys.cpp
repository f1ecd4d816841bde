// Hotkey texts, and the handler against the system's real hotkeys: registration, switching off
// and on, a real key press, and a combination that another window already holds.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core.Language.h"
#include "Desktop.Switches.h"
#include "Desktop.Theme.h"
#include "Forms.Application.h"
#include "Forms.Dialogs.h"
#include "Forms.StdCtrls.h"
#include "HotKey.Dialog.h"
#include "HotKey.Handler.h"
#include "HotKey.Rules.h"
#include "HotKey.Settings.h"
#include "HotKeys.h"
#include "Main.Choices.h"
#include "TestAnnotations.h"
#include "TestSupport.h"

namespace {

// Checks hotkeys at four levels: their text and codes, the rules and registry format, the handler
// that registers them with Windows, and the dialog that edits them. The handler tests take real
// system-wide combinations, so these must be free on the desktop when a test starts.
// THotKeyDialog::Execute does not return until the dialog closes, so a test that opens it first
// arms a thread timer, which the dialog's own message loop dispatches. The timer's callback finds
// the dialog by its window class, drives its controls, leaves what it read in static variables and
// posts OK or Cancel. The test compares those variables after Execute has returned.
std::wstring KeyNameOf(WORD Key)
{
    // Zeroed first, so a key for which Windows writes no name comes back as an empty string.
    wchar_t Name[64] = {};
    // GetKeyNameTextW expects the layout of a key message's lParam, with the scan code in bits 16
    // to 23, hence the shift. The name depends on the keyboard layout in force, so expected texts
    // are built from this function rather than written out.
    GetKeyNameTextW(static_cast<LONG>(MapVirtualKeyW(Key, MAPVK_VK_TO_VSC) << 16), Name, 64);
    return Name;
}

class HotKeyText : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, because the text of an empty hotkey comes from
    // the language's strings.
    static void SetUpTestSuite() { InitializeLanguage(); }
};

// Each case builds a value from modifier bits and a virtual key and compares the whole text, so
// the order of the modifiers and the plus signs count too.
TEST_F(HotKeyText, ReadsAsTheMenusShowIt)
{
    struct TCase {
        WORD Modifiers, Key;
        std::wstring Text;
    };
    // Whatever the bits, the modifiers read in the order Shift, Ctrl, Win, Alt, so Ctrl, Alt and
    // Win with A give "Ctrl+Win+Alt+A". The keypad digits read as plain digits. A nameless key
    // with Ctrl gives nothing at all rather than a dangling "Ctrl+".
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
    // If the layout had no name for 0xDD, the first case would expect a bare "Ctrl+Win+", and its
    // failure would say nothing about ToString.
    ASSERT_FALSE(KeyNameOf(0xDD).empty());
    for (const TCase& Case : Cases)
        EXPECT_EQ(THotKeyValue::Create(Case.Modifiers, Case.Key).ToString(), Case.Text) << Case.Modifiers << "/" << Case.Key;
}

TEST_F(HotKeyText, NothingReadsAsTheNoneText)
{
    // The expected word is written out here instead of being fetched from the language strings, so
    // a wrong string there is noticed. The environment variable must name the language the run
    // really uses.
    const std::wstring None = TestEnvironment("SOLVANE_TEST_LANGUAGE") == "ru" ? L"Нет" : L"None";
    EXPECT_EQ(THotKeyValue::Empty().ToString(), None);
    // Differs from Ctrl alone with the same key, which gives an empty text in the table above:
    // with Win among the modifiers a nameless key reads as the text for no hotkey.
    EXPECT_EQ(THotKeyValue::Create(MOD_WIN | MOD_CONTROL, 0xFF).ToString(), None) << "a Win combination whose key has no name";
}

TEST_F(HotKeyText, TheShortCutCodeAddsEachModifierOnce)
{
    // The modifiers' bits lie above the key's byte, so plain addition cannot disturb the key: the
    // first sum is 0x50DD, the second 0xA041.
    EXPECT_EQ(THotKeyValue::Create(MOD_CONTROL | MOD_WIN, 0xDD).ToShortCut(), 0x4000 + 0x1000 + 0xDD);
    EXPECT_EQ(THotKeyValue::Create(MOD_ALT | MOD_SHIFT, 'A').ToShortCut(), 0x8000 + 0x2000 + 'A');
    EXPECT_TRUE(THotKeyValue::Empty().IsEmpty());
    // Empty means no hotkey at all. A key without modifiers is not empty, although
    // HotKeyRules::IsUsable refuses it.
    EXPECT_FALSE(THotKeyValue::Create(0, 'A').IsEmpty());
}

// Shared by the handler and rule tests, which really register and press the two combinations. 0xDD
// and 0xDB are VK_OEM_6 and VK_OEM_4, the names that the dialog tests use for the same keys in
// their own local constants.
const THotKeyValue Wallpaper = THotKeyValue::Create(MOD_CONTROL | MOD_WIN, 0xDD);
const THotKeyValue Animations = THotKeyValue::Create(MOD_CONTROL | MOD_WIN, 0xDB);

// Whether the combination is free: only then can another window take it.
bool Free(THotKeyValue Value)
{
    // Windows refuses a combination that any window holds, even one of this process, so a trial
    // registration by a window of its own answers for the handler too. The id 1 belongs to the
    // probe's window and cannot clash with the handler's indexes. A successful trial is undone at
    // once, or the check itself would occupy the combination.
    TUtilityWindow Probe(nullptr);
    if (!RegisterHotKey(Probe.Handle(), 1, Value.fuModifiers, Value.uVirtKey)) return false;
    UnregisterHotKey(Probe.Handle(), 1);
    return true;
}

// WM_HOTKEY is posted to the window that holds the combination, so callers follow a press with
// WaitUntil instead of looking at the recorded events straight away.
void Press(THotKeyValue Value) { PressHotKey(Value.fuModifiers, Value.uVirtKey); }

// Gives each test a handler of its own, switched off, and keeps a list of what each of its three
// events reported, in order. Comparing whole lists catches repeated or surplus calls as well as
// missing ones.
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
        // SetOnEnabled above has already reported the present state, false, during the call.
        // Clearing the list lets each test begin with no entries and count only its own switching.
        Enabled.clear();
    }
    THotKeyHendler Handler;
    std::vector<bool> Enabled;
    std::vector<int> Changed, Pressed;
};

TEST_F(HotKeyHandler, SettingOnEnabledTellsTheStateAtOnceTheOtherEventsNothing)
{
    // A listener set here replaces the one from SetUp and must hear exactly one false, the state
    // of a handler that was never switched on. Setting the other two events in SetUp must have
    // left their lists empty.
    std::vector<bool> Heard;
    Handler.SetOnEnabled([&](TObject*, bool Value) { Heard.push_back(Value); });
    EXPECT_EQ(Heard, (std::vector<bool>{false}));
    EXPECT_TRUE(Changed.empty());
    EXPECT_TRUE(Pressed.empty());
}

TEST_F(HotKeyHandler, RegisteringWhileOffStoresButTouchesNothingUntilSwitchedOn)
{
    // While the handler is off, a registration is only remembered: OnChange fires and GetHotKey
    // returns the value, but no window exists and the combination stays free for others.
    Handler.RegisterHotKey(10, Wallpaper);
    EXPECT_EQ(Changed, (std::vector<int>{10}));
    EXPECT_EQ(Handler.GetHotKey(10), Wallpaper);
    // An index the handler does not know gives the empty value instead of an error, so callers can
    // ask without checking first.
    EXPECT_EQ(Handler.GetHotKey(20), THotKeyValue::Empty()) << "never registered";
    EXPECT_EQ(Handler.WindowHandle(), nullptr);
    EXPECT_TRUE(Free(Wallpaper));

    Handler.SetEnabled(true);
    // The second call changes nothing and must not report again: the list holds a single true.
    Handler.SetEnabled(true);
    EXPECT_EQ(Enabled, (std::vector<bool>{true}));
    EXPECT_NE(Handler.WindowHandle(), nullptr);
    EXPECT_FALSE(Free(Wallpaper)) << "registered with the system";

    // Saved before switching off, because the handler then destroys its window. IsWindow on the
    // old handle shows that it is really gone, not just forgotten.
    const HWND Window = Handler.WindowHandle();
    Handler.SetEnabled(false);
    EXPECT_EQ(Enabled, (std::vector<bool>{true, false}));
    EXPECT_TRUE(Free(Wallpaper));
    EXPECT_FALSE(IsWindow(Window));
    EXPECT_EQ(Handler.GetHotKey(10), Wallpaper) << "kept for the next switch on";
}

TEST_F(HotKeyHandler, SwitchedOnWithNothingItMakesTheWindowOnTheFirstRegistration)
{
    // Switching on is reported even with nothing to register, but the window is made only when a
    // first combination needs it. A caller must therefore accept a null WindowHandle from an
    // enabled handler.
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
    // The message's wParam carries the id given at registration, which is the handler's index.
    // SendMessageW runs the window procedure before it returns, so the result can be checked
    // without waiting. Index 99 was never registered and must be ignored.
    SendMessageW(Handler.WindowHandle(), WM_HOTKEY, 99, 0);
    EXPECT_TRUE(Pressed.empty());
    SendMessageW(Handler.WindowHandle(), WM_HOTKEY, 10, 0);
    EXPECT_EQ(Pressed, (std::vector<int>{10}));
}

TEST_F(HotKeyHandler, ARealKeyPressReachesOnHotKey)
{
    // Stored while off and registered by SetEnabled below, so the key presses also prove that
    // switching on passes both remembered combinations to Windows.
    Handler.RegisterHotKey(10, Wallpaper);
    Handler.RegisterHotKey(20, Animations);
    Handler.SetEnabled(true);
    Press(Wallpaper);
    // The first press is awaited before the second is made, so the order 10, 20 compared at the
    // end does not depend on how fast messages arrive. A timeout ends the test here, as the later
    // checks would mean nothing.
    ASSERT_TRUE(WaitUntil([&] { return !Pressed.empty(); }, 10000));
    Press(Animations);
    ASSERT_TRUE(WaitUntil([&] { return Pressed.size() == 2; }, 10000));
    EXPECT_EQ(Pressed, (std::vector<int>{10, 20}));
}

TEST_F(HotKeyHandler, ACombinationHeldElsewhereIsKeptAndNeverFires)
{
    int ElsewherePresses = 0;
    // Plays the other program: a window that counts the hotkey messages it gets and leaves
    // everything else to the default handling.
    TUtilityWindow Elsewhere([&](HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
        if (Msg == WM_HOTKEY) ++ElsewherePresses;
        return DefWindowProcW(Wnd, Msg, wParam, lParam);
    });
    // Must come before the handler asks, because Windows grants a combination to whoever registers
    // it first.
    ASSERT_TRUE(RegisterHotKey(Elsewhere.Handle(), 5, Animations.fuModifiers, Animations.uVirtKey));
    Handler.SetEnabled(true);
    Handler.RegisterHotKey(20, Animations);
    EXPECT_EQ(Changed, (std::vector<int>{20}));
    // The chosen value and Windows' consent are kept apart: GetHotKey returns the combination
    // although Registered says that it is not in force.
    EXPECT_EQ(Handler.GetHotKey(20), Animations);
    EXPECT_FALSE(Handler.Registered(20)) << "told as refused";
    Press(Animations);
    // Waiting until the other window has received the press shows that the keys were really
    // delivered. Without this, the empty list checked next could just mean that the press had not
    // arrived yet.
    ASSERT_TRUE(WaitUntil([&] { return ElsewherePresses > 0; }, 10000));
    EXPECT_TRUE(Pressed.empty());
    UnregisterHotKey(Elsewhere.Handle(), 5);
    // Given back by the other program, the combination is Windows' to give again.
    Handler.UnregisterHotKey(20);
    // Registering anew asks Windows a second time, and now the combination is free. Registered
    // then follows the switch: it turns false again when the handler is switched off.
    Handler.RegisterHotKey(20, Animations);
    EXPECT_TRUE(Handler.Registered(20));
    Handler.SetEnabled(false);
    EXPECT_FALSE(Handler.Registered(20));
}

TEST_F(HotKeyHandler, UnregisteringAnIndexFreesItsCombination)
{
    Handler.SetEnabled(true);
    Handler.RegisterHotKey(10, Wallpaper);
    Handler.UnregisterHotKey(10);
    EXPECT_TRUE(Free(Wallpaper));
    EXPECT_EQ(Handler.GetHotKey(10), THotKeyValue::Empty());
    // With its last combination gone the handler drops its window too, although it is still
    // switched on. The next registration would make a new one.
    EXPECT_EQ(Handler.WindowHandle(), nullptr);
}

TEST_F(HotKeyHandler, DestroyingItSwitchesOffAndFreesEverything)
{
    {
        // The inner block ends the handler's life before the combination is probed again. The
        // assertion inside it proves that the combination was taken, so its being free afterwards
        // is the destructor's work.
        THotKeyHendler Temporary;
        std::vector<bool> Heard;
        Temporary.RegisterHotKey(10, Wallpaper);
        Temporary.SetEnabled(true);
        Temporary.SetOnEnabled([&](TObject*, bool Value) { Heard.push_back(Value); });
        ASSERT_FALSE(Free(Wallpaper));
    }
    EXPECT_TRUE(Free(Wallpaper));
}

// Swapped in the dialog: each new combination is the other row's old one.
TEST_F(HotKeyHandler, TwoHotKeysSwapTheirCombinationsAndBothWork)
{
    Handler.SetEnabled(true);
    Handler.RegisterHotKey(10, Wallpaper);
    Handler.RegisterHotKey(20, Animations);
    // Apply takes the handler's indexes and, at the same positions, their new values; -1 means
    // that all were taken. Windows grants a combination only once, so index 10 cannot get
    // Animations while 20 still holds it: replacing row after row would fail here.
    EXPECT_EQ(HotKeyRules::Apply(Handler, {10, 20}, {Animations, Wallpaper}), -1);
    EXPECT_EQ(Handler.GetHotKey(10), Animations);
    EXPECT_EQ(Handler.GetHotKey(20), Wallpaper);
    EXPECT_TRUE(Handler.Registered(10));
    EXPECT_TRUE(Handler.Registered(20));
    Press(Animations);
    ASSERT_TRUE(WaitUntil([&] { return !Pressed.empty(); }, 10000));
    Press(Wallpaper);
    ASSERT_TRUE(WaitUntil([&] { return Pressed.size() == 2; }, 10000));
    // The presses were Animations, then Wallpaper. After the swap Animations belongs to 10, so the
    // order is 10, 20, the reverse of what the old assignment would give.
    EXPECT_EQ(Pressed, (std::vector<int>{10, 20}));
}

// A new combination that another program holds: nothing changes, and the working one stays ours.
TEST_F(HotKeyHandler, ACombinationRefusedWhenAppliedLeavesEveryRowAsItWas)
{
    const THotKeyValue CtrlAltF9 = THotKeyValue::Create(MOD_CONTROL | MOD_ALT, VK_F9);
    const THotKeyValue CtrlAltF10 = THotKeyValue::Create(MOD_CONTROL | MOD_ALT, VK_F10);
    // Holds Ctrl+Alt+F9 for the whole test, so that Windows refuses it to the handler. The window
    // needs no message handling, as nobody presses the keys.
    TUtilityWindow Elsewhere(nullptr);
    ASSERT_TRUE(RegisterHotKey(Elsewhere.Handle(), 5, CtrlAltF9.fuModifiers, CtrlAltF9.uVirtKey));
    Handler.SetEnabled(true);
    Handler.RegisterHotKey(10, Wallpaper);
    Handler.RegisterHotKey(20, Animations);
    // The other row changes as well, into the refused row's old combination.
    EXPECT_EQ(HotKeyRules::Apply(Handler, {10, 20}, {CtrlAltF9, Wallpaper}), 0);
    // The 0 returned is the refused row's position in the list, not the handler's index 10. The
    // second row had asked for Wallpaper, which was not free after all, so it must keep
    // Animations: either all rows change or none.
    EXPECT_EQ(Handler.GetHotKey(10), Wallpaper);
    EXPECT_EQ(Handler.GetHotKey(20), Animations);
    EXPECT_TRUE(Handler.Registered(10)) << "not given up to any program";
    EXPECT_TRUE(Handler.Registered(20));
    // Probed from outside as well, since the handler's own record could claim a registration that
    // Windows no longer has.
    EXPECT_FALSE(Free(Wallpaper));
    EXPECT_FALSE(Free(Animations));
    EXPECT_EQ(HotKeyRules::Apply(Handler, {10, 20}, {Wallpaper, CtrlAltF10}), -1) << "a free one takes";
    EXPECT_EQ(Handler.GetHotKey(20), CtrlAltF10);
    // The second row moved to Ctrl+Alt+F10 this time, and its old combination must have been
    // handed back, not kept beside the new one.
    EXPECT_TRUE(Free(Animations));
    UnregisterHotKey(Elsewhere.Handle(), 5);
}

// Shift alone does not count as a modifier here, because it belongs to ordinary typing: Shift+A
// would take the capital A from every program. Ctrl+Shift+Home passes because of its Ctrl.
TEST(HotKeyRules, OnlyAKeyWithCtrlAltOrWinMayBeAHotKeyForTheWholeDesktop)
{
    struct TCase {
        WORD Modifiers, Key;
        bool Usable;
    };
    // The cases that fail despite Ctrl or Alt each break another rule: the key is zero, is itself
    // a modifier, or does not fit in one byte, as 0x1FF, or a bit outside the known modifiers is
    // set. The values may come from the registry, so any 16-bit number can turn up in either half.
    const TCase Cases[] = {
        {MOD_CONTROL | MOD_WIN, VK_OEM_6, true},
        {MOD_ALT, VK_F9, true},
        {MOD_WIN, 'A', true},
        {MOD_CONTROL | MOD_SHIFT, VK_HOME, true},
        {0, 'F', false},
        {MOD_SHIFT, 'A', false},
        {0, VK_RETURN, false},
        {MOD_CONTROL | MOD_ALT, 0, false},             // no key
        {MOD_CONTROL | MOD_ALT, VK_CONTROL, false},    // a modifier as its own key
        {MOD_CONTROL | 0x10, 'A', false},              // modifier bits Windows does not have
        {0xFFFF, 0xFFFF, false},
        {MOD_CONTROL, 0x1FF, false},                   // no virtual key
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(HotKeyRules::IsUsable(THotKeyValue::Create(Case.Modifiers, Case.Key)), Case.Usable) << Case.Modifiers << "/" << Case.Key;
}

TEST(HotKeyRules, TheDialogRefusesAPlainKeyAndTheSameCombinationTwice)
{
    using namespace HotKeyRules;
    const THotKeyValue F = THotKeyValue::Create(0, 'F'), Off = THotKeyValue::Empty();
    // The second argument of Check is the set now in force, in the same row order. It decides
    // which of two equal rows is to blame; the result has one verdict for each row.
    const std::vector<THotKeyValue> InForce{Wallpaper, Animations};
    EXPECT_EQ(Check({Wallpaper, Animations}, InForce), (std::vector<TRefusal>{hrNone, hrNone}));
    EXPECT_EQ(Check({Animations, Wallpaper}, InForce), (std::vector<TRefusal>{hrNone, hrNone})) << "swapped";
    EXPECT_EQ(Check({F, Animations}, InForce), (std::vector<TRefusal>{hrNeedsModifier, hrNone}));
    EXPECT_EQ(Check({Wallpaper, THotKeyValue::Create(MOD_SHIFT, 'A')}, InForce), (std::vector<TRefusal>{hrNone, hrNeedsModifier}));
    // Both rows hold Wallpaper. Compared with the set in force, row 0 is unchanged and row 1
    // changed from Animations, so row 1 is refused. The next line is the mirror image: row 0
    // changed to Animations and gets the blame.
    EXPECT_EQ(Check({Wallpaper, Wallpaper}, InForce), (std::vector<TRefusal>{hrNone, hrSameAsOther})) << "on the row that changed";
    EXPECT_EQ(Check({Animations, Animations}, InForce), (std::vector<TRefusal>{hrSameAsOther, hrNone})) << "on the row that changed";
    // Two empty rows are equal but do not collide, so a user may switch off any number of hotkeys.
    EXPECT_EQ(Check({Off, Off}, InForce), (std::vector<TRefusal>{hrNone, hrNone})) << "both switched off";
    // With more rows every pair is compared, the new row being the one that changed.
    const THotKeyValue CtrlAltD = THotKeyValue::Create(MOD_CONTROL | MOD_ALT, 'D');
    const std::vector<THotKeyValue> ThreeInForce{Wallpaper, Animations, Off};
    EXPECT_EQ(Check({Wallpaper, Animations, Animations}, ThreeInForce), (std::vector<TRefusal>{hrNone, hrNone, hrSameAsOther}));
    EXPECT_EQ(Check({Wallpaper, Animations, CtrlAltD}, ThreeInForce), (std::vector<TRefusal>{hrNone, hrNone, hrNone}));
    EXPECT_EQ(Check({CtrlAltD, Animations, CtrlAltD}, {Wallpaper, Animations, CtrlAltD}), (std::vector<TRefusal>{hrSameAsOther, hrNone, hrNone}))
        << "on the row that changed";
}

} // namespace

namespace {

// The two kinds of bad data are treated differently. A missing value, or one of the wrong type or
// size, gives the default; a proper DWORD that makes no usable hotkey switches it off, so a
// damaged entry cannot capture a plain key such as Enter.
TEST(HotKeySettings, StoredAsModifiersAndKeyAndReadOnlyAsAProperNumber)
{
    const THotKeyValue Default = THotKeyValue::Create(MOD_CONTROL | MOD_WIN, VK_OEM_6);
    // The modifiers fill the upper 16 bits and the virtual key the lower: Alt+F9 is 1 << 16 |
    // 0x78, or 0x00010078.
    const DWORD AltF9 = MOD_ALT << 16 | VK_F9, Zero = 0;
    // The same number in eight bytes. Only its registry type differs, so the case shows that the
    // type is checked and not just the value.
    const ULONGLONG Wide = AltF9;
    const DWORD PlainEnter = VK_RETURN, ShiftA = MOD_SHIFT << 16 | 'A', NoKey = (MOD_CONTROL | MOD_ALT) << 16,
                UnknownBits = (MOD_CONTROL | 0x20) << 16 | 'A', AllBits = 0xFFFFFFFF;
    struct TCase {
        const char* What;
        DWORD Type;
        const void* Data;
        DWORD Size; // 0 with no data: the value is missing
        THotKeyValue Read;
    };
    const TCase Cases[] = {
        {"missing: the design's", REG_DWORD, nullptr, 0, Default},
        {"Alt+F9", REG_DWORD, &AltF9, 4, THotKeyValue::Create(MOD_ALT, VK_F9)},
        {"0: switched off", REG_DWORD, &Zero, 4, THotKeyValue::Empty()},
        {"text", REG_SZ, L"1", 4, Default},
        {"a short number", REG_DWORD, &AltF9, 2, Default},
        {"a 64-bit number", REG_QWORD, &Wide, 8, Default},
        {"a plain Enter: off", REG_DWORD, &PlainEnter, 4, THotKeyValue::Empty()},
        {"Shift+A: off", REG_DWORD, &ShiftA, 4, THotKeyValue::Empty()},
        {"Ctrl+Alt with no key: off", REG_DWORD, &NoKey, 4, THotKeyValue::Empty()},
        {"unknown modifier bits: off", REG_DWORD, &UnknownBits, 4, THotKeyValue::Empty()},
        {"all bits: off", REG_DWORD, &AllBits, 4, THotKeyValue::Empty()},
    };
    const wchar_t* Name = L"HotKeyTestValue";
    for (const TCase& Case : Cases) {
        // Removed before each case, so that no case can read what the one before it wrote.
        // Deleting a value that is not there merely fails, and the result is ignored. For the case
        // without data nothing is written afterwards, which makes the value missing.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, HotKeySettings::Key, Name);
        if (Case.Data) RegSetKeyValueW(HKEY_CURRENT_USER, HotKeySettings::Key, Name, Case.Type, Case.Data, Case.Size);
        EXPECT_EQ(HotKeySettings::Read(Name, Default), Case.Read) << Case.What;
    }
    ASSERT_TRUE(HotKeySettings::Write(Name, THotKeyValue::Create(MOD_SHIFT | MOD_WIN, 'K')));
    DWORD Stored = 0, Size = sizeof(Stored), Type = 0;
    // RRF_RT_ANY accepts every type, so that a wrong type written by Write shows in the comparison
    // below instead of as a failed read.
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, HotKeySettings::Key, Name, RRF_RT_ANY, &Type, &Stored, &Size), ERROR_SUCCESS);
    EXPECT_EQ(Type, DWORD{REG_DWORD});
    // Shift is 4 and Win is 8, so the number is 0xC << 16 | 0x4B, or 0x000C004B.
    EXPECT_EQ(Stored, DWORD{(MOD_SHIFT | MOD_WIN) << 16 | 'K'});
    // The value lies under the program's real settings key of the current user and must not stay
    // there.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, HotKeySettings::Key, Name);
}

// The hotkey control packs the key into the low byte and its flags into the high byte, so Ctrl
// with VK_OEM_6 is 0x02DD. Its bits are not those of RegisterHotKey: Shift is 1 and Alt 4 in the
// control, but 4 and 1 in the MOD_ values. A plain cast would swap the two. The control has no
// flag for Win, hence the separate box.
TEST(HotKeyDialog, TheHotKeyControlsFlagsAndTheWinBoxMakeTheCombination)
{
    struct TCase {
        WORD Control;
        bool Win;
        THotKeyValue Value;
    };
    const TCase Cases[] = {
        {MAKEWORD(VK_OEM_6, HOTKEYF_CONTROL), true, THotKeyValue::Create(MOD_CONTROL | MOD_WIN, VK_OEM_6)},
        {MAKEWORD('K', HOTKEYF_SHIFT | HOTKEYF_ALT), false, THotKeyValue::Create(MOD_SHIFT | MOD_ALT, 'K')},
        {MAKEWORD(VK_F9, 0), false, THotKeyValue::Create(0, VK_F9)},
        // The grey Home, not the keypad's 7: the control names the key by the extended flag.
        {MAKEWORD(VK_HOME, HOTKEYF_CONTROL | HOTKEYF_EXT), false, THotKeyValue::Create(MOD_CONTROL, VK_HOME)},
        {MAKEWORD(VK_DELETE, HOTKEYF_ALT | HOTKEYF_EXT), true, THotKeyValue::Create(MOD_ALT | MOD_WIN, VK_DELETE)},
    };
    for (const TCase& Case : Cases) {
        EXPECT_EQ(THotKeyDialog::FromControl(Case.Control, Case.Win), Case.Value);
        // The way back must give the control's word exactly. The value has no room for the
        // extended flag, so ToControl has to derive it from the key, as for Home and Delete here.
        EXPECT_EQ(THotKeyDialog::ToControl(Case.Value), Case.Control) << "the Win key lives in its own box";
    }
    // Without a key neither Ctrl nor a ticked Win box makes a hotkey; the result is the empty
    // value, not a value with modifiers alone.
    EXPECT_TRUE(THotKeyDialog::FromControl(MAKEWORD(0, HOTKEYF_CONTROL), true).IsEmpty()) << "modifiers without a key";
}

} // namespace

namespace {

// Dialogs of all programs share the class #32770, so each window's process is compared before it
// is counted.
int CountProcessDialogs()
{
    int Count = 0;
    // Each search starts behind the window found last, and the loop ends when FindWindowExW
    // returns null.
    for (HWND Window = nullptr; (Window = FindWindowExW(nullptr, Window, L"#32770", nullptr));) {
        DWORD Owner = 0;
        GetWindowThreadProcessId(Window, &Owner);
        Count += Owner == GetCurrentProcessId();
    }
    return Count;
}

// Shows a row of the dialog's list in its editor, as a click on the row does.
void SelectRow(HWND Dialog, int Row)
{
    LVITEMW Item{};
    // The mask names the bits to change and the state gives their new values; both are the same
    // here, so the row becomes selected and focused.
    Item.stateMask = Item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendDlgItemMessageW(Dialog, IDC_LIST, LVM_SETITEMSTATE, Row, reinterpret_cast<LPARAM>(&Item));
}

// Reads the state line of the row that the editor shows now, so callers select the row first.
std::wstring RowState(HWND Dialog)
{
    wchar_t Text[256] = {};
    GetDlgItemTextW(Dialog, IDC_ROW_STATE, Text, 256);
    return Text;
}

// The wallpaper's row and the animations', named as the flyout names them.
std::vector<THotKeyRow> Named(std::vector<THotKeyRow> Rows)
{
    for (size_t Row = 0; Row < Rows.size(); ++Row) {
        // Row 0 gets text 3 and any later row text 7, so the function suits lists of two rows.
        Rows[Row].Caption = TLang::GetString(Row == 0 ? 3 : 7);
        // The ampersand marks a menu's access key. The dialog's row captions and the expected
        // names are plain text.
        std::erase(Rows[Row].Caption, L'&');
    }
    return Rows;
}

// Every switch's row, as the program lists them when the user has chosen nothing.
std::vector<THotKeyRow> EveryRow()
{
    // The rows keep the order of Switches::All(). Tests and drivers use the Policies::ps constants
    // as row numbers, so both orders have to agree.
    std::vector<THotKeyRow> Rows;
    for (const Switches::TSwitchInfo& Info : Switches::All()) {
        const THotKeyValue Default = Choices::DefaultHotKey(Info.Switch);
        std::wstring Caption = TLang::GetString(Info.TextId);
        std::erase(Caption, L'&');
        Rows.push_back({Default, Default, true, false, Caption, Info.ShownByDefault, Info.ShownByDefault});
    }
    return Rows;
}

// Photographs the dialog from inside its own loop, after reading its texts, then presses Cancel.
std::wstring DialogShotPath;
// A timer procedure gets no pointer of the caller's choosing, so what it finds goes to the test
// through variables like these.
bool DialogShotSaved = false;
std::wstring DialogTitle, DialogState;
bool SecondDialogRefused = false;
// Wine shows what the last controls painted a little later: a picture waits until the last
// button shows more than its background, for at most a hundred ticks.
bool ReadyForAPicture(HWND Dialog)
{
    // Kept between timer ticks. At the hundredth attempt the function says yes whatever the
    // picture shows, so a button that never paints cannot keep the dialog open for ever.
    static int Ticks = 0;
    // The top left pixel stands for the background: if every pixel has its colour, nothing has
    // been drawn on the button yet. An empty capture counts as not ready too.
    const TScreenPixels Last = CaptureWindow(GetDlgItem(Dialog, IDCANCEL));
    if (++Ticks < 100 && (Last.Pixels.empty() || Last.Count(Last.At(0, 0)) == Last.Pixels.size())) return false;
    // Starts the next dialog with a full allowance of ticks.
    Ticks = 0;
    return true;
}

// Whether the list shows its rows: more of it than its background's colour.
bool ListPainted(HWND Dialog)
{
    const TScreenPixels List = CaptureWindow(GetDlgItem(Dialog, IDC_LIST));
    // A pixel near the bottom edge, halfway across, gives the background colour. Below nine tenths
    // of that colour the rows count as painted: of 60000 pixels fewer than 54000 may have it. The
    // emptiness check comes first, as there is no pixel to sample in an empty capture.
    return !List.Pixels.empty() && List.Count(List.At(List.Width / 2, List.Height - 3)) < List.Pixels.size() * 9 / 10;
}

// Works in two steps on separate ticks. The first waits for the buttons, reads the title, selects
// the dark mode row and repaints; the second waits for the list, takes the picture, tries a second
// opening and cancels. Returning in between gives the dialog's loop time to bring the new drawing
// to the screen.
void CALLBACK ShootOpenDialog(HWND, UINT, UINT_PTR Timer, DWORD)
{
    static bool Selected = false;
    static int Ticks = 0;
    HWND Dialog = FindWindowW(L"#32770", nullptr);
    // The timer may fire before the dialog is shown. Returning leaves it running, so the next tick
    // tries again.
    if (!Dialog || !IsWindowVisible(Dialog)) return;
    if (!Selected) {
        if (!ReadyForAPicture(Dialog)) return;
        wchar_t Text[256] = {};
        GetWindowTextW(Dialog, Text, 256);
        DialogTitle = Text;
        SelectRow(Dialog, Policies::psDarkMode);
        DialogState = RowState(Dialog);
        RedrawWindow(Dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
        Selected = true;
        return;
    }
    // As the buttons, the list's rows reach the screen a little later, for at most a hundred ticks.
    if (!ListPainted(Dialog) && ++Ticks < 100) return;
    // A thread timer has no window, so it is stopped with null and the id the procedure received.
    // Stopping it before the remaining work keeps another tick from starting that work twice.
    KillTimer(nullptr, Timer);
    // Both statics are put back, so a later opening starts again with the first step.
    Selected = false;
    Ticks = 0;
    DialogShotSaved = SaveWindowScreenshot(Dialog, DialogShotPath);
    // Asked again from the tray menu while it is open: no second dialog.
    const int Before = CountProcessDialogs();
    // Open is asked first on purpose: if it were false, Execute would show a real second dialog
    // with no timer left to close it. The count of windows confirms that the refusal did not leave
    // one behind.
    SecondDialogRefused = THotKeyDialog::Open() && !THotKeyDialog::Execute(nullptr, {}, {}, nullptr) && CountProcessDialogs() == Before;
    // Posted, not sent, so that this procedure has returned before the dialog begins to close.
    PostMessageW(Dialog, WM_COMMAND, IDCANCEL, 0);
}

TEST(HotKeyDialog, ScreenshotInTheUsersLanguageOneAtATimeAndCancelChangesNothing)
{
    InitializeLanguage();
    const std::wstring Folder = ScreenshotFolder();
    const std::wstring Lang = ShownLanguageTag();
    HDC Screen = GetDC(nullptr);
    // Part of the file name together with the language, so runs at different resolutions or in
    // different languages do not overwrite each other's pictures.
    const int Dpi = GetDeviceCaps(Screen, LOGPIXELSY);
    ReleaseDC(nullptr, Screen);
    DialogShotPath = Folder + L"\\hotkeys-" + Lang + L"-" + std::to_wstring(Dpi) + L".png";
    const std::vector<THotKeyRow> Rows = EveryRow();
    // Must be armed before Execute, which blocks. A timer without a window posts to this thread,
    // so the dialog's loop calls the procedure.
    SetTimer(nullptr, 0, 50, &ShootOpenDialog);
    bool Applied = false;
    // The last argument is called on OK with the chosen values and returns -1 when all are taken,
    // otherwise the row that was refused. After Cancel it must not have been called.
    EXPECT_FALSE(THotKeyDialog::Execute(nullptr, {1000, 700}, Rows, [&](const auto&, const auto&, const auto&) {
        Applied = true;
        return -1;
    })) << "Cancel";
    EXPECT_FALSE(Applied);
    EXPECT_TRUE(DialogShotSaved);
    EXPECT_TRUE(SecondDialogRefused);
    EXPECT_FALSE(THotKeyDialog::Open());
    EXPECT_EQ(DialogTitle, TLang::GetString(401));
    EXPECT_EQ(DialogState, TLang::GetString(408)) << "a switch without a hotkey says so";
    std::printf("screenshot: %ls\n", DialogShotPath.c_str());
}

// A child window's client area in the window's own pixels, inset by Inset on every side.
RECT ClientAreaInWindow(HWND Child, int Inset)
{
    RECT Window{}, Client{};
    GetWindowRect(Child, &Window);
    GetClientRect(Child, &Client);
    // A RECT is two points in memory, so both corners are converted from client to screen
    // coordinates at once. Subtracting the window's corner then gives positions within a capture
    // of the whole window: a client area starting at 102 on screen in a window at 100 begins at 2,
    // or at 5 with an inset of 3.
    MapWindowPoints(Child, nullptr, reinterpret_cast<POINT*>(&Client), 2);
    OffsetRect(&Client, -Window.left, -Window.top);
    InflateRect(&Client, -Inset, -Inset);
    return Client;
}

// Every text of an open dialog that falls short, named.
std::wstring DialogTextShortFalls(HWND Dialog)
{
    // Inside a push button's frame and a field's edge.
    HDC Screen = GetDC(nullptr);
    // Three pixels at 96 dpi, scaled with the resolution: six at 192. Without this margin the
    // lines of a frame would be measured as if they were text.
    const int Inset = MulDiv(3, GetDeviceCaps(Screen, LOGPIXELSY), 96);
    ReleaseDC(nullptr, Screen);
    RedrawWindow(Dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    // Wine shows what was painted a little later: the last button's caption shows last.
    HWND Last = GetDlgItem(Dialog, IDCANCEL);
    // A contrast ratio of 1 means one uniform colour, so anything above it shows that the caption
    // has reached the screen.
    WaitUntil([&] { return MeasureTextContrast(CaptureWindow(Last), ClientAreaInWindow(Last, Inset)).Ratio > 1; }, 10000);
    std::wstring ShortFalls;
    for (HWND Child = GetWindow(Dialog, GW_CHILD); Child; Child = GetWindow(Child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(Child)) continue;
        wchar_t Class[64] = {}, Text[256] = {};
        GetClassNameW(Child, Class, 64);
        GetWindowTextW(Child, Text, 256);
        std::wstring Name = Text;
        RECT Area = ClientAreaInWindow(Child, 0);
        if (_wcsicmp(Class, L"Button") == 0) {
            // A check box is measured in its caption's area alone, because the contrast of its
            // mark would mix with the text's. A push button is measured inside its frame.
            const LONG_PTR Kind = GetWindowLongPtrW(Child, GWL_STYLE) & BS_TYPEMASK;
            Area = Kind == BS_CHECKBOX || Kind == BS_AUTOCHECKBOX ? CaptionArea(Child) : ClientAreaInWindow(Child, Inset);
        } else if (_wcsicmp(Class, HOTKEY_CLASSW) == 0) {
            // A hotkey control has no window text, so the report names it after the control before
            // it in the window order, its label. Reordering the dialog's controls would change
            // these names.
            GetWindowTextW(GetWindow(Child, GW_HWNDPREV), Text, 256);
            Name = std::wstring(L"the field of ") + Text;
            Area = ClientAreaInWindow(Child, Inset);
        } else if (Name.empty()) {
            continue;
        }
        if (!IsWindowEnabled(Child)) Name += L" (greyed)";
        ShortFalls += ControlTextShortFall(Name, Child, Area);
    }
    return ShortFalls;
}

// Measures the open dialog in Windows' default colours and in its two high-contrast themes, each
// chosen while the dialog is open, from inside its loop; then cancels it.
std::vector<std::pair<std::string, std::wstring>> SchemeShortFalls;
// All three schemes are measured within one tick. An entry is added even when nothing falls short,
// so the three entries the test asks for prove that the procedure ran to its end.
void CALLBACK MeasureOpenDialog(HWND, UINT, UINT_PTR Timer, DWORD)
{
    HWND Dialog = FindWindowW(L"#32770", nullptr);
    if (!Dialog || !IsWindowVisible(Dialog) || !ReadyForAPicture(Dialog)) return;
    KillTimer(nullptr, Timer);
    struct TScheme {
        const char* Name;
        const wchar_t* File;
        const TColourScheme& Colours;
    };
    const TScheme Schemes[] = {{"Windows' default colours", L"light", Windows10Colours()},
                               {"high contrast black", L"highcontrast-black", HighContrastBlackColours()},
                               {"high contrast white", L"highcontrast-white", HighContrastWhiteColours()}};
    for (const TScheme& Scheme : Schemes) {
        // Created while the dialog is already open, so the dialog has to take up the new colours
        // by itself instead of finding them when it opens.
        TSystemColours Colours(Scheme.Colours);
        SchemeShortFalls.emplace_back(Scheme.Name, DialogTextShortFalls(Dialog));
        SaveWindowScreenshot(Dialog, ScreenshotFolder() + L"\\hotkeys-contrast-" + Scheme.File + L".png");
    }
    PostMessageW(Dialog, WM_COMMAND, IDCANCEL, 0);
}

// Every text of the dialog, measured from the screen, reads at 4.5:1 against what it is drawn on
// (3:1 greyed) in every colour scheme the user chooses while it is open; the second row is
// switched off, so that its field and box show greyed.
TEST(HotKeyDialog, EveryTextReadsAgainstWhatItIsDrawnOnInEachColourScheme)
{
    InitializeLanguage();
    const THotKeyValue Wallpaper = THotKeyValue::Create(MOD_CONTROL | MOD_WIN, VK_OEM_6);
    // The first row is a working hotkey; the second has an empty value, which makes the dialog
    // show it as switched off.
    const std::vector<THotKeyRow> Rows = Named({{Wallpaper, Wallpaper, true}, {THotKeyValue::Empty(), Wallpaper, false}});
    SchemeShortFalls.clear();
    SetTimer(nullptr, 0, 50, &MeasureOpenDialog);
    THotKeyDialog::Execute(nullptr, {1000, 700}, Rows, [](const auto&, const auto&, const auto&) { return -1; });
    ASSERT_EQ(SchemeShortFalls.size(), 3u);
    for (const auto& [Scheme, ShortFalls] : SchemeShortFalls) EXPECT_TRUE(ShortFalls.empty()) << Scheme << ":\n" << ShortFalls;
}

} // namespace

namespace {

// Drives the open dialog from inside its own loop: OK with a plain key, then with the other row's
// combination, then with one the Apply refuses; reads each row's state line after each, then
// presses Cancel.
struct TRefusalDriver {
    static inline std::vector<std::wstring> States;
    static inline bool StayedOpen = true;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR Timer, DWORD)
    {
        HWND Dialog = FindWindowW(L"#32770", nullptr);
        if (!Dialog || !IsWindowVisible(Dialog)) return;
        KillTimer(nullptr, Timer);
        // Enters a combination in row 0, presses OK and records the state lines of both rows, so
        // each round adds two entries. OK is sent, not posted: the dialog has finished checking
        // when the call returns, and the refusal can be read at once.
        auto Choose = [&](WORD Control, bool Win) {
            // Needed in every round, because the one before ended with row 1 in the editor.
            SelectRow(Dialog, 0);
            SendDlgItemMessageW(Dialog, IDC_ROW_KEY, HKM_SETHOTKEY, Control, 0);
            CheckDlgButton(Dialog, IDC_ROW_WIN, Win ? BST_CHECKED : BST_UNCHECKED);
            SendMessageW(Dialog, WM_COMMAND, IDOK, 0);
            // Stays false once any of the rounds has closed the dialog.
            StayedOpen = StayedOpen && IsWindow(Dialog);
            // The row refused is the one the editor shows; the other says what it said.
            States.push_back(RowState(Dialog));
            SelectRow(Dialog, 1);
            States.push_back(RowState(Dialog));
        };
        Choose(MAKEWORD('F', 0), false);
        // Together with the Win box this is Ctrl+Win and VK_OEM_4, the combination that row 1
        // already has.
        Choose(MAKEWORD(VK_OEM_4, HOTKEYF_CONTROL), true);
        // Breaks no rule of the dialog, so it is the only round that reaches the callback, which
        // then refuses it.
        Choose(MAKEWORD(VK_F9, HOTKEYF_CONTROL | HOTKEYF_ALT), false);
        PostMessageW(Dialog, WM_COMMAND, IDCANCEL, 0);
    }
};

TEST(HotKeyDialog, OKKeepsTheDialogOpenOnARowThatCannotBeTakenAndSaysWhy)
{
    InitializeLanguage();
    const THotKeyValue Wallpaper = THotKeyValue::Create(MOD_CONTROL | MOD_WIN, VK_OEM_6);
    const THotKeyValue Animations = THotKeyValue::Create(MOD_CONTROL | MOD_WIN, VK_OEM_4);
    const std::vector<THotKeyRow> Rows = Named({{Wallpaper, Wallpaper, true}, {Animations, Animations, true}});
    std::vector<std::vector<THotKeyValue>> Applied;
    TRefusalDriver::States.clear();
    SetTimer(nullptr, 0, 50, &TRefusalDriver::Tick);
    EXPECT_FALSE(THotKeyDialog::Execute(nullptr, {1000, 700}, Rows, [&](const std::vector<THotKeyValue>& Chosen, const auto&, const auto&) {
        Applied.push_back(Chosen);
        return 0; // Windows refused the wallpaper's
    }));
    EXPECT_TRUE(TRefusalDriver::StayedOpen);
    const std::wstring Granted = TLang::GetString(406);
    // Three rounds of two lines, row 0 before row 1: a plain key, the other row's combination,
    // then Windows' refusal. Row 1 keeps the text for a granted hotkey throughout.
    EXPECT_EQ(TRefusalDriver::States, (std::vector<std::wstring>{TLang::GetString(412), Granted, // a plain key: nothing applied
                                                                  TLang::GetString(413), Granted, // the other row's: nothing applied
                                                                  TLang::GetString(407), Granted}));
    // One call for three presses of OK: the first two rounds failed the dialog's own check. The
    // values handed over hold every row, the unchanged one as well.
    ASSERT_EQ(Applied.size(), 1u) << "only a pair that may be taken reaches Windows";
    EXPECT_EQ(Applied[0][0], THotKeyValue::Create(MOD_CONTROL | MOD_ALT, VK_F9));
    EXPECT_EQ(Applied[0][1], Animations);
}

// Drives the open dialog with every switch: gives dark mode, which has no hotkey, the wallpaper's
// combination (refused), then a free one; ticks transparency for the flyout; OK. Then reads what
// Default does to the ticks, in a second opening.
struct TNewSwitchDriver {
    static inline bool EmptyFieldOffered = false, StayedOpenOnIt = false;
    static inline std::wstring Refusal;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR Timer, DWORD)
    {
        HWND Dialog = FindWindowW(L"#32770", nullptr);
        if (!Dialog || !IsWindowVisible(Dialog)) return;
        KillTimer(nullptr, Timer);
        SelectRow(Dialog, Policies::psDarkMode);
        // A click toggles the box and notifies the dialog as a user's click would. CheckDlgButton
        // would only change the mark, and the field would not become enabled.
        SendMessageW(GetDlgItem(Dialog, IDC_ROW_OFF), BM_CLICK, 0, 0);
        // Three conditions together: the field accepts input, "Off" is no longer ticked, and the
        // field holds no key, so no combination was made up for the user.
        EmptyFieldOffered = IsWindowEnabled(GetDlgItem(Dialog, IDC_ROW_KEY)) && IsDlgButtonChecked(Dialog, IDC_ROW_OFF) == BST_UNCHECKED &&
                            SendDlgItemMessageW(Dialog, IDC_ROW_KEY, HKM_GETHOTKEY, 0, 0) == 0;
        SendDlgItemMessageW(Dialog, IDC_ROW_KEY, HKM_SETHOTKEY, MAKEWORD(VK_OEM_6, HOTKEYF_CONTROL), 0);
        SendMessageW(GetDlgItem(Dialog, IDC_ROW_WIN), BM_CLICK, 0, 0);
        SendMessageW(Dialog, WM_COMMAND, IDOK, 0);
        // Searching from -1 gives the first selected row. After the refusal this must still be the
        // dark mode row, so the user sees the text about the row at fault.
        const auto Selected = static_cast<int>(SendDlgItemMessageW(Dialog, IDC_LIST, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        StayedOpenOnIt = IsWindow(Dialog) && Selected == Policies::psDarkMode;
        Refusal = RowState(Dialog);
        // The Win box stays ticked.
        SendDlgItemMessageW(Dialog, IDC_ROW_KEY, HKM_SETHOTKEY, MAKEWORD('D', HOTKEYF_CONTROL | HOTKEYF_ALT), 0);
        LVITEMW Tick{};
        Tick.stateMask = LVIS_STATEIMAGEMASK;
        // In a list with check boxes, state image 2 is the ticked box and 1 the empty one. The
        // mask limits the change to the image, so the selection stays where it is.
        Tick.state = INDEXTOSTATEIMAGEMASK(2);
        SendDlgItemMessageW(Dialog, IDC_LIST, LVM_SETITEMSTATE, Policies::psTransparency, reinterpret_cast<LPARAM>(&Tick));
        // Nothing is refused this time, so OK closes the dialog. Posting lets the procedure return
        // first.
        PostMessageW(Dialog, WM_COMMAND, IDOK, 0);
    }
    // Presses Default and OK without touching a row, so what the callback then receives is the
    // work of Default alone.
    static void CALLBACK Defaults(HWND, UINT, UINT_PTR Timer, DWORD)
    {
        HWND Dialog = FindWindowW(L"#32770", nullptr);
        if (!Dialog || !IsWindowVisible(Dialog)) return;
        KillTimer(nullptr, Timer);
        SendMessageW(Dialog, WM_COMMAND, IDC_DEFAULT, 0);
        PostMessageW(Dialog, WM_COMMAND, IDOK, 0);
    }
};

// A switch beyond the design's gets a hotkey by today's rules: an empty field once "Off" is
// unticked, another switch's combination refused; the ticks say which rows show, and Default
// brings back the design's rows and hotkeys.
TEST(HotKeyDialog, AnySwitchTakesAHotKeyAndItsTickChoosesTheRow)
{
    InitializeLanguage();
    std::vector<THotKeyRow> Rows = EveryRow();
    std::vector<THotKeyValue> Chosen;
    std::vector<bool> Shown;
    auto Apply = [&](const std::vector<THotKeyValue>& Values, const auto&, const std::vector<bool>& Ticked) {
        Chosen = Values;
        Shown = Ticked;
        return -1;
    };
    SetTimer(nullptr, 0, 50, &TNewSwitchDriver::Tick);
    // Execute returns true once OK was accepted. The same callback serves both openings, and the
    // second one overwrites what the first recorded.
    EXPECT_TRUE(THotKeyDialog::Execute(nullptr, {1000, 700}, Rows, Apply));
    EXPECT_TRUE(TNewSwitchDriver::EmptyFieldOffered) << "unticking Off offers an empty field";
    EXPECT_TRUE(TNewSwitchDriver::StayedOpenOnIt);
    EXPECT_EQ(TNewSwitchDriver::Refusal, TLang::GetString(413));
    // Guards the indexing in the loop below, since a shorter result would be read past its end.
    ASSERT_EQ(Chosen.size(), Rows.size());
    for (size_t Row = 0; Row < Rows.size(); ++Row) {
        // Only the dark mode row changed. Its field got Ctrl+Alt+D while the Win box was still
        // ticked from the refused attempt, so the value includes Win.
        const THotKeyValue Expected = Row == Policies::psDarkMode ? THotKeyValue::Create(MOD_CONTROL | MOD_ALT | MOD_WIN, 'D') : Rows[Row].Value;
        EXPECT_EQ(Chosen[Row], Expected) << Row;
        // The rows before dark mode are the ones shown by default; transparency is the one ticked
        // by the driver. Giving dark mode a hotkey must not tick its row.
        EXPECT_EQ(Shown[Row], Row < Policies::psDarkMode || Row == Policies::psTransparency) << Row;
    }

    // Every row is ticked and dark mode has a hotkey before the second opening, so Default has
    // something to undo in both respects.
    for (THotKeyRow& Row : Rows) Row.Shown = true;
    Rows[Policies::psDarkMode].Value = THotKeyValue::Create(MOD_CONTROL | MOD_ALT, 'D');
    SetTimer(nullptr, 0, 50, &TNewSwitchDriver::Defaults);
    EXPECT_TRUE(THotKeyDialog::Execute(nullptr, {1000, 700}, Rows, Apply));
    for (size_t Row = 0; Row < Rows.size(); ++Row) {
        EXPECT_EQ(Shown[Row], Row < Policies::psDarkMode) << "the design's rows again: " << Row;
        EXPECT_EQ(Chosen[Row], Rows[Row].Default) << Row;
    }
}

// Reads the open dialog with the wallpaper's row held by a policy, presses Default, then OK.
struct TManagedRowDriver {
    // Each flag starts as the opposite of what the test expects, so the test fails if the timer
    // procedure never runs.
    static inline bool KeyEnabled = true, WinEnabled = true, OffEnabled = true, OtherRowEnabled = false;
    static inline std::wstring State, KeyAfterDefault;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR Timer, DWORD)
    {
        HWND Dialog = FindWindowW(L"#32770", nullptr);
        if (!Dialog || !IsWindowVisible(Dialog)) return;
        KillTimer(nullptr, Timer);
        // Read before any row is selected: the dialog must open with the first row, the held one,
        // in its editor.
        KeyEnabled = IsWindowEnabled(GetDlgItem(Dialog, IDC_ROW_KEY));
        WinEnabled = IsWindowEnabled(GetDlgItem(Dialog, IDC_ROW_WIN));
        OffEnabled = IsWindowEnabled(GetDlgItem(Dialog, IDC_ROW_OFF));
        State = RowState(Dialog);
        // Sent while the held row is still in the editor, so the field read next shows whether
        // Default changed it.
        SendMessageW(Dialog, WM_COMMAND, IDC_DEFAULT, 0);
        KeyAfterDefault = std::to_wstring(SendDlgItemMessageW(Dialog, IDC_ROW_KEY, HKM_GETHOTKEY, 0, 0));
        SelectRow(Dialog, 1);
        OtherRowEnabled = IsWindowEnabled(GetDlgItem(Dialog, IDC_ROW_OFF));
        PostMessageW(Dialog, WM_COMMAND, IDOK, 0);
    }
};

TEST(HotKeyDialog, ARowThatAPolicyHoldsIsGreyedSaysSoAndStaysAsItIs)
{
    InitializeLanguage();
    const THotKeyValue Held = THotKeyValue::Create(MOD_CONTROL | MOD_WIN, VK_F9);
    const THotKeyValue Wallpaper = THotKeyValue::Create(MOD_CONTROL | MOD_WIN, VK_OEM_6);
    const THotKeyValue Animations = THotKeyValue::Create(MOD_CONTROL | MOD_WIN, VK_OEM_4);
    // A row's first four entries are its value, its default, whether Windows granted it and
    // whether a policy holds it. The second row starts empty although it has a default, so the
    // effect of Default can be seen on it.
    const std::vector<THotKeyRow> Rows = Named({{Held, Wallpaper, true, true}, {THotKeyValue::Empty(), Animations, true}});
    // Optional, so that a callback that was never called can be told from one that received an
    // empty list.
    std::optional<std::vector<THotKeyValue>> Applied;
    std::vector<bool> Editable;
    SetTimer(nullptr, 0, 50, &TManagedRowDriver::Tick);
    // The second list says for each row whether its value is the user's own. A caller that stored
    // a row marked false would save the policy's combination as the user's choice.
    EXPECT_TRUE(THotKeyDialog::Execute(nullptr, {1000, 700}, Rows, [&](const std::vector<THotKeyValue>& Chosen, const std::vector<bool>& Rows, const auto&) {
        Applied = Chosen;
        Editable = Rows;
        return -1;
    }));
    EXPECT_FALSE(TManagedRowDriver::KeyEnabled || TManagedRowDriver::WinEnabled || TManagedRowDriver::OffEnabled);
    EXPECT_TRUE(TManagedRowDriver::OtherRowEnabled);
    ASSERT_FALSE(TLang::GetString(416).empty());
    EXPECT_EQ(TManagedRowDriver::State, TLang::GetString(416));
    // The control cannot hold the Win key, so the comparison uses the control's form of the value:
    // Ctrl+F9 is 0x0278, 632 as a number.
    EXPECT_EQ(TManagedRowDriver::KeyAfterDefault, std::to_wstring(THotKeyDialog::ToControl(Held))) << "Default leaves the held row";
    ASSERT_TRUE(Applied);
    EXPECT_EQ((*Applied)[0], Held);
    EXPECT_EQ((*Applied)[1], Animations) << "Default still applies to the row no policy holds";
    EXPECT_EQ(Editable, (std::vector<bool>{false, true})) << "the held row is not the user's to store";
}

// With the dialog open, a policy comes for the wallpaper's row (Windows refused its combination),
// then goes again: the row follows at once each time, the focus leaves it while it is greyed, and
// OK hands over the user's own combination as the user's.
struct TPolicyWhileOpenDriver {
    static inline THotKeyValue Own, Policy;
    static inline bool GreyedWhileHeld = false, FocusLeftTheHeldRow = false, FreedAfter = false;
    static inline std::wstring StateWhileHeld, KeyWhileHeld, KeyAfter;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR Timer, DWORD)
    {
        HWND Dialog = FindWindowW(L"#32770", nullptr);
        if (!Dialog || !IsWindowVisible(Dialog)) return;
        KillTimer(nullptr, Timer);
        const THotKeyValue Animations = THotKeyValue::Create(MOD_CONTROL | MOD_WIN, VK_OEM_4);
        // Puts the focus on the field that is about to be greyed. The dialog message is used
        // instead of SetFocus so that the dialog manager keeps track of the default button.
        SendMessageW(Dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(Dialog, IDC_ROW_KEY)), TRUE);
        // The held row arrives as not granted and held by a policy, with the user's own
        // combination as its default. Update acts on the open dialog before it returns, so the
        // controls can be read straight after.
        THotKeyDialog::Update(Named({{Policy, Own, false, true}, {Animations, Animations, true}}));
        GreyedWhileHeld = !IsWindowEnabled(GetDlgItem(Dialog, IDC_ROW_KEY)) && !IsWindowEnabled(GetDlgItem(Dialog, IDC_ROW_OFF));
        const HWND Focus = GetFocus();
        // A disabled window that kept the focus would leave the keyboard dead, so the focus must
        // be on an enabled control of this dialog.
        FocusLeftTheHeldRow = Focus && IsChild(Dialog, Focus) && IsWindowEnabled(Focus);
        StateWhileHeld = RowState(Dialog);
        KeyWhileHeld = std::to_wstring(SendDlgItemMessageW(Dialog, IDC_ROW_KEY, HKM_GETHOTKEY, 0, 0));
        // The policy goes again: the row has the user's combination, granted and free to edit. If
        // the policy's value had been taken over as an edit, it would still be in the field.
        THotKeyDialog::Update(Named({{Own, Own, true, false}, {Animations, Animations, true}}));
        FreedAfter = IsWindowEnabled(GetDlgItem(Dialog, IDC_ROW_KEY)) != FALSE;
        KeyAfter = std::to_wstring(SendDlgItemMessageW(Dialog, IDC_ROW_KEY, HKM_GETHOTKEY, 0, 0));
        PostMessageW(Dialog, WM_COMMAND, IDOK, 0);
    }
};

TEST(HotKeyDialog, APolicyThatComesAndGoesWhileItIsOpenChangesTheRowAtOnce)
{
    InitializeLanguage();
    // The driver reads both values inside the dialog's loop, so they are set before the timer is
    // armed.
    TPolicyWhileOpenDriver::Own = THotKeyValue::Create(MOD_CONTROL | MOD_ALT, VK_F9);
    TPolicyWhileOpenDriver::Policy = THotKeyValue::Create(MOD_CONTROL | MOD_WIN, VK_F11);
    const THotKeyValue Animations = THotKeyValue::Create(MOD_CONTROL | MOD_WIN, VK_OEM_4);
    const std::vector<THotKeyRow> Rows = Named({{TPolicyWhileOpenDriver::Own, TPolicyWhileOpenDriver::Own, true}, {Animations, Animations, true}});
    std::optional<std::vector<THotKeyValue>> Applied;
    std::vector<bool> Editable;
    SetTimer(nullptr, 0, 50, &TPolicyWhileOpenDriver::Tick);
    EXPECT_TRUE(THotKeyDialog::Execute(nullptr, {1000, 700}, Rows, [&](const std::vector<THotKeyValue>& Chosen, const std::vector<bool>& Rows, const auto&) {
        Applied = Chosen;
        Editable = Rows;
        return -1;
    }));
    EXPECT_TRUE(TPolicyWhileOpenDriver::GreyedWhileHeld);
    EXPECT_TRUE(TPolicyWhileOpenDriver::FocusLeftTheHeldRow) << "the focus goes on to a control that takes it";
    ASSERT_FALSE(TLang::GetString(417).empty());
    // A text of its own: a held row that Windows granted shows 416 instead. The check before it
    // makes sure that two empty strings cannot pass as equal.
    EXPECT_EQ(TPolicyWhileOpenDriver::StateWhileHeld, TLang::GetString(417)) << "held, and refused by Windows";
    EXPECT_EQ(TPolicyWhileOpenDriver::KeyWhileHeld, std::to_wstring(THotKeyDialog::ToControl(TPolicyWhileOpenDriver::Policy)));
    EXPECT_TRUE(TPolicyWhileOpenDriver::FreedAfter);
    EXPECT_EQ(TPolicyWhileOpenDriver::KeyAfter, std::to_wstring(THotKeyDialog::ToControl(TPolicyWhileOpenDriver::Own)));
    ASSERT_TRUE(Applied);
    EXPECT_EQ((*Applied)[0], TPolicyWhileOpenDriver::Own);
    EXPECT_EQ(Editable, (std::vector<bool>{true, true}));
}

} // namespace

namespace {

// Reads what the open dialog told assistive technology, refuses a plain key to see the row's
// description follow its state line, then presses Cancel.
struct TAnnotationReader {
    // An empty optional means that nothing was recorded for the control, which differs from an
    // empty text.
    static inline std::optional<std::wstring> WinName, OffName, KeyName, Described, DescribedAfterRefusal, StateAfterRefusal;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR Timer, DWORD)
    {
        HWND Dialog = FindWindowW(L"#32770", nullptr);
        if (!Dialog || !IsWindowVisible(Dialog)) return;
        KillTimer(nullptr, Timer);
        // All rows share the same editor controls, so their names have to be set anew for each
        // row. Row 1 is read first and then row 0, which shows that the names follow the
        // selection.
        SelectRow(Dialog, 1);
        OffName = TRecordedAnnotations::Text(GetDlgItem(Dialog, IDC_ROW_OFF), PROPID_ACC_NAME);
        KeyName = TRecordedAnnotations::Text(GetDlgItem(Dialog, IDC_ROW_KEY), PROPID_ACC_NAME);
        SelectRow(Dialog, 0);
        WinName = TRecordedAnnotations::Text(GetDlgItem(Dialog, IDC_ROW_WIN), PROPID_ACC_NAME);
        Described = TRecordedAnnotations::Text(GetDlgItem(Dialog, IDC_ROW_KEY), PROPID_ACC_DESCRIPTION);
        SendDlgItemMessageW(Dialog, IDC_ROW_KEY, HKM_SETHOTKEY, MAKEWORD('F', 0), 0);
        // The wallpaper's row had the box ticked. Left so, Win+F would be a usable combination and
        // OK would not refuse it.
        CheckDlgButton(Dialog, IDC_ROW_WIN, BST_UNCHECKED);
        SendMessageW(Dialog, WM_COMMAND, IDOK, 0);
        DescribedAfterRefusal = TRecordedAnnotations::Text(GetDlgItem(Dialog, IDC_ROW_KEY), PROPID_ACC_DESCRIPTION);
        StateAfterRefusal = RowState(Dialog);
        PostMessageW(Dialog, WM_COMMAND, IDCANCEL, 0);
    }
};

// Every switch's boxes read "with the Win key" and "Off": each carries its switch in its name, and
// the state line is its field's description, in the user's language.
TEST(HotKeyDialog, EachRowsBoxesAreNamedWithTheirRowAndTheStateLineDescribesTheField)
{
    InitializeLanguage();
    const bool Russian = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_RUSSIAN;
    // Created before the dialog opens, so that it sees every annotation the dialog makes, and
    // alive until the last check after it has closed.
    TRecordedAnnotations Recorder;
    const THotKeyValue Wallpaper = THotKeyValue::Create(MOD_CONTROL | MOD_WIN, VK_OEM_6);
    const std::vector<THotKeyRow> Rows = Named({{Wallpaper, Wallpaper, true}, {THotKeyValue::Empty(), Wallpaper, false}});
    SetTimer(nullptr, 0, 50, &TAnnotationReader::Tick);
    EXPECT_FALSE(THotKeyDialog::Execute(nullptr, {1000, 700}, Rows, [](const auto&, const auto&, const auto&) { return -1; }));
    EXPECT_EQ(TAnnotationReader::WinName, Russian ? L"Показать обои рабочего стола: с клавишей Win" : L"Show wallpaper: with the Win key");
    // A box is named by its row's caption, a colon and its own text; the field below carries the
    // caption alone.
    EXPECT_EQ(TAnnotationReader::OffName, Russian ? L"Воспроизводить анимацию: Выключить" : L"Enable animations: Off");
    EXPECT_EQ(TAnnotationReader::KeyName, Russian ? L"Воспроизводить анимацию" : L"Enable animations");
    EXPECT_EQ(TAnnotationReader::Described, TLang::GetString(406));
    EXPECT_EQ(TAnnotationReader::DescribedAfterRefusal, TLang::GetString(412));
    EXPECT_EQ(TAnnotationReader::StateAfterRefusal, TAnnotationReader::DescribedAfterRefusal);
    EXPECT_EQ(TRecordedAnnotations::AnnotatedWindows(), 0u) << "nothing is left stored for windows that are gone";
}

} // namespace

namespace {

int SystemResolution(HMONITOR) { return Dialogs::SystemDpi(); }
// Ignores the monitor it is given, so the dialog scales as if on a denser screen whatever hardware
// runs the test.
int TwiceTheSystems(HMONITOR) { return Dialogs::SystemDpi() * 2; }

// What the open dialog measures: its OK button, its font and where it stands; then the same after
// Windows moved it back to a monitor at the system's resolution. Then Cancel.
struct TDialogMeasure {
    SIZE Ok{};
    LONG FontHeight = 0;
    RECT Window{};
};

// Run installs a resolution, arms the timer and opens the dialog; Tick measures it as opened,
// moves it and measures again. Run and Measure also serve the test of larger text sizes. Both
// results are overwritten by the next Run.
struct TScaleDriver {
    using TMeasure = TDialogMeasure;
    static inline TMeasure Opened, MovedBack;
    static TMeasure Measure(HWND Dialog)
    {
        TMeasure Result;
        RECT Ok{};
        GetWindowRect(GetDlgItem(Dialog, IDOK), &Ok);
        Result.Ok = {Ok.right - Ok.left, Ok.bottom - Ok.top};
        LOGFONTW Font{};
        GetObjectW(reinterpret_cast<HFONT>(SendDlgItemMessageW(Dialog, IDOK, WM_GETFONT, 0, 0)), sizeof(Font), &Font);
        // LOGFONT gives a character height as a negative number, so only the absolute values can
        // be compared.
        Result.FontHeight = std::abs(Font.lfHeight);
        GetWindowRect(Dialog, &Result.Window);
        return Result;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR Timer, DWORD)
    {
        HWND Dialog = FindWindowW(L"#32770", nullptr);
        if (!Dialog || !IsWindowVisible(Dialog)) return;
        KillTimer(nullptr, Timer);
        Opened = Measure(Dialog);
        const int Dpi = Dialogs::SystemDpi();
        RECT Suggested{10, 10, 400, 300};
        // The message carries the new resolution in both halves of wParam and the suggested window
        // rectangle in lParam. It is sent, so the dialog has laid itself out again before the
        // second measurement.
        SendMessageW(Dialog, WM_DPICHANGED, MAKEWPARAM(Dpi, Dpi), reinterpret_cast<LPARAM>(&Suggested));
        MovedBack = Measure(Dialog);
        PostMessageW(Dialog, WM_COMMAND, IDCANCEL, 0);
    }
    static TMeasure Run(TMonitorDpi Monitor)
    {
        // Replaced for this one opening only and set back to null once the dialog has closed, so
        // later tests are not scaled by it.
        MonitorDpiCall = Monitor;
        const THotKeyValue Wallpaper = THotKeyValue::Create(MOD_CONTROL | MOD_WIN, VK_OEM_6);
        SetTimer(nullptr, 0, 50, &Tick);
        THotKeyDialog::Execute(nullptr, {1000, 700}, Named({{Wallpaper, Wallpaper, true}, {Wallpaper, Wallpaper, false}}), nullptr);
        MonitorDpiCall = nullptr;
        return Opened;
    }
};

// Opened on a monitor of twice the system's resolution the dialog is twice as large, and back on
// one at the system's it is as large as the dialog manager made it; it opens in the work area of
// the monitor where the notification area was used.
TEST(HotKeyDialog, ItOpensScaledForTheMonitorOfTheNotificationAreaAndFollowsAMoveToAnother)
{
    InitializeLanguage();
    const TScaleDriver::TMeasure Plain = TScaleDriver::Run(&SystemResolution);
    // Has to be the second run: MovedBack keeps the last run's figures, and only this run really
    // changes its scale when the dialog moves back.
    const TScaleDriver::TMeasure Twice = TScaleDriver::Run(&TwiceTheSystems);
    // A tolerance of two pixels for the width, since both of the button's edges are rounded.
    EXPECT_NEAR(Twice.Ok.cx, 2 * Plain.Ok.cx, 2);
    EXPECT_NEAR(Twice.Ok.cy, 2 * Plain.Ok.cy, 2);
    EXPECT_NEAR(Twice.FontHeight, 2 * Plain.FontHeight, 1);
    EXPECT_NEAR(TScaleDriver::MovedBack.Ok.cx, Plain.Ok.cx, 2);
    EXPECT_NEAR(TScaleDriver::MovedBack.FontHeight, Plain.FontHeight, 1);
    EXPECT_EQ(TScaleDriver::MovedBack.Window.left, 10) << "where Windows suggested";

    MONITORINFO Monitor{};
    Monitor.cbSize = sizeof(Monitor);
    // The monitor nearest the point given to Execute, whose work area leaves out the taskbar. The
    // window must start inside it and be centred in its width.
    GetMonitorInfoW(MonitorFromPoint({1000, 700}, MONITOR_DEFAULTTONEAREST), &Monitor);
    for (const RECT& Window : {Plain.Window, Twice.Window}) {
        EXPECT_GE(Window.left, Monitor.rcWork.left);
        EXPECT_GE(Window.top, Monitor.rcWork.top);
        EXPECT_NEAR((Window.left + Window.right) / 2, (Monitor.rcWork.left + Monitor.rcWork.right) / 2, 1) << "centred";
    }
}

// The texts of the dialog's controls that do not fit them.
std::vector<std::wstring> CutTexts(HWND Dialog)
{
    std::vector<std::wstring> Cut;
    for (HWND Child = GetWindow(Dialog, GW_CHILD); Child; Child = GetWindow(Child, GW_HWNDNEXT)) {
        wchar_t Text[256] = {}, Class[32] = {};
        GetWindowTextW(Child, Text, 256);
        GetClassNameW(Child, Class, 32);
        // Controls without text have nothing to be cut, and the hotkey control draws its own
        // content.
        if (!*Text || _wcsicmp(Class, L"msctls_hotkey32") == 0) continue;
        const auto Font = reinterpret_cast<HFONT>(SendMessageW(Child, WM_GETFONT, 0, 0));
        SIZE Needed{};
        MeasureText(Child, Font, Text, DT_SINGLELINE, Needed);
        RECT Rect{};
        GetClientRect(Child, &Rect);
        const bool Box = _wcsicmp(Class, L"Button") == 0 && (GetWindowLongW(Child, GWL_STYLE) & BS_TYPEMASK) == BS_AUTOCHECKBOX;
        // A check box needs room for its mark beside the text: a caption of 100 pixels with a mark
        // of 15 needs a client area at least 115 wide.
        const int Mark = Box ? GetSystemMetrics(SM_CXMENUCHECK) : 0;
        if (Needed.cx + Mark > Rect.right || Needed.cy > Rect.bottom) Cut.push_back(Text);
    }
    return Cut;
}

// The list's texts that do not fit their cells.
std::vector<std::wstring> CutListTexts(HWND Dialog)
{
    std::vector<std::wstring> Cut;
    const HWND List = GetDlgItem(Dialog, IDC_LIST);
    const int Count = static_cast<int>(SendMessageW(List, LVM_GETITEMCOUNT, 0, 0));
    for (int Row = 0; Row < Count; ++Row)
        for (const int Column : {0, 1}) {
            wchar_t Text[256] = {};
            LVITEMW Item{};
            Item.iSubItem = Column;
            Item.pszText = Text;
            Item.cchTextMax = 256;
            SendMessageW(List, LVM_GETITEMTEXTW, Row, reinterpret_cast<LPARAM>(&Item));
            if (!*Text) continue;
            RECT Cell{};
            // For a cell of a later column the message expects the column in top and the part
            // wanted in left, and then overwrites the rectangle with the result. For column 0 the
            // item message is used, which reads only left.
            Cell.top = Column;
            Cell.left = LVIR_LABEL;
            SendMessageW(List, Column == 0 ? LVM_GETITEMRECT : LVM_GETSUBITEMRECT, Row, reinterpret_cast<LPARAM>(&Cell));
            const int Needed = static_cast<int>(SendMessageW(List, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(Text)));
            // Four pixels are allowed for the cell's margins: in a cell 100 wide a text of 96 fits
            // and one of 97 counts as cut.
            if (Needed + 4 > Cell.right - Cell.left) Cut.push_back(Text);
        }
    return Cut;
}

// Whatever the language: every text inside its control, whatever the state line says, the rows
// and the buttons ending at one right edge, and the dialog on the screen.
struct TWholeDriver {
    static inline std::vector<std::wstring> Cut;
    static inline RECT Window{}, Work{};
    static inline std::vector<LONG> RightEdges;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR Timer, DWORD)
    {
        HWND Dialog = FindWindowW(L"#32770", nullptr);
        if (!Dialog || !IsWindowVisible(Dialog) || !ReadyForAPicture(Dialog)) return;
        KillTimer(nullptr, Timer);
        // Each possible state text is written straight into the line, so none of the states has to
        // be brought about in the dialog.
        for (const UINT Text : {406u, 407u, 408u, 412u, 413u}) {
            SetDlgItemTextW(Dialog, IDC_ROW_STATE, TLang::GetString(Text).c_str());
            for (const std::wstring& Whole : CutTexts(Dialog)) Cut.push_back(Whole);
        }
        for (const std::wstring& Whole : CutListTexts(Dialog)) Cut.push_back(Whole);
        // The seven controls that should end at the same right edge. Their edges are taken in
        // screen coordinates, so they can be compared directly.
        for (const int Id : {IDC_LIST_LABEL, IDC_LIST, IDC_ROW_LABEL, IDC_ROW_WIN, IDC_ROW_OFF, IDC_ROW_STATE, IDCANCEL}) {
            RECT Rect{};
            GetWindowRect(GetDlgItem(Dialog, Id), &Rect);
            RightEdges.push_back(Rect.right);
        }
        GetWindowRect(Dialog, &Window);
        MONITORINFO Monitor{};
        Monitor.cbSize = sizeof(Monitor);
        GetMonitorInfoW(MonitorFromWindow(Dialog, MONITOR_DEFAULTTONEAREST), &Monitor);
        Work = Monitor.rcWork;
        PostMessageW(Dialog, WM_COMMAND, IDCANCEL, 0);
    }
};

TEST(HotKeyDialog, EveryTextIsWholeInItsControlAndTheRowsAndButtonsEndTogether)
{
    InitializeLanguage();
    SetTimer(nullptr, 0, 50, &TWholeDriver::Tick);
    THotKeyDialog::Execute(nullptr, {1000, 700}, EveryRow(), nullptr);
    EXPECT_TRUE(TWholeDriver::Cut.empty()) << "cut: " << testing::PrintToString(TWholeDriver::Cut);
    // One edge for each of the seven controls. An empty list, left if the timer procedure never
    // ran, would otherwise pass the loop below unnoticed.
    ASSERT_EQ(TWholeDriver::RightEdges.size(), 7u);
    for (const LONG Edge : TWholeDriver::RightEdges) EXPECT_EQ(Edge, TWholeDriver::RightEdges.front()) << testing::PrintToString(TWholeDriver::RightEdges);
    const RECT& W = TWholeDriver::Window;
    const RECT& Work = TWholeDriver::Work;
    EXPECT_TRUE(W.left >= Work.left && W.right <= Work.right) << testing::PrintToString(W) << " within " << testing::PrintToString(Work);
}

// At a larger text size the dialog opens larger, every text inside its control and the whole
// dialog on the screen; back at 100 % while open, it is the size of a plain opening again.
struct TTextSizeDriver {
    static inline std::vector<std::wstring> Cut;
    static inline RECT Window{}, Work{};
    static inline LONG FontHeight = 0, FontHeightAfter = 0;
    static inline std::wstring ShotPath;
    static inline bool Shot = false;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR Timer, DWORD)
    {
        HWND Dialog = FindWindowW(L"#32770", nullptr);
        if (!Dialog || !IsWindowVisible(Dialog) || !ReadyForAPicture(Dialog)) return;
        KillTimer(nullptr, Timer);
        SetDlgItemTextW(Dialog, IDC_ROW_STATE, TLang::GetString(407).c_str()); // the longest state line
        // Paints the changed line at once, so that it is in the picture taken further down.
        UpdateWindow(GetDlgItem(Dialog, IDC_ROW_STATE));
        Cut = CutTexts(Dialog);
        for (const std::wstring& Whole : CutListTexts(Dialog)) Cut.push_back(Whole);
        GetWindowRect(Dialog, &Window);
        MONITORINFO Monitor{};
        Monitor.cbSize = sizeof(Monitor);
        GetMonitorInfoW(MonitorFromWindow(Dialog, MONITOR_DEFAULTTONEAREST), &Monitor);
        Work = Monitor.rcWork;
        FontHeight = TScaleDriver::Measure(Dialog).FontHeight;
        Shot = SaveWindowScreenshot(Dialog, ShotPath);
        // Removing the value means 100 % again. Everything for the larger size has been measured
        // and photographed by now; the message that follows tells the dialog to read the setting
        // again.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, TSystemTheme::AccessibilityKey, L"TextScaleFactor");
        SendMessageW(Dialog, WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, reinterpret_cast<LPARAM>(L"WindowMetrics"));
        // The message was sent, so the dialog has already resized its font when it is measured.
        FontHeightAfter = TScaleDriver::Measure(Dialog).FontHeight;
        PostMessageW(Dialog, WM_COMMAND, IDCANCEL, 0);
    }
};

TEST(HotKeyDialog, AtALargerTextSizeEveryTextFitsAndTheDialogStaysOnTheScreen)
{
    InitializeLanguage();
    // The height at 100 %, measured before any larger size is set, is what both sizes are compared
    // with.
    const LONG Plain = TScaleDriver::Run(&SystemResolution).FontHeight;
    const std::wstring Lang = ShownLanguageTag();
    for (const DWORD Percent : {150u, 225u}) {
        SCOPED_TRACE(Percent);
        TTextSize Larger(Percent);
        TTextSizeDriver::Cut.clear();
        TTextSizeDriver::ShotPath = ScreenshotFolder() + L"\\hotkeys-text" + std::to_wstring(Percent) + L"-" + Lang + L"-" +
                                    std::to_wstring(Dialogs::SystemDpi()) + L".png";
        SetTimer(nullptr, 0, 50, &TTextSizeDriver::Tick);
        THotKeyDialog::Execute(nullptr, {1000, 700}, EveryRow(), nullptr);
        EXPECT_TRUE(TTextSizeDriver::Cut.empty()) << "cut: " << testing::PrintToString(TTextSizeDriver::Cut);
        const RECT& W = TTextSizeDriver::Window;
        const RECT& Work = TTextSizeDriver::Work;
        EXPECT_TRUE(W.left >= Work.left && W.top >= Work.top && W.right <= Work.right && W.bottom <= Work.bottom)
            << testing::PrintToString(W) << " within " << testing::PrintToString(Work);
        EXPECT_GT(TTextSizeDriver::FontHeight, Plain) << "larger than at 100 %";
        // The dialog may grow less than asked, since it has to stay on the screen. With a plain
        // height of 12 the limit is 18 at 150 % and 27 at 225 %, plus one for rounding.
        EXPECT_LE(TTextSizeDriver::FontHeight, MulDiv(Plain, static_cast<int>(Percent), 100) + 1) << "never more than asked";
        EXPECT_NEAR(TTextSizeDriver::FontHeightAfter, Plain, 1) << "back to 100 % while open";
        EXPECT_TRUE(TTextSizeDriver::Shot);
        std::printf("screenshot: %ls\n", TTextSizeDriver::ShotPath.c_str());
    }
}

} // namespace

namespace {

std::vector<std::wstring> Reports;
// Has the signature of MessageBoxW, so it can take its place. It keeps the text and answers at
// once, where a real box would wait for a user.
int WINAPI RecordReport(HWND, LPCWSTR Text, LPCWSTR, UINT)
{
    Reports.push_back(Text);
    return IDOK;
}

bool OwnerEnabledWhileOpen = false;
void CALLBACK PressOKThenCancel(HWND, UINT, UINT_PTR Timer, DWORD)
{
    HWND Dialog = FindWindowW(L"#32770", nullptr);
    if (!Dialog || !IsWindowVisible(Dialog)) return;
    KillTimer(nullptr, Timer);
    // The callback throws during this call. That the call returns at all shows that the error was
    // dealt with inside the dialog.
    SendMessageW(Dialog, WM_COMMAND, IDOK, 0);
    // A modal dialog keeps its owner disabled. Read after the error and before Cancel, this shows
    // whether the handling of the error has released the owner too early.
    OwnerEnabledWhileOpen = IsWindow(Dialog) && IsWindowEnabled(GetWindow(Dialog, GW_OWNER));
    PostMessageW(Dialog, WM_COMMAND, IDCANCEL, 0);
}

// An error inside the dialog is reported like any other and the dialog goes on; the 32-bit build
// would end at once had it left through user32.
TEST(HotKeyDialog, AnErrorInsideTheDialogIsReportedAndTheDialogGoesOn)
{
    InitializeLanguage();
    Reports.clear();
    ApplicationMessageBoxCall = &RecordReport;
    TUtilityWindow Owner(nullptr);
    const THotKeyValue Wallpaper = THotKeyValue::Create(MOD_CONTROL | MOD_WIN, VK_OEM_6);
    SetTimer(nullptr, 0, 50, &PressOKThenCancel);
    // The lambda only throws, so without the written return type it would return void and not fit
    // a callback that has to return a row number.
    const bool Closed = THotKeyDialog::Execute(Owner.Handle(), {1000, 700}, Named({{Wallpaper, Wallpaper, true}, {THotKeyValue::Empty(), Wallpaper, true}}),
                                               [](const auto&, const auto&, const auto&) -> int { throw std::runtime_error("the applying failed"); });
    // Put back before the checks, so that later tests report their errors in the normal way even
    // if one of these fails.
    ApplicationMessageBoxCall = &MessageBoxW;
    EXPECT_FALSE(Closed) << "closed by Cancel after the error";
    EXPECT_EQ(Reports, (std::vector<std::wstring>{L"the applying failed"}));
    EXPECT_FALSE(OwnerEnabledWhileOpen) << "still modal after the error";
    EXPECT_TRUE(IsWindowEnabled(Owner.Handle())) << "the owner is usable again";
}

} // namespace
