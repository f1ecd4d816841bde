// The flyout window base: where it goes (a pure function of what the system says), the click
// guard, and the real window's behaviour under Wine. SOLVANE_TEST_WINDOWS and SOLVANE_TEST_DPI
// name the Windows version and the screen resolution that the runner gave this run.
#include <gtest/gtest.h>

#include <dwmapi.h>

#include <string>

#include "Forms.StdCtrls.h"
#include "TestSupport.h"
#include "Tray.Notify.Look.h"
#include "Tray.Notify.Window.h"

namespace {

// Any name other than exactly "win10" sends the tests below down their branches for the other
// versions.
bool Windows10() { return TestEnvironment("SOLVANE_TEST_WINDOWS", "win10") == "win10"; }
int ScreenDpi() { return std::stoi(TestEnvironment("SOLVANE_TEST_DPI", "96")); }

struct TPlacementCase {
    const char* Name;
    // Filled by position in the table below: icon rectangle (empty for no anchor), mouse position,
    // work area, whether the taskbar hides itself, the taskbar's rectangle, whether the overflow
    // is open, window size, margins.
    TPlacement In;
    POINT Expected;
};

constexpr SIZE Flyout{257, 249};
// The 8 at the top shows only where the window is held below something: under a top taskbar (40 +
// 8 = 48), or under an overflow icon (124 + 8 = 132).
constexpr RECT NoMargins{0, 8, 0, 0};
constexpr RECT Margins8{8, 8, 8, 8};
constexpr RECT Margins10{10, 10, 10, 10};
constexpr RECT BottomWork{0, 0, 1920, 1040};
// The margins come from the program's look, but the expected corners are fixed numbers, so a
// change there fails these cases. With 12 at the bottom, 1040 - 249 - 12 = 779; at 144 dpi, 18
// gives 773.
const RECT Windows11 = Tray::Notify::Look::Windows11Margins(96);
const RECT Windows11At144 = Tray::Notify::Look::Windows11Margins(144);
constexpr RECT BottomIcon{1700, 1045, 1724, 1075};

TEST(PlaceAt, FollowsTheTaskbarEdgeTheOverflowAndTheWorkArea)
{
    // The window is centred on the icon along the taskbar, set against the work area across it,
    // then kept inside. For the worked example, x = 1712 - 257 / 2 = 1584 and y = 1040 - 249 =
    // 791. For the left taskbar, centring gives 1012 - 124 = 888, which is pulled up to 1080 - 249
    // = 831. A hiding taskbar leaves the work area at full screen, so its own rectangle supplies
    // the edge. An overflow icon inside the work area puts the window directly above it, 900 - 249
    // = 651, or below it where that would leave the screen.
    const TPlacementCase Cases[] = {
        {"worked example, Windows 10", {BottomIcon, {}, BottomWork, false, {}, false, Flyout, NoMargins}, {1584, 791}},
        {"Windows 11: a gap above the taskbar", {BottomIcon, {}, BottomWork, false, {}, false, Flyout, Windows11}, {1584, 779}},
        {"Windows 11: a gap from the screen's edge too",
         {{1890, 1045, 1910, 1075}, {}, BottomWork, false, {}, false, Flyout, Windows11}, {1651, 779}},
        {"Windows 11 at 150 %", {{1890, 1045, 1910, 1075}, {}, BottomWork, false, {}, false, Flyout, Windows11At144}, {1645, 773}},
        {"Windows 7, glass, 120 dpi", {BottomIcon, {}, BottomWork, false, {}, false, Flyout, Margins10}, {1584, 781}},
        {"bottom taskbar, 8-pixel margins", {BottomIcon, {}, BottomWork, false, {}, false, Flyout, Margins8}, {1584, 783}},
        {"top taskbar", {{1700, 5, 1724, 35}, {}, {0, 40, 1920, 1080}, false, {}, false, Flyout, NoMargins}, {1584, 48}},
        {"left taskbar", {{18, 1000, 42, 1024}, {}, {60, 0, 1920, 1080}, false, {}, false, Flyout, NoMargins}, {60, 831}},
        {"right taskbar", {{1878, 1000, 1902, 1024}, {}, {0, 0, 1860, 1080}, false, {}, false, Flyout, NoMargins}, {1603, 831}},
        {"right taskbar, margins", {{1878, 1000, 1902, 1024}, {}, {0, 0, 1860, 1080}, false, {}, false, Flyout, Margins8}, {1595, 823}},
        {"auto-hiding bottom taskbar",
         {BottomIcon, {}, {0, 0, 1920, 1080}, true, {0, 1040, 1920, 1080}, false, Flyout, NoMargins}, {1584, 791}},
        {"auto-hiding left taskbar",
         {{18, 1000, 42, 1024}, {}, {0, 0, 1920, 1080}, true, {0, 0, 60, 1080}, false, Flyout, NoMargins}, {60, 831}},
        {"overflow flyout, room above",
         {{1600, 900, 1624, 924}, {}, BottomWork, false, {}, true, Flyout, NoMargins}, {1484, 651}},
        {"overflow flyout, no room above",
         {{1600, 100, 1624, 124}, {}, BottomWork, false, {}, true, Flyout, NoMargins}, {1484, 132}},
        {"overflow visible, icon outside the work area", {BottomIcon, {}, BottomWork, false, {}, true, Flyout, NoMargins}, {1584, 791}},
        {"no anchor: centred on the mouse", {{}, {500, 400}, BottomWork, false, {}, false, Flyout, NoMargins}, {372, 276}},
        {"no anchor near the corner", {{}, {5, 1030}, BottomWork, false, {}, false, Flyout, NoMargins}, {0, 791}},
        {"larger than the work area", {BottomIcon, {}, BottomWork, false, {}, false, {2000, 1200}, NoMargins}, {0, 0}},
        {"taller than the work area, mouse near the top", {{}, {900, 20}, BottomWork, false, {}, false, {257, 1200}, NoMargins}, {772, 8}},
        {"wider than the work area, icon at the right",
         {{1890, 1045, 1910, 1075}, {}, BottomWork, false, {}, false, {2000, 249}, NoMargins}, {0, 791}},
        {"second monitor left of the primary",
         {{-300, 1045, -276, 1075}, {}, {-1920, 0, 0, 1040}, false, {}, false, Flyout, NoMargins}, {-416, 791}},
    };
    for (const auto& Case : Cases) {
        const POINT Corner = PlaceAt(Case.In);
        EXPECT_EQ(Corner.x, Case.Expected.x) << Case.Name;
        EXPECT_EQ(Corner.y, Case.Expected.y) << Case.Name;
    }
}

TEST(ClickGuard, AClickWithin200MsOfTheDeactivationDoesNotReopen)
{
    // The distance between the ticks counts in both directions, and exactly 200 still blocks: 1000
    // against 800 does not reopen, 1000 against 799 does. DWORD subtraction carries this over the
    // wrap: 50 - 0xFFFFFF9C is 50 + 100 = 150. In the last row the click's tick lies 32 before the
    // deactivation's, which blocks as well.
    struct TCase {
        DWORD Now, Deactivated;
        bool Reopens;
    };
    const TCase Cases[] = {
        {1000, 900, false},  {1000, 800, false},       {1000, 799, true},     {5000, 1000, true},
        {800, 1000, false},  {799, 1000, true},        {50, 0xFFFFFF9C, false}, // 150 ms across the wrap
        {150, 0xFFFFFF9C, true},                       // 250 ms across the wrap
        {0xFFFFFFF0, 0x10, false},                     // deactivated just after the wrap
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(ClickReopens(Case.Now, Case.Deactivated), Case.Reopens) << Case.Now << " after " << Case.Deactivated;
}

// Stands in for Shell_NotifyIconW and reports success, so no test puts an icon into a real
// notification area.
BOOL WINAPI IgnoreShell(DWORD, PNOTIFYICONDATAW) { return TRUE; }

class TTestFlyout final : public TTrayNotifyWindow {
public:
    // The program's flyout previews keys, so that Escape works whichever control has the focus.
    TTestFlyout() : TTrayNotifyWindow(L"TTestFlyout", 257, 249) { SetKeyPreview(true); }
    // Only counts; the DPI test reads the counter to see whether the window asked for new icons.
    void UpdateIcons() override { ++IconUpdates; }
    int IconUpdates = 0;
    int Closes = 0;

protected:
    LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) noexcept override
    {
        // Counted before the base class handles it, so a close shows up even if the base swallows
        // the message.
        if (Msg == WM_CLOSE) ++Closes;
        return TTrayNotifyWindow::WndProc(Msg, wParam, lParam);
    }
};

class FlyoutWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must be in place before the form exists, because the form owns a tray icon.
        ShellNotifyIconCall = &IgnoreShell;
        Flyout = NewForm<TTestFlyout>();
    }
    void TearDown() override
    {
        Flyout.reset();
        ShellNotifyIconCall = &Shell_NotifyIconW;
    }

    void ShowAndWait()
    {
        ShowWindow(Flyout->Handle(), SW_RESTORE);
        // Being visible is not enough: a window that never had the foreground cannot lose it, and
        // the deactivation tests depend on that. A failed ASSERT leaves only this helper, not the
        // calling test.
        ASSERT_TRUE(WaitUntil([&] { return Flyout->Showing() && GetForegroundWindow() == Flyout->Handle(); }));
    }

    bool QuitRequested()
    {
        MSG Msg;
        // PM_NOREMOVE leaves a pending quit message in the queue, so asking does not change the
        // answer.
        return PeekMessageW(&Msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
    }

    void Click()
    {
        const HWND Icon = Flyout->TrayIcon().Handle();
        // The mouse message travels in lParam, as the shell would deliver it. No real mouse is
        // involved, so the click itself takes no activation away, and SendMessageW has finished
        // the work by the time it returns.
        SendMessageW(Icon, TTrayIcon::CallbackMessage, 0, WM_LBUTTONDOWN);
        SendMessageW(Icon, TTrayIcon::CallbackMessage, 0, WM_LBUTTONUP);
    }

    std::unique_ptr<TTestFlyout> Flyout;
};

