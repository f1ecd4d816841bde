// The autorun manager with providers that record what they are asked, the outcome messages of
// the menu switch (the elevated copy is the real program, which Wine starts without a prompt),
// the Run-key provider against the real registry, and the command-line tasks.
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <cctype>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Autorun.Manager.h"
#include "Autorun.Providers.Registry.h"
#include "Core.Language.h"
#include "Autorun.Providers.TaskScheduler2.h"
#include "Core.Startup.Tasks.h"
#include "Forms.Window.h"
#include "TestSupport.h"

namespace {

// Each call except IsAvalible appends "Name.Method" to one log that the providers of a test share,
// so a single vector shows the order of calls across providers. IsAvalible leaves no trace, and
// the expected logs therefore do not depend on how often the manager asks for it.
struct TFakeProvider final : IAutorunProvider {
    std::string Name;
    // Not owned: the vector must exist for as long as the provider is called.
    std::vector<std::string>* Log;
    bool Available = true, AutorunResult = true, DeleteResult = true, IsAutorunResult = false;
    std::vector<bool> AutorunResults; // one per call when given, else AutorunResult
    // The option as it stood during the latest Autorun call, so a test can tell that the manager
    // changed it for that call even when it has put it back since.
    bool HighestRunLevelSeen = false;

    TFakeProvider(std::string AName, std::vector<std::string>* ALog) : Name(std::move(AName)), Log(ALog) {}
    bool Autorun(const TAutorunOptions& Options) override
    {
        Log->push_back(Name + ".Autorun");
        HighestRunLevelSeen = Options.HighestRunLevel;
        // The list is used up from the front: {false, true} refuses the first call and accepts the
        // second. Once it is empty, AutorunResult answers again, so a list shorter than the number
        // of calls ends in that default.
        if (AutorunResults.empty()) return AutorunResult;
        const bool Result = AutorunResults.front();
        AutorunResults.erase(AutorunResults.begin());
        return Result;
    }
    bool DeleteAutorun(const TAutorunOptions&) override
    {
        Log->push_back(Name + ".Delete");
        return DeleteResult;
    }
    bool IsAutorun(const TAutorunOptions&) override
    {
        Log->push_back(Name + ".IsAutorun");
        return IsAutorunResult;
    }
    bool IsAvalible() override { return Available; }
};

// Replaces MessageBoxW behind AutorunMessageBoxCall, so that no box waits for a click during a
// test. A plain function pointer carries no object, hence the static list, which outlives a test
// and has to be cleared in each set-up.
struct TMessages {
    static inline std::vector<std::pair<std::wstring, UINT>> Shown;
    static int WINAPI Show(HWND, LPCWSTR Text, LPCWSTR Caption, UINT Type)
    {
        EXPECT_EQ(std::wstring(Caption), L"Solvane");
        Shown.emplace_back(Text, Type);
        return IDOK;
    }
};

class Manager : public ::testing::Test {
protected:
    // Needed before any test calls Message, which looks the expected texts up in the same language
    // tables as the manager's own messages.
    static void SetUpTestSuite() { InitializeLanguage(); }
    void SetUp() override
    {
        AutorunMessageBoxCall = &TMessages::Show;
        TMessages::Shown.clear();
    }
    // The pointer is global to the process: left on the recorder, it would swallow the boxes of
    // whatever runs next.
    void TearDown() override { AutorunMessageBoxCall = &MessageBoxW; }

    // The manager and the test share the provider, so a test can change its answers after
    // registering it. The order of the Add calls is the order in which the manager asks the
    // providers.
    std::shared_ptr<TFakeProvider> Add(const std::string& Name, bool Active, bool Default)
    {
        auto Provider = std::make_shared<TFakeProvider>(Name, &Log);
        Subject.AddProvider(Provider, Active, Default);
        return Provider;
    }
    // Builds the pair as TMessages::Show records it: the text in the current language and the
    // whole type, so a wrong icon fails the comparison just as a wrong text does.
    static std::pair<std::wstring, UINT> Message(UINT Id, UINT Icon) { return {TLang::GetValues(Id), MB_OK | Icon}; }

