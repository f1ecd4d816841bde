// The whole program, Solvane64.exe or Solvane32.exe, started under Wine and driven from this
// process the way Windows and the user would: the tray icon's callback message, clicks on the
// real check boxes, keys in the real tray menu, hotkeys through SendInput, and the end of the
// session. What it did is read back from the system: the registry, system parameters (through a
// new process, which reads them fresh) and window state.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "Core.Language.h"
#include "HotKeys.h"
#include "TestSupport.h"
#include "Version.h"
#include "Tray.Icon.h"

namespace {

constexpr const wchar_t* SettingsKey = L"Software\\Solvane";

// A system parameter now, as a new process reads it, and written by another process.
bool SystemSwitch(UINT GetAction)
{
    auto Reader = TChildProcess::Start(BesideTestExe(L"switch_writer.exe"), std::to_wstring(GetAction));
    const auto Code = Reader.WaitForExit();
    EXPECT_TRUE(Code && *Code <= 1) << (Code ? "the reader ended with " + std::to_string(*Code) : std::string("the reader did not end"));
    return Code == 1u;
}

void SetSystemSwitch(UINT SetAction, bool Value)
{
    auto Writer = TChildProcess::Start(BesideTestExe(L"switch_writer.exe"), std::to_wstring(SetAction) + (Value ? L" 1" : L" 0"));
    EXPECT_EQ(Writer.WaitForExit(), 0u);
}

bool WallpaperHidden() { return SystemSwitch(SPI_GETDISABLEOVERLAPPEDCONTENT); }

void SetWallpaperHidden(bool Value) { SetSystemSwitch(SPI_SETDISABLEOVERLAPPEDCONTENT, Value); }

std::vector<HWND> ProcessWindows(const wchar_t* ClassName, DWORD ProcessId)
{
    std::vector<HWND> Found;
    HWND Window = nullptr;
    while ((Window = FindWindowExW(nullptr, Window, ClassName, nullptr))) {
        DWORD Owner = 0;
        GetWindowThreadProcessId(Window, &Owner);
        if (Owner == ProcessId) Found.push_back(Window);
    }
    return Found;
}

// What the shell sends to the tray icon's window. The icon's window is one of the program's
// hidden utility windows; the others ignore this message.
void PostTrayEvent(DWORD ProcessId, UINT Event, POINT At)
{
    for (HWND Window : ProcessWindows(L"TSolvaneUtilWindow", ProcessId))
        PostMessageW(Window, TTrayIcon::CallbackMessage, MAKEWPARAM(At.x, At.y), MAKELPARAM(Event, 0));
}

bool Checked(HWND Box)
{
    DWORD_PTR State = 0;
    SendMessageTimeoutW(Box, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 10000, &State);
    return State == BST_CHECKED;
}

void PressKeys(std::initializer_list<WORD> Keys)
{
    std::vector<INPUT> Inputs;
    for (WORD Key : Keys) {
        INPUT Down{};
        Down.type = INPUT_KEYBOARD;
        Down.ki.wVk = Key;
        INPUT Up = Down;
        Up.ki.dwFlags = KEYEVENTF_KEYUP;
        Inputs.push_back(Down);
        Inputs.push_back(Up);
    }
    SendInput(static_cast<UINT>(Inputs.size()), Inputs.data(), sizeof(INPUT));
}

// Opens the tray menu with the shell's context-menu event and waits until it is on the screen.
bool OpenTrayMenu(DWORD ProcessId)
{
    PostTrayEvent(ProcessId, WM_CONTEXTMENU, {1200, 780});
    return WaitUntil([] {
        HWND Menu = FindWindowW(L"#32768", nullptr);
        return Menu && IsWindowVisible(Menu);
    });
}

BOOL CALLBACK FindImageChild(HWND Child, LPARAM Found)
{
    wchar_t Class[16] = {};
    GetClassNameW(Child, Class, 16);
    if (std::wstring(Class) != L"TImage") return TRUE;
    *reinterpret_cast<HWND*>(Found) = Child;
    return FALSE;
}

// How many pixels of the window's header picture have the colour.
size_t HeaderPixels(HWND Form, COLORREF Colour)
{
    HWND Image = nullptr;
    EnumChildWindows(Form, &FindImageChild, reinterpret_cast<LPARAM>(&Image));
    return CaptureWindow(Image).Count(Colour);
}

// A value stored as it stands: any type, any bytes.
void StoreRaw(const wchar_t* Name, DWORD Type, const std::vector<BYTE>& Data)
{
    RegSetKeyValueW(HKEY_CURRENT_USER, SettingsKey, Name, Type, Data.data(), static_cast<DWORD>(Data.size()));
}

std::vector<BYTE> Bytes(const std::wstring& Text) // with its terminating zero
{
    const auto* First = reinterpret_cast<const BYTE*>(Text.c_str());
    return {First, First + (Text.size() + 1) * sizeof(wchar_t)};
}

std::vector<BYTE> Number(DWORD Value, size_t Size = 4)
{
    std::vector<BYTE> Result(8, 0);
    for (size_t I = 0; I < 4; ++I) Result[I] = static_cast<BYTE>(Value >> (8 * I));
    Result.resize(Size);
    return Result;
}

class Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, SettingsKey);
        WallpaperWasHidden = WallpaperHidden();
    }
    void TearDown() override
    {
        if (WallpaperHidden() != WallpaperWasHidden) SetWallpaperHidden(WallpaperWasHidden);
        RegDeleteTreeW(HKEY_CURRENT_USER, SettingsKey);
    }

    // What is known of a start that did not complete: whether the copy still runs or how it
    // ended, its window, and any other copy's.
    std::string StartFailure(HWND Form) const
    {
        std::string Known = Resident.Running() ? "the copy runs" : "the copy ended with " + std::to_string(Resident.WaitForExit(0).value_or(~0u));
        Known += Form ? ", its window has " + std::to_string(ButtonsOf(Form).size()) + " boxes" : ", it has no window";
        for (HWND Other = nullptr; (Other = FindWindowExW(nullptr, Other, L"TSolvaneForm", nullptr));) {
            DWORD Owner = 0;
            GetWindowThreadProcessId(Other, &Owner);
            if (Owner != Resident.Id()) Known += ", another copy's window is there (process " + std::to_string(Owner) + ")";
        }
        return Known;
    }

    // Starts the program and waits until its construction is complete: the check boxes get
    // their texts in its last steps, after the hotkeys are registered.
    HWND Start()
    {
        Resident = TChildProcess::Start(ProgramPath());
        HWND Form = nullptr;
        const bool Made = WaitUntil([&] {
            Form = FindProcessWindow(L"TSolvaneForm", Resident.Id());
            if (!Form) return false;
            const std::vector<HWND> Boxes = ButtonsOf(Form);
            // The design's rows at least, the last with more than the two spaces that surround
            // an empty caption.
            return Boxes.size() >= 5 && GetWindowTextLengthW(Boxes.back()) > 2;
        });
        EXPECT_TRUE(Made) << StartFailure(Form);
        return Form;
    }

    TChildProcess Resident;
    bool WallpaperWasHidden = false;
};

TEST_F(Program, FirstStartFlyoutSwitchAndExitFromTheMenu)
{
    HWND Form = Start();
    ASSERT_NE(Form, nullptr);
    EXPECT_FALSE(IsWindowVisible(Form));
    EXPECT_EQ(StoredSetting(L"Icon Style"), std::nullopt) << "nothing is written before the end";

    // The click: press and release on the icon.
    SetCursorPos(1000, 700);
    PostTrayEvent(Resident.Id(), WM_LBUTTONDOWN, {1000, 700});
    PostTrayEvent(Resident.Id(), WM_LBUTTONUP, {1000, 700});
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(Form) != FALSE; }));
    RECT Flyout{};
    GetWindowRect(Form, &Flyout);
    EXPECT_LE(Flyout.left, 1000);
    EXPECT_GE(Flyout.right, 1000) << "opened where the icon (here: the mouse) is";
    EXPECT_GT(Flyout.bottom - Flyout.top, 150);

    // The check boxes show the system's state; clearing "Show wallpaper" hides it.
    const std::vector<HWND> Boxes = ButtonsOf(Form);
    ASSERT_EQ(Boxes.size(), 5u);
    const HWND ShowWallpaper = Boxes[1];
    const bool Hidden = WallpaperHidden();
    EXPECT_EQ(Checked(ShowWallpaper), !Hidden);
    EXPECT_TRUE(Checked(Boxes[0])) << "the border suppression is on at first start";
    SendMessageTimeoutW(ShowWallpaper, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 10000, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return WallpaperHidden() != Hidden; }, 20000));
    EXPECT_TRUE(WaitUntil([&] { return Checked(ShowWallpaper) == Hidden; }));

    // Escape closes the flyout; Exit is the menu's last item.
    PressKeys({VK_ESCAPE});
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(Form); }));
    ASSERT_TRUE(OpenTrayMenu(Resident.Id()));
    PressKeys({VK_UP, VK_RETURN});
    EXPECT_EQ(Resident.WaitForExit(), 0u);
    EXPECT_EQ(StoredSetting(L"Icon Style"), 2u) << "the default style of Windows 10";
    EXPECT_EQ(StoredSetting(L"SkypeCorners"), 1u);
    EXPECT_EQ(StoredVersion(), L"" SOLVANE_VERSION_TEXT);
}

// What the shell sends for each way of choosing the icon, handled one after the other. (Wine
// keeps no keyboard cues: WM_QUERYUISTATE answers 0 whatever was set, so whether focus
// rectangles show cannot be read here.)
struct TChoiceOfIcon {
    const char* Name;
    std::vector<UINT> Events;
    bool Keyboard;
};

void SendTrayEvent(DWORD ProcessId, UINT Event)
{
    for (HWND Window : ProcessWindows(L"TSolvaneUtilWindow", ProcessId))
        SendMessageTimeoutW(Window, TTrayIcon::CallbackMessage, MAKEWPARAM(1000, 780), MAKELPARAM(Event, 0), SMTO_ABORTIFHUNG, 10000, nullptr);
}

// The process's last record in the notification area is this NIM_ message.
bool LastTrayRecordIs(DWORD ProcessId, DWORD Message)
{
    const std::vector<DWORD> Messages = TRecordingTaskbar::Messages(ProcessId);
    return !Messages.empty() && Messages.back() == Message;
}

