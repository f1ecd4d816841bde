// The tray icon's records, properties and callback handling, with the shell call recorded; and
// once against Wine's own notification area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "Tray.Icon.h"

namespace {

// One recorded shell call. Data holds a copy of the whole record, so what the tray icon changes
// afterwards does not alter what a test compares.
struct TSent {
    DWORD Message;
    NOTIFYICONDATAW Data;
};

// Stands in for Shell_NotifyIconW through a plain function pointer, which carries no object; the
// records are therefore static and outlive a test. SetUp empties them, and tests empty them again
// just before the step they measure.
struct TShellSpy {
    static inline std::vector<TSent> Sent;
    static BOOL WINAPI Record(DWORD Message, PNOTIFYICONDATAW Data)
    {
        Sent.push_back({Message, *Data});
        // Reports success, so these tests follow the path on which the shell accepts the call.
        return TRUE;
    }
    // Reduces the records to their message codes in sending order, so that comparing the whole
    // list also catches an extra, missing or swapped call.
    static std::vector<DWORD> Messages()
    {
        std::vector<DWORD> Result;
        for (const auto& Item : Sent) Result.push_back(Item.Message);
        return Result;
    }
};

// Makes a monochrome icon of its own on every call, so handles can be told apart. At one bit a
// pixel a row of 32 takes 4 bytes, hence 32 * 4 = 128 bytes for each mask.
HICON MakeIcon()
{
    const BYTE And[32 * 4] = {};
    const BYTE Xor[32 * 4] = {};
    return CreateIcon(GetModuleHandleW(nullptr), 32, 32, 1, 1, And, Xor);
}

// Uses GetIconInfo as the probe, since it fails for a destroyed handle. On success it hands out
// new bitmaps that the caller must delete; a monochrome icon has no colour bitmap, hence the null
// check.
bool IconAlive(HICON Icon)
{
    ICONINFO Info{};
    if (!GetIconInfo(Icon, &Info)) return false;
    DeleteObject(Info.hbmMask);
    if (Info.hbmColor) DeleteObject(Info.hbmColor);
    return true;
}

class TrayIcon : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The spy has to be in place before the icon exists, so that no call of these tests
        // reaches the real notification area.
        ShellNotifyIconCall = &TShellSpy::Record;
        TShellSpy::Sent.clear();
        Icon = std::make_unique<TTrayIcon>(nullptr);
        Icon->SetOnClick([this](TObject* Sender) {
            EXPECT_EQ(Sender, Icon.get());
            ++Clicks;
        });
    }
    void TearDown() override
    {
        // The destructor sends NIM_DELETE, so the icon must go before the real shell call is put
        // back. For a test that has already destroyed it, the reset does nothing.
        Icon.reset();
        ShellNotifyIconCall = &Shell_NotifyIconW;
    }

    // Plays the shell's part in the version 4 layout: the event in the low word of lParam, the
    // icon's identifier in the high word, and the screen point, where there is one, in wParam.
    // SendMessageW returns only after the handling is done, so a test can check the result at
    // once; with a menu that means after the menu has closed.
    LRESULT Callback(WORD Event, WPARAM wParam = 0)
    {
        return SendMessageW(Icon->Handle(), TTrayIcon::CallbackMessage, wParam, MAKELPARAM(Event, Icon->ID()));
    }

    std::unique_ptr<TTrayIcon> Icon;
    int Clicks = 0;
};