    TAutorunManager Subject;
    std::vector<std::string> Log;
};

// With an empty list there is nobody to write an entry, so enabling fails, while removal succeeds
// because no provider reported a failure.
TEST_F(Manager, WithoutProvidersNothingIsOnAndRemovalSucceeds)
{
    EXPECT_FALSE(Subject.Autorun());
    EXPECT_TRUE(Subject.DeleteAutorun());
    EXPECT_FALSE(Subject.IsAutorun());
}

TEST_F(Manager, OptionsComeFromTheVersionValuesWithTheirDefaults)
{
    // Nothing has been set beforehand, so these are the values a new manager starts with.
    const TAutorunOptions& Options = Subject.Options();
    EXPECT_FALSE(Options.AllUser);
    EXPECT_EQ(Options.RestartCount, 3);
    EXPECT_FALSE(Options.HighestRunLevel);
    EXPECT_EQ(Options.Priority, apNormal3);
}

TEST_F(Manager, EnablingClearsEveryProviderThenWritesThroughTheActiveOne)
{
    auto Run = Add("Run", true, true);
    auto Tasks = Add("Tasks", false, false);
    EXPECT_TRUE(Subject.Autorun());
    // The order is the point: Run is both cleared and written, and a Delete after its Autorun
    // would take the new entry away again. Tasks is cleared although it is not active, so no entry
    // of its own is left beside the new one.
    EXPECT_EQ(Log, (std::vector<std::string>{"Run.Delete", "Tasks.Delete", "Run.Autorun"}));

    Log.clear();
    // Clearing has already happened when the refusal comes, and the log shows neither a second
    // attempt nor a call to Tasks.Autorun.
    Run->AutorunResult = false;
    EXPECT_FALSE(Subject.Autorun()) << "a refusal of the active provider is final";
    EXPECT_EQ(Log, (std::vector<std::string>{"Run.Delete", "Tasks.Delete", "Run.Autorun"}));
}

TEST_F(Manager, AnUnavailableActiveProviderGivesWayToTheDefaultOne)
{
    auto Active = Add("Active", true, false);
    auto Default = Add("Default", false, true);
    // An unavailable provider is left out of the clearing as well: the log holds no
    // "Active.Delete". When the default one is unavailable too, enabling fails without a call to
    // either.
    Active->Available = false;
    EXPECT_TRUE(Subject.Autorun());
    EXPECT_EQ(Log, (std::vector<std::string>{"Default.Delete", "Default.Autorun"}));
    Log.clear();
    Default->Available = false;
    EXPECT_FALSE(Subject.Autorun());
    EXPECT_TRUE(Log.empty());
}

TEST_F(Manager, RemovalAsksEveryAvailableProviderEvenAfterAFailure)
{
    auto First = Add("First", true, true);
    auto Off = Add("Off", false, false);
    auto Last = Add("Last", false, false);
    // Off stands between the other two, so the log proves both rules at once: an unavailable
    // provider is skipped, and the failure of First makes the result false without ending the loop
    // before Last.
    Off->Available = false;
    First->DeleteResult = false;
    EXPECT_FALSE(Subject.DeleteAutorun());
    EXPECT_EQ(Log, (std::vector<std::string>{"First.Delete", "Last.Delete"}));
}

TEST_F(Manager, TheFirstAvailableProviderThatHoldsAnEntryAnswers)
{
    auto Off = Add("Off", true, true);
    auto Holder = Add("Holder", false, false);
    auto Later = Add("Later", false, false);
    // Off would answer yes, but is never asked because it is unavailable. Holder's yes ends the
    // search, so Later does not appear in the log.
    Off->Available = false;
    Off->IsAutorunResult = true;
    Holder->IsAutorunResult = true;
    EXPECT_TRUE(Subject.IsAutorun());
    EXPECT_EQ(Log, (std::vector<std::string>{"Holder.IsAutorun"}));
}

TEST_F(Manager, ASubscriberHearsTheStateAtOnce)
{
    auto Run = Add("Run", true, true);
    Run->IsAutorunResult = true;
    std::vector<bool> Heard;
    // The handler is called before SetOnAutorun returns, with the answer of IsAutorun. Tests that
    // are interested only in later notifications therefore clear their list right after
    // subscribing.
    Subject.SetOnAutorun([&](TObject* Sender, bool Value) {
        EXPECT_EQ(Sender, &Subject);
        Heard.push_back(Value);
    });
    EXPECT_EQ(Heard, (std::vector<bool>{true}));
}

TEST_F(Manager, RemovingAProviderKeepsBothIndicesOnTheirProviders)
{
    auto A = Add("A", false, false);
    auto B = Add("B", true, false);
    auto C = Add("C", false, true);
    // The indices start as active 1 (B) and default 2 (C). Removing A in front of both moves them
    // to 0 and 1; removing B, the active one itself, leaves -1 there and moves the default to 0.
    Subject.RemoveProvider(A);
    EXPECT_EQ(Subject.ActiveProviderIndex(), 0);
    EXPECT_EQ(Subject.DefaultProviderIndex(), 1);
    Subject.RemoveProvider(B);
    EXPECT_EQ(Subject.ActiveProviderIndex(), -1);
    EXPECT_EQ(Subject.DefaultProviderIndex(), 0);
}

TEST_F(Manager, TheMenuSwitchShowsTheOutcomeAndTellsTheStateTheUserShouldSee)
{
    auto Run = Add("Run", true, true);
    std::vector<bool> Heard;
    Subject.SetOnAutorun([&](TObject*, bool Value) { Heard.push_back(Value); });
    // Drops the state reported on subscribing, so that the list holds only what the switch itself
    // reports.
    Heard.clear();
    EXPECT_TRUE(Subject.SetAutorunEx(true));
    EXPECT_TRUE(Subject.SetAutorunEx(false));
    // One box for each request: text 501 after enabling and 502 after removal.
    EXPECT_EQ(TMessages::Shown, (std::vector{Message(501, MB_ICONINFORMATION), Message(502, MB_ICONINFORMATION)}));
    EXPECT_EQ(Heard, (std::vector<bool>{true, false}));
}

TEST_F(Manager, WhenElevationCannotStartEnablingFallsBackWithoutHighestPrivileges)
{
    auto Run = Add("Run", true, true);
    // A file that does not exist makes the start of the elevated copy fail, which is the only way
    // into the fallback tested here.
    Subject.Options().FileName = BesideTestExe(L"no such program.exe");
    Subject.Options().HighestRunLevel = true;
    // The first answer is for the direct attempt and the second for the fallback after the failed
    // elevation. HighestRunLevelSeen below thus belongs to the second call.
    Run->AutorunResults = {false, true};
    std::vector<bool> Heard;
    Subject.SetOnAutorun([&](TObject*, bool Value) { Heard.push_back(Value); });
    Heard.clear();
    EXPECT_TRUE(Subject.SetAutorunEx(true));
    EXPECT_FALSE(Run->HighestRunLevelSeen) << "the fallback asks without highest privileges";
    EXPECT_TRUE(Subject.Options().HighestRunLevel) << "and restores the option";
    // Success by way of the fallback is shown as warning 500 instead of the usual 501, as the
    // entry lacks the privileges that were asked for.
    EXPECT_EQ(TMessages::Shown, (std::vector{Message(500, MB_ICONWARNING)}));

    TMessages::Shown.clear();
    // Now the fallback is refused as well, and enabling ends with error 503.
    Run->AutorunResults = {false, false};
    EXPECT_FALSE(Subject.SetAutorunEx(true));
    EXPECT_EQ(TMessages::Shown, (std::vector{Message(503, MB_ICONERROR)}));

    TMessages::Shown.clear();
    Run->DeleteResult = false;
    EXPECT_FALSE(Subject.SetAutorunEx(false));
    EXPECT_EQ(TMessages::Shown, (std::vector{Message(504, MB_ICONERROR)}));
    // What is reported is the state after the request, not its success: true after the fallback
    // worked, false after enabling failed, and true after removal failed, since the entry is then
    // taken to be still there.
    EXPECT_EQ(Heard, (std::vector<bool>{true, false, true}));
}

// The elevated copy played by a helper that ends with a chosen code and notes its switch.
struct TElevationCase {
    bool Enable;
    // Text rather than a number because it reaches the helper through an environment variable.
    const char* ExitCode;
    // What SetAutorunEx has to return for this exit code.
    bool Result;
    UINT Text, Icon;
};

// The test talks to the helper process through environment variables, which a child inherits when
// it is started. They must therefore be set before SetAutorunEx is called, and removed afterwards.
class ElevatedRoundTrip : public Manager, public ::testing::WithParamInterface<TElevationCase> {
protected:
    void SetUp() override
    {
        Manager::SetUp();
        // A log left by an earlier run would otherwise be read as the switches of this one.
        DeleteFileW(SwitchLog.c_str());
        SetEnvironmentVariableW(L"SOLVANE_TEST_SWITCH_LOG", SwitchLog.c_str());
    }
    void TearDown() override
    {
        // The environment belongs to the whole test process, so any child started by a later test
        // would inherit these values.
        SetEnvironmentVariableW(L"SOLVANE_TEST_SWITCH_LOG", nullptr);
        SetEnvironmentVariableW(L"SOLVANE_TEST_EXIT_CODE", nullptr);
        DeleteFileW(SwitchLog.c_str());
        Manager::TearDown();
    }
    // Gives the file's wide characters unchanged, or an empty text when there is no file, which
    // means that no copy noted a switch. The buffer has ample room for the expected single line,
    // so a further line would show up in the comparison too.
    std::wstring LoggedSwitches() const
    {
        std::wstring Text;
        const HANDLE File = CreateFileW(SwitchLog.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (File == INVALID_HANDLE_VALUE) return Text;
        wchar_t Buffer[256];
        DWORD Read = 0;
        // Read counts bytes: "-Autorun" and its line feed are 18 bytes, thus 9 characters.
        if (ReadFile(File, Buffer, sizeof(Buffer), &Read, nullptr)) Text.assign(Buffer, Read / sizeof(wchar_t));
        CloseHandle(File);
        return Text;
    }
    const std::wstring SwitchLog = BesideTestExe(L"elevated-switches.log");
};

TEST_P(ElevatedRoundTrip, TheCopysExitCodeDecidesAndIsShown)
{
    const TElevationCase& Case = GetParam();
    auto Refusing = Add("Refusing", true, true);
    // Both directions are refused in this process, so the request has to go on to the elevated
    // copy whichever way the case switches.
    Refusing->AutorunResult = false;
    Refusing->DeleteResult = false;
    Subject.Options().FileName = BesideTestExe(L"exit_code.exe");
    SetEnvironmentVariableA("SOLVANE_TEST_EXIT_CODE", Case.ExitCode);
    std::vector<bool> Heard;
    Subject.SetOnAutorun([&](TObject*, bool Value) { Heard.push_back(Value); });
    Heard.clear();

    EXPECT_EQ(Subject.SetAutorunEx(Case.Enable), Case.Result);
    EXPECT_EQ(LoggedSwitches(), std::wstring(Case.Enable ? L"-Autorun" : L"-DelAutorun") + L"\n") << "one copy, with its switch";
    EXPECT_EQ(TMessages::Shown, (std::vector{Message(Case.Text, Case.Icon)}));
    // The state follows from both values. Enabling that succeeds gives true == true, so on;
    // removal that succeeds gives true == false, so off; enabling that fails gives false == true,
    // so off; removal that fails gives false == false, so still on.
    EXPECT_EQ(Heard, (std::vector<bool>{Case.Result == Case.Enable}));
}

// The copy is held until a message handled during the wait lets it go: without messages flowing
// it would end only after a minute, and the handler would run after the wait.
TEST_F(ElevatedRoundTrip, TheWaitKeepsMessagesFlowingAndASecondRequestStartsNothing)
{
    auto Refusing = Add("Refusing", true, true);
    Refusing->AutorunResult = false;
    Refusing->DeleteResult = false;
    Subject.Options().FileName = BesideTestExe(L"exit_code.exe");
    SetEnvironmentVariableW(L"SOLVANE_TEST_EXIT_CODE", L"0");
    // Created before the copy starts, so that the name exists when the copy looks for it. It is a
    // manual-reset event and stays signalled once set, whether the copy is already waiting or
    // comes to it later.
    const TKernelHandle Released(CreateEventW(nullptr, TRUE, FALSE, L"SolvaneTestCopyReleased"));
    SetEnvironmentVariableW(L"SOLVANE_TEST_WAIT_EVENT", L"SolvaneTestCopyReleased");
    // SecondRequest starts as true so that the later check for false also fails when the handler
    // never ran.
    bool HandledDuringTheWait = false, SecondRequest = true;
    // The window belongs to this thread, so its procedure can run only while this thread handles
    // messages, here from within the wait of the outer SetAutorunEx.
    TUtilityWindow Tray([&](HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (Msg != WM_APP) return DefWindowProcW(Wnd, Msg, wParam, lParam);
        HandledDuringTheWait = Subject.Switching();
        // Made while the first request is still waiting: it has to come back with false at once,
        // without a copy or a message box of its own. The event is set only afterwards, so the
        // first copy cannot end before this has been tried.
        SecondRequest = Subject.SetAutorunEx(true);
        SetEvent(Released.Get());
        return 0;
    });
    // Posted, not sent: a message sent to a window of the same thread would run the handler right
    // here, before any switch is under way.
    PostMessageW(Tray.Handle(), WM_APP, 0, 0);
    EXPECT_TRUE(Subject.SetAutorunEx(true));
    // Removed here because the fixture's TearDown clears only the other two variables.
    SetEnvironmentVariableW(L"SOLVANE_TEST_WAIT_EVENT", nullptr);
    EXPECT_TRUE(HandledDuringTheWait);
    EXPECT_FALSE(SecondRequest);
    EXPECT_EQ(LoggedSwitches(), L"-Autorun\n") << "one copy only";
    EXPECT_EQ(TMessages::Shown, (std::vector{Message(501, MB_ICONINFORMATION)}));
}

// Code 0 means success in either direction. The texts depend on the direction asked for and not on
// the code: 1 and 3 both give 503 when enabling.
INSTANTIATE_TEST_SUITE_P(Outcomes, ElevatedRoundTrip,
                         ::testing::Values(TElevationCase{true, "0", true, 501, MB_ICONINFORMATION},
                                           TElevationCase{false, "0", true, 502, MB_ICONINFORMATION},
                                           TElevationCase{true, "1", false, 503, MB_ICONERROR},
                                           TElevationCase{false, "2", false, 504, MB_ICONERROR},
                                           TElevationCase{true, "3", false, 503, MB_ICONERROR}));

// A Run key of the current user with a test's own value name, put back as it was.
constexpr const wchar_t* RunKeyPath = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The ASSERT leaves only this helper when the key cannot be opened; the calling test goes on and
// fails at its own checks.
void SetRunValue(HKEY Root, const std::wstring& Name, const std::wstring& Data)
{
    HKEY Key;
    ASSERT_EQ(RegCreateKeyExW(Root, RunKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &Key, nullptr), ERROR_SUCCESS);
    // The size is in bytes and includes the closing null: a text of 3 characters is written as (3
    // + 1) * 2 = 8 bytes.
    RegSetValueExW(Key, Name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(Data.c_str()), static_cast<DWORD>((Data.size() + 1) * 2));
    RegCloseKey(Key);
}

std::wstring GetRunValue(HKEY Root, const std::wstring& Name)
{
    wchar_t Data[1024] = {};
    DWORD Size = sizeof(Data);
    if (RegGetValueW(Root, RunKeyPath, Name.c_str(), RRF_RT_REG_SZ, nullptr, Data, &Size) != ERROR_SUCCESS) return L"<none>";
    return Data;
}

// The result is ignored on purpose, since clean-up also runs where there is no such value.
void DeleteRunValue(HKEY Root, const std::wstring& Name) { RegDeleteKeyValueW(Root, RunKeyPath, Name.c_str()); }

// Windows' own startup switch of a Run entry, where Task Manager keeps it: in Windows' own 64-bit
// view, and for the machine-wide entries of a 32-bit program (its HKLM Run is the 32-bit view's)
// under Run32.
TRegKey ApprovedKey(HKEY Root, bool Create)
{
    // Pointers of four bytes mean a 32-bit build; the check is made for the test program, which
    // has to match the provider compiled into it.
    const bool Wow64 = sizeof(void*) == 4;
    const wchar_t* Path = Root == HKEY_LOCAL_MACHINE && Wow64 ? L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run32"
                                                               : L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
    HKEY Key = nullptr;
    // Without the 64-bit flag, Windows would redirect a 32-bit build's access under
    // HKEY_LOCAL_MACHINE to the 32-bit view, and the test would look at a different key.
    const REGSAM Access = KEY_ALL_ACCESS | KEY_WOW64_64KEY;
    // Reading and deleting only open the key, so that looking for a switch does not create the key
    // as a side effect.
    const LSTATUS Status = Create ? RegCreateKeyExW(Root, Path, 0, nullptr, 0, Access, nullptr, &Key, nullptr) : RegOpenKeyExW(Root, Path, 0, Access, &Key);
    return TRegKey(Status == ERROR_SUCCESS ? Key : nullptr);
}

// Type and bytes are stored just as given, so a test can also store a switch of the wrong type or
// length.
void SetApproved(HKEY Root, const std::wstring& Name, DWORD Type, std::vector<BYTE> Data)
{
    const TRegKey Key = ApprovedKey(Root, true);
    EXPECT_EQ(RegSetValueExW(Key.Get(), Name.c_str(), 0, Type, Data.data(), static_cast<DWORD>(Data.size())), ERROR_SUCCESS);
}

// Only the first byte differs between the switches used here, and its lowest bit decides: 2 and 6
// count as enabled, 3 and 5 as disabled.
std::vector<BYTE> TwelveBytes(BYTE First)
{
    std::vector<BYTE> Data(12, 0);
    Data[0] = First;
    return Data;
}

// The switch as stored, or nothing without one.
std::optional<std::vector<BYTE>> GetApproved(HKEY Root, const std::wstring& Name)
{
    BYTE Data[64];
    DWORD Size = sizeof(Data);
    const TRegKey Key = ApprovedKey(Root, false);
    // The type is not asked for, so a comparison with the result covers the bytes alone. Data of
    // more than 64 bytes would not fit and would read as no switch.
    if (!Key || RegQueryValueExW(Key.Get(), Name.c_str(), nullptr, nullptr, Data, &Size) != ERROR_SUCCESS) return std::nullopt;
    return std::vector<BYTE>(Data, Data + Size);
}

void DeleteApproved(HKEY Root, const std::wstring& Name)
{
    if (const TRegKey Key = ApprovedKey(Root, false)) RegDeleteValueW(Key.Get(), Name.c_str());
}

// Tests the provider directly, without a manager, on the real registry. The entry has a name of
// its own, so the program's entry is not touched. Several tests write under HKEY_LOCAL_MACHINE and
// need the rights for that.
class RunKey : public ::testing::Test {
protected:
    void SetUp() override
    {
        Options.Name = L"SolvaneTestEntry";
        // The path contains spaces, which is what makes the difference between the quoted and the
        // plain form matter.
        Options.FileName = L"C:\\Program Files\\Solvane Test\\Solvane64.exe";
        // Clears what a run that broke off may have left. It must come after Name is set, because
        // the values are deleted by that name.
        TearDown();
    }
    void TearDown() override
    {
        for (HKEY Root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            DeleteRunValue(Root, Options.Name);
            DeleteApproved(Root, Options.Name);
        }
    }
    TAutorunOptions Options;
    TRegistryProvider Provider;
};

TEST_F(RunKey, WindowsOwnStartupSwitchDecidesWhetherTheEntryCounts)
{
    struct TCase {
        const char* What;
        HKEY RunRoot;          // where the program's Run value is, or null for none
        HKEY SwitchRoot;       // where the switch is
        DWORD Type;
        std::vector<BYTE> Data; // empty: no switch
        bool On;
    };
    const HKEY User = HKEY_CURRENT_USER, Machine = HKEY_LOCAL_MACHINE;
    // Read in groups: without a usable switch (none, wrong type, too short) the Run value alone
    // decides; a switch without a Run value never makes an entry; and a switch counts only for the
    // entry under its own root.
    const TCase Cases[] = {
        {"no switch", User, User, REG_BINARY, {}, true},
        {"enabled", User, User, REG_BINARY, TwelveBytes(2), true},
        {"disabled", User, User, REG_BINARY, TwelveBytes(3), false},
        {"another odd first byte", User, User, REG_BINARY, TwelveBytes(5), false},
        {"another even first byte", User, User, REG_BINARY, TwelveBytes(6), true},
        {"wrong type", User, User, REG_DWORD, {3, 0, 0, 0}, true},
        {"short data", User, User, REG_BINARY, {3}, true},
        {"disabled, no Run value", nullptr, User, REG_BINARY, TwelveBytes(3), false},
        {"enabled, no Run value", nullptr, User, REG_BINARY, TwelveBytes(2), false},
        {"machine's entry disabled", Machine, Machine, REG_BINARY, TwelveBytes(3), false},
        {"the user's switch does not rule the machine's entry", Machine, User, REG_BINARY, TwelveBytes(3), true},
    };
    for (const TCase& Case : Cases) {
        // Every case starts from an empty registry; otherwise a Run value or a switch of the case
        // before would take part in the answer.
        TearDown();
        if (Case.RunRoot) SetRunValue(Case.RunRoot, Options.Name, L"\"" + Options.FileName + L"\"");
        if (!Case.Data.empty()) SetApproved(Case.SwitchRoot, Options.Name, Case.Type, Case.Data);
        EXPECT_EQ(Provider.IsAutorun(Options), Case.On) << Case.What;
    }
    // Disabled for the user, enabled on the machine: Windows starts it through the machine's.
    TearDown();
    SetRunValue(User, Options.Name, Options.FileName);
    SetRunValue(Machine, Options.Name, Options.FileName);
    // The machine's entry gets no switch at all, which counts as enabled, as in the first case of
    // the table.
    SetApproved(User, Options.Name, REG_BINARY, TwelveBytes(3));
    EXPECT_TRUE(Provider.IsAutorun(Options));
}

TEST_F(RunKey, EnablingMarksWindowsSwitchEnabledAndDisablingRemovesBoth)
{
    // Starts from an entry the user switched off. If Autorun wrote only the Run value, this switch
    // would stay at 3 and Windows would go on skipping the entry.
    SetApproved(HKEY_CURRENT_USER, Options.Name, REG_BINARY, TwelveBytes(3));
    ASSERT_TRUE(Provider.Autorun(Options));
    EXPECT_EQ(GetApproved(HKEY_CURRENT_USER, Options.Name), TwelveBytes(2)) << "as Task Manager writes it";
    EXPECT_TRUE(Provider.IsAutorun(Options));

    SetApproved(HKEY_LOCAL_MACHINE, Options.Name, REG_BINARY, TwelveBytes(2));
    SetRunValue(HKEY_LOCAL_MACHINE, Options.Name, Options.FileName);
    // Options does not ask for all users, yet removal has to clear the value and the switch under
    // both roots, since either entry would start the program.
    EXPECT_TRUE(Provider.DeleteAutorun(Options));
    for (HKEY Root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        EXPECT_EQ(GetRunValue(Root, Options.Name), L"<none>");
        EXPECT_EQ(GetApproved(Root, Options.Name), std::nullopt);
    }
    EXPECT_FALSE(Provider.IsAutorun(Options));
}

TEST_F(RunKey, EnablingWritesTheQuotedPathAndReadsItBack)
{
    EXPECT_TRUE(Provider.IsAvalible());
    EXPECT_TRUE(Provider.Autorun(Options));
    EXPECT_EQ(GetRunValue(HKEY_CURRENT_USER, Options.Name), L"\"" + Options.FileName + L"\"");
    // Writing, unlike removal, touches one root only: the current user's unless AllUser is set.
    EXPECT_EQ(GetRunValue(HKEY_LOCAL_MACHINE, Options.Name), L"<none>");
    EXPECT_TRUE(Provider.IsAutorun(Options));
    EXPECT_TRUE(Provider.DeleteAutorun(Options));
    EXPECT_EQ(GetRunValue(HKEY_CURRENT_USER, Options.Name), L"<none>");
    EXPECT_FALSE(Provider.IsAutorun(Options));
}

TEST_F(RunKey, WhatCountsAsThisProgram)
{
    struct TCase {
        std::wstring Data;
        bool Counts;
    };
    // The whole text must be the path, compared without regard to case and with or without the
    // quotes around it. Anything after the path makes it another command, so " -minimized" does
    // not count in either form.
    const TCase Cases[] = {
        {L"\"C:\\Program Files\\Solvane Test\\Solvane64.exe\"", true},
        {L"C:\\Program Files\\Solvane Test\\Solvane64.exe", true}, // as older entries hold it
        {L"c:\\PROGRAM FILES\\solvane test\\SOLVANE64.EXE", true},
        {L"\"C:\\Program Files\\Solvane Test\\Solvane64.exe\" -minimized", false},
        {L"C:\\Program Files\\Solvane Test\\Solvane64.exe -minimized", false},
        {L"C:\\Program Files\\Other\\Solvane64.exe", false},
        {L"", false},
    };
    for (const TCase& Case : Cases) {
        SetRunValue(HKEY_CURRENT_USER, Options.Name, Case.Data);
        EXPECT_EQ(Provider.IsAutorun(Options), Case.Counts) << testing::PrintToString(Case.Data);
    }
}

TEST_F(RunKey, AnEntryForAnotherFileIsNotReportedButIsRemoved)
{
    // The two methods judge by different things: IsAutorun compares the path in the value, while
    // DeleteAutorun goes by the entry's name and removes it whatever file it starts.
    SetRunValue(HKEY_CURRENT_USER, Options.Name, L"C:\\Elsewhere\\other.exe");
    EXPECT_FALSE(Provider.IsAutorun(Options));
    EXPECT_TRUE(Provider.DeleteAutorun(Options));
    EXPECT_EQ(GetRunValue(HKEY_CURRENT_USER, Options.Name), L"<none>");
}

TEST_F(RunKey, TheMachineWideEntryIsFoundAndRemovedForTheCurrentUserToo)
{
    SetRunValue(HKEY_LOCAL_MACHINE, Options.Name, Options.FileName);
    EXPECT_TRUE(Provider.IsAutorun(Options));
    // Still without AllUser: the option decides where an entry is written, not where it is looked
    // for or removed.
    EXPECT_TRUE(Provider.DeleteAutorun(Options));
    EXPECT_EQ(GetRunValue(HKEY_LOCAL_MACHINE, Options.Name), L"<none>");
    Options.AllUser = true;
    EXPECT_TRUE(Provider.Autorun(Options));
    EXPECT_EQ(GetRunValue(HKEY_LOCAL_MACHINE, Options.Name), L"\"" + Options.FileName + L"\"");
}

TEST_F(RunKey, AValueOfAnotherTypeIsNoEntryAndEmptyNamesDoNothing)
{
    HKEY Key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, RunKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &Key, nullptr), ERROR_SUCCESS);
    const DWORD Number = 1;
    // The name fits but the value is a number, so it cannot hold a command to start.
    RegSetValueExW(Key, Options.Name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&Number), sizeof(Number));
    RegCloseKey(Key);
    EXPECT_FALSE(Provider.IsAutorun(Options));
    TAutorunOptions Unnamed = Options;
    // In the registry an empty name stands for a key's default value, so an unnamed entry has to
    // be turned down before anything is written or deleted.
    Unnamed.Name.clear();
    EXPECT_FALSE(Provider.Autorun(Unnamed));
    EXPECT_FALSE(Provider.DeleteAutorun(Unnamed));
    EXPECT_FALSE(Provider.IsAutorun(Unnamed));
}