HWND FocusOf(HWND Window)
{
    GUITHREADINFO Info{};
    Info.cbSize = sizeof(Info);
    return GetGUIThreadInfo(GetWindowThreadProcessId(Window, nullptr), &Info) ? Info.hwndFocus : nullptr;
}

TEST_F(Program, EveryWayOfChoosingTheIconOpensTheFlyoutOnceAndFromTheKeyboardItsControlsTakeTheKeys)
{
    TRecordingTaskbar Taskbar;
    HWND Form = Start();
    ASSERT_NE(Form, nullptr);
    const HWND First = GetNextDlgTabItem(Form, nullptr, FALSE);
    ASSERT_NE(First, nullptr);
    SetCursorPos(1000, 700);
    for (const TChoiceOfIcon& Choice : {TChoiceOfIcon{"click", {WM_LBUTTONDOWN, WM_LBUTTONUP, NIN_SELECT}, false},
                                        TChoiceOfIcon{"Enter", {NIN_KEYSELECT, NIN_KEYSELECT}, true},
                                        TChoiceOfIcon{"Space", {NIN_KEYSELECT}, true}}) {
        SCOPED_TRACE(Choice.Name);
        for (UINT Event : Choice.Events) SendTrayEvent(Resident.Id(), Event);
        ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(Form) != FALSE; })) << "open, and still open after every event";
        if (Choice.Keyboard) {
            EXPECT_TRUE(WaitUntil([&] { return FocusOf(Form) == First; })) << "the keys go to the first control";
            // Tab and Shift+Tab move among the controls; Space switches the one with the focus.
            PressKeys({VK_TAB});
            EXPECT_TRUE(WaitUntil([&] { return FocusOf(Form) == GetNextDlgTabItem(Form, First, FALSE); }));
            INPUT ShiftTab[4] = {};
            for (INPUT& Key : ShiftTab) Key.type = INPUT_KEYBOARD;
            ShiftTab[0].ki.wVk = ShiftTab[3].ki.wVk = VK_SHIFT;
            ShiftTab[1].ki.wVk = ShiftTab[2].ki.wVk = VK_TAB;
            ShiftTab[2].ki.dwFlags = ShiftTab[3].ki.dwFlags = KEYEVENTF_KEYUP;
            SendInput(4, ShiftTab, sizeof(INPUT));
            EXPECT_TRUE(WaitUntil([&] { return FocusOf(Form) == First; }));
            const bool Before = Checked(First);
            PressKeys({VK_SPACE});
            EXPECT_TRUE(WaitUntil([&] { return Checked(First) != Before; }));
            PressKeys({VK_SPACE});
            EXPECT_TRUE(WaitUntil([&] { return Checked(First) == Before; }));
        }
        // Escape closes it and gives the focus back to the notification area.
        PressKeys({VK_ESCAPE});
        ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(Form); }));
        EXPECT_TRUE(WaitUntil([&] { return LastTrayRecordIs(Resident.Id(), NIM_SETFOCUS); }));
    }
    PostMessageW(Form, WM_CLOSE, 0, 0);
    EXPECT_EQ(Resident.WaitForExit(), 0u);
}

// Started in the user's language, the program speaks it from its first tip in the notification
// area on, and in the flyout.
TEST_F(Program, TheFirstTipAndTheFlyoutSpeakTheUsersLanguage)
{
    struct TWords {
        std::wstring Shown, Hidden, ShowWallpaper;
    };
    const std::map<std::string, TWords> Languages{
        {"en", {L"Wallpaper enabled", L"Wallpaper disabled", L"&Show wallpaper"}},
        {"de", {L"Hintergrundbild aktiviert", L"Hintergrundbild deaktiviert", L"&Hintergrundbild anzeigen"}},
        {"ja", {L"デスクトップの背景: オン", L"デスクトップの背景: オフ", L"デスクトップの背景を表示(&S)"}}};
    const auto Found = Languages.find(TestEnvironment("SOLVANE_TEST_LANGUAGE", "en"));
    ASSERT_NE(Found, Languages.end()) << "SOLVANE_TEST_LANGUAGE must be en, de or ja";
    const TWords& Words = Found->second;

    TRecordingTaskbar Taskbar;
    HWND Form = Start();
    ASSERT_NE(Form, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !TRecordingTaskbar::Tips(Resident.Id()).empty(); }));
    EXPECT_EQ(TRecordingTaskbar::Tips(Resident.Id()).front(), L"Solvane\r\n" + (WallpaperHidden() ? Words.Hidden : Words.Shown));

    SetCursorPos(1000, 700);
    PostTrayEvent(Resident.Id(), WM_LBUTTONDOWN, {1000, 700});
    PostTrayEvent(Resident.Id(), WM_LBUTTONUP, {1000, 700});
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(Form) != FALSE; }));
    const std::vector<HWND> Boxes = ButtonsOf(Form);
    ASSERT_EQ(Boxes.size(), 5u);
    EXPECT_NE(WindowText(Boxes[1]).find(Words.ShowWallpaper), std::wstring::npos) << "the wallpaper's check box";
    PostMessageW(Form, WM_CLOSE, 0, 0);
    EXPECT_EQ(Resident.WaitForExit(), 0u);
}

// The letter after the "&" of a control's caption.
wchar_t AccessKey(HWND Control)
{
    const std::wstring Text = WindowText(Control);
    const size_t Amp = Text.find(L'&');
    return Amp != std::wstring::npos && Amp + 1 < Text.size() ? Text[Amp + 1] : 0;
}

// The character typed as the keyboard of any language would type it, with Alt held or not.
void TypeCharacter(wchar_t Character, bool WithAlt)
{
    std::vector<INPUT> Inputs;
    auto Key = [&](WORD Vk, WORD Scan, DWORD Flags) {
        INPUT Input{};
        Input.type = INPUT_KEYBOARD;
        Input.ki.wVk = Vk;
        Input.ki.wScan = Scan;
        Input.ki.dwFlags = Flags;
        Inputs.push_back(Input);
    };
    const SHORT Vk = Character < 0x80 ? VkKeyScanW(Character) : -1;
    if (WithAlt) Key(VK_MENU, 0, 0);
    if (Vk != -1 && !(Vk & 0x0100)) {
        Key(LOBYTE(Vk), 0, 0);
        Key(LOBYTE(Vk), 0, KEYEVENTF_KEYUP);
    } else {
        Key(0, Character, KEYEVENTF_UNICODE);
        Key(0, Character, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP);
    }
    if (WithAlt) Key(VK_MENU, 0, KEYEVENTF_KEYUP);
    SendInput(static_cast<UINT>(Inputs.size()), Inputs.data(), sizeof(INPUT));
}

// In the flyout opened from the keyboard, the letter a switch's caption marks switches it, typed
// alone or with Alt, in the program's language (English here, Russian in its own run).
TEST_F(Program, ASwitchsAccessKeyWorksWithAndWithoutAlt)
{
    HWND Form = Start();
    ASSERT_NE(Form, nullptr);
    SendTrayEvent(Resident.Id(), NIN_KEYSELECT);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(Form) != FALSE; }));
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(Form) == GetNextDlgTabItem(Form, nullptr, FALSE); }));
    // The border suppression's switch: nothing outside the program changes with it.
    const HWND Border = ButtonsOf(Form)[0];
    const wchar_t Letter = AccessKey(Border);
    ASSERT_NE(Letter, 0) << "its caption marks a letter";
    // With Alt only a Latin letter: the display's keyboard here is English, and Alt with a
    // Cyrillic letter typed in as a character reaches no program as a key.
    std::vector<bool> Ways{false};
    if (Letter < 0x80) Ways.push_back(true);
    for (bool WithAlt : Ways) {
        SCOPED_TRACE(WithAlt ? "with Alt" : "alone");
        const bool Before = Checked(Border);
        TypeCharacter(Letter, WithAlt);
        EXPECT_TRUE(WaitUntil([&] { return Checked(Border) != Before; }));
        EXPECT_TRUE(IsWindowVisible(Form));
    }
    PostMessageW(Form, WM_CLOSE, 0, 0);
    EXPECT_EQ(Resident.WaitForExit(), 0u);
}

TEST_F(Program, ThePicturesTakeTheShadesOfTheTaskbarAndTheFlyoutFromTheStartAndFollowThem)
{
    TPersonalizeValues Personalize;
    TPersonalizeValues::Write(L"SystemUsesLightTheme", 1);
    TPersonalizeValues::Write(L"AppsUseLightTheme", 0);
    const COLORREF DarkOnLight = RGB(0x1A, 0x1A, 0x1A), LightOnDark = RGB(0xFF, 0xFF, 0xFF);
    TRecordingTaskbar Taskbar;
    HWND Form = Start();
    ASSERT_NE(Form, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !TRecordingTaskbar::IconEdges(Resident.Id()).empty(); }));
    EXPECT_EQ(TRecordingTaskbar::IconEdges(Resident.Id()).front(), DarkOnLight) << "the first record: the picture for a light taskbar";

    SetCursorPos(1000, 700);
    PostTrayEvent(Resident.Id(), WM_LBUTTONDOWN, {1000, 700});
    PostTrayEvent(Resident.Id(), WM_LBUTTONUP, {1000, 700});
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(Form) != FALSE; }));
    EXPECT_TRUE(WaitUntil([&] { return HeaderPixels(Form, RGB(0xE8, 0xEA, 0xED)) > 0; })) << "a light monitor on the dark flyout";

    // The user switches Windows to light apps and a dark taskbar while the flyout is open.
    TPersonalizeValues::Write(L"SystemUsesLightTheme", 0);
    TPersonalizeValues::Write(L"AppsUseLightTheme", 1);
    BroadcastSettingChange(0, L"ImmersiveColorSet");
    EXPECT_TRUE(WaitUntil([&] { return TRecordingTaskbar::IconEdges(Resident.Id()).back() == LightOnDark; }));
    EXPECT_TRUE(WaitUntil([&] { return HeaderPixels(Form, RGB(0x2B, 0x30, 0x38)) > 0; })) << "a dark monitor on the light flyout";
    EXPECT_EQ(HeaderPixels(Form, RGB(0xE8, 0xEA, 0xED)), 0u);

    PostMessageW(Form, WM_CLOSE, 0, 0);
    EXPECT_EQ(Resident.WaitForExit(), 0u);
}

