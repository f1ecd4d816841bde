// The Task Scheduler provider against an in-process Task Scheduler that writes down each call:
// what a registration writes and in which order, which tasks count as the program's own, how
// each failing call ends its operation, and that every object handed out is released.
#include <gtest/gtest.h>

#include <windows.h>

#include "Autorun.Providers.TaskScheduler2.h"
#include "Helpers.Services.h"
#include "Helpers.Wts.h"
#include "TestTaskScheduler.h"
#include "Versions.Helpers.h"

namespace {

using StandIn::Scheduler;

// The path contains a space and is kept without quotes. Tests add the quotes themselves where a
// stored task should have them.
const std::wstring ProgramFile = L"C:\\Program Files\\Solvane\\Solvane.exe";

// The session user's name with the case of its first letter turned round.
std::wstring OtherCase(std::wstring Name)
{
    // Only the first letter changes, and the loop stops there; a name without any letter comes
    // back as it was.
    for (wchar_t& C : Name)
        if (iswalpha(C)) {
            C = iswupper(C) ? towlower(C) : towupper(C);
            break;
        }
    return Name;
}

class TaskScheduler : public ::testing::Test {
protected:
    void SetUp() override
    {
        StandIn::Install();
        Options.Name = L"Solvane";
        Options.Description = L"Switches desktop settings";
        Options.Author = L"Solvane authors";
        Options.FileName = ProgramFile;
    }
    void TearDown() override
    {
        EXPECT_EQ(Scheduler().LiveObjects, 0) << "every object handed out is released";
        StandIn::Remove();
    }

    // An exec action and a logon trigger for the session's user: the program's own task.
    void AddOwnTask(const std::wstring& Name, const std::wstring& Path = ProgramFile)
    {
        Scheduler().AddTask(Name, {{0, Path}}, {{9, Domain + L"\\" + User}});
    }

