// The icon's rectangle and the taskbar helpers against a stand-in for the 64-bit shell of 64-bit
// Windows, in another process: both builds must read its records in the 64-bit layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "Tray.Helpers.h"
#include "Tray.Icon.h"
#include "Tray.Notify.Window.h"
#include "Versions.Helpers.h"

namespace {

constexpr UINT IconId = 5;

// Built with the 64-bit tests; the 32-bit build's tests start it from there.
constexpr const wchar_t* ShellExe = L"..\\x64\\test_shell.exe";

// A running stand-in shell with what it says about itself.
class TTestShell {
public:
    TTestShell(const wchar_t* Exe, const std::wstring& Layout, HWND Owner)
    {
        FProcess = TChildProcess::Start(BesideTestExe(Exe), Layout + L" " +
                                                                std::to_wstring(reinterpret_cast<UINT_PTR>(Owner)) + L" " +
                                                                std::to_wstring(IconId));
        std::wstring Title;
        Ready = WaitUntil([&] {
            FTaskbar = FindProcessWindow(L"Shell_TrayWnd", FProcess.Id());
            wchar_t Text[200] = {};
            if (FTaskbar) GetWindowTextW(FTaskbar, Text, 200);
            Title = Text;
            return Title.rfind(L"ready ", 0) == 0 || !FProcess.Running();
        }) && FTaskbar;
        std::wistringstream Words(Title.substr(Title.find(L' ') + 1));
        std::wstring First;
        Words >> First;
        HasMatch = First != L"none";
        if (HasMatch) {
            ButtonRect.left = std::stol(First);
            Words >> ButtonRect.top >> ButtonRect.right >> ButtonRect.bottom;
        }
        unsigned long long Toolbar = 0, Overflow = 0;
        Words >> Toolbar >> Overflow;
        TrayToolbar = reinterpret_cast<HWND>(static_cast<UINT_PTR>(Toolbar));
        OverflowWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(Overflow));
    }

    ~TTestShell()
    {
        if (FTaskbar) PostMessageW(FTaskbar, WM_CLOSE, 0, 0);
        FProcess.WaitForExit();
    }

    HWND Taskbar() const noexcept { return FTaskbar; }

    bool Ready = false;
    bool HasMatch = false;
    RECT ButtonRect{};
    HWND TrayToolbar = nullptr;
    HWND OverflowWindow = nullptr;

private:
    TChildProcess FProcess;
    HWND FTaskbar = nullptr;
};

class IconRect : public ::testing::Test {
protected:
    void SetUp() override
    {
        Icon = std::make_unique<TTrayIcon>(nullptr);
        Icon->SetID(IconId);
    }
    std::unique_ptr<TTrayIcon> Icon;
};

TEST_F(IconRect, WithoutTheShellsToolbarsItIsEmpty)
{
    EXPECT_EQ(Icon->GetIconRect(), RECT{});
}

TEST_F(IconRect, IsTheMatchingButtonShrunkByOnePixelWhereverItSits)
{
    for (const wchar_t* Layout : {L"first", L"second", L"nofirst", L"overflow", L"hidden"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(Layout)));
        TTestShell Shell(ShellExe, Layout, Icon->Handle());
        ASSERT_TRUE(Shell.Ready);
        ASSERT_TRUE(Shell.HasMatch);
        const RECT& B = Shell.ButtonRect;
        EXPECT_EQ(Icon->GetIconRect(), (RECT{B.left + 1, B.top + 1, B.right - 1, B.bottom - 1}));
    }
}

TEST_F(IconRect, IsEmptyWhenNoButtonMatchesBothOwnerAndId)
{
    TTestShell Shell(ShellExe, L"none", Icon->Handle());
    ASSERT_TRUE(Shell.Ready);
    EXPECT_EQ(Icon->GetIconRect(), RECT{});
}

TEST(TaskbarHelpers, WithoutTheShellsWindowsThereIsNothingToFind)
{
    EXPECT_EQ(Tray::GetTrayToolbarWindow(), nullptr);
    EXPECT_EQ(Tray::GetOverflowWindow(), nullptr);
    EXPECT_FALSE(Tray::IsOverflowWindowVisible());
}