// The program's hotkeys dialog, once it is on the screen.
HWND WaitForHotKeysDialog(DWORD ProcessId)
{
    HWND Dialog = nullptr;
    WaitUntil([&] {
        Dialog = FindProcessWindow(L"#32770", ProcessId);
        return Dialog && IsWindowVisible(Dialog);
    });
    return Dialog;
}

// Opens the hotkeys dialog from the real tray menu by its access key.
HWND OpenHotKeysDialog(DWORD ProcessId)
{
    if (!OpenTrayMenu(ProcessId)) return nullptr;
    PressKeys({'H'});
    return WaitForHotKeysDialog(ProcessId);
}

// Whether a program holds the combination: only then can this process not register it.
bool Held(UINT Modifiers, UINT Key)
{
    if (!RegisterHotKey(nullptr, 3, Modifiers, Key)) return GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED;
    UnregisterHotKey(nullptr, 3);
    return false;
}

std::wstring ControlText(HWND Dialog, int Id)
{
    wchar_t Text[256] = {};
    DWORD_PTR Length = 0;
    SendMessageTimeoutW(GetDlgItem(Dialog, Id), WM_GETTEXT, 256, reinterpret_cast<LPARAM>(Text), SMTO_ABORTIFHUNG, 10000, &Length);
    return Text;
}

void Click(HWND Dialog, int Id) { SendMessageTimeoutW(GetDlgItem(Dialog, Id), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 10000, nullptr); }

// The dialog's rows, in the switches' order: the frame's first, the wallpaper's, the animations'.
enum TDialogRow { drFrame, drWallpaper, drAnimations, drUIEffects, drSmoothScrolling, drDarkMode };

// Selects a switch's row in the dialog's list with the keyboard, as a user does; true once the
// list has it selected.
bool SelectRow(HWND Dialog, int Row)
{
    const HWND List = GetDlgItem(Dialog, IDC_LIST);
    SetForegroundWindow(Dialog);
    SendMessageTimeoutW(Dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(List), TRUE, SMTO_ABORTIFHUNG, 10000, nullptr);
    PressKeys({VK_HOME});
    for (int Step = 0; Step < Row; ++Step) PressKeys({VK_DOWN});
    return WaitUntil([&] {
        DWORD_PTR Selected = 0;
        SendMessageTimeoutW(List, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED, SMTO_ABORTIFHUNG, 10000, &Selected);
        return static_cast<int>(Selected) == Row;
    });
}

// The state line of a row, selected first.
std::wstring RowState(HWND Dialog, int Row)
{
    if (!SelectRow(Dialog, Row)) return L"(the row could not be selected)";
    return ControlText(Dialog, IDC_ROW_STATE);
}

void SetRowKey(HWND Dialog, WORD Control)
{
    SendMessageTimeoutW(GetDlgItem(Dialog, IDC_ROW_KEY), HKM_SETHOTKEY, Control, 0, SMTO_ABORTIFHUNG, 10000, nullptr);
}

TEST_F(Program, HotkeysChosenInTheDialogApplyAtOnceAndAreStoredAtOnce)
{
    TRecordingTaskbar Taskbar;
    HWND Form = Start();
    ASSERT_NE(Form, nullptr);
    HWND Dialog = OpenHotKeysDialog(Resident.Id());
    ASSERT_NE(Dialog, nullptr);
    EXPECT_EQ(RowState(Dialog, drWallpaper), L"Windows gave Solvane this combination.");
    EXPECT_EQ(RowState(Dialog, drAnimations), L"Windows gave Solvane this combination.");

    // The wallpaper's becomes Ctrl+Alt+F9, the animations' is switched off; Enter is OK.
    const WORD CtrlAltF9 = MAKEWORD(VK_F9, HOTKEYF_CONTROL | HOTKEYF_ALT);
    ASSERT_TRUE(SelectRow(Dialog, drWallpaper));
    SetRowKey(Dialog, CtrlAltF9);
    Click(Dialog, IDC_ROW_WIN);
    ASSERT_TRUE(SelectRow(Dialog, drAnimations));
    Click(Dialog, IDC_ROW_OFF);
    SetForegroundWindow(Dialog);
    PressKeys({VK_RETURN});
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(Dialog); }));
    EXPECT_TRUE(WaitUntil([&] { return LastTrayRecordIs(Resident.Id(), NIM_SETFOCUS); }))
        << "the focus goes back to the notification area";
    EXPECT_EQ(StoredSetting(L"HotKeyBackground"), DWORD{(MOD_CONTROL | MOD_ALT) << 16 | VK_F9}) << "stored when applied";
    EXPECT_EQ(StoredSetting(L"HotKeyAnimation"), 0u);

    // The new combination switches the wallpaper, the old one no longer does.
    const bool Hidden = WallpaperHidden();
    PressHotKey(MOD_CONTROL | MOD_ALT, VK_F9);
    EXPECT_TRUE(WaitUntil([&] { return WallpaperHidden() != Hidden; }, 20000));
    // Keys arrive in order: had the old one still switched, the new one would only switch back.
    PressControlWinKey(VK_OEM_6);
    PressHotKey(MOD_CONTROL | MOD_ALT, VK_F9);
    EXPECT_TRUE(WaitUntil([&] { return WallpaperHidden() == Hidden; }, 20000)) << "Ctrl+Win+] is nobody's now";
    // Switched off, the animations' combination is free for any program.
    TUtilityWindow Elsewhere([](HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) { return DefWindowProcW(Wnd, Msg, wParam, lParam); });
    EXPECT_TRUE(RegisterHotKey(Elsewhere.Handle(), 1, MOD_CONTROL | MOD_WIN, VK_OEM_4));

    // A combination this test holds: the dialog stays open on the row and says so, the working
    // combination stays the program's, and nothing new is stored.
    ASSERT_TRUE(RegisterHotKey(Elsewhere.Handle(), 2, MOD_SHIFT | MOD_ALT, VK_F10));
    Dialog = OpenHotKeysDialog(Resident.Id());
    ASSERT_NE(Dialog, nullptr);
    EXPECT_EQ(RowState(Dialog, drAnimations), L"This hotkey is switched off.");
    ASSERT_TRUE(SelectRow(Dialog, drWallpaper));
    SetRowKey(Dialog, MAKEWORD(VK_F10, HOTKEYF_SHIFT | HOTKEYF_ALT));
    Click(Dialog, IDOK);
    EXPECT_TRUE(WaitUntil([&] { return ControlText(Dialog, IDC_ROW_STATE) == L"Another program holds this combination."; }));
    EXPECT_TRUE(IsWindowVisible(Dialog)) << "open for another choice";
    EXPECT_EQ(StoredSetting(L"HotKeyBackground"), DWORD{(MOD_CONTROL | MOD_ALT) << 16 | VK_F9}) << "only what took is stored";
    PressHotKey(MOD_CONTROL | MOD_ALT, VK_F9);
    EXPECT_TRUE(WaitUntil([&] { return WallpaperHidden() != Hidden; }, 20000)) << "the working combination still works";
    PressHotKey(MOD_CONTROL | MOD_ALT, VK_F9);
    EXPECT_TRUE(WaitUntil([&] { return WallpaperHidden() == Hidden; }, 20000));

    // "Default" puts back today's combinations; killed right after OK, they are on disk already.
    UnregisterHotKey(Elsewhere.Handle(), 1);
    Click(Dialog, IDC_DEFAULT);
    Click(Dialog, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(Dialog); }));
    Resident.Terminate();
    EXPECT_EQ(StoredSetting(L"HotKeyBackground"), DWORD{(MOD_CONTROL | MOD_WIN) << 16 | VK_OEM_6});
    EXPECT_EQ(StoredSetting(L"HotKeyAnimation"), DWORD{(MOD_CONTROL | MOD_WIN) << 16 | VK_OEM_4});
    UnregisterHotKey(Elsewhere.Handle(), 2);
}

std::optional<DWORD> PersonalizeValue(const wchar_t* Name)
{
    DWORD Value = 0, Size = sizeof(Value);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", Name, RRF_RT_REG_DWORD, nullptr,
                     &Value, &Size) != ERROR_SUCCESS)
        return std::nullopt;
    return Value;
}

// Windows' mode and the apps', as the Personalize values have them: 0 dark, 1 light.
using TColourModes = std::pair<std::optional<DWORD>, std::optional<DWORD>>;
TColourModes ColourModes() { return {PersonalizeValue(L"SystemUsesLightTheme"), PersonalizeValue(L"AppsUseLightTheme")}; }

std::wstring StoredText(const wchar_t* Name)
{
    wchar_t Text[512] = {};
    DWORD Size = sizeof(Text);
    if (RegGetValueW(HKEY_CURRENT_USER, SettingsKey, Name, RRF_RT_REG_SZ, nullptr, Text, &Size) != ERROR_SUCCESS) return L"(none)";
    return Text;
}