TEST_F(TrayIcon, StartsHiddenWithTheRecordOfVistaAndLater)
{
    const NOTIFYICONDATAW& Data = Icon->NotifyIconData();
    // The record holds three handles, each 4 bytes longer in the 64-bit build, and alignment adds
    // two gaps of 4: 956 + 12 + 8 = 976. The shell tells from cbSize which form of the record it
    // is given.
    EXPECT_EQ(Data.cbSize, sizeof(void*) == 8 ? 976u : 956u);
    EXPECT_EQ(Data.hWnd, Icon->Handle());
    EXPECT_EQ(Data.uID, 0u);
    EXPECT_EQ(Data.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP));
    // This is WM_USER + 1, the value of the message that Callback sends.
    EXPECT_EQ(Data.uCallbackMessage, 0x0401u);
    EXPECT_EQ(Data.hIcon, nullptr);
    EXPECT_EQ(Data.szTip[0], L'\0');
    EXPECT_EQ(Data.uVersion, static_cast<UINT>(NOTIFYICON_VERSION_4));
    EXPECT_FALSE(Icon->Visible());
    EXPECT_TRUE(TShellSpy::Sent.empty());
    ASSERT_NE(Icon->Handle(), nullptr);
    EXPECT_FALSE(IsWindowVisible(Icon->Handle()));
    // A broadcast reaches top-level windows, hidden ones included, but neither child windows nor
    // message-only ones.
    EXPECT_EQ(GetAncestor(Icon->Handle(), GA_PARENT), GetDesktopWindow()) << "top-level, to hear TaskbarCreated";
}

TEST_F(TrayIcon, ShowingAddsAndSetsTheVersionHidingDeletes)
{
    Icon->SetVisible(true);
    // The repeated call changes nothing and must send nothing. NIM_SETVERSION belongs after every
    // NIM_ADD, because a newly added icon starts with the old callback behaviour.
    Icon->SetVisible(true);
    EXPECT_EQ(TShellSpy::Messages(), (std::vector<DWORD>{NIM_ADD, NIM_SETVERSION}));
    TShellSpy::Sent.clear();
    Icon->SetVisible(false);
    Icon->SetVisible(false);
    EXPECT_EQ(TShellSpy::Messages(), (std::vector<DWORD>{NIM_DELETE}));
    TShellSpy::Sent.clear();
    // The icon is already hidden and its NIM_DELETE has been cleared from the records, so the one
    // expected below can come only from the destructor.
    Icon.reset();
    EXPECT_EQ(TShellSpy::Messages(), (std::vector<DWORD>{NIM_DELETE})) << "the destructor deletes, visible or not";
}

TEST_F(TrayIcon, TheHintKeepsAtMost127CharactersAndAnEmptyOneClearsTheTipFlag)
{
    struct TCase {
        std::wstring Hint;
        std::wstring Tip;
        bool TipFlag;
    };
    const std::wstring Exact(127, L'a');
    // szTip has room for 128 characters with the closing NUL, so 127 remain for text. This hint
    // has 127 + 7 = 134 and loses its last seven in the record, while Hint() still returns it
    // whole.
    const std::wstring Long = std::wstring(127, L'b') + L"cut off";
    const TCase Cases[] = {{L"Solvane\nWallpaper enabled", L"Solvane\nWallpaper enabled", true},
                           {Exact, Exact, true},
                           {Long, std::wstring(127, L'b'), true},
                           {L"", L"", false}};
    Icon->SetVisible(true);
    // Each hint differs from the one before it, which matters because setting the same text again
    // sends nothing and the check for one NIM_MODIFY would fail.
    for (const auto& Case : Cases) {
        TShellSpy::Sent.clear();
        Icon->SetHint(Case.Hint);
        ASSERT_EQ(TShellSpy::Messages(), (std::vector<DWORD>{NIM_MODIFY}));
        const NOTIFYICONDATAW& Sent = TShellSpy::Sent[0].Data;
        EXPECT_EQ(std::wstring(Sent.szTip), Case.Tip);
        EXPECT_EQ((Sent.uFlags & NIF_TIP) != 0, Case.TipFlag);
        EXPECT_EQ(Icon->Hint(), Case.Hint);
    }
}

TEST_F(TrayIcon, TheSameTextAgainSendsNothingAndNothingIsSentWhileHidden)
{
    Icon->SetHint(L"hint");
    Icon->SetBalloonHint(L"balloon");
    Icon->SetBalloonTitle(L"title");
    EXPECT_TRUE(TShellSpy::Sent.empty()) << "hidden";
    // The text set while hidden is already in the record, ready for the NIM_ADD that showing the
    // icon sends.
    EXPECT_EQ(std::wstring(Icon->NotifyIconData().szTip), L"hint");

    Icon->SetVisible(true);
    TShellSpy::Sent.clear();
    Icon->SetHint(L"hint");
    Icon->SetBalloonHint(L"balloon");
    Icon->SetBalloonTitle(L"title");
    EXPECT_TRUE(TShellSpy::Sent.empty());
}