// A Run key whose writing is refused, as it is to a user without administrative rights.
class TRefusedRunKey : public TRefusedKeyWrites {
public:
    explicit TRefusedRunKey(HKEY Root) : TRefusedKeyWrites(Root, RunKeyPath) {}
};

TEST_F(RunKey, ARefusedWriteLeavesTheRegistryUnchanged)
{
    Options.AllUser = true;
    TRefusedRunKey Refused(HKEY_LOCAL_MACHINE);
    // Without the refusal in force the write could succeed, and the expectations below would test
    // nothing.
    ASSERT_TRUE(Refused.Applied);
    EXPECT_FALSE(Provider.Autorun(Options));
    EXPECT_EQ(GetRunValue(HKEY_LOCAL_MACHINE, Options.Name), L"<none>");
}

// Has the signature of RegSetValueExW so that it can take its place in RunValueWriteCall. It fails
// without touching the registry, so an existing value stays as it was.
LSTATUS WINAPI RefusedWrite(HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD) { return ERROR_ACCESS_DENIED; }

TEST_F(RunKey, AStaleValueThatCouldNotBeReplacedIsNoSuccess)
{
    SetRunValue(HKEY_CURRENT_USER, Options.Name, L"C:\\Old place\\Solvane64.exe");
    RunValueWriteCall = &RefusedWrite;
    const bool Written = Provider.Autorun(Options);
    // Put back before the checks, so that nothing after the one call under test meets the refusing
    // function.
    RunValueWriteCall = &RegSetValueExW;
    EXPECT_FALSE(Written) << "the value there starts another file";
    EXPECT_EQ(GetRunValue(HKEY_CURRENT_USER, Options.Name), L"C:\\Old place\\Solvane64.exe");
}

