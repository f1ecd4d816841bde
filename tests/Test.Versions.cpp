// The program's knowledge of itself and of the system: version values, Windows version answers,
// service state and session names. SOLVANE_TEST_WINDOWS names the Windows that Wine reports to
// this run (win10 unless the runner set another for it).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core.Libraries.h"
#include "Helpers.Services.h"
#include "Helpers.Wts.h"
#include "TestSupport.h"
#include "Version.h"
#include "Versions.Helpers.h"
#include "Versions.Info.h"

namespace {

std::string TestWindows() { return TestEnvironment("SOLVANE_TEST_WINDOWS", "win10"); }

// Joined is kept apart from Text because the two differ once a part is empty or beyond the fifth.
struct TVersionCase {
    const wchar_t* Text;
    TVersion Expected;
    const wchar_t* Joined;
};

TEST(Version, SplitsIntoAtMostFivePartsAndJoinsTheNonEmptyOnes)
{
    // An empty part keeps its place when splitting but is left out when joining: "2..1" gives 2,
    // empty, 1 and comes back as "2.1". Parts after the fifth are dropped, so the 6 of the third
    // case is lost.
    const TVersionCase Cases[] = {
        {L"2.0.0.0", {L"2", L"0", L"0", L"0", L""}, L"2.0.0.0"},
        {L"2..1", {L"2", L"", L"1", L"", L""}, L"2.1"},
        {L"1.2.3.4.5.6", {L"1", L"2", L"3", L"4", L"5"}, L"1.2.3.4.5"},
        {L"", {}, L""},
        {L"7", {L"7", L"", L"", L"", L""}, L"7"},
        {L".3.", {L"", L"3", L"", L"", L""}, L"3"},
    };
    for (const auto& Case : Cases) {
        const TVersion Version = TVersion::Create(Case.Text);
        EXPECT_EQ(Version, Case.Expected) << "from \"" << testing::PrintToString(std::wstring(Case.Text)) << "\"";
        EXPECT_EQ(Version.ToString(), Case.Joined);
    }
}

// A path as long as Windows allows with long paths enabled, given the way GetModuleFileNameW
// gives it: cut to the buffer, with ERROR_INSUFFICIENT_BUFFER and the buffer's size.
const std::wstring LongProgramPath = L"C:\\" + std::wstring(300, L'a') + L"\\" + std::wstring(300, L'b') + L"\\Solvane64.exe";

DWORD WINAPI LongModuleFileName(HMODULE, LPWSTR Buffer, DWORD Size)
{
    // One place is kept for the closing NUL, so Size must be at least 1.
    const size_t Copied = std::min<size_t>(LongProgramPath.size(), Size - 1);
    LongProgramPath.copy(Buffer, Copied);
    Buffer[Copied] = L'\0';
    // The path has 3 + 300 + 1 + 300 + 1 + 13 = 618 characters and needs a buffer of 619. With 260
    // the function copies 259 and returns 260, so a result equal to the buffer's size means the
    // path was cut and a larger buffer is needed.
    if (LongProgramPath.size() < Size) return static_cast<DWORD>(Copied);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return Size;
}

TEST(OwnPath, APathLongerThanMaxPathIsReadWhole)
{
    Versions::ModuleFileNameCall = &LongModuleFileName;
    const std::wstring Path = Versions::OwnExecutablePath();
    // The real function is put back before any check, and the last line then reads this test's own
    // path through it.
    Versions::ModuleFileNameCall = &GetModuleFileNameW;
    EXPECT_EQ(Path, LongProgramPath);
    EXPECT_EQ(Versions::OwnExecutablePath(), BesideTestExe(L"test_versions.exe"));
}

// Vista and 7 without update KB2533623 refuse the search flags outright.
std::vector<std::pair<std::wstring, DWORD>> Loads;

// Notes every attempt with its flags, refuses those with the system folder flag, and lets the rest
// through to the real loader, so that the fallback really loads the library.
HMODULE WINAPI WithoutSearchFlags(LPCWSTR Name, HANDLE File, DWORD Flags)
{
    Loads.emplace_back(Name, Flags);
    if (Flags & LOAD_LIBRARY_SEARCH_SYSTEM32) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return LoadLibraryExW(Name, File, Flags);
}

TEST(SystemLibraries, WithoutTheSearchFlagTheyLoadByTheirFullPathInTheSystemFolder)
{
    Loads.clear();
    LoadLibraryExCall = &WithoutSearchFlags;
    TLibrary Library = LoadSystemLibrary(L"wtsapi32.dll");
    // Restored before the ASSERT, which leaves the test on failure and would otherwise leave the
    // replacement in place for later tests.
    LoadLibraryExCall = &LoadLibraryExW;
    ASSERT_TRUE(Library);
    wchar_t System[MAX_PATH] = {};
    GetSystemDirectoryW(System, MAX_PATH);
    const std::wstring Expected = std::wstring(System) + L"\\wtsapi32.dll";
    // The order counts as well: the flag is tried first with the bare name, and after the refusal
    // just one more attempt follows, with the full path. With that path,
    // LOAD_WITH_ALTERED_SEARCH_PATH makes the search for the library's own dependencies start in
    // its folder.
    EXPECT_EQ(Loads, (std::vector<std::pair<std::wstring, DWORD>>{{L"wtsapi32.dll", LOAD_LIBRARY_SEARCH_SYSTEM32},
                                                                  {Expected, LOAD_WITH_ALTERED_SEARCH_PATH}}))
        << "never a bare name, which would search the program's own folder first";
    // Finding an export shows that the fallback returned a usable module and not merely a handle
    // that is not null.
    EXPECT_NE(FindProc<FARPROC>(Library.Get(), "WTSQuerySessionInformationW"), nullptr);
}

// The values read from a file are globals in Versions, so each test clears them when it ends and
// the next one does not see what was left.
class VersionInfo : public ::testing::Test {
protected:
    void TearDown() override { Versions::FinalizeVersionInfo(); }