TEST_F(FlyoutWindow, HasTheBorderOfItsWindowsVersion)
{
    // WS_VISIBLE is masked out so that the comparison covers the border and not whether the window
    // is shown.
    const auto Style = static_cast<DWORD>(GetWindowLongPtrW(Flyout->Handle(), GWL_STYLE)) & ~WS_VISIBLE;
    const auto ExStyle = static_cast<DWORD>(GetWindowLongPtrW(Flyout->Handle(), GWL_EXSTYLE));
    // Wine reports composition on from Windows 8 on, as Windows does.
    BOOL Composition = FALSE;
    const bool Aero = SUCCEEDED(DwmIsCompositionEnabled(&Composition)) && Composition;
    const DWORD Frame = WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME;
    if (Windows10()) {
        // Popup, clip siblings, clip children and thick frame. The branch without composition has
        // the thin WS_BORDER instead of the thick frame.
        EXPECT_EQ(Style, 0x86040000u);
        EXPECT_EQ(ExStyle & (Frame | WS_EX_WINDOWEDGE), static_cast<DWORD>(WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE));
    } else if (Aero) {
        EXPECT_EQ(Style, 0x86040000u);
        EXPECT_EQ(ExStyle & Frame, Frame);
    } else {
        EXPECT_EQ(Style, 0x86800000u);
        EXPECT_EQ(ExStyle & Frame, static_cast<DWORD>(WS_EX_TOOLWINDOW));
    }
    EXPECT_NE(ExStyle & WS_EX_TOPMOST, 0u);
    EXPECT_FALSE(Flyout->Showing());
    EXPECT_TRUE(Flyout->WindowCreated());
}