// The machine-wide value goes, the user's cannot: the entry still starts the program.
TEST_F(RunKey, RemovalFailsWhenAnyValueStays)
{
    SetRunValue(HKEY_CURRENT_USER, Options.Name, Options.FileName);
    SetRunValue(HKEY_LOCAL_MACHINE, Options.Name, Options.FileName);
    {
        TRefusedRunKey Refused(HKEY_CURRENT_USER);
        ASSERT_TRUE(Refused.Applied);
        // Removal must try both roots and report failure if either value stays: the machine's is
        // gone afterwards although the user's was refused.
        EXPECT_FALSE(Provider.DeleteAutorun(Options));
    }
    EXPECT_EQ(GetRunValue(HKEY_LOCAL_MACHINE, Options.Name), L"<none>");
    EXPECT_EQ(GetRunValue(HKEY_CURRENT_USER, Options.Name), Options.FileName);
    EXPECT_TRUE(Provider.IsAutorun(Options));
}

// The real program as the elevated copy, and as a task run of its own.
class Tasks : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeLanguage();
        AutorunMessageBoxCall = &TMessages::Show;
        TMessages::Shown.clear();
        // These tests run the real program, which uses its own entry name instead of the RunKey
        // fixture's, so that value and its switch are cleared before and after each test.
        DeleteRunValue(HKEY_CURRENT_USER, L"Solvane");
        DeleteApproved(HKEY_CURRENT_USER, L"Solvane");
    }
    void TearDown() override
    {
        AutorunMessageBoxCall = &MessageBoxW;
        DeleteRunValue(HKEY_CURRENT_USER, L"Solvane");
        DeleteApproved(HKEY_CURRENT_USER, L"Solvane");
    }
};