// Dark mode chosen in the dialog: its row shows in the flyout below the design's, its own hotkey
// makes Windows and the apps dark and brings back the mix the user had, the choice survives a
// restart, and the row follows another program's change. Until the user switched it, nothing of
// the mode was written.
TEST_F(Program, ADarkModeRowAndItsHotKeyChosenInTheDialogWorkAndSurviveARestart)
{
    const TPersonalizeValues Personalize;
    TPersonalizeValues::Write(L"SystemUsesLightTheme", 0);
    TPersonalizeValues::Write(L"AppsUseLightTheme", 1);
    const TColourModes Mixed{0u, 1u}, Dark{0u, 0u};
    HWND Form = Start();
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(ButtonsOf(Form).size(), 5u) << "no row beyond the design's until chosen";
    HWND Dialog = OpenHotKeysDialog(Resident.Id());
    ASSERT_NE(Dialog, nullptr);
    ASSERT_TRUE(SelectRow(Dialog, drDarkMode));
    EXPECT_EQ(ControlText(Dialog, IDC_ROW_STATE), L"This hotkey is switched off.") << "no hotkey of its own by default";
    PressKeys({VK_SPACE}); // ticks the row: shown in the flyout and the menu
    // The key comes as input, after the messages sent below: the tick is waited for.
    ASSERT_TRUE(WaitUntil([&] {
        DWORD_PTR State = 0;
        SendMessageTimeoutW(GetDlgItem(Dialog, IDC_LIST), LVM_GETITEMSTATE, drDarkMode, LVIS_STATEIMAGEMASK, SMTO_ABORTIFHUNG, 10000, &State);
        return State == INDEXTOSTATEIMAGEMASK(2);
    }));
    Click(Dialog, IDC_ROW_OFF);
    SetRowKey(Dialog, MAKEWORD(VK_F8, HOTKEYF_CONTROL | HOTKEYF_ALT));
    Click(Dialog, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(Dialog); }));
    EXPECT_EQ(StoredSetting(L"HotKeyDarkMode"), DWORD{(MOD_CONTROL | MOD_ALT) << 16 | VK_F8}) << "stored when applied";
    EXPECT_EQ(StoredText(L"Shown Switches"), L"SharingFrame,Wallpaper,Animations,UIEffects,SmoothScrolling,DarkMode");
    std::vector<HWND> Boxes = ButtonsOf(Form);
    ASSERT_EQ(Boxes.size(), 6u) << "one row more";
    EXPECT_EQ(WindowText(Boxes[5]), L" Dark mode ");
    EXPECT_FALSE(Checked(Boxes[5])) << "dark Windows with light apps is no dark mode";
    EXPECT_EQ(ColourModes(), Mixed) << "shown, not switched: nothing written";

    PressHotKey(MOD_CONTROL | MOD_ALT, VK_F8);
    EXPECT_TRUE(WaitUntil([&] { return ColourModes() == Dark; }, 20000)) << "both dark";
    EXPECT_TRUE(WaitUntil([&] { return Checked(Boxes[5]); })) << "the row follows";
    PressHotKey(MOD_CONTROL | MOD_ALT, VK_F8);
    EXPECT_TRUE(WaitUntil([&] { return ColourModes() == Mixed; }, 20000)) << "the mix the user had comes back";
    EXPECT_TRUE(WaitUntil([&] { return !Checked(Boxes[5]); }));

    PostMessageW(Form, WM_CLOSE, 0, 0);
    ASSERT_EQ(Resident.WaitForExit(), 0u);
    EXPECT_FALSE(Held(MOD_CONTROL | MOD_ALT, VK_F8)) << "given up with the program";
    Form = Start();
    ASSERT_NE(Form, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return ButtonsOf(Form).size() == 6; })) << "the chosen rows after a restart";
    Boxes = ButtonsOf(Form);
    EXPECT_EQ(WindowText(Boxes[5]), L" Dark mode ");
    EXPECT_TRUE(Held(MOD_CONTROL | MOD_ALT, VK_F8)) << "and the chosen hotkey";
    // Made dark by another program, announced as Windows' Settings announces it: the row follows.
    EXPECT_FALSE(Checked(Boxes[5]));
    TPersonalizeValues::Write(L"AppsUseLightTheme", 0);
    BroadcastSettingChange(0, L"ImmersiveColorSet");
    EXPECT_TRUE(WaitUntil([&] { return Checked(Boxes[5]); }));
    PostMessageW(Form, WM_CLOSE, 0, 0);
    EXPECT_EQ(Resident.WaitForExit(), 0u);
}

TEST_F(Program, TheTwoHotKeysSwappedInTheDialogBothWork)
{
    HWND Form = Start();
    ASSERT_NE(Form, nullptr);
    HWND Dialog = OpenHotKeysDialog(Resident.Id());
    ASSERT_NE(Dialog, nullptr);
    // The Win box is ticked already; the hotkey control takes Ctrl and the key. Moving on to the
    // next row keeps what the first was given.
    for (const auto& [Row, Key] : {std::pair{drWallpaper, VK_OEM_4}, std::pair{drAnimations, VK_OEM_6}}) {
        ASSERT_TRUE(SelectRow(Dialog, Row));
        SetRowKey(Dialog, MAKEWORD(Key, HOTKEYF_CONTROL));
    }
    Click(Dialog, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(Dialog); }));
    EXPECT_EQ(StoredSetting(L"HotKeyBackground"), DWORD{(MOD_CONTROL | MOD_WIN) << 16 | VK_OEM_4});
    EXPECT_EQ(StoredSetting(L"HotKeyAnimation"), DWORD{(MOD_CONTROL | MOD_WIN) << 16 | VK_OEM_6});
    EXPECT_TRUE(Held(MOD_CONTROL | MOD_WIN, VK_OEM_4));
    EXPECT_TRUE(Held(MOD_CONTROL | MOD_WIN, VK_OEM_6));
    const bool Hidden = WallpaperHidden();
    PressControlWinKey(VK_OEM_4);
    EXPECT_TRUE(WaitUntil([&] { return WallpaperHidden() != Hidden; }, 20000)) << "Ctrl+Win+[ is the wallpaper's now";
    PressControlWinKey(VK_OEM_4);
    EXPECT_TRUE(WaitUntil([&] { return WallpaperHidden() == Hidden; }, 20000));
    PostMessageW(Form, WM_CLOSE, 0, 0);
    EXPECT_EQ(Resident.WaitForExit(), 0u);
}

// A stored plain key is taken from no program: it reads as off, is shown as off, and OK without an
// edit stores nothing else.
TEST_F(Program, AStoredPlainKeyIsOffAndOKWithoutAnEditKeepsIt)
{
    StoreRaw(L"HotKeyBackground", REG_DWORD, Number(VK_RETURN));
    HWND Form = Start();
    ASSERT_NE(Form, nullptr);
    EXPECT_FALSE(Held(0, VK_RETURN)) << "Enter is every program's";
    HWND Dialog = OpenHotKeysDialog(Resident.Id());
    ASSERT_NE(Dialog, nullptr);
    EXPECT_EQ(RowState(Dialog, drWallpaper), L"This hotkey is switched off.");
    Click(Dialog, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(Dialog); }));
    EXPECT_EQ(StoredSetting(L"HotKeyBackground"), DWORD{VK_RETURN}) << "nothing changed, nothing written";
    EXPECT_FALSE(Held(0, VK_RETURN));
    PostMessageW(Form, WM_CLOSE, 0, 0);
    EXPECT_EQ(Resident.WaitForExit(), 0u);
    EXPECT_EQ(StoredSetting(L"HotKeyBackground"), 0u) << "written back at the end as what it was: off";
}

TEST_F(Program, AStyleChosenInTheMenuIsKeptWhenTheSessionEnds)
{
    HWND Form = Start();
    ASSERT_NE(Form, nullptr);
    // Up three times: Exit, the website, the icon styles; right opens them at the first, the old style.
    ASSERT_TRUE(OpenTrayMenu(Resident.Id()));
    PressKeys({VK_UP, VK_UP, VK_UP, VK_RIGHT, VK_RETURN});
    EXPECT_TRUE(WaitUntil([] {
        HWND Menu = FindWindowW(L"#32768", nullptr);
        return !Menu || !IsWindowVisible(Menu);
    }));
    FlushPostedMessages();

    // Logging off: Windows asks, then tells the session ends and ends the process itself.
    DWORD_PTR Answer = 0;
    ASSERT_TRUE(SendMessageTimeoutW(Form, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 10000, &Answer));
    EXPECT_TRUE(Answer) << "the program does not hold the session up";
    ASSERT_TRUE(SendMessageTimeoutW(Form, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 10000, nullptr));
    Resident.Terminate();
    EXPECT_EQ(StoredSetting(L"Icon Style"), 0u);
    EXPECT_EQ(StoredSetting(L"SkypeCorners"), 1u);
    EXPECT_EQ(StoredVersion(), L"" SOLVANE_VERSION_TEXT);
}

TEST_F(Program, TheHotKeysSwitchTheWallpaperWithTheFlyoutHidden)
{
    HWND Form = Start();
    ASSERT_NE(Form, nullptr);
    const bool Hidden = WallpaperHidden();
    const HWND ShowWallpaper = ButtonsOf(Form)[1];
    EXPECT_TRUE(WaitUntil([] { return Held(MOD_CONTROL | MOD_WIN, VK_OEM_6); }));
    PressControlWinKey(VK_OEM_6);
    EXPECT_TRUE(WaitUntil([&] { return WallpaperHidden() != Hidden; }, 20000));
    EXPECT_TRUE(WaitUntil([&] { return Checked(ShowWallpaper) == Hidden; }));
    EXPECT_FALSE(IsWindowVisible(Form));
    PressControlWinKey(VK_OEM_6);
    EXPECT_TRUE(WaitUntil([&] { return WallpaperHidden() == Hidden; }, 20000));
    PostMessageW(Form, WM_CLOSE, 0, 0);
    EXPECT_EQ(Resident.WaitForExit(), 0u);
}

bool Shown(HWND Window) { return (GetWindowLongW(Window, GWL_STYLE) & WS_VISIBLE) != 0; }

// The real program under policies of both hives, read from outside, then a change while it runs.
TEST_F(Program, PoliciesOfTheMachineAndTheUserHoldFromTheStartAndFollowTheirBroadcast)
{
    const TPolicyHives Hives;
    TPolicyHives::Set(HKEY_LOCAL_MACHINE, L"SharingFrameAtSessionStart", 0);
    TPolicyHives::Set(HKEY_LOCAL_MACHINE, L"SharingFrameLocked", 1);
    TPolicyHives::Set(HKEY_LOCAL_MACHINE, L"HotKeyBackground", 0);
    TPolicyHives::Set(HKEY_LOCAL_MACHINE, L"IconStyle", 0);
    TPolicyHives::Set(HKEY_CURRENT_USER, L"IconStyle", 2);
    TPolicyHives::Set(HKEY_CURRENT_USER, L"AnimationsAvailable", 0);
    HWND Form = Start();
    ASSERT_NE(Form, nullptr);
    std::vector<HWND> Boxes = ButtonsOf(Form);
    ASSERT_EQ(Boxes.size(), 5u);
    const std::wstring Managed = L"(Managed by your organisation)";
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowEnabled(Boxes[0]); })) << "the frame's switch is held";
    EXPECT_FALSE(Checked(Boxes[0])) << "at the machine's state";
    EXPECT_NE(WindowText(Boxes[0]).find(Managed), std::wstring::npos);
    EXPECT_FALSE(Shown(Boxes[2])) << "the animations' switch is taken away";
    EXPECT_TRUE(Shown(Boxes[1]) && IsWindowEnabled(Boxes[1]));
    EXPECT_TRUE(WaitUntil([] { return Held(MOD_CONTROL | MOD_WIN, VK_OEM_4); })) << "the other hotkey is the user's";
    EXPECT_FALSE(Held(MOD_CONTROL | MOD_WIN, VK_OEM_6)) << "the machine switched the wallpaper's off";

    // Group Policy takes the machine's hotkey and the lock away, and tells every program.
    TPolicyHives::Remove(HKEY_LOCAL_MACHINE, L"HotKeyBackground");
    TPolicyHives::Remove(HKEY_LOCAL_MACHINE, L"SharingFrameLocked");
    TPolicyHives::Remove(HKEY_CURRENT_USER, L"AnimationsAvailable");
    TPolicyHives::Announce();
    EXPECT_TRUE(WaitUntil([] { return Held(MOD_CONTROL | MOD_WIN, VK_OEM_6); })) << "the user's hotkey again";
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(Boxes[0]) != FALSE; }));
    EXPECT_EQ(WindowText(Boxes[0]).find(Managed), std::wstring::npos);
    EXPECT_TRUE(WaitUntil([&] { return Shown(Boxes[2]); }));
    PostMessageW(Form, WM_CLOSE, 0, 0);
    EXPECT_EQ(Resident.WaitForExit(), 0u);
    EXPECT_EQ(StoredSetting(L"Icon Style"), 2u) << "the user's own look, not the machine's";
}