TEST(TaskbarHelpers, FindTheNotificationToolbarAndTheOverflowWindow)
{
    struct TCase {
        const wchar_t* Layout;
        bool OverflowVisible;
    };
    for (const TCase& Case : {TCase{L"first", false}, TCase{L"nofirst", false}, TCase{L"overflow", true}, TCase{L"hidden", false}}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(Case.Layout)));
        TTestShell Shell(ShellExe, Case.Layout, nullptr);
        ASSERT_TRUE(Shell.Ready);
        ASSERT_NE(Shell.TrayToolbar, nullptr);
        EXPECT_EQ(Tray::GetTrayToolbarWindow(), Shell.TrayToolbar);
        EXPECT_EQ(Tray::GetOverflowWindow(), Shell.OverflowWindow) << "found whether visible or not";
        EXPECT_EQ(Tray::IsOverflowWindowVisible(), Case.OverflowVisible);
    }
}

// The facts read when the pointer arrives: read once, again only after a while of moves, and
// served to a click while fresh, the tick count's wrap included.
TEST(HoverFacts, AreReadWhenThePointerComesAndServeAClickWhileFresh)
{
    using namespace Tray::Notify::Hover;
    int Reads = 0;
    TFacts Facts([&] {
        ++Reads;
        TShellFacts Read;
        Read.Anchor = {Reads, 0, Reads + 10, 10};
        return Read;
    });
    EXPECT_FALSE(Facts.Fresh(0)) << "nothing before the pointer came";
    const DWORD Start = 0xFFFFFF00; // 256 ms before the tick count wraps
    Facts.PointerOver(Start);
    Facts.PointerOver(Start + TFacts::RereadMs - 1);
    EXPECT_EQ(Reads, 1) << "moves over the icon do not ask the shell every time";
    ASSERT_TRUE(Facts.Fresh(Start + TFacts::FreshMs - 1));
    EXPECT_EQ(Facts.Fresh(Start + TFacts::FreshMs - 1)->Anchor.left, 1);
    EXPECT_FALSE(Facts.Fresh(Start + TFacts::FreshMs)) << "too old for a click: asked again";
    Facts.PointerOver(Start + TFacts::RereadMs);
    EXPECT_EQ(Reads, 2);
    EXPECT_EQ(Facts.Fresh(Start + TFacts::RereadMs + 1)->Anchor.left, 2);
}

BOOL WINAPI IgnoreShell(DWORD, PNOTIFYICONDATAW) { return TRUE; }

class THoverFlyout final : public TTrayNotifyWindow {
public:
    THoverFlyout() : TTrayNotifyWindow(L"THoverFlyout", 257, 249) {}
    void UpdateIcons() override {}
};

// The flyout's horizontal centre: where it opened along the taskbar.
LONG CentreOf(HWND Window)
{
    RECT R{};
    GetWindowRect(Window, &R);
    return (R.left + R.right) / 2;
}