TEST_F(Tasks, TheElevatedCopyDoesWhatThisProcessCouldNot)
{
    TAutorunManager Subject;
    std::vector<std::string> Log;
    auto Refusing = std::make_shared<TFakeProvider>("Refusing", &Log);
    // Only enabling is refused; DeleteResult keeps its default of true until the second half of
    // the test changes it.
    Refusing->AutorunResult = false;
    Subject.AddProvider(Refusing, true, true);
    Subject.Options().FileName = ProgramPath();
    EXPECT_TRUE(Subject.SetAutorunEx(true));
    EXPECT_EQ(TMessages::Shown, (std::vector{std::pair{TLang::GetValues(501), UINT{MB_OK | MB_ICONINFORMATION}}}));
    // The refusing provider writes nothing, so this value can only have come from the other
    // process.
    EXPECT_EQ(GetRunValue(HKEY_CURRENT_USER, L"Solvane"), L"\"" + ProgramPath() + L"\"") << "written by the copy";

    TMessages::Shown.clear();
    // The refusal lies on the registry key and so holds for the copy too, whereas replacing
    // RunValueWriteCall would affect this process alone. The value written above is still there,
    // so there is something left that cannot be removed.
    TRefusedRunKey Refused(HKEY_CURRENT_USER);
    ASSERT_TRUE(Refused.Applied);
    Refusing->DeleteResult = false;
    EXPECT_FALSE(Subject.SetAutorunEx(false)) << "the copy cannot remove it either";
    EXPECT_EQ(TMessages::Shown, (std::vector{std::pair{TLang::GetValues(504), UINT{MB_OK | MB_ICONERROR}}}));
}