TEST_F(TrayIcon, BalloonTextsAreCutToTheirFields)
{
    Icon->SetVisible(true);
    TShellSpy::Sent.clear();
    Icon->SetBalloonHint(std::wstring(300, L'h'));
    Icon->SetBalloonTitle(std::wstring(100, L't'));
    ASSERT_EQ(TShellSpy::Messages(), (std::vector<DWORD>{NIM_MODIFY, NIM_MODIFY}));
    // The second record is read because by then both texts are in it. szInfo holds 256 characters
    // and szInfoTitle 64, each with its NUL, so 300 are cut to 255 and 100 to 63.
    EXPECT_EQ(std::wstring(TShellSpy::Sent[1].Data.szInfo), std::wstring(255, L'h'));
    EXPECT_EQ(std::wstring(TShellSpy::Sent[1].Data.szInfoTitle), std::wstring(63, L't'));
    EXPECT_EQ(TShellSpy::Sent[1].Data.uFlags & NIF_INFO, 0u) << "texts alone show no balloon";

    TShellSpy::Sent.clear();
    // This call is what sets NIF_INFO and the balloon's symbol; the texts were stored by the two
    // setters before it.
    Icon->ShowBalloonHint(NIIF_WARNING);
    ASSERT_EQ(TShellSpy::Messages(), (std::vector<DWORD>{NIM_MODIFY}));
    EXPECT_NE(TShellSpy::Sent[0].Data.uFlags & NIF_INFO, 0u);
    EXPECT_EQ(TShellSpy::Sent[0].Data.dwInfoFlags, static_cast<DWORD>(NIIF_WARNING));
}

// Ownership as the test fixes it: SetIcon destroys the handle it replaces, unless the same handle
// is given again, and the destructor leaves the last one to the caller. Whoever destroys a tray
// icon must therefore still destroy its last picture.
TEST_F(TrayIcon, OwnsItsIconsAndDestroysTheOneItReplaces)
{
    HICON First = MakeIcon();
    HICON Second = MakeIcon();
    Icon->SetVisible(true);
    TShellSpy::Sent.clear();

    Icon->SetIcon(First);
    Icon->SetIcon(Second);
    EXPECT_FALSE(IconAlive(First));
    EXPECT_TRUE(IconAlive(Second));
    Icon->SetIcon(Second);
    EXPECT_TRUE(IconAlive(Second)) << "the icon already shown must stay alive";
    // Setting the same handle again still sends a record, unlike setting the same text again.
    EXPECT_EQ(TShellSpy::Messages(), (std::vector<DWORD>{NIM_MODIFY, NIM_MODIFY, NIM_MODIFY}));
    EXPECT_EQ(TShellSpy::Sent.back().Data.hIcon, Second);

    Icon.reset();
    EXPECT_TRUE(IconAlive(Second)) << "the last icon outlives the tray icon";
    DestroyIcon(Second);
}

TEST_F(TrayIcon, TheIdentifierGoesIntoTheRecord)
{
    Icon->SetVisible(true);
    TShellSpy::Sent.clear();
    Icon->SetID(7);
    ASSERT_EQ(TShellSpy::Messages(), (std::vector<DWORD>{NIM_MODIFY}));
    EXPECT_EQ(TShellSpy::Sent[0].Data.uID, 7u);
    EXPECT_EQ(Icon->ID(), 7u);
}

// The press is remembered and used up by the release that follows it, so the sequence up, down,
// up, up gives the counts 0, 0, 1, 1.
TEST_F(TrayIcon, ALeftClickNeedsBothHalvesOnTheIcon)
{
    Callback(WM_LBUTTONUP);
    EXPECT_EQ(Clicks, 0) << "a release without a press";
    Callback(WM_LBUTTONDOWN);
    EXPECT_EQ(Clicks, 0);
    Callback(WM_LBUTTONUP);
    EXPECT_EQ(Clicks, 1);
    Callback(WM_LBUTTONUP);
    EXPECT_EQ(Clicks, 1) << "a second release without a new press";
}