// A policy greys, then takes away, the switch that has the focus: the focus goes on to a control
// that takes it, and Tab still reaches every switch that remains.
TEST_F(Program, TheFocusMovesOnFromASwitchThatAPolicyGreysOrTakesAway)
{
    const TPolicyHives Hives;
    HWND Form = Start();
    ASSERT_NE(Form, nullptr);
    const std::vector<HWND> Boxes = ButtonsOf(Form);
    ASSERT_EQ(Boxes.size(), 5u);
    SendTrayEvent(Resident.Id(), NIN_KEYSELECT);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(Form) != FALSE; }));
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(Form) == Boxes[0]; }));
    PressKeys({VK_TAB, VK_TAB});
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(Form) == Boxes[2]; })) << "on the animations' switch";
    auto Usable = [&](HWND Control) { return Control && IsChild(Form, Control) && IsWindowVisible(Control) && IsWindowEnabled(Control); };
    struct TStep {
        const char* What;
        const wchar_t* Name;
        DWORD Value;
    };
    const TStep Steps[] = {{"greyed", L"AnimationsAtSessionStart", Checked(Boxes[2]) ? 1u : 0u},
                           {"greyed", L"AnimationsLocked", 1},
                           {"taken away", L"UIEffectsAvailable", 0}};
    for (const TStep& Step : Steps) {
        SCOPED_TRACE(Step.Name);
        const HWND Had = FocusOf(Form);
        TPolicyHives::Set(HKEY_CURRENT_USER, Step.Name, Step.Value);
        TPolicyHives::Announce();
        if (std::wstring(Step.Name) == L"AnimationsAtSessionStart") continue; // not held without its lock
        EXPECT_TRUE(WaitUntil([&] { return FocusOf(Form) != Had && Usable(FocusOf(Form)); })) << "the focus left the switch " << Step.What;
    }
    // Round the flyout once with Tab: every switch that is there and may change is reached.
    std::vector<HWND> Reached;
    for (int Press = 0; Press < 8; ++Press) {
        const HWND From = FocusOf(Form);
        PressKeys({VK_TAB});
        ASSERT_TRUE(WaitUntil([&] { return FocusOf(Form) != From; })) << "Tab moved nothing";
        Reached.push_back(FocusOf(Form));
    }
    for (HWND Box : Boxes) {
        if (Usable(Box)) {
            EXPECT_NE(std::find(Reached.begin(), Reached.end(), Box), Reached.end()) << "a switch Tab does not reach";
        }
    }
    EXPECT_EQ(std::find(Reached.begin(), Reached.end(), Boxes[2]), Reached.end()) << "the greyed switch";
    PostMessageW(Form, WM_CLOSE, 0, 0);
    EXPECT_EQ(Resident.WaitForExit(), 0u);
}

// The program run as a script runs it: "-Switch" and what follows; its exit code.
std::optional<DWORD> RunSwitch(const std::wstring& Arguments)
{
    auto Script = TChildProcess::Start(ProgramPath(), L"-Switch " + Arguments);
    return Script.WaitForExit();
}

// No copy runs: the command changes the switch itself, or says why not, and ends.
TEST_F(Program, TheSwitchCommandChangesASwitchItselfWhenNoCopyRuns)
{
    const TPolicyHives Hives;
    const bool Hidden = WallpaperHidden();
    EXPECT_EQ(RunSwitch(L"Wallpaper toggle"), 0u);
    EXPECT_EQ(WallpaperHidden(), !Hidden);
    EXPECT_EQ(RunSwitch(L"wallpaper ON"), 0u) << "the names and values in any case";
    EXPECT_FALSE(WallpaperHidden());
    EXPECT_EQ(RunSwitch(L"SharingFrame off"), 0u);
    EXPECT_EQ(StoredSetting(L"SkypeCorners"), 0u) << "the program's own setting, for its next start";
    struct TCase {
        const wchar_t* Arguments;
        DWORD Code;
    };
    for (const TCase& Case : {TCase{L"Nothing on", 10}, TCase{L"Wallpaper maybe", 10}, TCase{L"Wallpaper", 10}, TCase{L"Wallpaper on more", 10}})
        EXPECT_EQ(RunSwitch(Case.Arguments), Case.Code) << std::string(Case.Arguments, Case.Arguments + wcslen(Case.Arguments));
    EXPECT_FALSE(WallpaperHidden()) << "nothing changed by a request that is none";

    TPolicyHives::Set(HKEY_CURRENT_USER, L"WallpaperAtSessionStart", 1);
    TPolicyHives::Set(HKEY_CURRENT_USER, L"WallpaperLocked", 1);
    EXPECT_EQ(RunSwitch(L"Wallpaper off"), 11u) << "held by the organisation";
    TPolicyHives::Clear();
    TPolicyHives::Set(HKEY_CURRENT_USER, L"WallpaperAvailable", 0);
    EXPECT_EQ(RunSwitch(L"Wallpaper off"), 11u) << "taken away by the organisation";
    EXPECT_FALSE(WallpaperHidden());

    // Smooth scrolling of list boxes has no effect while UI effects are off.
    const bool Effects = SystemSwitch(SPI_GETUIEFFECTS);
    SetSystemSwitch(SPI_SETUIEFFECTS, false);
    EXPECT_EQ(RunSwitch(L"SmoothScrolling toggle"), 12u);
    SetSystemSwitch(SPI_SETUIEFFECTS, Effects);
}

// A copy runs: the request goes to it, its flyout follows and it stores the user's choice; what
// any program sends it in place of a request changes nothing.
TEST_F(Program, TheSwitchCommandHandsTheRequestToTheRunningCopy)
{
    const TPolicyHives Hives;
    HWND Form = Start();
    ASSERT_NE(Form, nullptr);
    const std::vector<HWND> Boxes = ButtonsOf(Form);
    ASSERT_EQ(Boxes.size(), 5u);
    const bool Animations = Checked(Boxes[2]);
    EXPECT_EQ(RunSwitch(L"Animations toggle"), 0u);
    EXPECT_TRUE(WaitUntil([&] { return Checked(Boxes[2]) != Animations; })) << "the flyout follows";
    EXPECT_EQ(SystemSwitch(SPI_GETCLIENTAREAANIMATION), !Animations);
    EXPECT_EQ(RunSwitch(L"Animations toggle"), 0u);
    EXPECT_TRUE(WaitUntil([&] { return Checked(Boxes[2]) == Animations; }));
    EXPECT_EQ(RunSwitch(L"SharingFrame off"), 0u);
    EXPECT_TRUE(WaitUntil([&] { return !Checked(Boxes[0]); }));

    TPolicyHives::Set(HKEY_CURRENT_USER, L"AnimationsAtSessionStart", Animations ? 1 : 0);
    TPolicyHives::Set(HKEY_CURRENT_USER, L"AnimationsLocked", 1);
    EXPECT_EQ(RunSwitch(L"Animations toggle"), 11u) << "asked at the moment, before any broadcast";
    EXPECT_EQ(Checked(Boxes[2]), Animations);

    auto Send = [&](const std::vector<BYTE>& Data, ULONG_PTR Kind = 0x53574348) {
        COPYDATASTRUCT Request{Kind, static_cast<DWORD>(Data.size()), const_cast<BYTE*>(Data.data())};
        DWORD_PTR Answer = ~DWORD_PTR{0};
        SendMessageTimeoutW(Form, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&Request), SMTO_ABORTIFHUNG, 10000, &Answer);
        return Answer;
    };
    auto Text = [](const std::wstring& Words) {
        const auto* First = reinterpret_cast<const BYTE*>(Words.data());
        return std::vector<BYTE>(First, First + Words.size() * sizeof(wchar_t));
    };
    const bool Hidden = WallpaperHidden();
    EXPECT_EQ(Send(Text(std::wstring(L"Wallpaper\0toggle\0", 17))), 0u) << "a well-formed request from anyone";
    EXPECT_TRUE(WaitUntil([&] { return WallpaperHidden() != Hidden; }, 20000));
    struct TCase {
        const char* What;
        std::vector<BYTE> Data;
    };
    const TCase Malformed[] = {{"oversized", Text(std::wstring(L"Wallpaper\0toggle\0", 17) + std::wstring(2048, L'x'))},
                               {"no closing zero", Text(std::wstring(L"Wallpaper\0toggle", 16))},
                               {"a third part", Text(std::wstring(L"Wallpaper\0toggle\0x\0", 19))},
                               {"an odd size", {'W', 0, 0}},
                               {"empty", {}},
                               {"an unknown value", Text(std::wstring(L"Wallpaper\0maybe\0", 16))}};
    for (const TCase& Case : Malformed) EXPECT_EQ(Send(Case.Data), 10u) << Case.What;
    EXPECT_EQ(WallpaperHidden(), !Hidden) << "nothing changed by a malformed request";
    SetWallpaperHidden(Hidden);
    PostMessageW(Form, WM_CLOSE, 0, 0);
    EXPECT_EQ(Resident.WaitForExit(), 0u);
    EXPECT_EQ(StoredSetting(L"SkypeCorners"), 0u) << "the script's choice is the user's";
}