// The code of a removal task as the Task Scheduler of this system makes it: Wine's cannot count
// the tasks of a folder, so where its service runs, removal through it fails (code 2) by the
// provider's own rules, whatever the Run key says.
DWORD ExpectedRemovalCode()
{
    const HRESULT Com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    TTaskScheduler2Provider Scheduler;
    TAutorunOptions Options;
    Options.Name = L"Solvane";
    Options.FileName = ProgramPath();
    // An unavailable scheduler plays no part in a removal and gives 0, as does one whose removal
    // succeeds. Only a scheduler that is available and fails gives 2.
    const DWORD Code = !Scheduler.IsAvalible() || Scheduler.DeleteAutorun(Options) ? 0 : 2;
    // Each successful CoInitializeEx needs its CoUninitialize, also when it only reports that COM
    // was initialized already; a failed one must have none.
    if (SUCCEEDED(Com)) CoUninitialize();
    return Code;
}

TEST_F(Tasks, TheSwitchesChangeTheRunValueBesideAResidentInstance)
{
    auto Resident = TChildProcess::Start(ProgramPath());
    HWND Form = nullptr;
    // The program starts in its own time, so the test waits for its form. The handle is kept for
    // the close at the end.
    ASSERT_TRUE(WaitUntil([&] { return (Form = FindProcessWindow(L"TSolvaneForm", Resident.Id())) != nullptr; }));

    // The user had switched it off in Task Manager: the switch on the command line turns it on.
    SetApproved(HKEY_CURRENT_USER, L"Solvane", REG_BINARY, TwelveBytes(3));
    // The word in front shows that the switch need not come first. The program deals with it
    // before it takes the single-instance guard, so it ends with 0 here and not with the 3 of a
    // second instance.
    auto On = TChildProcess::Start(ProgramPath(), L"other -Autorun");
    EXPECT_EQ(On.WaitForExit(), 0u);
    EXPECT_EQ(GetRunValue(HKEY_CURRENT_USER, L"Solvane"), L"\"" + ProgramPath() + L"\"");
    EXPECT_EQ(GetApproved(HKEY_CURRENT_USER, L"Solvane"), TwelveBytes(2));
    auto Off = TChildProcess::Start(ProgramPath(), L"-DelAutorun");
    EXPECT_EQ(Off.WaitForExit(), ExpectedRemovalCode());
    EXPECT_EQ(GetRunValue(HKEY_CURRENT_USER, L"Solvane"), L"<none>");
    EXPECT_EQ(GetApproved(HKEY_CURRENT_USER, L"Solvane"), std::nullopt);

    EXPECT_TRUE(Resident.Running()) << "the resident instance is left alone";
    // A plain second start would have brought the resident's window forward; a task run must not.
    EXPECT_FALSE(IsWindowVisible(Form));
    PostMessageW(Form, WM_CLOSE, 0, 0);
    EXPECT_EQ(Resident.WaitForExit(), 0u);
}