TEST_F(TrayIcon, KeyboardSelectionAndRightClicksWithoutAMenuCountAsClicks)
{
    Callback(NIN_KEYSELECT);
    EXPECT_EQ(Clicks, 1);
    Callback(WM_CONTEXTMENU, MAKEWPARAM(10, 10));
    EXPECT_EQ(Clicks, 2) << "no popup menu";

    TPopupMenu Menu;
    Menu.SetAutoPopup(false);
    Icon->SetPopupMenu(&Menu);
    Callback(WM_CONTEXTMENU, MAKEWPARAM(10, 10));
    EXPECT_EQ(Clicks, 3) << "a menu without auto-popup";

    // One right click arrives both as button messages and as WM_CONTEXTMENU. Acting on both would
    // count it twice.
    Callback(WM_RBUTTONUP);
    Callback(WM_MOUSEMOVE);
    Callback(WM_RBUTTONDOWN);
    EXPECT_EQ(Clicks, 3) << "these do nothing from Vista on";
}

TEST_F(TrayIcon, AssigningNoPopupMenuKeepsTheCurrentOne)
{
    TPopupMenu Menu;
    Icon->SetPopupMenu(&Menu);
    Icon->SetPopupMenu(nullptr);
    EXPECT_EQ(Icon->PopupMenu(), &Menu);
}

TEST_F(TrayIcon, ABalloonClickClearsTheBalloonAndIsReported)
{
    int BalloonClicks = 0;
    Icon->SetOnBalloonClick([&](TObject* Sender) {
        EXPECT_EQ(Sender, Icon.get());
        // The record is already sent without the balloon when the handler runs.
        EXPECT_EQ(TShellSpy::Messages(), (std::vector<DWORD>{NIM_MODIFY}));
        ++BalloonClicks;
    });
    // The icon is hidden here, so showing the balloon sends no record. The single one expected
    // below comes from the click and no longer has NIF_INFO.
    Icon->ShowBalloonHint(NIIF_INFO);
    Callback(NIN_BALLOONUSERCLICK);
    EXPECT_EQ(BalloonClicks, 1);
    ASSERT_EQ(TShellSpy::Sent.size(), 1u);
    EXPECT_EQ(TShellSpy::Sent[0].Data.uFlags & NIF_INFO, 0u);
    // A click on the balloon must not also count as a click on the icon.
    EXPECT_EQ(Clicks, 0);
}

TEST_F(TrayIcon, TaskbarCreatedAddsTheIconAgainOnlyWhenItIsVisible)
{
    // RegisterWindowMessageW returns the same number for the same text throughout the session, so
    // this is the value the tray icon listens for.
    const UINT TaskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    // Broadcast as Explorer does after a restart.
    PostMessageW(HWND_BROADCAST, TaskbarCreated, 0, 0);
    // Works off the queue first, so that the empty list below means the notice was handled and
    // ignored, not that it is still waiting.
    FlushPostedMessages();
    EXPECT_TRUE(TShellSpy::Sent.empty());

    Icon->SetHint(L"after restart");
    Icon->SetVisible(true);
    TShellSpy::Sent.clear();
    PostMessageW(HWND_BROADCAST, TaskbarCreated, 0, 0);
    // Waits for both records, and as an ASSERT it ends the test before Sent[0] is read from a list
    // that may be empty.
    ASSERT_TRUE(WaitUntil([] { return TShellSpy::Sent.size() >= 2; }, 5000));
    EXPECT_EQ(TShellSpy::Messages(), (std::vector<DWORD>{NIM_ADD, NIM_SETVERSION}));
    EXPECT_EQ(std::wstring(TShellSpy::Sent[0].Data.szTip), L"after restart");
}