TEST_F(FlyoutWindow, LosingActivationHidesItAndRecordsTheTick)
{
    ShowAndWait();
    const DWORD Before = GetTickCount();
    TUtilityWindow Other(nullptr);
    ShowWindow(Other.Handle(), SW_SHOW);
    SetForegroundWindow(Other.Handle());
    ASSERT_TRUE(WaitUntil([&] { return !Flyout->Showing(); }));
    const DWORD After = GetTickCount();
    EXPECT_GE(Flyout->TickCountDeactivate() - Before, 0u);
    // Unsigned differences keep this right across a tick wrap. A tick older than Before would turn
    // into a huge number and fail, so the recorded tick is held between both readings.
    EXPECT_LE(Flyout->TickCountDeactivate() - Before, After - Before);
}

TEST_F(FlyoutWindow, TheClickThatDeactivatedItDoesNotReopenItALaterOneDoes)
{
    ShowAndWait();
    Click();
    EXPECT_FALSE(Flyout->Showing()) << "a click on the icon closes the open window";

    ShowAndWait();
    TUtilityWindow Other(nullptr);
    ShowWindow(Other.Handle(), SW_SHOW);
    SetForegroundWindow(Other.Handle());
    ASSERT_TRUE(WaitUntil([&] { return !Flyout->Showing(); }));
    // WaitUntil returned as soon as the window was hidden, so this click falls within the guard's
    // 200 ms.
    Click(); // the release of the press that took the activation away
    EXPECT_FALSE(Flyout->Showing());
    const DWORD Deactivated = Flyout->TickCountDeactivate();
    // 250 rather than 200 leaves room for the coarse steps of GetTickCount.
    ASSERT_TRUE(WaitUntil([&] { return GetTickCount() - Deactivated > 250; }, 5000));
    Click();
    EXPECT_TRUE(Flyout->Showing());
}

