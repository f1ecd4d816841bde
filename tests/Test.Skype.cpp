// The Skype frame suppression against real top-level windows of the frame's class. The poll is
// called directly except in one test, which lets the real four-second timer fire.
// SOLVANE_TEST_WINDOWS names the Windows that Wine reports to this run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Desktop.Skype.h"
#include "TestSupport.h"
#include "Versions.Helpers.h"

namespace {

std::string TestWindows() { return TestEnvironment("SOLVANE_TEST_WINDOWS", "win10"); }

// A window like Skype's frame, counting how often it is shown or hidden.
class TFrame {
public:
    // Visible decides whether the window is created with WS_VISIBLE. A test can therefore start
    // from a frame that has never been on screen, without a ShowWindow call that would raise the
    // count.
    explicit TFrame(const wchar_t* Title = L"", bool Visible = true)
    {
        // The class is registered once per process, on the first frame. Registering the same name
        // again would fail, and the class outlives each single window.
        static const bool Registered = [] {
            WNDCLASSW Class{};
            Class.lpfnWndProc = &Proc;
            Class.hInstance = GetModuleHandleW(nullptr);
            Class.lpszClassName = L"TSimpleSelection";
            return RegisterClassW(&Class) != 0;
        }();
        (void)Registered;
        FWindow = CreateWindowExW(WS_EX_TOOLWINDOW, L"TSimpleSelection", Title, WS_POPUP | (Visible ? WS_VISIBLE : 0), 0, 0,
                                  100, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        // Creating a visible window already sends WM_SHOWWINDOW to Proc, so the count starts from
        // zero only after CreateWindowExW has returned. It is shared by all frames: making another
        // frame resets it for the earlier ones too.
        ShowCommands = 0;
    }
    ~TFrame() { Destroy(); }
    void Destroy()
    {
        if (FWindow) DestroyWindow(FWindow);
        // Clearing the handle lets a test destroy the frame early; the destructor's second call
        // then does nothing.
        FWindow = nullptr;
    }
    HWND Handle() const { return FWindow; }
    static inline int ShowCommands = 0;

private:
    static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam)
    {
        // WM_SHOWWINDOW arrives for hiding as well as showing, so one counter covers both.
        if (Msg == WM_SHOWWINDOW) ++ShowCommands;
        return DefWindowProcW(Wnd, Msg, wParam, lParam);
    }
    HWND FWindow = nullptr;
};

// Takes the place of the system's timer calls and makes no timer, so no poll runs unless a test
// calls TimerProc. The state is static because plain function pointers carry no object, and so it
// lasts from one test to the next until SetUp resets it.
struct TTimerSpy {
    static inline int SetTimers = 0, Coalescables = 0, Lookups = 0, Kills = 0;
    static inline ULONG Tolerance = 0;
    static inline UINT Interval = 0;
    static inline bool Fail = false;
    static UINT_PTR WINAPI SetTimer(HWND, UINT_PTR, UINT Elapse, TIMERPROC)
    {
        ++SetTimers;
        Interval = Elapse;
        // Zero is how the Win32 timer functions report failure. Any other value is a timer id; 77
        // here and 78 below tell the two ways of making a timer apart.
        return Fail ? 0 : 77;
    }
    static UINT_PTR WINAPI SetCoalescable(HWND, UINT_PTR, UINT Elapse, TIMERPROC, ULONG Delay)
    {
        ++Coalescables;
        Interval = Elapse;
        Tolerance = Delay;
        return Fail ? 0 : 78;
    }
    static TSetCoalescableTimer Find()
    {
        ++Lookups;
        return &SetCoalescable;
    }
    static BOOL WINAPI Kill(HWND, UINT_PTR)
    {
        ++Kills;
        return TRUE;
    }
};

class SkypeBorder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Finalize comes before the spies go in and the counters are zeroed, so nothing it does is
        // counted in the test.
        TSkypeBorder::Finalize();
        SkypeTimerCalls = {&TTimerSpy::SetTimer, &TTimerSpy::Find, &TTimerSpy::Kill};
        TTimerSpy::SetTimers = TTimerSpy::Coalescables = TTimerSpy::Lookups = TTimerSpy::Kills = 0;
        TTimerSpy::Fail = false;
        TSkypeBorder::SetOnEnabledChange([this](TObject* Sender, bool Value) {
            EXPECT_EQ(Sender, nullptr);
            Enabled.push_back(Value);
        });
        TSkypeBorder::SetOnSharingChange([this](TObject* Sender, bool Value) {
            EXPECT_EQ(Sender, nullptr);
            Sharing.push_back(Value);
        });
        // Subscribing has just called both handlers with the current state. Without this clearing,
        // every expected list would have to begin with an extra false.
        Enabled.clear();
        Sharing.clear();
    }
    void TearDown() override
    {
        // Finalize runs while the spies are still in place, so an invented timer id never reaches
        // the real KillTimer.
        TSkypeBorder::Finalize();
        SkypeTimerCalls = SystemSkypeTimerCalls;
    }

    std::vector<bool> Enabled, Sharing;
};