// Explorer restarting again and again: every notice already waiting is answered by one re-add,
// and the version record carries no picture.
TEST_F(TrayIcon, ABurstOfTaskbarRestartsIsAnsweredByOneReAddWithoutASecondPicture)
{
    const UINT TaskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    Icon->SetIcon(MakeIcon());
    Icon->SetID(7);
    Icon->SetVisible(true);
    TShellSpy::Sent.clear();
    // Posted straight to the icon's window instead of broadcast. All 500 notices are queued before
    // any is handled, and together they may cause just two shell calls.
    for (int I = 0; I < 500; ++I) PostMessageW(Icon->Handle(), TaskbarCreated, 0, 0);
    FlushPostedMessages();
    ASSERT_EQ(TShellSpy::Messages(), (std::vector<DWORD>{NIM_ADD, NIM_SETVERSION}));
    EXPECT_NE(TShellSpy::Sent[0].Data.uFlags & NIF_ICON, 0u);
    // The version goes out in a record separate from the icon's own: window and identifier say
    // which icon is meant, cbSize and uVersion are filled in, and no flags are set.
    const NOTIFYICONDATAW& Version = TShellSpy::Sent[1].Data;
    EXPECT_EQ(Version.uFlags, 0u);
    EXPECT_EQ(Version.hIcon, nullptr);
    EXPECT_EQ(Version.hWnd, Icon->Handle());
    EXPECT_EQ(Version.uID, 7u);
    EXPECT_EQ(Version.uVersion, UINT{NOTIFYICON_VERSION_4});
    EXPECT_EQ(Version.cbSize, Icon->NotifyIconData().cbSize);
}

TEST_F(TrayIcon, KeyboardFocusGoesThroughTheShell)
{
    // The icon has not been shown in this test; the request is passed on all the same.
    Icon->SetFucus();
    EXPECT_EQ(TShellSpy::Messages(), (std::vector<DWORD>{NIM_SETFOCUS}));
}

// Drives the open menu from inside its modal loop: chooses its second item with the keys, and
// closes it outright if it is still open a second later, so that a failure cannot hang the run.
struct TMenuDriver {
    static inline RECT MenuRect{};
    // Set at the first sight of the menu. It keeps the keys from being posted twice, and it tells
    // a menu that has not opened yet from one that has closed, which is when the timer must stop.
    static inline bool SawMenu = false;
    // Counts the ticks after the keys were posted; at 20 ms each, more than 50 of them make about
    // a second.
    static inline int TicksOpen = 0;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR Timer, DWORD)
    {
        // #32768 is the window class that Windows gives to its popup menus.
        HWND Menu = FindWindowW(L"#32768", nullptr);
        if (!Menu || !IsWindowVisible(Menu)) {
            if (SawMenu) KillTimer(nullptr, Timer);
            return;
        }
        if (!SawMenu) {
            SawMenu = true;
            GetWindowRect(Menu, &MenuRect);
            // A menu opened by mouse starts with no item selected: the first Down selects "First",
            // the second Down "Second", and Enter chooses it.
            for (WPARAM Key : {VK_DOWN, VK_DOWN, VK_RETURN}) PostMessageW(Menu, WM_KEYDOWN, Key, 0);
        } else if (++TicksOpen > 50) {
            EndMenu();
        }
    }
};

// A menu of two items, "First" and "Second"; the caption of each one chosen goes into Chosen.
void AddTwoItems(TPopupMenu& Menu, std::vector<std::wstring>& Chosen)
{
    // Chosen is captured by reference, so the vector must live for as long as an item of the menu
    // can be chosen.
    auto Choose = [&Chosen](TObject* Sender) { Chosen.push_back(static_cast<TMenuItem*>(Sender)->Caption()); };
    Menu.Items().Add(std::make_unique<TMenuItem>(L"First", Choose));
    Menu.Items().Add(std::make_unique<TMenuItem>(L"Second", Choose));
}