// Dark mode and transparency from a script: written where the Settings app writes them and
// announced as it announces them; unticking dark mode gives back a mix of modes as it was, and
// light for both when nothing is known.
TEST_F(Program, TheSwitchCommandSetsDarkModeAndTransparencyAsTheSettingsAppDoes)
{
    const TPersonalizeValues Kept;
    std::vector<std::wstring> Heard;
    TUtilityWindow Listener([&](HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
        if (Msg == WM_SETTINGCHANGE && lParam) Heard.emplace_back(reinterpret_cast<const wchar_t*>(lParam));
        return DefWindowProcW(Wnd, Msg, wParam, lParam);
    });
    TPersonalizeValues::Write(L"SystemUsesLightTheme", 0);
    TPersonalizeValues::Write(L"AppsUseLightTheme", 1);
    EXPECT_EQ(RunSwitch(L"DarkMode on"), 0u);
    EXPECT_EQ(PersonalizeValue(L"SystemUsesLightTheme"), 0u);
    EXPECT_EQ(PersonalizeValue(L"AppsUseLightTheme"), 0u);
    EXPECT_TRUE(WaitUntil([&] { return std::count(Heard.begin(), Heard.end(), L"ImmersiveColorSet") == 1; })) << "announced";
    EXPECT_EQ(RunSwitch(L"DarkMode off"), 0u);
    EXPECT_EQ(PersonalizeValue(L"SystemUsesLightTheme"), 0u) << "dark Windows with light apps, as before";
    EXPECT_EQ(PersonalizeValue(L"AppsUseLightTheme"), 1u);
    EXPECT_EQ(StoredSetting(L"Mode Before Dark"), std::nullopt) << "given back, the note goes";
    // Dark already, with nothing known of before: light for both.
    TPersonalizeValues::Write(L"AppsUseLightTheme", 0);
    EXPECT_EQ(RunSwitch(L"DarkMode toggle"), 0u);
    EXPECT_EQ(PersonalizeValue(L"SystemUsesLightTheme"), 1u);
    EXPECT_EQ(PersonalizeValue(L"AppsUseLightTheme"), 1u);

    EXPECT_EQ(RunSwitch(L"Transparency off"), 0u);
    EXPECT_EQ(PersonalizeValue(L"EnableTransparency"), 0u);
    EXPECT_EQ(RunSwitch(L"Transparency on"), 0u);
    EXPECT_EQ(PersonalizeValue(L"EnableTransparency"), 1u);
    EXPECT_TRUE(WaitUntil([&] { return std::count(Heard.begin(), Heard.end(), L"ImmersiveColorSet") == 5; })) << "each of the five changes announced";
}

// Several system parameters at once, as a new process reads them: bit N is the Nth action's.
std::optional<DWORD> SystemSwitches(const std::vector<UINT>& GetActions)
{
    std::wstring Arguments = L"read";
    for (const UINT Action : GetActions) Arguments += L" " + std::to_wstring(Action);
    auto Reader = TChildProcess::Start(BesideTestExe(L"switch_writer.exe"), Arguments);
    const auto Code = Reader.WaitForExit();
    if (!Code || *Code == 0x40000000) return std::nullopt;
    return Code;
}

// Windows' visual effects from a script, with and without a running copy, read back by another
// process; those that UI effects govern have no effect while UI effects are off. (Wine keeps no
// value of the minimise animation, which the desktop tests read through the program's seam.)
TEST_F(Program, TheSwitchCommandSetsWindowsVisualEffects)
{
    const bool UIEffects = SystemSwitch(SPI_GETUIEFFECTS);
    SetSystemSwitch(SPI_SETUIEFFECTS, true);
    const std::pair<const wchar_t*, UINT> Effects[] = {{L"DragFullWindows", SPI_GETDRAGFULLWINDOWS}, {L"FontSmoothing", SPI_GETFONTSMOOTHING},
                                                       {L"DropShadow", SPI_GETDROPSHADOW},           {L"MenuAnimation", SPI_GETMENUANIMATION},
                                                       {L"TooltipAnimation", SPI_GETTOOLTIPANIMATION}, {L"ComboBoxAnimation", SPI_GETCOMBOBOXANIMATION},
                                                       {L"CursorShadow", SPI_GETCURSORSHADOW},       {L"SelectionFade", SPI_GETSELECTIONFADE}};
    std::vector<UINT> Reads;
    for (const auto& Effect : Effects) Reads.push_back(Effect.second);
    const DWORD Every = (1u << Reads.size()) - 1;
    for (const bool WithCopy : {false, true}) {
        SCOPED_TRACE(WithCopy ? "handed to the running copy" : "no copy runs");
        HWND Form = WithCopy ? Start() : nullptr;
        const std::optional<DWORD> Before = SystemSwitches(Reads);
        ASSERT_TRUE(Before);
        for (const auto& Effect : Effects) EXPECT_EQ(RunSwitch(std::wstring(Effect.first) + L" toggle"), 0u);
        EXPECT_EQ(SystemSwitches(Reads), *Before ^ Every) << "each one toggled";
        for (size_t I = 0; I < std::size(Effects); ++I)
            EXPECT_EQ(RunSwitch(std::wstring(Effects[I].first) + ((*Before >> I) & 1 ? L" on" : L" off")), 0u);
        EXPECT_EQ(SystemSwitches(Reads), *Before) << "each one as it was";
        if (Form) {
            PostMessageW(Form, WM_CLOSE, 0, 0);
            EXPECT_EQ(Resident.WaitForExit(), 0u);
        }
    }
    SetSystemSwitch(SPI_SETUIEFFECTS, false);
    EXPECT_EQ(RunSwitch(L"MenuAnimation toggle"), 12u) << "governed by UI effects";
    EXPECT_EQ(RunSwitch(L"DropShadow toggle"), 0u) << "not governed";
    EXPECT_EQ(RunSwitch(L"DropShadow toggle"), 0u);
    SetSystemSwitch(SPI_SETUIEFFECTS, UIEffects);
}

// The organisation's policies hold the settings of today's Windows as they hold the flyout's: a
// locked dark mode is put in force when the program starts, no script changes it, and the user's
// own mode (here a mix) comes back once the policy goes.
TEST_F(Program, PoliciesHoldDarkModeAndTheVisualEffectsToo)
{
    const TPersonalizeValues Kept;
    const TPolicyHives Hives;
    TPersonalizeValues::Write(L"SystemUsesLightTheme", 0);
    TPersonalizeValues::Write(L"AppsUseLightTheme", 1);
    TPolicyHives::Set(HKEY_LOCAL_MACHINE, L"DarkModeAtSessionStart", 1);
    TPolicyHives::Set(HKEY_LOCAL_MACHINE, L"DarkModeLocked", 1);
    TPolicyHives::Set(HKEY_CURRENT_USER, L"DropShadowAvailable", 0);
    EXPECT_EQ(RunSwitch(L"DropShadow toggle"), 11u) << "taken away, no copy running";
    HWND Form = Start();
    ASSERT_NE(Form, nullptr);
    EXPECT_TRUE(WaitUntil([] { return PersonalizeValue(L"AppsUseLightTheme") == 0u; })) << "dark, as the machine's policy has it";
    EXPECT_EQ(PersonalizeValue(L"SystemUsesLightTheme"), 0u);
    EXPECT_EQ(RunSwitch(L"DarkMode off"), 11u) << "locked";
    EXPECT_EQ(RunSwitch(L"DropShadow toggle"), 11u) << "taken away, handed to the copy";
    EXPECT_EQ(PersonalizeValue(L"AppsUseLightTheme"), 0u);
    TPolicyHives::Clear();
    TPolicyHives::Announce();
    EXPECT_TRUE(WaitUntil([] { return PersonalizeValue(L"AppsUseLightTheme") == 1u; })) << "the user's own mode again";
    EXPECT_EQ(PersonalizeValue(L"SystemUsesLightTheme"), 0u) << "the mix as it was";
    PostMessageW(Form, WM_CLOSE, 0, 0);
    EXPECT_EQ(Resident.WaitForExit(), 0u);
    EXPECT_EQ(StoredSetting(L"Own DarkMode"), std::nullopt);
    EXPECT_EQ(StoredSetting(L"Mode Before Dark"), std::nullopt);
}

// Closed the way an uninstaller or Task Manager's "End task" closes a program, with its menu open.
TEST_F(Program, ClosingWithTheTrayMenuOpenEndsTheProgramAndSaves)
{
    HWND Form = Start();
    ASSERT_NE(Form, nullptr);
    ASSERT_TRUE(OpenTrayMenu(Resident.Id()));
    PostMessageW(Form, WM_CLOSE, 0, 0);
    EXPECT_EQ(Resident.WaitForExit(), 0u);
    EXPECT_EQ(StoredSetting(L"Icon Style"), 2u);
    EXPECT_EQ(StoredVersion(), L"" SOLVANE_VERSION_TEXT);
}

// Windows Installer's close through the Restart Manager: it asks, then tells the program alone to
// close. True when the program agreed and took both messages.
bool CloseAsAnInstallerDoes(HWND Form)
{
    DWORD_PTR Agreed = 0;
    return SendMessageTimeoutW(Form, WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP, SMTO_ABORTIFHUNG, 10000, &Agreed) && Agreed &&
           SendMessageTimeoutW(Form, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP, SMTO_ABORTIFHUNG, 10000, nullptr);
}

// Windows Installer closing the program for an upgrade, through the Restart Manager: it asks, then
// tells the program alone to close, and waits for it to end by itself.
TEST_F(Program, AnInstallerClosingTheProgramEndsItWithTheIconGoneAndTheSettingsSaved)
{
    TRecordingTaskbar Taskbar;
    HWND Form = Start();
    ASSERT_NE(Form, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !TRecordingTaskbar::Messages(Resident.Id()).empty(); }));
    ASSERT_TRUE(CloseAsAnInstallerDoes(Form));
    EXPECT_EQ(Resident.WaitForExit(), 0u) << "ended by itself";
    EXPECT_EQ(TRecordingTaskbar::Messages(Resident.Id()).back(), DWORD{NIM_DELETE});
    EXPECT_EQ(StoredSetting(L"Icon Style"), 2u);
    EXPECT_EQ(StoredVersion(), L"" SOLVANE_VERSION_TEXT);
}