// A per-user installer's switches change the user's entry only; the machine's belongs to the
// machine-wide package. The switch alone, as the menu's elevated copy runs it, clears both.
TEST_F(Tasks, WithTheCurrentUserSwitchTheMachinesEntryStays)
{
    // The path differs from ProgramPath, so the entry stands for another installation, one that a
    // per-user switch must leave as it is.
    const std::wstring Machine = L"\"C:\\Program Files\\Solvane\\" + std::wstring(SOLVANE_EXE_NAME) + L"\"";
    SetRunValue(HKEY_LOCAL_MACHINE, L"Solvane", Machine);
    auto On = TChildProcess::Start(ProgramPath(), L"-Autorun -CurrentUser");
    EXPECT_EQ(On.WaitForExit(), 0u);
    EXPECT_EQ(GetRunValue(HKEY_CURRENT_USER, L"Solvane"), L"\"" + ProgramPath() + L"\"");
    EXPECT_EQ(GetRunValue(HKEY_LOCAL_MACHINE, L"Solvane"), Machine) << "switching on";
    auto Off = TChildProcess::Start(ProgramPath(), L"-DelAutorun -CurrentUser");
    EXPECT_EQ(Off.WaitForExit(), ExpectedRemovalCode());
    EXPECT_EQ(GetRunValue(HKEY_CURRENT_USER, L"Solvane"), L"<none>");
    EXPECT_EQ(GetRunValue(HKEY_LOCAL_MACHINE, L"Solvane"), Machine) << "switching off";
    auto Both = TChildProcess::Start(ProgramPath(), L"-DelAutorun");
    Both.WaitForExit();
    EXPECT_EQ(GetRunValue(HKEY_LOCAL_MACHINE, L"Solvane"), L"<none>") << "the switch alone, as designed";
    // The fixture clears only the current user's value, so the machine's is deleted here in case
    // the check above failed.
    DeleteRunValue(HKEY_LOCAL_MACHINE, L"Solvane");
}