    // FileName is left out on purpose: a file that cannot be read still leaves its name behind. A
    // BinaryType of -1 means that no type is known, and its name is then empty.
    static void ExpectEmptyValues()
    {
        EXPECT_EQ(Versions::CompanyName, L"");
        EXPECT_EQ(Versions::FileDescription, L"");
        EXPECT_EQ(Versions::FileVersion, TVersion{});
        EXPECT_EQ(Versions::ProductName, L"");
        EXPECT_EQ(Versions::Comments, L"");
        EXPECT_EQ(Versions::BinaryType, -1);
        EXPECT_EQ(Versions::BinaryTypeName(), L"");
    }
};

TEST_F(VersionInfo, StartUpReadsTheOwnExecutable)
{
    Versions::InitializeVersionInfo();
    EXPECT_EQ(Versions::FileName, BesideTestExe(L"test_versions.exe"));
    // The test executable carries the program's resources.
    EXPECT_EQ(Versions::ProductName, L"Solvane");
}

TEST_F(VersionInfo, ReadsTheProgramsValuesAndBinaryType)
{
    Versions::LoadVersionInfo(ProgramPath());
    EXPECT_EQ(Versions::FileName, ProgramPath());
    EXPECT_EQ(Versions::ProductName, L"Solvane");
    EXPECT_EQ(Versions::FileDescription, L"Solvane");
    EXPECT_EQ(Versions::CompanyName, L"Solvane Project");
    // The empty wide literal in front joins with the macro's text and makes the whole literal
    // wide.
    EXPECT_EQ(Versions::FileVersion.ToString(), L"" SOLVANE_VERSION_TEXT);
    EXPECT_EQ(Versions::Comments, L"");
    // The size of a pointer tells which build the test is, and the program it reads is expected to
    // be of the same kind.
    EXPECT_EQ(Versions::BinaryTypeName(), sizeof(void*) == 8 ? L"x64" : L"x86");
}

// The fixture is an executable that exists, yet its binary type is expected to stay unknown too:
// without version values nothing about the file is kept.
TEST_F(VersionInfo, AFileWithoutAVersionResourceLeavesEverythingEmpty)
{
    Versions::LoadVersionInfo(BesideTestExe(L"fixture_noversion.exe"));
    ExpectEmptyValues();
}

// The texts of a version resource are stored under a language and code page, which the translation
// entry names. Without that entry there is no key to look them up by.
TEST_F(VersionInfo, AVersionResourceWithoutTranslationLeavesEverythingEmpty)
{
    Versions::LoadVersionInfo(BesideTestExe(L"fixture_notranslation.exe"));
    ExpectEmptyValues();
}

TEST_F(VersionInfo, AMissingFileLeavesEverythingEmptyButTheName)
{
    const std::wstring Missing = BesideTestExe(L"no such file.exe");
    Versions::LoadVersionInfo(Missing);
    EXPECT_EQ(Versions::FileName, Missing);
    ExpectEmptyValues();
}

TEST_F(VersionInfo, AMissingValueIsEmptyWhileTheOthersAreReadInTheirTranslation)
{
    Versions::LoadVersionInfo(BesideTestExe(L"fixture_nocomments.exe"));
    EXPECT_EQ(Versions::CompanyName, L"Fixture Company");
    EXPECT_EQ(Versions::FileDescription, L"Fixture without comments");
    EXPECT_EQ(Versions::FileVersion, (TVersion{L"3", L"1", L"0", L"7", L""}));
    EXPECT_EQ(Versions::ProductName, L"Fixture Product");
    EXPECT_EQ(Versions::Comments, L"");
    EXPECT_EQ(Versions::BinaryTypeName(), sizeof(void*) == 8 ? L"x64" : L"x86");
}

// Counts the version questions that reach the system.
struct TVerifySpy {
    // Static because the replaced call is a plain function pointer; SetUp sets it back to zero for
    // each test.
    static inline int Calls = 0;
    static BOOL WINAPI Call(OSVERSIONINFOEXW* Info, DWORD TypeMask, DWORDLONG ConditionMask)
    {
        ++Calls;
        return VerifyVersionInfoW(Info, TypeMask, ConditionMask);
    }
};

class WindowsVersion : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Answers are remembered between calls, and the test that counts questions needs them
        // forgotten first. This runs before the spy is installed, so it adds nothing to the count.
        Versions::InitializeVersionHelpers();
        Versions::VerifyVersionInfoCall = &TVerifySpy::Call;
        TVerifySpy::Calls = 0;
    }
    void TearDown() override { Versions::VerifyVersionInfoCall = &VerifyVersionInfoW; }
};