TEST_F(FlyoutWindow, EscapeAndAltF4HideItAndTheProgramGoesOn)
{
    ShowAndWait();
    SendMessageW(Flyout->Handle(), WM_CHAR, 27, 0);
    EXPECT_FALSE(Flyout->Showing());

    ShowAndWait();
    BYTE Keys[256] = {};
    GetKeyboardState(Keys);
    // Sending a message does not change the key state, so Alt is marked as held by hand (the high
    // bit), and bit 29 of lParam says the same in the message. It is released again below so that
    // later input does not see it held.
    Keys[VK_MENU] = 0x80;
    SetKeyboardState(Keys);
    SendMessageW(Flyout->Handle(), WM_SYSKEYDOWN, VK_F4, 1 << 29);
    Keys[VK_MENU] = 0;
    SetKeyboardState(Keys);
    // Delivers whatever the key press posted, so that a close arriving late would be counted
    // before the checks.
    PumpMessages();
    EXPECT_FALSE(Flyout->Showing());
    EXPECT_EQ(Flyout->Closes, 0) << "Alt+F4 must not become a close";
    EXPECT_TRUE(IsWindow(Flyout->Handle()));
    EXPECT_FALSE(QuitRequested());
}

TEST_F(FlyoutWindow, EscapeOnAControlReachesTheFormFirst)
{
    TButtonCheckBox Box(Flyout.get());
    ShowAndWait();
    Box.SetFocus();
    // The messages are handed to PreviewKey and never dispatched, so whatever happens comes from
    // the form's preview and not from the check box, which has the focus.
    const MSG Letter{Box.Handle(), WM_CHAR, L'a', 0, 0, {}};
    EXPECT_FALSE(TForm::PreviewKey(Letter)) << "other keys go on to the control";
    EXPECT_TRUE(Flyout->Showing());
    const MSG Escape{Box.Handle(), WM_CHAR, 27, 0, 0, {}};
    TForm::PreviewKey(Escape);
    EXPECT_FALSE(Flyout->Showing());
}

TEST_F(FlyoutWindow, ACompositionChangeRenewsTheBorder)
{
    const LONG_PTR Style = GetWindowLongPtrW(Flyout->Handle(), GWL_STYLE);
    // A deliberately wrong border; only a handler that sets the style anew can bring the saved
    // value back.
    SetWindowLongPtrW(Flyout->Handle(), GWL_STYLE, WS_POPUP | WS_CAPTION);
    SendMessageW(Flyout->Handle(), WM_DWMCOMPOSITIONCHANGED, 0, 0);
    EXPECT_EQ(GetWindowLongPtrW(Flyout->Handle(), GWL_STYLE), Style);
}