// The notices Explorer posts to every top-level window when it starts again; the icon's window
// is one of the program's utility windows, the others ignore them.
void PostTaskbarCreated(DWORD ProcessId, int Count)
{
    const UINT TaskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    const std::vector<HWND> Targets = ProcessWindows(L"TSolvaneUtilWindow", ProcessId);
    for (int I = 0; I < Count; ++I)
        for (HWND Window : Targets) PostMessageW(Window, TaskbarCreated, 0, 0);
}

// The program sits in its answer to a restarted taskbar, inside the shell's call, until the
// taskbar lets go: what is posted meanwhile waits in its queue in the order it was posted.
void HoldInAReAdd(TThreadTaskbar& Taskbar, DWORD ProcessId)
{
    ASSERT_TRUE(WaitUntil([&] { return !Taskbar.Messages(ProcessId).empty(); })) << "the icon was never added";
    Taskbar.HoldNext(NIM_ADD);
    PostTaskbarCreated(ProcessId, 1);
    ASSERT_TRUE(Taskbar.WaitUntilHolding()) << "no re-add";
}

// What went to the notification area from the given record on.
std::vector<DWORD> RecordsFrom(const std::vector<DWORD>& Sent, size_t First)
{
    return {Sent.begin() + static_cast<std::ptrdiff_t>(std::min(First, Sent.size())), Sent.end()};
}

// The user's Exit with Explorer restarting right behind it: the notices after the close change
// nothing, and the program ends with its icon gone once.
TEST_F(Program, AnExitWithTaskbarRestartsQueuedBehindItEndsTheProgram)
{
    TThreadTaskbar Taskbar;
    HWND Form = Start();
    ASSERT_NE(Form, nullptr);
    HoldInAReAdd(Taskbar, Resident.Id());
    PostMessageW(Form, WM_CLOSE, 0, 0);
    PostTaskbarCreated(Resident.Id(), 2);
    const size_t Before = Taskbar.Messages(Resident.Id()).size();
    Taskbar.Release();
    EXPECT_EQ(Resident.WaitForExit(), 0u) << "the close was lost";
    EXPECT_EQ(RecordsFrom(Taskbar.Messages(Resident.Id()), Before), (std::vector<DWORD>{NIM_SETVERSION, NIM_DELETE}))
        << "the re-add under way ends; no other follows the close";
    EXPECT_EQ(StoredSetting(L"Icon Style"), 2u);
}

// A click on the icon and a hotkey that wait in the queue behind an Exit, or behind an installer's
// close that already saved the settings, do nothing: the flyout never opens and the wallpaper
// stays as it was. The program's own marks say whether the click reached it.
TEST_F(Program, AClickAndAHotKeyQueuedBehindAnExitOrAnInstallersCloseDoNothing)
{
    wchar_t Folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, Folder);
    const std::wstring Marks = std::wstring(Folder) + L"solvane-queued-behind-close.txt";
    for (const bool ByInstaller : {false, true}) {
        SCOPED_TRACE(ByInstaller ? "an installer's close" : "the Exit");
        DeleteFileW(Marks.c_str());
        SetEnvironmentVariableW(L"SOLVANE_TIMELINE", Marks.c_str());
        TThreadTaskbar Taskbar;
        HWND Form = Start();
        SetEnvironmentVariableW(L"SOLVANE_TIMELINE", nullptr);
        ASSERT_NE(Form, nullptr);
        const bool Hidden = WallpaperHidden();
        HoldInAReAdd(Taskbar, Resident.Id());
        if (ByInstaller) {
            PressControlWinKey(VK_OEM_6);
            ASSERT_TRUE(CloseAsAnInstallerDoes(Form));
        } else {
            PostMessageW(Form, WM_CLOSE, 0, 0);
            PressControlWinKey(VK_OEM_6);
        }
        for (const UINT Event : {WM_LBUTTONDOWN, WM_LBUTTONUP, NIN_SELECT}) PostTrayEvent(Resident.Id(), Event, {1000, 700});
        Taskbar.Release();
        EXPECT_EQ(Resident.WaitForExit(), 0u);
        EXPECT_EQ(WallpaperHidden(), Hidden) << "the hotkey changed nothing";
        std::string Timeline(64 * 1024, '\0');
        DWORD Read = 0;
        if (const TKernelHandle File(CreateFileW(Marks.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
            File.Get() != INVALID_HANDLE_VALUE)
            ReadFile(File.Get(), Timeline.data(), static_cast<DWORD>(Timeline.size()), &Read, nullptr);
        Timeline.resize(Read);
        EXPECT_NE(Timeline.find("idle"), std::string::npos) << "the program wrote its marks";
        EXPECT_EQ(Timeline.find("tray click"), std::string::npos) << "the click was handled";
        EXPECT_EQ(Timeline.find("flyout shown"), std::string::npos);
    }
    DeleteFileW(Marks.c_str());
}

// An installer's close arriving while Explorer restarts, with few or many notices waiting: the
// program saves, ends by itself and says goodbye to the notification area once.
TEST_F(Program, AnInstallersCloseWithTaskbarRestartsQueuedEndsTheProgram)
{
    for (const int Waiting : {10, 2000}) {
        SCOPED_TRACE(Waiting);
        RegDeleteTreeW(HKEY_CURRENT_USER, SettingsKey);
        TThreadTaskbar Taskbar;
        HWND Form = Start();
        ASSERT_NE(Form, nullptr);
        HoldInAReAdd(Taskbar, Resident.Id());
        PostTaskbarCreated(Resident.Id(), Waiting);
        // The program answers the installer from inside its wait on the shell, as Windows has a
        // thread that waits on another answer what is sent to it.
        ASSERT_TRUE(CloseAsAnInstallerDoes(Form));
        const size_t Before = Taskbar.Messages(Resident.Id()).size();
        Taskbar.Release();
        EXPECT_EQ(Resident.WaitForExit(), 0u) << "the close was lost";
        EXPECT_EQ(RecordsFrom(Taskbar.Messages(Resident.Id()), Before), (std::vector<DWORD>{NIM_SETVERSION, NIM_DELETE}));
        EXPECT_EQ(StoredSetting(L"Icon Style"), 2u);
        Resident.Terminate();
    }
}

// Closed by an installer while the Hotkeys dialog is open: the dialog goes with the program, and
// after the end began the notification area hears only the icon's removal, once.
TEST_F(Program, AnInstallersCloseWithTheHotKeysDialogOpenSaysGoodbyeOnce)
{
    TThreadTaskbar Taskbar;
    HWND Form = Start();
    ASSERT_NE(Form, nullptr);
    HWND Dialog = OpenHotKeysDialog(Resident.Id());
    ASSERT_NE(Dialog, nullptr);
    const size_t Before = Taskbar.Messages(Resident.Id()).size();
    ASSERT_TRUE(CloseAsAnInstallerDoes(Form));
    EXPECT_EQ(Resident.WaitForExit(), 0u);
    EXPECT_EQ(RecordsFrom(Taskbar.Messages(Resident.Id()), Before), (std::vector<DWORD>{NIM_DELETE}));
}

BOOL CALLBACK FindMessageBox(HWND Window, LPARAM Found)
{
    wchar_t Class[16] = {};
    GetClassNameW(Window, Class, 16);
    DWORD Owner = 0;
    GetWindowThreadProcessId(Window, &Owner);
    auto& [ProcessId, Box] = *reinterpret_cast<std::pair<DWORD, HWND>*>(Found);
    // A message box's text is the static control 0xFFFF; the hotkeys dialog has none.
    if (Owner != ProcessId || std::wstring(Class) != L"#32770" || !IsWindowVisible(Window) || !GetDlgItem(Window, 0xFFFF)) return TRUE;
    Box = Window;
    return FALSE;
}

// The program's message box, once it is on the screen, and its text.
std::wstring WaitForMessageBoxText(DWORD ProcessId, HWND& Box)
{
    std::pair<DWORD, HWND> Found{ProcessId, nullptr};
    WaitUntil([&] {
        EnumWindows(&FindMessageBox, reinterpret_cast<LPARAM>(&Found));
        return Found.second != nullptr;
    });
    Box = Found.second;
    wchar_t Text[512] = {};
    if (Box) SendMessageTimeoutW(GetDlgItem(Box, 0xFFFF), WM_GETTEXT, 512, reinterpret_cast<LPARAM>(Text), SMTO_ABORTIFHUNG, 10000, nullptr);
    return Text;
}

TEST_F(Program, SettingsThatCannotBeStoredAreReportedOnceAtTheEndButNeverHoldUpTheSession)
{
    TRefusedKeyWrites Refused(HKEY_CURRENT_USER, SettingsKey);
    ASSERT_TRUE(Refused.Applied);
    HWND Form = Start();
    ASSERT_NE(Form, nullptr);
    PostMessageW(Form, WM_CLOSE, 0, 0);
    HWND Box = nullptr;
    EXPECT_EQ(WaitForMessageBoxText(Resident.Id(), Box), L"Solvane could not store its settings. The next start will have the earlier ones.");
    ASSERT_NE(Box, nullptr);
    PostMessageW(Box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(Resident.WaitForExit(), 0u);

    // The end of the session: Windows ends the process, so the program tells nothing then.
    Form = Start();
    ASSERT_NE(Form, nullptr);
    ASSERT_TRUE(SendMessageTimeoutW(Form, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 10000, nullptr));
    EXPECT_EQ(FindProcessWindow(L"#32770", Resident.Id()), nullptr);
    Resident.Terminate();
}

// Hotkeys that cannot be stored: the user is told, and what was chosen works until the end.
TEST_F(Program, HotKeysThatCannotBeStoredAreReportedAndStayInForce)
{
    TRefusedKeyWrites Refused(HKEY_CURRENT_USER, SettingsKey);
    ASSERT_TRUE(Refused.Applied);
    HWND Form = Start();
    ASSERT_NE(Form, nullptr);
    HWND Dialog = OpenHotKeysDialog(Resident.Id());
    ASSERT_NE(Dialog, nullptr);
    ASSERT_TRUE(SelectRow(Dialog, drWallpaper));
    SetRowKey(Dialog, MAKEWORD(VK_F9, HOTKEYF_CONTROL | HOTKEYF_ALT));
    Click(Dialog, IDC_ROW_WIN);
    PostMessageW(Dialog, WM_COMMAND, IDOK, 0);
    HWND Box = nullptr;
    EXPECT_EQ(WaitForMessageBoxText(Resident.Id(), Box), L"Solvane could not store the hotkeys. They work until Solvane ends.");
    ASSERT_NE(Box, nullptr);
    PostMessageW(Box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(Dialog); }));
    EXPECT_TRUE(Held(MOD_CONTROL | MOD_ALT, VK_F9)) << "in force all the same";
    EXPECT_FALSE(Held(MOD_CONTROL | MOD_WIN, VK_OEM_6));
    EXPECT_EQ(StoredSetting(L"HotKeyBackground"), std::nullopt);
    PostMessageW(Form, WM_CLOSE, 0, 0);
    EXPECT_NE(WaitForMessageBoxText(Resident.Id(), Box), L"");
    PostMessageW(Box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(Resident.WaitForExit(), 0u);
}

// The settings key deleted while the program runs: the end writes back every setting it holds.
TEST_F(Program, TheEndWritesBackTheHotKeysWithTheOtherSettings)
{
    StoreRaw(L"HotKeyAnimation", REG_DWORD, Number(0));
    StoreRaw(L"HotKeyBackground", REG_DWORD, Number((MOD_CONTROL | MOD_ALT) << 16 | VK_F9));
    HWND Form = Start();
    ASSERT_NE(Form, nullptr);
    RegDeleteTreeW(HKEY_CURRENT_USER, SettingsKey);
    PostMessageW(Form, WM_CLOSE, 0, 0);
    EXPECT_EQ(Resident.WaitForExit(), 0u);
    EXPECT_EQ(StoredSetting(L"HotKeyAnimation"), 0u) << "still off at the next start";
    EXPECT_EQ(StoredSetting(L"HotKeyBackground"), DWORD{(MOD_CONTROL | MOD_ALT) << 16 | VK_F9});
    EXPECT_EQ(StoredSetting(L"Icon Style"), 2u);
}

// The most menus of the process on the screen at once while Condition does not hold yet.
size_t MostMenusWhile(DWORD ProcessId, const std::function<bool()>& Condition)
{
    size_t Most = 0;
    WaitUntil([&] {
        size_t Open = 0;
        for (HWND Menu : ProcessWindows(L"#32768", ProcessId)) Open += IsWindowVisible(Menu) ? 1 : 0;
        Most = std::max(Most, Open);
        return Condition();
    });
    return Most;
}

// Every kind of event the shell sends, and junk, at random; the close request comes after all of
// them, so the program has handled the whole storm when it ends.
TEST_F(Program, StormsOfTrayEventsOpenOneMenuAtMostAndTheProgramStillEndsAndSaves)
{
    HWND Form = Start();
    ASSERT_NE(Form, nullptr);
    const UINT Events[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU, NIN_SELECT, NIN_KEYSELECT,
                           WM_MOUSEMOVE,   WM_LBUTTONDBLCLK, NIN_BALLOONUSERCLICK, NIN_POPUPOPEN, NIN_POPUPCLOSE};
    std::mt19937 Random(20261216);
    std::uniform_int_distribution<size_t> Pick(0, std::size(Events) - 1);
    std::uniform_int_distribution<int> X(0, 1279), Y(0, 799);
    const std::vector<HWND> Targets = ProcessWindows(L"TSolvaneUtilWindow", Resident.Id());
    for (int I = 0; I < 10000; ++I) {
        const UINT Event = Events[Pick(Random)];
        for (HWND Window : Targets)
            PostMessageW(Window, TTrayIcon::CallbackMessage, MAKEWPARAM(X(Random), Y(Random)), MAKELPARAM(Event, 0));
    }
    // Junk: events no shell sends, in both halves of the message.
    for (int I = 0; I < 10000; ++I)
        for (HWND Window : Targets)
            PostMessageW(Window, TTrayIcon::CallbackMessage, static_cast<WPARAM>(Random()), static_cast<LPARAM>(Random()));
    PostMessageW(Form, WM_CLOSE, 0, 0);
    EXPECT_LE(MostMenusWhile(Resident.Id(), [&] { return !Resident.Running(); }), 1u);
    EXPECT_EQ(Resident.WaitForExit(), 0u);
    EXPECT_EQ(StoredSetting(L"Icon Style"), 2u) << "saved at the end";
}

// Explorer restarting over and over. The stand-in taskbar answers the program's calls into the
// shell only when this thread waits, so the program sits in at most one re-add while the notices
// are posted and must answer all that are waiting then with one more: two adds at the most,
// whatever the machine's speed. 2,000 a window stays below what Windows queues for a thread.
TEST_F(Program, AStormOfTaskbarRestartsLeavesTheProgramAsItWas)
{
    TRecordingTaskbar Taskbar;
    HWND Form = Start();
    ASSERT_NE(Form, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !TRecordingTaskbar::IconEdges(Resident.Id()).empty(); }));
    FlushPostedMessages();
    TRecordingTaskbar::Records.clear();
    const UINT TaskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    const std::vector<HWND> Targets = ProcessWindows(L"TSolvaneUtilWindow", Resident.Id());
    for (int I = 0; I < 2000; ++I)
        for (HWND Window : Targets) PostMessageW(Window, TaskbarCreated, 0, 0);
    PostMessageW(Form, WM_CLOSE, 0, 0);
    EXPECT_EQ(Resident.WaitForExit(), 0u);
    EXPECT_EQ(StoredSetting(L"SkypeCorners"), 1u);

    const std::vector<DWORD> Sent = TRecordingTaskbar::Messages(Resident.Id());
    const auto Adds = std::count(Sent.begin(), Sent.end(), DWORD{NIM_ADD});
    EXPECT_GE(Adds, 1) << "the icon is back after the restarts";
    EXPECT_LE(Adds, 2) << "one re-add answers every notice that waits";
    EXPECT_EQ(std::count(Sent.begin(), Sent.end(), DWORD{NIM_SETVERSION}), Adds);
    ASSERT_FALSE(Sent.empty());
    EXPECT_EQ(Sent.back(), DWORD{NIM_DELETE}) << "and gone at the end";
}