    // Taken from the running session, because tasks are matched against the real user; expected
    // names and ids are built from these two values instead of fixed text.
    const std::wstring User = Helpers::GetCurrentSessionUserName();
    const std::wstring Domain = Helpers::GetCurrentSessionDomainName();
    TAutorunOptions Options;
    TTaskScheduler2Provider Provider;
};

TEST_F(TaskScheduler, RegistrationWritesExactlyTheseValuesInThisOrder)
{
    // With an empty user name the expected task name and ids would lose the part that tells users
    // apart, so the comparison would prove little.
    ASSERT_FALSE(User.empty());
    ASSERT_TRUE(Provider.Autorun(Options));
    // The call record puts its own quotes around string arguments, and these are those quotes.
    // Where put_Path below shows two on each side, the inner pair belongs to the value: the path
    // itself is written quoted.
    const std::wstring UserId = L"\"" + Domain + L"\\" + User + L"\"";
    // The restart count 3 and the priority 6 come from the defaults of TAutorunOptions, as the
    // fixture sets neither. No put_RunLevel appears because highest privileges were not asked for.
    const std::vector<std::wstring> Expected{
        L"CoCreateInstanceEx",
        L"ITaskService.Connect(null, null, null, null)",
        L"ITaskService.GetFolder(\"\\\")",
        L"ITaskService.NewTask(0)",
        L"ITaskDefinition.get_RegistrationInfo",
        L"IRegistrationInfo.put_Description(\"Switches desktop settings\")",
        L"IRegistrationInfo.put_Author(\"Solvane authors\")",
        L"ITaskDefinition.get_Actions",
        L"IActionCollection.Create(0)",
        L"IExecAction.put_Path(\"\"C:\\Program Files\\Solvane\\Solvane.exe\"\")",
        L"ITaskDefinition.get_Triggers",
        L"ITriggerCollection.Create(9)",
        L"ILogonTrigger.put_Delay(\"PT3S\")",
        L"ILogonTrigger.put_UserId(" + UserId + L")",
        L"ITaskDefinition.get_Settings",
        L"ITaskSettings.put_RestartInterval(\"PT1M\")",
        L"ITaskSettings.put_RestartCount(3)",
        L"ITaskSettings.put_MultipleInstances(2)",
        L"ITaskSettings.put_StopIfGoingOnBatteries(false)",
        L"ITaskSettings.put_DisallowStartIfOnBatteries(false)",
        L"ITaskSettings.put_ExecutionTimeLimit(\"PT0M\")",
        L"ITaskSettings.put_Priority(6)",
        L"ITaskDefinition.get_Principal",
        L"IPrincipal.put_UserId(" + UserId + L")",
        L"ITaskFolder.RegisterTaskDefinition(\"Solvane " + User + L"\", definition, 6, null, null, 3, null)",
    };
    EXPECT_EQ(Scheduler().Calls, Expected);
    EXPECT_EQ(Scheduler().TaskNames(), std::vector<std::wstring>{L"Solvane " + User});

    Scheduler().Calls.clear();
    // The round trip shows that detection accepts what registration stores: the quoted path, the
    // name with the user in it and the trigger for this user.
    EXPECT_TRUE(Provider.IsAutorun(Options)) << "what was registered is found again";
}

struct TNameCase {
    bool AllUser, Highest;
    std::wstring Suffix; // after "Solvane", with the user's name for "<user>"
    // Holds the argument as the call record shows it, quotes included. Two quotes with nothing
    // between them therefore mean an empty user id, which lets anyone's logon start the task.
    std::wstring TriggerUser;
};

TEST_F(TaskScheduler, TheFourTaskNamesAndWhoseLogonStartsThem)
{
    const std::wstring UserId = L"\"" + Domain + L"\\" + User + L"\"";
    // The suffix is built from two independent parts: the user's name unless the task is for all
    // users, then " Administrator" for highest privileges. With neither part the task is just
    // "Solvane".
    for (const auto& Case : {TNameCase{false, false, L" " + User, UserId}, TNameCase{false, true, L" " + User + L" Administrator", UserId},
                             TNameCase{true, false, L"", L"\"\""}, TNameCase{true, true, L" Administrator", L"\"\""}}) {
        StandIn::Install();
        Options.AllUser = Case.AllUser;
        Options.HighestRunLevel = Case.Highest;
        ASSERT_TRUE(Provider.Autorun(Options));
        EXPECT_EQ(Scheduler().TaskNames(), std::vector<std::wstring>{L"Solvane" + Case.Suffix});
        EXPECT_EQ(Scheduler().CallsOf(L"ILogonTrigger.put_UserId"), std::vector<std::wstring>{L"ILogonTrigger.put_UserId(" + Case.TriggerUser + L")"});
        EXPECT_EQ(Scheduler().CallsOf(L"IPrincipal.put_UserId"), std::vector<std::wstring>{L"IPrincipal.put_UserId(" + UserId + L")"})
            << "the principal names the user also for all users";
        // Without highest privileges the run level is not written at all, rather than written with
        // a lower value.
        EXPECT_EQ(Scheduler().CallsOf(L"IPrincipal.put_RunLevel"),
                  Case.Highest ? std::vector<std::wstring>{L"IPrincipal.put_RunLevel(1)"} : std::vector<std::wstring>{});
    }
}

TEST_F(TaskScheduler, PriorityAndRestartSettings)
{
    struct TCase {
        TAutorunPriority Priority;
        bool Highest;
        int Written;
    };
    // The same option can give two values: apRealtime is written as 0 with highest privileges and
    // as 2 without. The casts 11 and 200 show that a value the provider does not know becomes 4
    // instead of being passed on or refused.
    for (const TCase& Case : {TCase{apRealtime, false, 2}, TCase{apRealtime, true, 0}, TCase{apHigh, false, 1},
                              TCase{apBelowNormal2, false, 8}, TCase{apIdleThreadIdle, true, 10}, TCase{static_cast<TAutorunPriority>(11), false, 4},
                              TCase{static_cast<TAutorunPriority>(200), false, 4}}) {
        StandIn::Install();
        Options.Priority = Case.Priority;
        Options.HighestRunLevel = Case.Highest;
        ASSERT_TRUE(Provider.Autorun(Options));
        EXPECT_EQ(Scheduler().CallsOf(L"ITaskSettings.put_Priority"),
                  std::vector<std::wstring>{L"ITaskSettings.put_Priority(" + std::to_wstring(Case.Written) + L")"})
            << "option " << int{Case.Priority} << (Case.Highest ? " with" : " without") << " highest privileges";
    }
    // Zero and a negative count write neither restart setting; 1 writes both. Priority and run
    // level still hold the values of the last case above, which does not matter because only the
    // restart calls are compared.
    for (int Count : {0, -1, 1}) {
        StandIn::Install();
        Options.RestartCount = Count;
        ASSERT_TRUE(Provider.Autorun(Options));
        // Both calls begin with "ITaskSettings.put_Restart", so the one prefix given to CallsOf
        // collects interval and count together, in the order they were made.
        const std::vector<std::wstring> Restart{L"ITaskSettings.put_RestartInterval(\"PT1M\")", L"ITaskSettings.put_RestartCount(1)"};
        EXPECT_EQ(Scheduler().CallsOf(L"ITaskSettings.put_Restart"), Count > 0 ? Restart : std::vector<std::wstring>{}) << Count;
    }
}

TEST_F(TaskScheduler, WithoutNameOrFileNothingIsAskedOrWritten)
{
    // Pointers to members let one loop blank a single field at a time in a copy, so each refusal
    // is due to that field alone.
    for (auto Clear : {&TAutorunOptions::Name, &TAutorunOptions::FileName}) {
        TAutorunOptions Empty = Options;
        Empty.*Clear = L"";
        EXPECT_FALSE(Provider.Autorun(Empty));
        EXPECT_FALSE(Provider.IsAutorun(Empty));
    }
    // This has to come before the removal below, which has complete options and does ask the
    // scheduler.
    EXPECT_TRUE(Scheduler().Calls.empty());
    EXPECT_TRUE(Provider.DeleteAutorun(Options)) << "nothing of the program's to remove";
}

// Which root-folder tasks count as the program's: detection needs the action to start this file,
// removal only the name and a logon trigger for anyone or for this user.
struct TOwnCase {
    const char* What;
    std::wstring Name;
    std::vector<StandIn::TAction> Actions;
    std::vector<StandIn::TTrigger> Triggers;
    bool Hidden;
    // Removed tells whether the task is gone afterwards, not what DeleteAutorun returns; that is
    // True in every row.
    bool Detected, Removed;
};

TEST_F(TaskScheduler, WhichTasksAreTheProgramsOwn)
{
    const std::wstring Id = Domain + L"\\" + User;
    const std::wstring Quoted = L"\"" + ProgramFile + L"\"";
    // Differs from ProgramFile in case only, down to the drive letter, to show that paths are
    // compared without regard to case.
    const std::wstring Upper = L"c:\\PROGRAM FILES\\SOLVANE\\SOLVANE.EXE";
    // The rows fix three different comparisons. The file path ignores case. The task name must
    // contain "Solvane" in exactly that case, at any position, so "My Solvane task" counts and
    // "solvane" does not. The trigger's user must match in case too, but its domain is ignored, so
    // "ELSEWHERE\" before the right user still counts.
    const std::vector<TOwnCase> Cases{
        {"quoted path", L"Solvane " + User, {{0, Quoted}}, {{9, Id}}, false, true, true},
        {"unquoted path", L"Solvane " + User, {{0, ProgramFile}}, {{9, Id}}, false, true, true},
        {"path in other case", L"Solvane", {{0, Upper}}, {{9, Id}}, false, true, true},
        {"another file", L"Solvane " + User, {{0, L"C:\\Other\\Other.exe"}}, {{9, Id}}, false, false, true},
        {"no exec action", L"Solvane", {{5, L""}}, {{9, Id}}, false, false, true},
        {"exec action second", L"Solvane", {{5, L""}, {0, Quoted}}, {{9, Id}}, false, true, true},
        {"any user's logon", L"Solvane", {{0, Quoted}}, {{9, L""}}, false, true, true},
        {"other domain, same user", L"Solvane", {{0, Quoted}}, {{9, L"ELSEWHERE\\" + User}}, false, true, true},
        {"user without domain", L"Solvane", {{0, Quoted}}, {{9, User}}, false, true, true},
        {"user name in other case", L"Solvane", {{0, Quoted}}, {{9, Domain + L"\\" + OtherCase(User)}}, false, false, false},
        {"another user", L"Solvane bob", {{0, Quoted}}, {{9, Domain + L"\\bob"}}, false, false, false},
        {"time trigger", L"Solvane", {{0, Quoted}}, {{1, Id}}, false, false, false},
        {"logon trigger after a time trigger", L"Solvane", {{0, Quoted}}, {{1, L""}, {9, Id}}, false, true, true},
        {"name in other case", L"solvane", {{0, Quoted}}, {{9, Id}}, false, false, false},
        {"name inside another", L"My Solvane task", {{0, Quoted}}, {{9, Id}}, false, true, true},
        {"hidden", L"Solvane", {{0, Quoted}}, {{9, Id}}, true, false, false},
    };
    for (const TOwnCase& Case : Cases) {
        StandIn::Install();
        // The task is the only one in the folder, so an empty folder afterwards means that exactly
        // this one was removed.
        Scheduler().AddTask(Case.Name, Case.Actions, Case.Triggers, Case.Hidden);
        EXPECT_EQ(Provider.IsAutorun(Options), Case.Detected) << Case.What;
        // Leaving a task that is not the program's own is no failure, so the result is True there
        // as well.
        EXPECT_TRUE(Provider.DeleteAutorun(Options)) << Case.What;
        EXPECT_EQ(Scheduler().Tasks.empty(), Case.Removed) << Case.What;
        EXPECT_EQ(Scheduler().LiveObjects, 0) << Case.What;
    }
    EXPECT_EQ(Scheduler().CallsOf(L"ITaskFolder.GetTasks"), (std::vector<std::wstring>(2, L"ITaskFolder.GetTasks(0)")))
        << "hidden tasks are never listed, neither for detection nor for removal";
}

TEST_F(TaskScheduler, DetectionStopsAtTheFirstOwnTaskAndRemovalTakesEvery)
{
    // Name and file both fit the program; only the trigger for another user keeps this task out of
    // detection and removal.
    Scheduler().AddTask(L"Solvane bob", {{0, ProgramFile}}, {{9, Domain + L"\\bob"}});
    AddOwnTask(L"Solvane " + User);
    // Starts another file, so it would not be detected, but removal does not look at the file and
    // takes it.
    AddOwnTask(L"Solvane " + User + L" Administrator", L"D:\\Old\\Solvane.exe");
    AddOwnTask(L"Solvane");
    EXPECT_TRUE(Provider.IsAutorun(Options));
    // Bob's task passes the name check as well, so two tasks are fetched twice each, which makes
    // 4. The last two tasks in the folder are not fetched.
    EXPECT_EQ(Scheduler().CallsOf(L"IRegisteredTaskCollection.get_Item").size(), 4u) << "name, then the own task again; then stop";

    EXPECT_TRUE(Provider.DeleteAutorun(Options));
    EXPECT_EQ(Scheduler().TaskNames(), std::vector<std::wstring>{L"Solvane bob"});
    // The deletions follow the listing order and none is skipped, although the folder shrinks
    // while they are made.
    EXPECT_EQ(Scheduler().CallsOf(L"ITaskFolder.DeleteTask"),
              (std::vector<std::wstring>{L"ITaskFolder.DeleteTask(\"Solvane " + User + L"\", 0)",
                                         L"ITaskFolder.DeleteTask(\"Solvane " + User + L" Administrator\", 0)",
                                         L"ITaskFolder.DeleteTask(\"Solvane\", 0)"}));
    EXPECT_FALSE(Provider.IsAutorun(Options));
}

// Every call of a registration, made to fail in turn, ends it with False and stores nothing.
TEST_F(TaskScheduler, AnyFailingCallEndsRegistrationWithFalse)
{
    ASSERT_TRUE(Provider.Autorun(Options));
    const std::vector<std::wstring> Calls = Scheduler().Calls;
    // As many as the ordered list in the first test. An empty or shortened record would otherwise
    // let the loop pass with little or nothing tested.
    ASSERT_EQ(Calls.size(), 25u);
    for (const std::wstring& Call : Calls) {
        // Cuts the arguments off, so "ITaskService.NewTask(0)" becomes "ITaskService.NewTask".
        // CoCreateInstanceEx has no bracket; find then gives npos and substr keeps the whole text.
        const std::wstring Method = Call.substr(0, Call.find(L'('));
        StandIn::Install();
        Scheduler().Failures = {{Method, E_ACCESSDENIED}};
        EXPECT_FALSE(Provider.Autorun(Options)) << Method;
        EXPECT_TRUE(Scheduler().Tasks.empty()) << Method;
        EXPECT_EQ(Scheduler().Calls.back().substr(0, Method.size()), Method) << "nothing is called after the failure";
        EXPECT_EQ(Scheduler().LiveObjects, 0) << Method;
    }
}

TEST_F(TaskScheduler, FailuresOutsideTheItemsGiveFalse)
{
    // These calls come before any single task is looked at. If one fails, the provider cannot know
    // whether a task of its own exists, so removal must answer False, unlike the True it gives
    // when it has looked and found none.
    for (const wchar_t* Method : {L"CoCreateInstanceEx", L"ITaskService.Connect", L"ITaskService.GetFolder", L"ITaskFolder.GetTasks",
                                  L"IRegisteredTaskCollection.get_Count"}) {
        StandIn::Install();
        AddOwnTask(L"Solvane");
        Scheduler().Failures = {{Method, E_FAIL}};
        EXPECT_FALSE(Provider.IsAutorun(Options)) << Method;
        EXPECT_FALSE(Provider.DeleteAutorun(Options)) << Method;
        EXPECT_EQ(Scheduler().Tasks.size(), 1u) << Method;
    }
}

TEST_F(TaskScheduler, AnItemThatCannotBeExaminedIsPassedOver)
{
    struct TCase {
        // The name in square brackets ties the failure to the objects of that one task, so the
        // same call still works for the task "Solvane".
        const wchar_t* Failing;
        bool ExaminedForRemoval; // removal does not look at the actions
    };
    for (const TCase& Case : {TCase{L"IRegisteredTask[Solvane bob].get_Name", true}, TCase{L"IRegisteredTask[Solvane bob].get_Definition", true},
                              TCase{L"IActionCollection[Solvane bob].get_Count", false},
                              TCase{L"ITriggerCollection[Solvane bob].get_Item", true}}) {
        // The message stream of a test takes narrow text, so the wide call name is converted once
        // for all messages of the case.
        const std::string Failing = testing::PrintToString(std::wstring(Case.Failing));
        StandIn::Install();
        // Listed first, for any user's logon: the program's own but for the failing call.
        Scheduler().AddTask(L"Solvane bob", {{0, ProgramFile}}, {{9, L""}});
        AddOwnTask(L"Solvane");
        Scheduler().Failures = {{Case.Failing, E_FAIL}};
        // The failing task is listed first, so a True here proves that the search went on to the
        // second one.
        EXPECT_TRUE(Provider.IsAutorun(Options)) << Failing;
        EXPECT_TRUE(Provider.DeleteAutorun(Options)) << Failing << ": the result is that of the task handled";
        // If the name, the definition or a trigger cannot be read, the task is left in place.
        // Failing actions do not protect it: removal never reads them, so both tasks go.
        EXPECT_EQ(Scheduler().TaskNames(), Case.ExaminedForRemoval ? std::vector<std::wstring>{L"Solvane bob"} : std::vector<std::wstring>{})
            << Failing;
    }
}

TEST_F(TaskScheduler, RemovalReportsWhetherTheTaskIsGone)
{
    AddOwnTask(L"Solvane");
    Scheduler().Failures = {{L"ITaskFolder.DeleteTask", E_ACCESSDENIED}};
    EXPECT_FALSE(Provider.DeleteAutorun(Options));
    EXPECT_EQ(Scheduler().Tasks.size(), 1u);

    // A deletion that reports success while the task stays: the last own task handled decides.
    Scheduler().Calls.clear();
    // Assigning Failures on the next line replaces the earlier refusal, so "Solvane", still there
    // from the first part, can be deleted this time and only the new task stays.
    Scheduler().AddTask(L"Solvane again", {{0, ProgramFile}}, {{9, L""}});
    // S_FALSE is a success code in COM, so the result of the deletion alone would look fine.
    // Naming the task in the key limits this to the second deletion.
    Scheduler().Failures = {{L"ITaskFolder.DeleteTask(\"Solvane again\"", S_FALSE}};
    EXPECT_FALSE(Provider.DeleteAutorun(Options));
    // The provider looks each name up again after deleting it. The first look-up finds nothing and
    // the second still finds its task, which makes the result False.
    EXPECT_EQ(Scheduler().CallsOf(L"ITaskFolder.GetTask("),
              (std::vector<std::wstring>{L"ITaskFolder.GetTask(\"Solvane\")", L"ITaskFolder.GetTask(\"Solvane again\")"}));
    EXPECT_EQ(Scheduler().TaskNames(), std::vector<std::wstring>{L"Solvane again"});

    // A look-up after the deletion that fails means the task is gone.
    StandIn::Install();
    AddOwnTask(L"Solvane");
    // The opening bracket is part of the key on purpose: failures are matched by how the call
    // begins, and without it GetTasks would fail too and end the removal before any deletion.
    Scheduler().Failures = {{L"ITaskFolder.GetTask(", E_ACCESSDENIED}};
    EXPECT_TRUE(Provider.DeleteAutorun(Options));
}

TEST_F(TaskScheduler, ARefusedRemovalIsNotMaskedByALaterOneThatWorked)
{
    AddOwnTask(L"Solvane");
    AddOwnTask(L"Solvane " + User);
    // The quote after the name closes the match, so the task "Solvane" with the user's name behind
    // it is not affected and its deletion works.
    Scheduler().Failures = {{L"ITaskFolder.DeleteTask(\"Solvane\"", E_ACCESSDENIED}};
    EXPECT_FALSE(Provider.DeleteAutorun(Options)) << "the first task stays, so the removal must go on elevated";
    EXPECT_EQ(Scheduler().TaskNames(), std::vector<std::wstring>{L"Solvane"});
}

// Without a version resource the program's name is empty; it is part of every task's name, and
// removal, repeated elevated, would take every logon task of every program.
TEST_F(TaskScheduler, AnEmptyNameRemovesNoTaskOfAnotherProgram)
{
    // Its trigger is for this user, and removal ignores the file, so nothing but the check for an
    // empty name spares this task.
    Scheduler().AddTask(L"OneDrive Standalone Update", {{0, L"C:\\Other\\OneDrive.exe"}}, {{9, Domain + L"\\" + User}});
    // Starts the program's own file at anyone's logon, so it meets every condition of detection
    // apart from the name. An empty text is contained in any name and would match here.
    Scheduler().AddTask(L"Backup at logon", {{0, ProgramFile}}, {{9, L""}});
    TAutorunOptions Nameless = Options;
    Nameless.Name = L"";
    EXPECT_TRUE(Provider.DeleteAutorun(Nameless)) << "nothing of the program's to remove";
    EXPECT_EQ(Scheduler().Tasks.size(), 2u);
    EXPECT_TRUE(Scheduler().CallsOf(L"ITaskFolder.DeleteTask").empty());
    EXPECT_FALSE(Provider.IsAutorun(Nameless));
}

TEST_F(TaskScheduler, NoFailureEscapesTheProviderNotEvenOutOfMemory)
{
    AddOwnTask(L"Solvane");
    for (const wchar_t* Method : {L"ITaskService.Connect", L"ITaskFolder.GetTasks", L"IRegisteredTaskCollection.get_Count"}) {
        // The third field makes the call throw instead of returning its result code, so the
        // provider has to catch the exception and turn it into False.
        Scheduler().Failures = {{Method, S_OK, true}};
        // Starts as true so that the False expected below can only come from the provider; an
        // exception would leave the value unchanged.
        bool Result = true;
        EXPECT_NO_THROW(Result = Provider.IsAutorun(Options)) << testing::PrintToString(std::wstring(Method));
        EXPECT_FALSE(Result);
        Result = true;
        EXPECT_NO_THROW(Result = Provider.DeleteAutorun(Options));
        EXPECT_FALSE(Result);
        EXPECT_EQ(Scheduler().LiveObjects, 0) << "what was handed out before is released";
    }
    Scheduler().Failures = {{L"ITaskService.NewTask", S_OK, true}};
    bool Registered = true;
    EXPECT_NO_THROW(Registered = Provider.Autorun(Options));
    EXPECT_FALSE(Registered);
    Scheduler().Failures.clear();
    // Only the task added at the start is there: the registration that broke off at NewTask stored
    // nothing and did not touch it.
    EXPECT_EQ(Scheduler().Tasks.size(), 1u);
}

// Has the signature of VerifyVersionInfoW and answers as that does when the system is older than
// asked: FALSE with ERROR_OLD_WIN_VERSION, which sets a plain "no" apart from a call that failed.
BOOL WINAPI OlderThanAsked(OSVERSIONINFOEXW*, DWORD, DWORDLONG)
{
    SetLastError(ERROR_OLD_WIN_VERSION);
    return FALSE;
}

TEST_F(TaskScheduler, AvailableOnlyFromVistaWithTheServiceRunning)
{
    // Whether the service runs depends on the machine, so the expected value is asked for rather
    // than fixed.
    EXPECT_EQ(Provider.IsAvalible(), Helpers::IsServiceRunning(L"", L"Schedule"));
    Versions::VerifyVersionInfoCall = &OlderThanAsked;
    // Replacing the pointer is not enough by itself: the helpers have to be initialised again
    // before the provider sees the pretended version.
    Versions::InitializeVersionHelpers();
    EXPECT_FALSE(Provider.IsAvalible()) << "before Windows 6.0";
    // Both steps are undone here, since the version state belongs to the whole process and later
    // tests would otherwise run as if on an older Windows.
    Versions::VerifyVersionInfoCall = &VerifyVersionInfoW;
    Versions::InitializeVersionHelpers();
    EXPECT_TRUE(Scheduler().Calls.empty()) << "availability never asks the scheduler itself";
}

} // namespace