TEST_F(SkypeBorder, SubscribersHearTheCurrentStateAtOnce)
{
    std::vector<bool> Heard;
    TSkypeBorder::SetOnEnabledChange([&](TObject*, bool Value) { Heard.push_back(Value); });
    TSkypeBorder::SetOnSharingChange([&](TObject*, bool Value) { Heard.push_back(Value); });
    EXPECT_EQ(Heard, (std::vector<bool>{false, false}));
}

TEST_F(SkypeBorder, APollHidesAVisibleFrameAndReportsSharingOnce)
{
    TSkypeBorder::SetEnabled(true);
    TFrame Frame;
    ASSERT_TRUE(IsWindowVisible(Frame.Handle()));
    EXPECT_FALSE(TSkypeBorder::Sharing()) << "nothing before the first poll";
    TSkypeBorder::TimerProc(nullptr, 0, 0, 0);
    EXPECT_FALSE(IsWindowVisible(Frame.Handle()));
    EXPECT_TRUE(TSkypeBorder::Sharing());
    // The frame is hidden by now but still exists, so sharing stays true and no second report
    // follows.
    TSkypeBorder::TimerProc(nullptr, 0, 0, 0);
    EXPECT_EQ(Sharing, (std::vector<bool>{true}));
}

TEST_F(SkypeBorder, AHiddenFrameStillCountsAndIsLeftAlone)
{
    // SetEnabled is not called here: a direct poll looks for frames whether or not the suppression
    // is on.
    TFrame Frame(L"", false);
    TSkypeBorder::TimerProc(nullptr, 0, 0, 0);
    TSkypeBorder::TimerProc(nullptr, 0, 0, 0);
    EXPECT_TRUE(TSkypeBorder::Sharing());
    EXPECT_EQ(TFrame::ShowCommands, 0);
    EXPECT_EQ(Sharing, (std::vector<bool>{true}));
}

TEST_F(SkypeBorder, AWindowOfTheClassWithATitleIsNeitherHiddenNorCounted)
{
    TFrame Other(L"Skype call");
    TSkypeBorder::TimerProc(nullptr, 0, 0, 0);
    EXPECT_TRUE(IsWindowVisible(Other.Handle()));
    EXPECT_FALSE(TSkypeBorder::Sharing());
    EXPECT_TRUE(Sharing.empty());
}

TEST_F(SkypeBorder, WhenTheFrameGoesTheNextPollReportsItOnce)
{
    TFrame Frame;
    TSkypeBorder::TimerProc(nullptr, 0, 0, 0);
    Frame.Destroy();
    TSkypeBorder::TimerProc(nullptr, 0, 0, 0);
    TSkypeBorder::TimerProc(nullptr, 0, 0, 0);
    EXPECT_EQ(Sharing, (std::vector<bool>{true, false}));
}