// Whatever another program or a damaged profile left under the settings: the program comes up,
// reads what is readable, takes the default for the rest, and writes proper values at its end.
TEST_F(Program, StoredSettingsOfAnyTypeOrSizeAreReadSafelyAndWrittenBackProperly)
{
    struct TCase {
        const char* What;
        const wchar_t* Name;
        DWORD Type;
        std::vector<BYTE> Data;
        DWORD Style, Corners; // written back at the end
    };
    const TCase Cases[] = {
        {"style as text", L"Icon Style", REG_SZ, Bytes(L"1"), 2, 1},
        {"style of one byte", L"Icon Style", REG_BINARY, {1}, 2, 1},
        {"style of 1 MB", L"Icon Style", REG_BINARY, std::vector<BYTE>(1 << 20, 1), 2, 1},
        {"style as a 64-bit number", L"Icon Style", REG_QWORD, Number(1, 8), 2, 1},
        {"style of no bytes", L"Icon Style", REG_DWORD, {}, 2, 1},
        {"style of three bytes", L"Icon Style", REG_DWORD, Number(1, 3), 2, 1},
        {"style 256: its low byte", L"Icon Style", REG_DWORD, Number(0x100), 0, 1},
        {"style 1", L"Icon Style", REG_DWORD, Number(1), 1, 1},
        {"border as text", L"SkypeCorners", REG_SZ, Bytes(L"abc"), 2, 1},
        {"border off", L"SkypeCorners", REG_DWORD, Number(0), 2, 0},
        {"version as a number", L"Version", REG_DWORD, Number(7), 2, 1},
        {"version of 100 KB", L"Version", REG_SZ, Bytes(std::wstring(50000, L'9')), 2, 1},
        {"version unterminated", L"Version", REG_SZ, {'1', 0, '.', 0, '0', 0}, 2, 1},
    };
    for (const TCase& Case : Cases) {
        RegDeleteTreeW(HKEY_CURRENT_USER, SettingsKey);
        StoreRaw(Case.Name, Case.Type, Case.Data);
        HWND Form = Start();
        ASSERT_NE(Form, nullptr) << Case.What;
        PostMessageW(Form, WM_CLOSE, 0, 0);
        EXPECT_EQ(Resident.WaitForExit(), 0u) << Case.What;
        EXPECT_EQ(StoredSetting(L"Icon Style"), Case.Style) << Case.What;
        EXPECT_EQ(StoredSetting(L"SkypeCorners"), Case.Corners) << Case.What;
        EXPECT_EQ(StoredVersion(), L"" SOLVANE_VERSION_TEXT) << Case.What;
    }
}

// The program ended by force at random moments of its start: it writes nothing while starting, so
// the stored settings are the old ones each time, and the next start comes up normally.
TEST_F(Program, KilledWhileStartingItLeavesTheStoredSettingsAsTheyWere)
{
    StoreRaw(L"Icon Style", REG_DWORD, Number(0));
    StoreRaw(L"SkypeCorners", REG_DWORD, Number(0));
    StoreRaw(L"Version", REG_SZ, Bytes(L"1.9.0.0"));
    const ULONGLONG Began = GetTickCount64();
    ASSERT_NE(Start(), nullptr);
    const auto StartUp = static_cast<DWORD>(GetTickCount64() - Began);
    Resident.Terminate();
    std::mt19937 Random(12);
    std::uniform_int_distribution<DWORD> Moment(0, StartUp + StartUp / 4);
    for (int I = 0; I < 20; ++I) {
        Resident = TChildProcess::Start(ProgramPath());
        Sleep(Moment(Random));
        Resident.Terminate();
        EXPECT_EQ(StoredSetting(L"Icon Style"), 0u) << "kill " << I;
        EXPECT_EQ(StoredSetting(L"SkypeCorners"), 0u) << "kill " << I;
        EXPECT_EQ(StoredVersion(), L"1.9.0.0") << "kill " << I;
    }
    HWND Form = Start();
    ASSERT_NE(Form, nullptr);
    PostMessageW(Form, WM_CLOSE, 0, 0);
    EXPECT_EQ(Resident.WaitForExit(), 0u);
    EXPECT_EQ(StoredSetting(L"Icon Style"), 0u);
    EXPECT_EQ(StoredSetting(L"SkypeCorners"), 0u);
    EXPECT_EQ(StoredVersion(), L"" SOLVANE_VERSION_TEXT);
}

} // namespace