TEST_F(WindowsVersion, AnswersForTheWindowsThatWineReports)
{
    const bool Windows10 = TestWindows() == "win10";
    // The expectations below are worked out for these two systems, so any other setting stops the
    // test here.
    ASSERT_TRUE(Windows10 || TestWindows() == "win81");
    EXPECT_TRUE(Versions::IsWindowsVistaOrGreater());
    EXPECT_TRUE(Versions::IsWindows7OrGreater());
    EXPECT_TRUE(Versions::IsWindows8OrGreater());
    EXPECT_EQ(Versions::IsWindows10OrGreater(), Windows10);
    // Asks for a version just above the reported one: 10.1 on Windows 10, and 6.4 on Windows 8.1,
    // which is 6.3.
    EXPECT_FALSE(Versions::IsWindowsVersionOrGreater(Windows10 ? 10 : 6, Windows10 ? 1 : 4, 0));
    EXPECT_TRUE(Versions::IsWindows64Bit()) << "Wine's prefix is 64-bit, also for the 32-bit build";
}

TEST_F(WindowsVersion, EachAnswerIsComputedOnce)
{
    bool (*Predicates[])() = {Versions::IsWindowsVistaOrGreater, Versions::IsWindows7OrGreater,
                              Versions::IsWindows8OrGreater, Versions::IsWindows10OrGreater};
    for (auto Predicate : Predicates) {
        // Read anew for each predicate, so each is held to one question of its own: the first call
        // asks, the second must answer from memory.
        const int Before = TVerifySpy::Calls;
        const bool First = Predicate();
        EXPECT_EQ(TVerifySpy::Calls, Before + 1);
        EXPECT_EQ(Predicate(), First);
        EXPECT_EQ(TVerifySpy::Calls, Before + 1);
    }
    // The uncached test asks every time.
    Versions::IsWindowsVersionOrGreater(6, 0, 0);
    Versions::IsWindowsVersionOrGreater(6, 0, 0);
    // Four predicates asked once each, and the two uncached calls add two more: 4 + 2 = 6.
    EXPECT_EQ(TVerifySpy::Calls, 6);
}