TEST_F(SkypeBorder, SwitchingOffWhileSharingReportsOffAtOnceAndLeavesTheFrameHidden)
{
    TSkypeBorder::SetEnabled(true);
    TFrame Frame;
    TSkypeBorder::TimerProc(nullptr, 0, 0, 0);
    TSkypeBorder::SetEnabled(false);
    // No poll runs in between: switching off resets sharing itself, although the frame still
    // exists.
    EXPECT_FALSE(TSkypeBorder::Sharing());
    EXPECT_FALSE(TSkypeBorder::Enabled());
    EXPECT_EQ(Sharing, (std::vector<bool>{true, false}));
    EXPECT_EQ(Enabled, (std::vector<bool>{true, false}));
    EXPECT_FALSE(IsWindowVisible(Frame.Handle()));
    EXPECT_EQ(TTimerSpy::Kills, 1);
}

TEST_F(SkypeBorder, SwitchingOnTwiceMakesOneTimerAndTellsOnce)
{
    TSkypeBorder::SetEnabled(true);
    TSkypeBorder::SetEnabled(true);
    // Which of the two calls makes the timer depends on the Windows version, so only their sum is
    // fixed.
    EXPECT_EQ(TTimerSpy::SetTimers + TTimerSpy::Coalescables, 1);
    EXPECT_EQ(Enabled, (std::vector<bool>{true}));
    EXPECT_EQ(TTimerSpy::Interval, 4000u);
    EXPECT_NE(TSkypeBorder::TimerId(), 0u);
}

TEST_F(SkypeBorder, ATimerThatCannotBeMadeLeavesItOff)
{
    TTimerSpy::Fail = true;
    TSkypeBorder::SetEnabled(true);
    EXPECT_FALSE(TSkypeBorder::Enabled());
    // The failed attempt is still reported, as one false, so a subscriber that expected "on" hears
    // that it stayed off.
    EXPECT_EQ(Enabled, (std::vector<bool>{false}));
}

TEST_F(SkypeBorder, TheTimerIsCoalescableFromWindows8OnAndNotLookedUpBefore)
{
    const bool Windows8 = TestWindows() != "win7";
    // If the version helper disagreed with the environment, the counts below would be judged
    // against the wrong branch, so the test stops here.
    ASSERT_EQ(Versions::IsWindows8OrGreater(), Windows8);
    TSkypeBorder::SetEnabled(true);
    EXPECT_EQ(TTimerSpy::Lookups, Windows8 ? 1 : 0);
    EXPECT_EQ(TTimerSpy::Coalescables, Windows8 ? 1 : 0);
    EXPECT_EQ(TTimerSpy::SetTimers, Windows8 ? 0 : 1);
    if (Windows8) {
        EXPECT_EQ(TTimerSpy::Tolerance, 1000u);
    }
}

TEST_F(SkypeBorder, TheRealTimerPollsEveryFourSeconds)
{
    SkypeTimerCalls = SystemSkypeTimerCalls;
    TFrame Frame;
    const ULONGLONG Start = GetTickCount64();
    TSkypeBorder::SetEnabled(true);
    ASSERT_TRUE(TSkypeBorder::Enabled());
    // A timer callback runs only while its thread dispatches messages, so the wait has to do that.
    // The 15000 ms limit leaves room for more than three intervals.
    ASSERT_TRUE(WaitUntil([] { return TSkypeBorder::Sharing(); }, 15000));
    // Start is taken before the timer is made. The bound lies 500 ms under the 4000 ms interval,
    // so coarse clock ticks cannot fail the test, while a poll made at once would.
    EXPECT_GE(GetTickCount64() - Start, 3500u);
    EXPECT_FALSE(IsWindowVisible(Frame.Handle()));
    TSkypeBorder::SetEnabled(false);
    EXPECT_FALSE(TSkypeBorder::Enabled()) << "the real timer is killed";
}

} // namespace
