// The real program started as a user would start it, twice and more, checked from outside:
// exit codes, its window and the single-instance mutex.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include "TestSupport.h"

namespace {

HWND WaitForMainForm(const TChildProcess& Program)
{
    HWND Window = nullptr;
    WaitUntil([&] { return (Window = FindProcessWindow(L"TSolvaneForm", Program.Id())) != nullptr || !Program.Running(); });
    return Window;
}

// Ends an instance that an earlier run left behind (a crashed test cannot end its children).
void EndLeftoverInstances()
{
    while (HWND Window = FindWindowW(L"TSolvaneForm", nullptr)) {
        DWORD ProcessId = 0;
        GetWindowThreadProcessId(Window, &ProcessId);
        TKernelHandle Process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, ProcessId));
        ADD_FAILURE() << "an instance was left running; ending it";
        if (!Process || !TerminateProcess(Process.Get(), 255)) break;
        WaitForSingleObject(Process.Get(), 10000);
    }
}

class Startup : public ::testing::Test {
protected:
    void SetUp() override
    {
        EndLeftoverInstances();
        ASSERT_EQ(FindWindowW(L"TSolvaneForm", nullptr), nullptr) << "another instance is running";
    }
};

TEST_F(Startup, RunsResidentWithItsMainFormHiddenAndEndsWithZeroWhenItIsClosed)
{
    auto Program = TChildProcess::Start(ProgramPath());
    HWND Form = WaitForMainForm(Program);
    ASSERT_NE(Form, nullptr) << "no main form; exit code " << Program.WaitForExit(0).value_or(259);
    EXPECT_FALSE(IsWindowVisible(Form));
    // The window exists before the form has put its caption on it.
    EXPECT_TRUE(WaitUntil([&] { return WindowText(Form) == L"SolvaneForm"; })) << "caption";
    EXPECT_TRUE(Program.Running());

    PostMessageW(Form, WM_CLOSE, 0, 0);
    EXPECT_EQ(Program.WaitForExit(), 0u);
}

TEST_F(Startup, ASecondStartBringsTheFirstForwardAndEndsWithThree)
{
    auto First = TChildProcess::Start(ProgramPath());
    HWND Form = WaitForMainForm(First);
    ASSERT_NE(Form, nullptr);
    ASSERT_FALSE(IsWindowVisible(Form));

    auto Second = TChildProcess::Start(ProgramPath());
    EXPECT_EQ(Second.WaitForExit(), 3u);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(Form) != FALSE; })) << "the first instance was not shown";
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == Form; })) << "the first instance was not brought forward";
    EXPECT_TRUE(First.Running());

    PostMessageW(Form, WM_CLOSE, 0, 0);
    ASSERT_EQ(First.WaitForExit(), 0u);

    // The mutex went with the first instance's last handle: the next start is resident again.
    auto Third = TChildProcess::Start(ProgramPath());
    HWND ThirdForm = WaitForMainForm(Third);
    ASSERT_NE(ThirdForm, nullptr);
    EXPECT_TRUE(Third.Running());
    PostMessageW(ThirdForm, WM_CLOSE, 0, 0);
    EXPECT_EQ(Third.WaitForExit(), 0u);
}

TEST_F(Startup, ASecondStartEndsWithThreeEvenWhenTheFirstHasNoWindowYet)
{
    // The mutex held by this process stands for a first instance that is still starting.
    TKernelHandle Mutex(CreateMutexW(nullptr, TRUE, L"SolvaneMutex"));
    ASSERT_TRUE(Mutex);
    ASSERT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

    auto Program = TChildProcess::Start(ProgramPath());
    EXPECT_EQ(Program.WaitForExit(), 3u);
    EXPECT_EQ(FindWindowW(L"TSolvaneForm", nullptr), nullptr);
}

// Another program holds the name as an event: no mutex can be made under it. The first start
// runs without a guard; the second still finds the first by its window and ends with three.
TEST_F(Startup, ANameTakenByAnotherKindOfObjectStillLetsOnlyOneInstanceRun)
{
    const TKernelHandle Squatter(CreateEventW(nullptr, TRUE, FALSE, L"SolvaneMutex"));
    ASSERT_TRUE(Squatter);
    auto First = TChildProcess::Start(ProgramPath());
    HWND Form = WaitForMainForm(First);
    ASSERT_NE(Form, nullptr) << "exit code " << First.WaitForExit(0).value_or(259);
    EXPECT_TRUE(WaitUntil([&] { return WindowText(Form) == L"SolvaneForm"; }));

    auto Second = TChildProcess::Start(ProgramPath());
    EXPECT_EQ(Second.WaitForExit(), 3u);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(Form) != FALSE; })) << "the first instance was not shown";
    PostMessageW(Form, WM_CLOSE, 0, 0);
    EXPECT_EQ(First.WaitForExit(), 0u);
}

// Started again from the menu's Exit while the first copy still removes its icon: the new copy
// waits for the first to end and runs, instead of ending with three and leaving nothing running.
TEST_F(Startup, AStartWhileTheFirstIsClosingWaitsForItAndRunsAsTheOnlyCopy)
{
    // The first removal of an icon waits, as with a busy Explorer.
    TThreadTaskbar Taskbar;
    Taskbar.HoldNext(NIM_DELETE);
    auto First = TChildProcess::Start(ProgramPath());
    HWND Form = WaitForMainForm(First);
    ASSERT_NE(Form, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return WindowText(Form) == L"SolvaneForm"; }));
    PostMessageW(Form, WM_CLOSE, 0, 0);
    ASSERT_TRUE(Taskbar.WaitUntilHolding()) << "the first copy never removed its icon";

    auto Second = TChildProcess::Start(ProgramPath());
    EXPECT_EQ(Second.WaitForExit(2000), std::nullopt) << "ended while the first was closing";
    Taskbar.Release();
    EXPECT_EQ(First.WaitForExit(), 0u);
    HWND SecondForm = WaitForMainForm(Second);
    ASSERT_NE(SecondForm, nullptr) << "exit code " << Second.WaitForExit(0).value_or(259);
    EXPECT_TRUE(Second.Running());
    PostMessageW(SecondForm, WM_CLOSE, 0, 0);
    EXPECT_EQ(Second.WaitForExit(), 0u);
}

} // namespace