TEST(Session, NamesTheCurrentUserAndDomainWithoutTrailingNul)
{
    wchar_t User[256];
    DWORD Size = 256;
    ASSERT_TRUE(GetUserNameW(User, &Size));
    const std::wstring Name = Helpers::GetCurrentSessionUserName();
    // Compares the whole string with the text up to its NUL, so a NUL counted into the name's
    // length would already fail here.
    EXPECT_EQ(Name, User);
    EXPECT_EQ(Name.find(L'\0'), std::wstring::npos);
    const std::wstring Domain = Helpers::GetCurrentSessionDomainName();
    // The domain depends on the machine, so the test asks only that there is one.
    EXPECT_FALSE(Domain.empty());
    EXPECT_EQ(Domain.find(L'\0'), std::wstring::npos);
}

TEST(Services, AServiceThatDoesNotExistIsNotRunning)
{
    // 0 is none of the service states, which start at 1 with SERVICE_STOPPED, so a service that is
    // not there can be told from one that is stopped.
    EXPECT_EQ(Helpers::GetServiceState(L"", L"SolvaneNoSuchService"), 0u);
    EXPECT_FALSE(Helpers::IsServiceRunning(L"", L"SolvaneNoSuchService"));
}

// Wine's Task Scheduler service starts but refuses to stop ("Invalid service control"), and a
// new wineserver starts with it stopped: the first run of a test session sees it go from stopped
// to running, later runs see it running.
TEST(Services, TheTaskSchedulerStateFollowsTheRealService)
{
    const DWORD Initial = Helpers::GetServiceState(L"", L"Schedule");
    ASSERT_TRUE(Initial == SERVICE_STOPPED || Initial == SERVICE_RUNNING) << Initial;
    // Only a run that finds the service stopped can check the negative answer and the change; the
    // checks after this block hold for both cases.
    if (Initial == SERVICE_STOPPED) {
        EXPECT_FALSE(Helpers::IsServiceRunning(L"", L"Schedule"));
        wchar_t System[MAX_PATH];
        GetSystemDirectoryW(System, MAX_PATH);
        auto Net = TChildProcess::Start(std::wstring(System) + L"\\net.exe", L"start schedule");
        // Waits for net.exe to finish and requires exit code 0, so a failed start is reported here
        // and not as a timeout below.
        ASSERT_EQ(Net.WaitForExit(), 0u);
    }
    // Polls, because a service may pass through a pending state before it counts as running.
    EXPECT_TRUE(WaitUntil([] { return Helpers::IsServiceRunning(L"", L"Schedule"); }));
    EXPECT_EQ(Helpers::GetServiceState(L"", L"Schedule"), static_cast<DWORD>(SERVICE_RUNNING));
}

} // namespace