TEST_F(TrayIcon, AContextMenuEventOpensTheMenuAtTheGivenPointWithTheShiftState)
{
    TPopupMenu Menu;
    std::vector<std::wstring> Chosen;
    AddTwoItems(Menu, Chosen);
    Icon->SetPopupMenu(&Menu);
    // Shift and Ctrl held as the menu is asked for, released before it opens.
    BYTE Keys[256] = {};
    GetKeyboardState(Keys);
    // The high bit, 0x80, marks a key as held down in the keyboard state.
    Keys[VK_SHIFT] = Keys[VK_CONTROL] = 0x80;
    SetKeyboardState(Keys);
    std::vector<TShiftState> Shifts;
    Icon->SetOnPopupMenu([&](TObject* Sender, TShiftState Shift) {
        EXPECT_EQ(Sender, Icon.get());
        EXPECT_FALSE(TMenuDriver::SawMenu) << "before the menu opens";
        Shifts.push_back(Shift);
        Keys[VK_SHIFT] = Keys[VK_CONTROL] = 0;
        SetKeyboardState(Keys);
    });

    // The timer has to run before the menu is asked for, because the call that opens the menu
    // returns only once it has closed. The menu's own message loop delivers the ticks meanwhile.
    SetTimer(nullptr, 0, 20, &TMenuDriver::Tick);
    // A right click, as the shell reports it: the button's release, then the menu event.
    Callback(WM_RBUTTONUP, MAKEWPARAM(300, 200));
    // The release just before marks this event as coming from the mouse. Without it the menu would
    // open with its first item selected, and the driver's two Down keys would go past "Second".
    Callback(WM_CONTEXTMENU, MAKEWPARAM(300, 200));

    EXPECT_TRUE(TMenuDriver::SawMenu);
    EXPECT_EQ(TMenuDriver::MenuRect.left, 300);
    EXPECT_EQ(TMenuDriver::MenuRect.top, 200);
    // One entry shows that the handler ran once. It holds both keys although they are released
    // inside the handler, before the menu opens.
    EXPECT_EQ(Shifts, (std::vector<TShiftState>{{ssShift, ssCtrl}}));
    EXPECT_EQ(Chosen, (std::vector<std::wstring>{L"Second"}));
    EXPECT_EQ(Clicks, 0);
}

// The menu key or Shift+F10 on the icon: no right click before the event. The menu opens with
// its first item selected, and closed without a choice it gives the focus back to the shell.
struct TKeyboardMenuDriver {
    static inline bool FirstSelected = false;
    static inline bool SawMenu = false;
    // The key that ends the menu: Enter chooses the selected item, Escape closes the menu without
    // a choice.
    static inline WPARAM Key = VK_ESCAPE;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR Timer, DWORD)
    {
        HWND Menu = FindWindowW(L"#32768", nullptr);
        if (!Menu || !IsWindowVisible(Menu)) {
            if (SawMenu) KillTimer(nullptr, Timer);
            return;
        }
        if (SawMenu) return;
        SawMenu = true;
        // MN_GETHMENU asks the menu's window for its menu handle, through which the state of the
        // item at position 0 is read before any key can move the selection.
        const auto Items = reinterpret_cast<HMENU>(SendMessageW(Menu, MN_GETHMENU, 0, 0));
        FirstSelected = (GetMenuState(Items, 0, MF_BYPOSITION) & MF_HILITE) != 0;
        PostMessageW(Menu, WM_KEYDOWN, Key, 0);
    }
};

TEST_F(TrayIcon, FromTheKeyboardTheMenuOpensOnItsFirstItemAndEscapeGivesTheFocusBack)
{
    TPopupMenu Menu;
    std::vector<std::wstring> Chosen;
    AddTwoItems(Menu, Chosen);
    Icon->SetPopupMenu(&Menu);
    for (const WPARAM Key : {WPARAM{VK_RETURN}, WPARAM{VK_ESCAPE}}) {
        SCOPED_TRACE(Key == VK_RETURN ? "Enter" : "Escape");
        // These are static and keep their values between rounds. With SawMenu still true, a tick
        // arriving before the next menu opens would stop the timer, and no key would be posted.
        TKeyboardMenuDriver::SawMenu = TKeyboardMenuDriver::FirstSelected = false;
        TKeyboardMenuDriver::Key = Key;
        TShellSpy::Sent.clear();
        SetTimer(nullptr, 0, 20, &TKeyboardMenuDriver::Tick);
        Callback(WM_CONTEXTMENU, MAKEWPARAM(300, 200));
        EXPECT_TRUE(TKeyboardMenuDriver::SawMenu);
        EXPECT_TRUE(TKeyboardMenuDriver::FirstSelected);
        // A choice leaves the focus to what the item does; Escape hands it back to the shell.
        EXPECT_EQ(TShellSpy::Messages(), Key == VK_RETURN ? std::vector<DWORD>{} : std::vector<DWORD>{NIM_SETFOCUS});
    }
    // Only the Enter round adds an entry, and it is "First" because no Down key was sent.
    EXPECT_EQ(Chosen, std::vector<std::wstring>{L"First"});
}