// Two stand-in shells with the icon in different places; the top-most is the one the program
// asks. The icon moves (the other shell comes to the top) between the pointer's arrival and the
// click: the click opens where the icon was when the pointer came, so it asked nothing more; a
// keyboard open, and a click long after the pointer came, ask where it is now.
TEST(HoverFacts, AClickAfterThePointerCameOpensWithWhatWasReadThenOthersAskAtOnce)
{
    ShellNotifyIconCall = &IgnoreShell;
    struct TRestore {
        ~TRestore() { ShellNotifyIconCall = &Shell_NotifyIconW; }
    } Restore;
    auto Flyout = NewForm<THoverFlyout>();
    Flyout->TrayIcon().SetID(IconId);
    const HWND Icon = Flyout->TrayIcon().Handle();
    TTestShell Now(ShellExe, L"second", Icon);
    TTestShell Then(ShellExe, L"first", Icon);
    ASSERT_TRUE(Now.Ready && Then.Ready && Now.HasMatch && Then.HasMatch);
    const LONG ThenCentre = (Then.ButtonRect.left + Then.ButtonRect.right) / 2, NowCentre = (Now.ButtonRect.left + Now.ButtonRect.right) / 2;
    ASSERT_GT(std::abs(ThenCentre - NowCentre), 100) << "the two places are apart";
    auto Send = [&](UINT Event) { SendMessageW(Icon, TTrayIcon::CallbackMessage, 0, Event); };
    auto Hide = [&] {
        ShowWindow(Flyout->Handle(), SW_HIDE);
        return WaitUntil([&] { return !Flyout->Showing(); });
    };
    auto BringToTop = [](const TTestShell& Shell) {
        SetWindowPos(Shell.Taskbar(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return Tray::GetTrayToolbarWindow() == Shell.TrayToolbar;
    };
    ASSERT_TRUE(BringToTop(Then));

    const DWORD Came = GetTickCount();
    Send(WM_MOUSEMOVE);
    ASSERT_TRUE(BringToTop(Now)) << "the icon is elsewhere now";
    Send(WM_LBUTTONDOWN);
    Send(WM_LBUTTONUP);
    ASSERT_TRUE(Flyout->Showing());
    ASSERT_LT(GetTickCount() - Came, Tray::Notify::Hover::TFacts::FreshMs) << "the machine was too slow to show it";
    EXPECT_NEAR(CentreOf(Flyout->Handle()), ThenCentre, 2) << "at the icon as the pointer found it";
    ASSERT_TRUE(Hide());

    Send(NIN_KEYSELECT);
    ASSERT_TRUE(Flyout->Showing());
    EXPECT_NEAR(CentreOf(Flyout->Handle()), NowCentre, 2) << "the keyboard gives no warning: asked at once";
    ASSERT_TRUE(Hide());

    ASSERT_TRUE(WaitUntil([&] { return GetTickCount() - Came > Tray::Notify::Hover::TFacts::FreshMs + 250; }, 10000));
    Send(WM_LBUTTONDOWN);
    Send(WM_LBUTTONUP);
    ASSERT_TRUE(Flyout->Showing());
    EXPECT_NEAR(CentreOf(Flyout->Handle()), NowCentre, 2) << "what the pointer found is too old: asked at once";
}

// Windows 11 from 22H2 shows the hidden icons in a XAML window of its own and leaves the classic
// overflow window unused; its earlier builds, and Windows 10, have only the classic one.
TEST(TaskbarHelpers, OnWindows11TheOverflowIsTheXamlWindowWhereThereIsOne)
{
    struct TVersion {
        ~TVersion() { Versions::VerifyVersionInfoCall = &VerifyVersionInfoW; }
    } Restored;
    WNDCLASSW Class{};
    Class.lpfnWndProc = &DefWindowProcW;
    Class.hInstance = GetModuleHandleW(nullptr);
    Class.lpszClassName = L"TopLevelWindowForOverflowXamlIsland";
    RegisterClassW(&Class);
    struct TCase {
        const char* What;
        const wchar_t* ClassicLayout; // "overflow": the classic window shown, "hidden": there but hidden
        bool Windows11, Xaml, XamlShown, Visible;
    };
    const TCase Cases[] = {
        {"Windows 10 knows no XAML window", L"hidden", false, true, true, false},
        {"Windows 10 with the classic one shown", L"overflow", false, true, false, true},
        {"Windows 11 with the XAML one shown", L"hidden", true, true, true, true},
        {"Windows 11 leaves the classic one unused", L"overflow", true, true, false, false},
        {"Windows 11 before 22H2 has only the classic one", L"overflow", true, false, false, true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Versions::VerifyVersionInfoCall = Case.Windows11 ? &WindowsBuild<22621> : &VerifyVersionInfoW;
        TTestShell Shell(ShellExe, Case.ClassicLayout, nullptr);
        ASSERT_TRUE(Shell.Ready);
        HWND Xaml = Case.Xaml ? CreateWindowExW(WS_EX_TOOLWINDOW, Class.lpszClassName, L"", WS_POPUP | (Case.XamlShown ? WS_VISIBLE : 0), 0, 0,
                                                10, 10, nullptr, nullptr, Class.hInstance, nullptr)
                              : nullptr;
        EXPECT_EQ(Tray::IsOverflowWindowVisible(), Case.Visible);
        if (Xaml) DestroyWindow(Xaml);
    }
    UnregisterClassW(Class.lpszClassName, Class.hInstance);
}

} // namespace