TEST_F(Tasks, BothSwitchesFailingEndWithThreeAndOtherLettersAreNoSwitch)
{
    {
        TRefusedRunKey Refused(HKEY_CURRENT_USER);
        ASSERT_TRUE(Refused.Applied);
        // The codes combine: 1 for enabling that failed and 2 for removal that failed make 3.
        auto Both = TChildProcess::Start(ProgramPath(), L"-Autorun -DelAutorun");
        EXPECT_EQ(Both.WaitForExit(), 3u);
        // The same failure twice stays 1. Added up, it would come to 2 and read as a failed
        // removal.
        auto Twice = TChildProcess::Start(ProgramPath(), L"-Autorun x -Autorun");
        EXPECT_EQ(Twice.WaitForExit(), 1u);
    }
    // No task matches, so the program goes on to its ordinary start and has to be closed through
    // its window.
    auto Lower = TChildProcess::Start(ProgramPath(), L"-autorun");
    HWND Form = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (Form = FindProcessWindow(L"TSolvaneForm", Lower.Id())) != nullptr; }))
        << "a switch in other letters starts the program resident";
    PostMessageW(Form, WM_CLOSE, 0, 0);
    EXPECT_EQ(Lower.WaitForExit(), 0u);
    EXPECT_EQ(GetRunValue(HKEY_CURRENT_USER, L"Solvane"), L"<none>");
}

} // namespace

namespace {

// Windows 10's known DLLs: the loader takes these from the system folder whatever lies beside
// the program, so they are the only DLLs the program may import.
const std::set<std::string> KnownDlls{"advapi32.dll", "clbcatq.dll",  "combase.dll",  "comdlg32.dll", "coml2.dll",
                                      "difxapi.dll",  "gdi32.dll",    "gdiplus.dll",  "imagehlp.dll", "imm32.dll",
                                      "kernel32.dll", "msctf.dll",    "msvcrt.dll",   "normaliz.dll", "nsi.dll",
                                      "ole32.dll",    "oleaut32.dll", "psapi.dll",    "rpcrt4.dll",   "sechost.dll",
                                      "setupapi.dll", "shcore.dll",   "shell32.dll",  "shlwapi.dll",  "user32.dll",
                                      "wldap32.dll",  "ws2_32.dll"};

TEST(ElevatedCopy, ImportsOnlyKnownDllsSoNoneIsTakenFromItsOwnFolder)
{
    // Maps the program without running it or loading the DLLs it imports, but with its sections at
    // their virtual addresses. That is why the offsets from the headers can simply be added to
    // Base below.
    HMODULE Image = LoadLibraryExW(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(Image, nullptr);
    // A module mapped as an image resource has its handle tagged in the low bits.
    const auto* Base = reinterpret_cast<const BYTE*>(reinterpret_cast<UINT_PTR>(Image) & ~UINT_PTR{3});
    const auto* Dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(Base);
    // IMAGE_NT_HEADERS has the layout of the test's own platform, so the program examined must be
    // built for the same one.
    const auto* Nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(Base + Dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& Imports = Nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    ASSERT_NE(Imports.VirtualAddress, 0u);
    int Count = 0;
    // The table carries no count; a descriptor with a zero Name ends it.
    for (auto* Entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(Base + Imports.VirtualAddress); Entry->Name; ++Entry, ++Count) {
        std::string Name = reinterpret_cast<const char*>(Base + Entry->Name);
        // Import tables spell names in mixed case while the set is in lower case. The cast to
        // unsigned char matters because tolower is undefined for negative values.
        for (char& C : Name) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
        EXPECT_TRUE(KnownDlls.contains(Name)) << Name << " is no known DLL";
    }
    // Guards against a walk that stops too early: an almost empty list would pass the check inside
    // the loop without proving anything.
    EXPECT_GT(Count, 3);
    FreeLibrary(Image);
}

} // namespace