TEST_F(FlyoutWindow, ItsFrameNeverResizesIt)
{
    ShowAndWait();
    RECT Window;
    GetWindowRect(Flyout->Handle(), &Window);
    const LONG MiddleY = (Window.top + Window.bottom) / 2, MiddleX = (Window.left + Window.right) / 2;
    // The right and bottom of a window rectangle lie just outside it, hence the - 1.
    const POINT Edges[] = {{Window.left, MiddleY}, {Window.right - 1, MiddleY}, {MiddleX, Window.top},
                           {MiddleX, Window.bottom - 1}, {Window.left, Window.top}, {Window.right - 1, Window.bottom - 1}};
    for (POINT Edge : Edges) {
        const LRESULT Hit = SendMessageW(Flyout->Handle(), WM_NCHITTEST, 0, MAKELPARAM(Edge.x, Edge.y));
        EXPECT_EQ(Hit, HTBORDER) << Edge.x << "," << Edge.y;
    }
    // Shows that the answer for the frame does not spread to the inside.
    EXPECT_EQ(SendMessageW(Flyout->Handle(), WM_NCHITTEST, 0, MAKELPARAM(MiddleX, MiddleY)), HTCLIENT);
}

TEST_F(FlyoutWindow, ABurstOfDisplayChangesMovesItOnceASecondAfterTheLast)
{
    ShowAndWait();
    const RECT Placed = Flyout->BoundsRect();
    // Moves the window off its place without activating or resizing it, so that a later placement
    // is visible as a change of Left.
    SetWindowPos(Flyout->Handle(), nullptr, 3, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ULONGLONG Last = 0;
    // Changes go out at about 0, 400 and 800 ms, and the last check comes at about 1200. A delay
    // counted from the first change would end at 1000 and move the window too early, so the loop
    // passes only if each change restarts the wait.
    for (int I = 0; I < 3; ++I) {
        PostMessageW(Flyout->Handle(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 800));
        Last = GetTickCount64();
        WaitUntil([&] { return GetTickCount64() - Last >= 400; }, 2000);
        EXPECT_EQ(Flyout->Left(), 3) << "moved before the burst ended";
    }
    ASSERT_TRUE(WaitUntil([&] { return Flyout->Left() != 3; }, 5000));
    const ULONGLONG Elapsed = GetTickCount64() - Last;
    // Slightly under a second to allow for timer steps; the upper limit is loose for slow
    // machines.
    EXPECT_GE(Elapsed, 950u);
    EXPECT_LE(Elapsed, 2500u);
    // The 1280 by 800 in the message is only a trigger: the window returns to where the actual
    // screen puts it.
    EXPECT_EQ(Flyout->BoundsRect(), Placed);
}

TEST_F(FlyoutWindow, StartsAtTheScreensResolution)
{
    EXPECT_EQ(Flyout->PixelsPerInch(), ScreenDpi());
    // A negative height means character height. At 144 dpi, -12 becomes -18 and 8 pixels become
    // 12.
    EXPECT_EQ(Flyout->Font().Height(), MulDiv(-12, ScreenDpi(), 96));
    EXPECT_EQ(Flyout->PixelToDpi(8), MulDiv(8, ScreenDpi(), 96));
}

TEST_F(FlyoutWindow, ADpiChangeRescalesAndUpdatesTheIconsOnWindows10Only)
{
    const int Start = Flyout->PixelsPerInch();
    const int Width = Flyout->Width();
    const int FontHeight = Flyout->Font().Height();
    // Always differs from the starting resolution, so the change is real even in a run that starts
    // at 144.
    const int New = Start == 144 ? 192 : 144;
    // The width is scaled as the window is expected to scale, with MulDiv rounding: 257 at 96 dpi
    // becomes 386 at 144. The height of 400 is arbitrary and not checked.
    RECT Suggested{100, 100, 100 + MulDiv(Width, New, Start), 100 + 400};
    SendMessageW(Flyout->Handle(), WM_DPICHANGED, MAKEWPARAM(New, New), reinterpret_cast<LPARAM>(&Suggested));
    if (Windows10()) {
        EXPECT_EQ(Flyout->IconUpdates, 1);
        EXPECT_EQ(Flyout->PixelsPerInch(), New);
        EXPECT_EQ(Flyout->Font().Height(), MulDiv(FontHeight, New, Start));
        EXPECT_EQ(Flyout->Width(), MulDiv(Width, New, Start));
    } else {
        // Elsewhere the message must leave everything as it was, even though it carries a new
        // size.
        EXPECT_EQ(Flyout->IconUpdates, 0);
        EXPECT_EQ(Flyout->PixelsPerInch(), Start);
        EXPECT_EQ(Flyout->Font().Height(), FontHeight);
        EXPECT_EQ(Flyout->Width(), Width);
    }
}

} // namespace