TEST_F(TrayIcon, EnterAndSpaceGoToTheirOwnHandlerAndAreAClickWithoutOne)
{
    Callback(NIN_KEYSELECT);
    EXPECT_EQ(Clicks, 1);
    int KeySelects = 0;
    Icon->SetOnKeySelect([&](TObject* Sender) {
        EXPECT_EQ(Sender, Icon.get());
        ++KeySelects;
    });
    // From here on the handler takes the event instead of OnClick: KeySelects rises to 2 while
    // Clicks stays at 1.
    Callback(NIN_KEYSELECT);
    Callback(NIN_KEYSELECT);
    EXPECT_EQ(KeySelects, 2);
    EXPECT_EQ(Clicks, 1);
}

TEST_F(TrayIcon, ContextMenuCoordinatesAreSigned)
{
    TPopupMenu Menu;
    Icon->SetPopupMenu(&Menu);
    // An empty menu opens nothing, but the point it was asked for is kept.
    Callback(WM_CONTEXTMENU, MAKEWPARAM(static_cast<WORD>(-1500), static_cast<WORD>(-20)));
    // Packed into a word, -1500 becomes 64036 and -20 becomes 65516. Each half must be read back
    // as signed, since a monitor left of or above the primary one has negative coordinates.
    EXPECT_EQ(Menu.PopupPoint().x, -1500);
    EXPECT_EQ(Menu.PopupPoint().y, -20);
}

// The real shell call, with its results kept.
struct TShellResults {
    static inline std::vector<std::pair<DWORD, BOOL>> Results;
    static BOOL WINAPI Call(DWORD Message, PNOTIFYICONDATAW Data)
    {
        // emplace_back returns the stored pair, so the shell's answer is recorded and handed back
        // to the tray icon in one step.
        return Results.emplace_back(Message, Shell_NotifyIconW(Message, Data)).second;
    }
};

// Wine's notification area takes the icon and lets it go again: a change to an icon it does not
// hold is refused.
TEST(TrayIconInWine, AVisibleIconIsReallyAddedAndRemoved)
{
    ShellNotifyIconCall = &TShellResults::Call;
    NOTIFYICONDATAW Removed{};
    {
        // The inner block makes the destructor run while the calls are still being recorded; its
        // NIM_DELETE is the last one expected.
        TTrayIcon Icon(nullptr);
        Icon.SetIcon(MakeIcon());
        Icon.SetHint(L"Solvane test icon");
        Icon.SetVisible(true);
        Icon.SetHint(L"Solvane test icon, changed");
        Icon.SetVisible(false);
        Removed = Icon.NotifyIconData();
        // Goes to the shell directly, not through the recorder, so this probe does not show up in
        // the results.
        EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &Removed)) << "the shell still holds the icon";
        Icon.SetVisible(true);
        // The tray icon leaves its last picture to the caller, so the test destroys it.
        DestroyIcon(Icon.Icon());
    }
    ShellNotifyIconCall = &Shell_NotifyIconW;
    // The picture and the first hint are set while hidden and send nothing. Showing gives the
    // first two calls, the changed hint the third, hiding the fourth, showing again the next two,
    // and the destructor the last.
    const std::vector<std::pair<DWORD, BOOL>> Expected{{NIM_ADD, TRUE},    {NIM_SETVERSION, TRUE}, {NIM_MODIFY, TRUE},
                                                       {NIM_DELETE, TRUE}, {NIM_ADD, TRUE},        {NIM_SETVERSION, TRUE},
                                                       {NIM_DELETE, TRUE}};
    EXPECT_EQ(TShellResults::Results, Expected);
}

} // namespace
