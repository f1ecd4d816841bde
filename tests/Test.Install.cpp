// The Windows Installer packages of the release, installed, upgraded and removed by Wine's own
// msiexec the way a user's double-click or winget does it, and what they leave checked where
// Windows keeps it: the files, the Start-menu shortcut, the list of installed programs, the Run
// key and the program's settings. SOLVANE_DIST is the release folder, SOLVANE_NEXT_MSI a package
// of the same program with a higher version, SOLVANE_NEXT_VERSION that version. Wine's msiexec
// removes the old product of an upgrade without UPGRADINGPRODUCTCODE, so the package's conditions
// are also evaluated here through Windows Installer's own condition evaluator.
#include <gtest/gtest.h>

#include <windows.h>

#include <msi.h>
#include <msiquery.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Core.Handles.h"
#include "TestSupport.h"
#include "Version.h"

namespace {

std::wstring Wide(const std::string& Text) { return std::wstring(Text.begin(), Text.end()); }

std::wstring DistFile(const std::wstring& Name) { return Wide(TestEnvironment("SOLVANE_DIST")) + L"\\" + Name; }

std::wstring Package(const wchar_t* Arch) { return DistFile(L"Solvane-" SOLVANE_VERSION_TEXT L"-" + std::wstring(Arch) + L".msi"); }

std::wstring KnownFolder(REFKNOWNFOLDERID Id)
{
    PWSTR Path = nullptr;
    std::wstring Result;
    if (SUCCEEDED(SHGetKnownFolderPath(Id, 0, nullptr, &Path))) Result = Path;
    CoTaskMemFree(Path);
    return Result;
}

std::wstring InstallFolder() { return KnownFolder(FOLDERID_LocalAppData) + L"\\Programs\\Solvane"; }
// The machine-wide package's: Program Files of its platform, the Start menu of all users.
std::wstring MachinePackage(const wchar_t* Arch)
{
    return DistFile(L"Solvane-" SOLVANE_VERSION_TEXT L"-" + std::wstring(Arch) + L"-machine.msi");
}
std::wstring MachineFolder(const wchar_t* Arch)
{
    wchar_t Folder[MAX_PATH] = {};
    GetEnvironmentVariableW(std::wstring(Arch) == L"x64" ? L"ProgramW6432" : L"ProgramFiles(x86)", Folder, MAX_PATH);
    return std::wstring(Folder) + L"\\Solvane";
}
std::wstring MachineShortcutPath() { return KnownFolder(FOLDERID_CommonPrograms) + L"\\Solvane.lnk"; }
std::wstring ShortcutPath() { return KnownFolder(FOLDERID_Programs) + L"\\Solvane.lnk"; }
bool Exists(const std::wstring& Path) { return GetFileAttributesW(Path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// msiexec's exit code: 0 done, 1603 refused (a downgrade among others), 3010 done but Windows
// must restart to finish.
DWORD Msiexec(const std::wstring& Arguments)
{
    auto Installer = TChildProcess::Start(KnownFolder(FOLDERID_System) + L"\\msiexec.exe", Arguments);
    return Installer.WaitForExit(300000).value_or(~0u);
}

DWORD InstallPackage(const std::wstring& Msi, const std::wstring& Properties = L"") { return Msiexec(L"/i \"" + Msi + L"\" /qn " + Properties); }
DWORD RemovePackage(const std::wstring& Msi) { return Msiexec(L"/x \"" + Msi + L"\" /qn"); }

std::wstring PackageProperty(const std::wstring& Msi, const wchar_t* Name)
{
    MSIHANDLE Database = 0, View = 0, Record = 0;
    std::wstring Value;
    if (MsiOpenDatabaseW(Msi.c_str(), MSIDBOPEN_READONLY, &Database) != ERROR_SUCCESS) return Value;
    const std::wstring Query = L"SELECT `Value` FROM `Property` WHERE `Property`='" + std::wstring(Name) + L"'";
    if (MsiDatabaseOpenViewW(Database, Query.c_str(), &View) == ERROR_SUCCESS && MsiViewExecute(View, 0) == ERROR_SUCCESS &&
        MsiViewFetch(View, &Record) == ERROR_SUCCESS) {
        wchar_t Buffer[256];
        DWORD Size = 256;
        if (MsiRecordGetStringW(Record, 1, Buffer, &Size) == ERROR_SUCCESS) Value = Buffer;
    }
    for (MSIHANDLE Handle : {Record, View, Database})
        if (Handle) MsiCloseHandle(Handle);
    return Value;
}

struct TUninstallEntry {
    std::wstring Key, DisplayName, DisplayVersion, Publisher;
};

std::wstring ReadText(HKEY Root, const std::wstring& Key, const wchar_t* Name)
{
    wchar_t Buffer[512] = {};
    DWORD Size = sizeof(Buffer);
    if (RegGetValueW(Root, Key.c_str(), Name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, Buffer, &Size) != ERROR_SUCCESS)
        return L"";
    return Buffer;
}

// The entries named Solvane among the installed programs: the user's and the machine's (Wine
// keeps a per-user package's entry with the machine's), in both registry views (a 32-bit
// package's entry is in the 32-bit one).
std::vector<TUninstallEntry> SolvaneEntries()
{
    std::vector<TUninstallEntry> Found;
    const std::wstring List = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    for (HKEY Root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        for (REGSAM View : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
            HKEY Key = nullptr;
            if (RegOpenKeyExW(Root, List.c_str(), 0, KEY_READ | View, &Key) != ERROR_SUCCESS) continue;
            const TRegKey Held(Key);
            wchar_t Name[256];
            for (DWORD I = 0;; ++I) {
                DWORD Length = 256;
                if (RegEnumKeyExW(Key, I, Name, &Length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
                if (ReadText(Key, Name, L"DisplayName") != L"Solvane") continue;
                const TUninstallEntry Entry{Name, L"Solvane", ReadText(Key, Name, L"DisplayVersion"), ReadText(Key, Name, L"Publisher")};
                // The user's list and a view that Windows shares between both show one entry once.
                if (std::none_of(Found.begin(), Found.end(), [&](const TUninstallEntry& Seen) { return Seen.Key == Entry.Key; }))
                    Found.push_back(Entry);
            }
        }
    }
    return Found;
}

// The file's version resource, empty when it has none.
std::vector<BYTE> VersionResource(const std::wstring& Path)
{
    DWORD Ignored = 0;
    std::vector<BYTE> Data(GetFileVersionInfoSizeW(Path.c_str(), &Ignored));
    if (!Data.empty() && !GetFileVersionInfoW(Path.c_str(), 0, static_cast<DWORD>(Data.size()), Data.data())) Data.clear();
    return Data;
}

std::wstring FileVersion(const std::wstring& Path)
{
    std::vector<BYTE> Data = VersionResource(Path);
    VS_FIXEDFILEINFO* Fixed = nullptr;
    UINT Size = 0;
    if (Data.empty() || !VerQueryValueW(Data.data(), L"\\", reinterpret_cast<void**>(&Fixed), &Size)) return L"";
    return std::to_wstring(HIWORD(Fixed->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(Fixed->dwFileVersionMS)) + L"." +
           std::to_wstring(HIWORD(Fixed->dwFileVersionLS)) + L"." + std::to_wstring(LOWORD(Fixed->dwFileVersionLS));
}

// Where a shortcut leads, as the shell reads it.
std::wstring ShortcutTarget(const std::wstring& Path)
{
    std::wstring Target;
    IShellLinkW* Link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&Link)))) return Target;
    IPersistFile* File = nullptr;
    if (SUCCEEDED(Link->QueryInterface(IID_PPV_ARGS(&File)))) {
        wchar_t Buffer[MAX_PATH] = {};
        if (SUCCEEDED(File->Load(Path.c_str(), STGM_READ)) && SUCCEEDED(Link->GetPath(Buffer, MAX_PATH, nullptr, 0))) Target = Buffer;
        File->Release();
    }
    Link->Release();
    return Target;
}

constexpr const wchar_t* RunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* StartupApprovedKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
constexpr const wchar_t* SettingsKey = L"Software\\Solvane";

std::optional<std::wstring> RunValue()
{
    wchar_t Buffer[1024] = {};
    DWORD Size = sizeof(Buffer);
    if (RegGetValueW(HKEY_CURRENT_USER, RunKey, L"Solvane", RRF_RT_REG_SZ, nullptr, Buffer, &Size) != ERROR_SUCCESS) return std::nullopt;
    return std::wstring(Buffer);
}

bool StartupSwitchExists()
{
    return RegGetValueW(HKEY_CURRENT_USER, StartupApprovedKey, L"Solvane", RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

std::vector<BYTE> StartupSwitch()
{
    std::vector<BYTE> Data(64);
    DWORD Size = static_cast<DWORD>(Data.size());
    if (RegGetValueW(HKEY_CURRENT_USER, StartupApprovedKey, L"Solvane", RRF_RT_REG_BINARY, nullptr, Data.data(), &Size) != ERROR_SUCCESS) return {};
    Data.resize(Size);
    return Data;
}

// The switch as Task Manager writes it once the user turned the entry off: an odd first byte.
const std::vector<BYTE> SwitchedOff{3, 0, 0, 0, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x01};

std::wstring Quoted(const std::wstring& Path) { return L"\"" + Path + L"\""; }

// The program's window of the copy started from Exe, if one runs.
HWND CopyRunningFrom(const std::wstring& Exe)
{
    HWND Form = nullptr;
    while ((Form = FindWindowExW(nullptr, Form, L"TSolvaneForm", nullptr))) {
        DWORD Id = 0;
        GetWindowThreadProcessId(Form, &Id);
        const TKernelHandle Process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, Id));
        wchar_t Path[MAX_PATH];
        DWORD Length = MAX_PATH;
        if (Process && QueryFullProcessImageNameW(Process.Get(), 0, Path, &Length) && _wcsicmp(Path, Exe.c_str()) == 0) return Form;
    }
    return nullptr;
}

// Closes a copy the test did not start itself, the way Windows asks a program to close. The wait
// keeps this thread's messages flowing: a stand-in taskbar here takes the copy's last record.
void CloseCopy(HWND Form)
{
    DWORD Id = 0;
    GetWindowThreadProcessId(Form, &Id);
    const TKernelHandle Process(OpenProcess(SYNCHRONIZE, FALSE, Id));
    PostMessageW(Form, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return WaitForSingleObject(Process.Get(), 0) == WAIT_OBJECT_0; }));
}

std::wstring CompanyName(const std::wstring& Path)
{
    std::vector<BYTE> Data = VersionResource(Path);
    wchar_t* Value = nullptr;
    UINT Size = 0;
    if (Data.empty() || !VerQueryValueW(Data.data(), L"\\StringFileInfo\\040904B0\\CompanyName", reinterpret_cast<void**>(&Value), &Size))
        return L"";
    return Value;
}

bool SettingsKeyExists()
{
    HKEY Key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKey, 0, KEY_READ, &Key) != ERROR_SUCCESS) return false;
    RegCloseKey(Key);
    return true;
}

// The stand-in Task Scheduler (helpers/StandInScheduler.cpp) for the programs the installer
// starts: registered for the Task Scheduler's class in place of Wine's own (Wine reads no
// classes of the user's), its tasks in a file, and Windows' "Schedule" service running, which
// the program asks for before it looks for tasks. Everything is undone at the end.
class TStandInTasks {
public:
    using TTask = std::array<std::wstring, 3>; // name, the exec action's path, the logon trigger's user
    explicit TStandInTasks(const std::vector<TTask>& Tasks)
    {
        wchar_t Temp[MAX_PATH];
        GetTempPathW(MAX_PATH, Temp);
        FFile = std::wstring(Temp) + L"solvane-stand-in-tasks.txt";
        {
            std::wofstream File(std::filesystem::path(FFile), std::ios::trunc);
            for (const TTask& Task : Tasks) File << Task[0] << L'\t' << Task[1] << L'\t' << Task[2] << L'\n';
        }
        SetEnvironmentVariableW(L"SOLVANE_STAND_IN_TASKS", FFile.c_str());
        const std::wstring Server = BesideTestExe(L"stand_in_scheduler.dll");
        // What a run that ended half way left is not Wine's own.
        FWineServer = ReadText(HKEY_LOCAL_MACHINE, ClassKey, nullptr);
        if (FWineServer.empty() || FWineServer == Server) FWineServer = L"C:\\windows\\system32\\taskschd.dll";
        SetServer(Server);
        FManager.Reset(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
        if (FManager) FService.Reset(OpenServiceW(FManager.Get(), L"Schedule", SERVICE_START | SERVICE_STOP | SERVICE_QUERY_STATUS));
        FStarted = FService && StartServiceW(FService.Get(), 0, nullptr);
        WaitUntil([&] { return ServiceState() == SERVICE_RUNNING; });
    }
    ~TStandInTasks()
    {
        SERVICE_STATUS Status{};
        if (FStarted) ControlService(FService.Get(), SERVICE_CONTROL_STOP, &Status);
        SetServer(FWineServer);
        SetEnvironmentVariableW(L"SOLVANE_STAND_IN_TASKS", nullptr);
        DeleteFileW(FFile.c_str());
    }
    TStandInTasks(const TStandInTasks&) = delete;
    TStandInTasks& operator=(const TStandInTasks&) = delete;

    DWORD ServiceState() const
    {
        SERVICE_STATUS Status{};
        return FService && QueryServiceStatus(FService.Get(), &Status) ? Status.dwCurrentState : 0;
    }
    std::vector<std::wstring> Names() const
    {
        std::vector<std::wstring> Result;
        std::wifstream File{std::filesystem::path(FFile)};
        std::wstring Line;
        while (std::getline(File, Line)) Result.push_back(Line.substr(0, Line.find(L'\t')));
        return Result;
    }

private:
    static constexpr const wchar_t* ClassKey = L"Software\\Classes\\CLSID\\{0F87369F-A4E5-4CFC-BD3E-73E6154572DD}\\InprocServer32";
    static void SetServer(const std::wstring& Dll)
    {
        RegSetKeyValueW(HKEY_LOCAL_MACHINE, ClassKey, nullptr, REG_SZ, Dll.c_str(), static_cast<DWORD>((Dll.size() + 1) * sizeof(wchar_t)));
    }
    std::wstring FFile, FWineServer;
    TServiceHandle FManager, FService;
    bool FStarted = false;
};

class Install : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    static void TearDownTestSuite() { CoUninitialize(); }
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }

    // Whatever an earlier run left: copies it started, every package of the program, and its
    // registry values.
    static void Clean()
    {
        for (const wchar_t* Name : {L"\\Solvane64.exe", L"\\Solvane32.exe"})
            if (HWND Left = CopyRunningFrom(InstallFolder() + Name)) CloseCopy(Left);
        for (const TUninstallEntry& Entry : SolvaneEntries()) Msiexec(L"/x " + Entry.Key + L" /qn");
        RegDeleteKeyValueW(HKEY_CURRENT_USER, RunKey, L"Solvane");
        RegDeleteKeyValueW(HKEY_CURRENT_USER, StartupApprovedKey, L"Solvane");
        RegDeleteTreeW(HKEY_CURRENT_USER, SettingsKey);
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Solvane Setup");
    }

    static void EnableAutostart(const std::wstring& Exe)
    {
        auto Autorun = TChildProcess::Start(Exe, L"-Autorun");
        EXPECT_EQ(Autorun.WaitForExit(), 0u);
        ASSERT_EQ(RunValue(), Quoted(Exe));
    }

    // Starts the installed program, waits for its window and its icon in the notification area,
    // then closes it the way Windows asks a program to close.
    static void RunInstalled(const std::wstring& Exe)
    {
        TRecordingTaskbar Taskbar;
        TChildProcess Program = TChildProcess::Start(Exe);
        ASSERT_TRUE(Program.Started());
        HWND Form = nullptr;
        EXPECT_TRUE(WaitUntil([&] { return (Form = FindProcessWindow(L"TSolvaneForm", Program.Id())) != nullptr; }));
        EXPECT_TRUE(WaitUntil([&] { return !TRecordingTaskbar::IconEdges(Program.Id()).empty(); })) << "its tray icon";
        PostMessageW(Form, WM_CLOSE, 0, 0);
        EXPECT_EQ(Program.WaitForExit(), 0u);
    }
};

TEST_F(Install, EachPackageInstallsPerUserStartsAndRemovesEverythingItPlaced)
{
    for (const wchar_t* Arch : {L"x64", L"x86"}) {
        SCOPED_TRACE(std::string(Arch, Arch + 3));
        const std::wstring Msi = Package(Arch), Exe = InstallFolder() + (std::wstring(Arch) == L"x64" ? L"\\Solvane64.exe" : L"\\Solvane32.exe");
        ASSERT_TRUE(Exists(Msi)) << "make dist or make test writes the release first";
        EXPECT_EQ(PackageProperty(Msi, L"ProductVersion"), L"" SOLVANE_VERSION_TEXT);
        EXPECT_EQ(PackageProperty(Msi, L"ARPPRODUCTICON"), L"Solvane.ico") << "the icon in the list of installed programs";
        EXPECT_NE(PackageProperty(Msi, L"ARPSIZE"), L"") << "the size in the list of installed programs";

        ASSERT_EQ(Msiexec(L"/i \"" + Msi + L"\" /qn"), 0u);
        EXPECT_TRUE(Exists(Exe));
        EXPECT_EQ(FileVersion(Exe), L"" SOLVANE_VERSION_TEXT);
        EXPECT_TRUE(Exists(ShortcutPath()));
        EXPECT_EQ(_wcsicmp(ShortcutTarget(ShortcutPath()).c_str(), Exe.c_str()), 0) << "the shortcut starts the installed program";
        const std::vector<TUninstallEntry> Entries = SolvaneEntries();
        ASSERT_EQ(Entries.size(), 1u);
        EXPECT_EQ(Entries[0].Key, PackageProperty(Msi, L"ProductCode"));
        EXPECT_EQ(Entries[0].DisplayVersion, L"" SOLVANE_VERSION_TEXT);
        EXPECT_EQ(Entries[0].Publisher, CompanyName(Exe)) << "one publisher in the list and in the program";

        RunInstalled(Exe);
        EXPECT_TRUE(SettingsKeyExists()) << "the program saved its settings at the end";
        // Autostart switched on by the installed program itself.
        auto Autorun = TChildProcess::Start(Exe, L"-Autorun");
        EXPECT_EQ(Autorun.WaitForExit(), 0u);
        ASSERT_TRUE(RunValue());
        EXPECT_TRUE(StartupSwitchExists()) << "marked enabled for Windows' own startup switch";

        ASSERT_EQ(Msiexec(L"/x \"" + Msi + L"\" /qn"), 0u);
        EXPECT_FALSE(Exists(Exe));
        EXPECT_FALSE(Exists(InstallFolder())) << "no empty folder left";
        EXPECT_FALSE(Exists(ShortcutPath()));
        EXPECT_TRUE(SolvaneEntries().empty());
        EXPECT_FALSE(RunValue()) << "the autostart of the removed copy";
        EXPECT_FALSE(StartupSwitchExists());
        EXPECT_TRUE(SettingsKeyExists()) << "the user's settings stay, as Windows keeps per-user data";
    }
}

TEST_F(Install, AnAutostartOfAnotherCopyStays)
{
    const std::wstring Msi = Package(L"x64");
    ASSERT_EQ(Msiexec(L"/i \"" + Msi + L"\" /qn"), 0u);
    const std::wstring Elsewhere = L"\"C:\\Tools\\Solvane\\Solvane64.exe\"";
    RegSetKeyValueW(HKEY_CURRENT_USER, RunKey, L"Solvane", REG_SZ, Elsewhere.c_str(), static_cast<DWORD>((Elsewhere.size() + 1) * sizeof(wchar_t)));
    ASSERT_EQ(Msiexec(L"/x \"" + Msi + L"\" /qn"), 0u);
    EXPECT_EQ(RunValue(), Elsewhere) << "a portable copy's autostart is not the package's to remove";
}

// An administrator's silent install with autostart: on for the installing user, and gone with
// the product; an install without the property leaves autostart as it was.
TEST_F(Install, AutostartAskedOnTheCommandLineComesAndGoesWithTheProduct)
{
    for (const wchar_t* Arch : {L"x64", L"x86"}) {
        SCOPED_TRACE(std::string(Arch, Arch + 3));
        const std::wstring Msi = Package(Arch), Exe = InstallFolder() + (std::wstring(Arch) == L"x64" ? L"\\Solvane64.exe" : L"\\Solvane32.exe");
        ASSERT_EQ(InstallPackage(Msi), 0u);
        EXPECT_FALSE(RunValue()) << "no autostart unless asked";
        ASSERT_EQ(RemovePackage(Msi), 0u);
        ASSERT_EQ(InstallPackage(Msi, L"AUTOSTART=1"), 0u);
        EXPECT_EQ(RunValue(), Quoted(Exe));
        EXPECT_TRUE(StartupSwitchExists()) << "enabled in Windows' startup list";
        ASSERT_EQ(RemovePackage(Msi), 0u);
        EXPECT_FALSE(RunValue());
        EXPECT_FALSE(StartupSwitchExists());
    }
}

// The machine's Run entry of the platform's registry view.
std::optional<std::wstring> MachineRunValue(const wchar_t* Arch)
{
    wchar_t Value[512] = {};
    DWORD Size = sizeof(Value);
    const DWORD View = std::wstring(Arch) == L"x64" ? RRF_SUBKEY_WOW6464KEY : RRF_SUBKEY_WOW6432KEY;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, RunKey, L"Solvane", RRF_RT_REG_SZ | View, nullptr, Value, &Size) != ERROR_SUCCESS) return std::nullopt;
    return Value;
}

// For every user of the machine: Program Files, the Start menu of all users, the machine's list
// of programs and, asked for, the machine's autostart; once only; a product of its own beside the
// user's; and gone again with all it added.
TEST_F(Install, TheMachineWidePackageInstallsForEveryUserOnceAndRemovesWhatItAdded)
{
    for (const wchar_t* Arch : {L"x64", L"x86"}) {
        SCOPED_TRACE(std::string(Arch, Arch + 3));
        const std::wstring Msi = MachinePackage(Arch), Exe = MachineFolder(Arch) + (std::wstring(Arch) == L"x64" ? L"\\Solvane64.exe" : L"\\Solvane32.exe");
        ASSERT_TRUE(Exists(Msi));
        EXPECT_EQ(PackageProperty(Msi, L"ALLUSERS"), L"1");
        ASSERT_EQ(InstallPackage(Msi, L"AUTOSTART=1"), 0u);
        EXPECT_TRUE(Exists(Exe));
        EXPECT_EQ(FileVersion(Exe), L"" SOLVANE_VERSION_TEXT);
        // Windows gives a package with ALLUSERS=1 the Start menu of all users as its program menu
        // folder; Wine's installer keeps the installing user's.
        const std::wstring Shortcut = Exists(MachineShortcutPath()) ? MachineShortcutPath() : ShortcutPath();
        EXPECT_TRUE(Exists(Shortcut));
        EXPECT_EQ(_wcsicmp(ShortcutTarget(Shortcut).c_str(), Exe.c_str()), 0);
        EXPECT_EQ(MachineRunValue(Arch), Quoted(Exe)) << "every user's autostart";
        EXPECT_FALSE(RunValue()) << "not the installing user's own";
        ASSERT_EQ(InstallPackage(Msi), 0u) << "the same package again";
        EXPECT_EQ(MachineRunValue(Arch), Quoted(Exe)) << "kept without AUTOSTART";
        ASSERT_EQ(InstallPackage(Package(L"x64")), 0u) << "the user's own beside it";
        std::vector<std::wstring> Codes;
        for (const TUninstallEntry& Entry : SolvaneEntries()) Codes.push_back(Entry.Key);
        std::sort(Codes.begin(), Codes.end());
        std::vector<std::wstring> Expected{PackageProperty(Msi, L"ProductCode"), PackageProperty(Package(L"x64"), L"ProductCode")};
        std::sort(Expected.begin(), Expected.end());
        EXPECT_EQ(Codes, Expected) << "one product of each scope";

        ASSERT_EQ(RemovePackage(Msi), 0u);
        EXPECT_FALSE(Exists(Exe));
        EXPECT_FALSE(Exists(MachineFolder(Arch))) << "no empty folder left";
        EXPECT_FALSE(Exists(MachineShortcutPath()));
        EXPECT_FALSE(MachineRunValue(Arch));
        EXPECT_TRUE(Exists(InstallFolder() + L"\\Solvane64.exe")) << "the user's own stays";
        ASSERT_EQ(RemovePackage(Package(L"x64")), 0u);
        EXPECT_TRUE(SolvaneEntries().empty());
    }
}

// A newer machine-wide package replaces the older in place, keeps the machine's autostart unless
// told AUTOSTART=0, ends the running copy and starts the new one; an older one refuses.
TEST_F(Install, TheMachineWideUpgradeKeepsTheAutostartAndRestartsTheRunningCopy)
{
    const std::wstring Old = MachinePackage(L"x64"), New = Wide(TestEnvironment("SOLVANE_NEXT_MACHINE_MSI"));
    const std::wstring Exe = MachineFolder(L"x64") + L"\\Solvane64.exe", Next = Wide(TestEnvironment("SOLVANE_NEXT_VERSION"));
    ASSERT_EQ(InstallPackage(Old, L"AUTOSTART=1"), 0u);
    {
        TChildProcess Program = TChildProcess::Start(Exe);
        ASSERT_TRUE(WaitUntil([&] { return CopyRunningFrom(Exe) != nullptr; }));
        EXPECT_EQ(InstallPackage(New), 0u);
        EXPECT_EQ(Program.WaitForExit(), 0u) << "ended by the installer, not killed";
    }
    EXPECT_EQ(FileVersion(Exe), Next);
    EXPECT_EQ(MachineRunValue(L"x64"), Quoted(Exe)) << "the machine's autostart kept";
    EXPECT_EQ(SolvaneEntries().size(), 1u) << "one machine-wide product";
    HWND Restarted = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return (Restarted = CopyRunningFrom(Exe)) != nullptr; })) << "the new copy runs again";
    if (Restarted) CloseCopy(Restarted);
    EXPECT_NE(InstallPackage(Old), 0u) << "no downgrade";
    EXPECT_EQ(FileVersion(Exe), Next);
    ASSERT_EQ(RemovePackage(New), 0u);
    EXPECT_FALSE(MachineRunValue(L"x64"));

    // Told otherwise, the upgrade takes the machine's autostart away.
    ASSERT_EQ(InstallPackage(Old, L"AUTOSTART=1"), 0u);
    ASSERT_EQ(InstallPackage(New, L"AUTOSTART=0"), 0u);
    EXPECT_FALSE(MachineRunValue(L"x64"));
    EXPECT_EQ(FileVersion(Exe), Next);
    ASSERT_EQ(RemovePackage(New), 0u);
}

// A machine-wide upgrade to the other platform, either way: the machine's autostart is kept (now
// in the new platform's registry view) and the copy that ran is started again from the new file.
TEST_F(Install, TheMachineWideUpgradeToTheOtherPlatformKeepsTheAutostartAndRestartsTheCopy)
{
    const std::pair<const wchar_t*, const wchar_t*> Upgrades[] = {{L"x64", L"x86"}, {L"x86", L"x64"}};
    auto ExeOf = [](const wchar_t* Arch) { return MachineFolder(Arch) + (std::wstring(Arch) == L"x64" ? L"\\Solvane64.exe" : L"\\Solvane32.exe"); };
    for (const auto& [From, To] : Upgrades) {
        SCOPED_TRACE(std::string(From, From + 3) + " to " + std::string(To, To + 3));
        ASSERT_EQ(InstallPackage(MachinePackage(From), L"AUTOSTART=1"), 0u);
        {
            TChildProcess Program = TChildProcess::Start(ExeOf(From));
            ASSERT_TRUE(WaitUntil([&] { return CopyRunningFrom(ExeOf(From)) != nullptr; }));
            EXPECT_EQ(InstallPackage(MachinePackage(To)), 0u);
            EXPECT_EQ(Program.WaitForExit(30000), 0u) << "ended by the installer";
        }
        EXPECT_EQ(SolvaneEntries().size(), 1u) << "one machine-wide product";
        EXPECT_EQ(MachineRunValue(To), Quoted(ExeOf(To))) << "the machine's autostart kept";
        EXPECT_FALSE(MachineRunValue(From)) << "none left in the other view";
        HWND Restarted = nullptr;
        EXPECT_TRUE(WaitUntil([&] { return (Restarted = CopyRunningFrom(ExeOf(To))) != nullptr; })) << "the new copy runs again";
        if (Restarted) CloseCopy(Restarted);
        ASSERT_EQ(RemovePackage(MachinePackage(To)), 0u);
        EXPECT_FALSE(MachineRunValue(To));
    }
}

// The per-user package beside a machine-wide one: its autostart switched on and its removal
// touch the user's entry only.
TEST_F(Install, ThePerUserPackageLeavesTheMachinesAutostart)
{
    const std::wstring Machine = MachineFolder(L"x64") + L"\\Solvane64.exe", User = InstallFolder() + L"\\Solvane64.exe";
    ASSERT_EQ(InstallPackage(MachinePackage(L"x64"), L"AUTOSTART=1"), 0u);
    ASSERT_EQ(MachineRunValue(L"x64"), Quoted(Machine));
    ASSERT_EQ(InstallPackage(Package(L"x64"), L"AUTOSTART=1"), 0u);
    EXPECT_EQ(RunValue(), Quoted(User));
    EXPECT_EQ(MachineRunValue(L"x64"), Quoted(Machine)) << "after the per-user install";
    ASSERT_EQ(RemovePackage(Package(L"x64")), 0u);
    EXPECT_FALSE(RunValue());
    EXPECT_EQ(MachineRunValue(L"x64"), Quoted(Machine)) << "after the per-user removal";
    ASSERT_EQ(RemovePackage(MachinePackage(L"x64")), 0u);
}

TEST_F(Install, RemovalTakesTheLogonTaskAwayThroughTheProgramsOwnSwitch)
{
    const std::wstring Msi = Package(L"x64"), Exe = InstallFolder() + L"\\Solvane64.exe";
    ASSERT_EQ(InstallPackage(Msi), 0u);
    // The autostart of a user who ran the program elevated, and a task of another program.
    TStandInTasks Tasks({{L"Solvane Administrator", Quoted(Exe), L""}, {L"Backup", L"C:\\Backup\\backup.exe", L""}});
    ASSERT_EQ(Tasks.ServiceState(), DWORD{SERVICE_RUNNING});
    ASSERT_EQ(RemovePackage(Msi), 0u);
    EXPECT_EQ(Tasks.Names(), std::vector<std::wstring>{L"Backup"});
    EXPECT_FALSE(Exists(Exe));
}

TEST_F(Install, OneVersionIsOneProductWhateverThePlatformOrder)
{
    const std::wstring X64 = Package(L"x64"), X86 = Package(L"x86");
    const std::wstring Exe64 = InstallFolder() + L"\\Solvane64.exe", Exe32 = InstallFolder() + L"\\Solvane32.exe";
    ASSERT_EQ(InstallPackage(X64), 0u);
    ASSERT_EQ(InstallPackage(X64), 0u) << "the same package again";
    ASSERT_EQ(SolvaneEntries().size(), 1u) << "the same package again is the same product";

    struct TStep {
        const std::wstring& Msi;
        const std::wstring &Installed, &Gone;
    };
    for (const TStep& Step : {TStep{X86, Exe32, Exe64}, TStep{X64, Exe64, Exe32}}) {
        SCOPED_TRACE(std::string(Step.Installed.end() - 13, Step.Installed.end()));
        ASSERT_EQ(InstallPackage(Step.Msi), 0u);
        const std::vector<TUninstallEntry> Entries = SolvaneEntries();
        ASSERT_EQ(Entries.size(), 1u) << "the other platform of one version replaces the installed one";
        EXPECT_EQ(Entries[0].Key, PackageProperty(Step.Msi, L"ProductCode"));
        EXPECT_TRUE(Exists(Step.Installed));
        EXPECT_FALSE(Exists(Step.Gone));
        EXPECT_EQ(_wcsicmp(ShortcutTarget(ShortcutPath()).c_str(), Step.Installed.c_str()), 0);
    }
    ASSERT_EQ(RemovePackage(X64), 0u);
    EXPECT_TRUE(SolvaneEntries().empty());
    EXPECT_FALSE(Exists(InstallFolder()));
}

TEST_F(Install, AFolderOfTheUsersChoiceIsKeptByUpgradeAndRemoval)
{
    const std::wstring Folder = L"C:\\Tools\\Solvane", Exe = Folder + L"\\Solvane64.exe";
    const std::wstring Old = Package(L"x64"), New = Wide(TestEnvironment("SOLVANE_NEXT_MSI"));
    ASSERT_EQ(InstallPackage(Old, L"INSTALLDIR=\"" + Folder + L"\""), 0u);
    ASSERT_TRUE(Exists(Exe));
    EnableAutostart(Exe);

    ASSERT_EQ(InstallPackage(New), 0u);
    EXPECT_EQ(FileVersion(Exe), Wide(TestEnvironment("SOLVANE_NEXT_VERSION"))) << "the upgrade goes where the user put it";
    EXPECT_FALSE(Exists(InstallFolder())) << "nothing in the default folder";
    EXPECT_EQ(RunValue(), Quoted(Exe));
    EXPECT_EQ(_wcsicmp(ShortcutTarget(ShortcutPath()).c_str(), Exe.c_str()), 0);

    ASSERT_EQ(RemovePackage(New), 0u);
    EXPECT_FALSE(Exists(Exe));
    EXPECT_FALSE(Exists(Folder));
    EXPECT_FALSE(RunValue()) << "no orphan left for Windows to start at every logon";
    EXPECT_FALSE(StartupSwitchExists());
    RemoveDirectoryW(L"C:\\Tools");
}

TEST_F(Install, AnUpgradeToTheOtherPlatformKeepsAutostartOnTheInstalledFile)
{
    const std::wstring Exe32 = InstallFolder() + L"\\Solvane32.exe", Exe64 = InstallFolder() + L"\\Solvane64.exe";
    ASSERT_EQ(InstallPackage(Package(L"x86")), 0u);
    EnableAutostart(Exe32);
    // The user turned the entry off in Task Manager: it stays off.
    RegSetKeyValueW(HKEY_CURRENT_USER, StartupApprovedKey, L"Solvane", REG_BINARY, SwitchedOff.data(), static_cast<DWORD>(SwitchedOff.size()));

    ASSERT_EQ(InstallPackage(Wide(TestEnvironment("SOLVANE_NEXT_MSI"))), 0u);
    ASSERT_TRUE(Exists(Exe64));
    EXPECT_FALSE(Exists(Exe32));
    EXPECT_EQ(RunValue(), Quoted(Exe64)) << "autostart starts the executable now installed";
    EXPECT_EQ(StartupSwitch(), SwitchedOff) << "with the state the user gave it";

    // A copy elsewhere keeps its autostart through an upgrade too.
    Clean();
    ASSERT_EQ(InstallPackage(Package(L"x64")), 0u);
    const std::wstring Elsewhere = Quoted(L"C:\\Portable\\Solvane64.exe");
    RegSetKeyValueW(HKEY_CURRENT_USER, RunKey, L"Solvane", REG_SZ, Elsewhere.c_str(), static_cast<DWORD>((Elsewhere.size() + 1) * sizeof(wchar_t)));
    ASSERT_EQ(InstallPackage(Wide(TestEnvironment("SOLVANE_NEXT_MSI"))), 0u);
    EXPECT_EQ(RunValue(), Elsewhere);
}

TEST_F(Install, UpgradeAndRemovalEndTheRunningCopyCleanlyAndTheUpgradeStartsTheNewOne)
{
    const std::wstring Exe = InstallFolder() + L"\\Solvane64.exe", Next = Wide(TestEnvironment("SOLVANE_NEXT_VERSION"));
    ASSERT_EQ(InstallPackage(Package(L"x64")), 0u);
    TRecordingTaskbar Taskbar;
    {
        TChildProcess Program = TChildProcess::Start(Exe);
        ASSERT_TRUE(WaitUntil([&] { return !TRecordingTaskbar::IconEdges(Program.Id()).empty(); })) << "its tray icon";
        RegDeleteTreeW(HKEY_CURRENT_USER, SettingsKey);

        EXPECT_EQ(InstallPackage(Wide(TestEnvironment("SOLVANE_NEXT_MSI"))), 0u) << "replaced at once, no restart of Windows asked";
        EXPECT_EQ(Program.WaitForExit(), 0u) << "ended by the installer, not killed";
        EXPECT_EQ(TRecordingTaskbar::Messages(Program.Id()).back(), DWORD{NIM_DELETE}) << "its icon went";
        EXPECT_TRUE(SettingsKeyExists()) << "its settings were saved";
        EXPECT_EQ(FileVersion(Exe), Next);
    }
    HWND Restarted = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (Restarted = CopyRunningFrom(Exe)) != nullptr; })) << "the new copy runs again";
    DWORD Id = 0;
    GetWindowThreadProcessId(Restarted, &Id);
    EXPECT_TRUE(WaitUntil([&] { return !TRecordingTaskbar::IconEdges(Id).empty(); })) << "with its icon";

    EXPECT_EQ(RemovePackage(Wide(TestEnvironment("SOLVANE_NEXT_MSI"))), 0u) << "removed at once, no restart of Windows asked";
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(Restarted); }));
    EXPECT_EQ(TRecordingTaskbar::Messages(Id).back(), DWORD{NIM_DELETE});
    EXPECT_FALSE(Exists(Exe)) << "the file went with the program";
    EXPECT_FALSE(Exists(InstallFolder()));
    EXPECT_EQ(CopyRunningFrom(Exe), nullptr) << "a removal starts nothing";
    if (HWND Left = CopyRunningFrom(Exe)) CloseCopy(Left);
}

TEST_F(Install, ANewerPackageReplacesTheOldInPlaceAndAnOlderOneRefuses)
{
    const std::wstring Old = Package(L"x64"), New = Wide(TestEnvironment("SOLVANE_NEXT_MSI"));
    const std::wstring Next = Wide(TestEnvironment("SOLVANE_NEXT_VERSION")), Exe = InstallFolder() + L"\\Solvane64.exe";
    ASSERT_TRUE(Exists(New));
    ASSERT_EQ(Msiexec(L"/i \"" + Old + L"\" /qn"), 0u);
    ASSERT_EQ(FileVersion(Exe), L"" SOLVANE_VERSION_TEXT);

    ASSERT_EQ(Msiexec(L"/i \"" + New + L"\" /qn"), 0u);
    std::vector<TUninstallEntry> Entries = SolvaneEntries();
    ASSERT_EQ(Entries.size(), 1u) << "one program in the list";
    EXPECT_EQ(Entries[0].DisplayVersion, Next);
    EXPECT_EQ(FileVersion(Exe), Next) << "the new file in the same place";
    EXPECT_TRUE(Exists(ShortcutPath()));

    EXPECT_NE(Msiexec(L"/i \"" + Old + L"\" /qn"), 0u) << "no downgrade";
    Entries = SolvaneEntries();
    ASSERT_EQ(Entries.size(), 1u);
    EXPECT_EQ(Entries[0].DisplayVersion, Next);
    EXPECT_EQ(FileVersion(Exe), Next);
}

// A copy of the package with an action that fails the install at Sequence, as a full disk or a
// cancel would; a file in the temporary folder, removed with the object.
class TFailingPackage {
public:
    TFailingPackage(const std::wstring& Msi, int Sequence)
    {
        wchar_t Temp[MAX_PATH];
        GetTempPathW(MAX_PATH, Temp);
        FPath = std::wstring(Temp) + L"solvane-failing.msi";
        MSIHANDLE Database = 0;
        Made = CopyFileW(Msi.c_str(), FPath.c_str(), FALSE) && MsiOpenDatabaseW(FPath.c_str(), MSIDBOPEN_TRANSACT, &Database) == ERROR_SUCCESS;
        // Type 19: shows its text as an error and ends the install with a failure.
        for (const std::wstring& Query :
             {std::wstring(L"INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('FailOnPurpose', 19, '', 'Failed on purpose')"),
              L"INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('FailOnPurpose', " + std::to_wstring(Sequence) + L")"}) {
            MSIHANDLE View = 0;
            Made = Made && MsiDatabaseOpenViewW(Database, Query.c_str(), &View) == ERROR_SUCCESS && MsiViewExecute(View, 0) == ERROR_SUCCESS;
            if (View) MsiCloseHandle(View);
        }
        Made = Made && MsiDatabaseCommit(Database) == ERROR_SUCCESS;
        if (Database) MsiCloseHandle(Database);
    }
    ~TFailingPackage() { DeleteFileW(FPath.c_str()); }
    TFailingPackage(const TFailingPackage&) = delete;
    TFailingPackage& operator=(const TFailingPackage&) = delete;
    const std::wstring& Path() const noexcept { return FPath; }
    bool Made = false;

private:
    std::wstring FPath;
};

std::vector<std::pair<std::wstring, int>> ExecuteSequence(const std::wstring& Msi)
{
    std::vector<std::pair<std::wstring, int>> Actions;
    MSIHANDLE Database = 0, View = 0, Record = 0;
    if (MsiOpenDatabaseW(Msi.c_str(), MSIDBOPEN_READONLY, &Database) != ERROR_SUCCESS) return Actions;
    if (MsiDatabaseOpenViewW(Database, L"SELECT `Action`, `Sequence` FROM `InstallExecuteSequence`", &View) == ERROR_SUCCESS &&
        MsiViewExecute(View, 0) == ERROR_SUCCESS) {
        while (MsiViewFetch(View, &Record) == ERROR_SUCCESS) {
            wchar_t Name[80];
            DWORD Size = 80;
            MsiRecordGetStringW(Record, 1, Name, &Size);
            Actions.emplace_back(Name, MsiRecordGetInteger(Record, 2));
            MsiCloseHandle(Record);
        }
    }
    for (MSIHANDLE Handle : {View, Database})
        if (Handle) MsiCloseHandle(Handle);
    std::sort(Actions.begin(), Actions.end(), [](const auto& A, const auto& B) { return A.second < B.second; });
    return Actions;
}

bool StartAgainNoted()
{
    return RegGetValueW(HKEY_CURRENT_USER, L"Software\\Solvane Setup", L"StartAgain", RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// An upgrade that fails after it closed the running copy leaves the product that was there,
// working, with its autostart, and its copy running again; no note is left for a later install.
// Wine's msiexec removes the older product at once, in a process of its own, so the failure is
// made before that removal; the older product inside the failed install's transaction is the
// next test's.
TEST_F(Install, AFailedUpgradeLeavesTheInstalledProductWorkingAndRunning)
{
    const std::wstring Installed = Package(L"x86"), Exe32 = InstallFolder() + L"\\Solvane32.exe";
    const std::vector<std::pair<std::wstring, int>> Sequence = ExecuteSequence(Wide(TestEnvironment("SOLVANE_NEXT_MSI")));
    const auto Removal = std::find_if(Sequence.begin(), Sequence.end(), [](const auto& Step) { return Step.first == L"RemoveExistingProducts"; });
    ASSERT_NE(Removal, Sequence.end());
    const TFailingPackage Failing(Wide(TestEnvironment("SOLVANE_NEXT_MSI")), Removal->second - 1);
    ASSERT_TRUE(Failing.Made);
    ASSERT_EQ(InstallPackage(Installed), 0u);
    EnableAutostart(Exe32);
    TRecordingTaskbar Taskbar;
    TChildProcess Program = TChildProcess::Start(Exe32);
    ASSERT_TRUE(WaitUntil([&] { return !TRecordingTaskbar::IconEdges(Program.Id()).empty(); })) << "its tray icon";

    EXPECT_NE(InstallPackage(Failing.Path()), 0u);
    EXPECT_EQ(Program.WaitForExit(), 0u) << "closed for the upgrade";
    const std::vector<TUninstallEntry> Entries = SolvaneEntries();
    ASSERT_EQ(Entries.size(), 1u) << "the installed product is still listed";
    EXPECT_EQ(Entries[0].Key, PackageProperty(Installed, L"ProductCode"));
    EXPECT_EQ(FileVersion(Exe32), L"" SOLVANE_VERSION_TEXT);
    EXPECT_EQ(_wcsicmp(ShortcutTarget(ShortcutPath()).c_str(), Exe32.c_str()), 0);
    EXPECT_EQ(RunValue(), Quoted(Exe32)) << "autostart still starts it";
    HWND Again = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return (Again = CopyRunningFrom(Exe32)) != nullptr; })) << "the closed copy runs again";
    EXPECT_FALSE(StartAgainNoted()) << "no note left for a later install to act on";
    if (Again) CloseCopy(Again);
}

// The note that a copy ended for the install is the user's to write, as anything running as the
// user is: one naming another program is taken and dropped, and nothing starts, when an install
// fails and its exit action restarts what the note names.
TEST_F(Install, ANoteThatNamesAnotherProgramStartsNothing)
{
    const std::wstring Folder = L"C:\\SolvanePlanted", Planted = Folder + L"\\Solvane64.exe";
    CreateDirectoryW(Folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(ProgramPath().c_str(), Planted.c_str(), FALSE));
    const TFailingPackage Failing(Package(L"x64"), 1500);
    ASSERT_TRUE(Failing.Made);
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Solvane Setup", L"StartAgain", REG_SZ, Planted.c_str(),
                    static_cast<DWORD>((Planted.size() + 1) * sizeof(wchar_t)));
    EXPECT_NE(InstallPackage(Failing.Path()), 0u);
    EXPECT_FALSE(StartAgainNoted()) << "acted on once";
    // The exit action has run by the time msiexec returns: a copy it started shows its window soon.
    EXPECT_FALSE(WaitUntil([&] { return CopyRunningFrom(Planted) != nullptr; }, 5000)) << "the planted program was started";
    if (HWND Started = CopyRunningFrom(Planted)) CloseCopy(Started);
    DeleteFileW(Planted.c_str());
    RemoveDirectoryW(Folder.c_str());
}

// The installed copy started by another spelling of its path (Wine's Z: drive names the same
// file as C:) is the package's: an upgrade ends it and starts the new one.
TEST_F(Install, ACopyStartedByAnotherSpellingOfItsPathIsClosedAndStartedAgain)
{
    const std::wstring Exe = InstallFolder() + L"\\Solvane64.exe";
    ASSERT_EQ(InstallPackage(Package(L"x64")), 0u);
    using TUnixName = char*(CDECL*)(LPCWSTR);
    const auto UnixName = reinterpret_cast<TUnixName>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    ASSERT_NE(UnixName, nullptr) << "Wine's own call";
    char* Unix = UnixName(Exe.c_str());
    ASSERT_NE(Unix, nullptr);
    std::wstring Other = L"Z:" + Wide(Unix);
    HeapFree(GetProcessHeap(), 0, Unix);
    std::replace(Other.begin(), Other.end(), L'/', L'\\');
    TRecordingTaskbar Taskbar;
    {
        TChildProcess Program = TChildProcess::Start(Other);
        ASSERT_TRUE(WaitUntil([&] { return !TRecordingTaskbar::IconEdges(Program.Id()).empty(); })) << "its tray icon";
        ASSERT_NE(CopyRunningFrom(Other), nullptr) << "the copy runs by that spelling";
        EXPECT_EQ(InstallPackage(Wide(TestEnvironment("SOLVANE_NEXT_MSI"))), 0u);
        EXPECT_EQ(Program.WaitForExit(30000), 0u) << "ended by the installer";
    }
    HWND Restarted = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return (Restarted = CopyRunningFrom(Exe)) != nullptr; })) << "the new copy runs";
    if (Restarted) CloseCopy(Restarted);
}

// What Wine's msiexec cannot show: Windows Installer gives the older product back with a failed
// install only when its removal runs inside the install's transaction, that is after
// InstallInitialize with nothing that writes to the transaction's script before it; after the
// rollback, the exit actions for a failure and for a cancel start the closed copy again.
TEST_F(Install, TheOlderProductIsRemovedInsideTheTransactionAndAFailureStartsTheClosedCopy)
{
    for (const wchar_t* Arch : {L"x64", L"x86"}) {
        SCOPED_TRACE(std::string(Arch, Arch + 3));
        const std::vector<std::pair<std::wstring, int>> Sequence = ExecuteSequence(Package(Arch));
        const auto Find = [&](const wchar_t* Name) {
            return std::find_if(Sequence.begin(), Sequence.end(), [&](const auto& Step) { return Step.first == Name; });
        };
        const auto Initialize = Find(L"InstallInitialize"), Removal = Find(L"RemoveExistingProducts");
        ASSERT_NE(Initialize, Sequence.end());
        ASSERT_NE(Removal, Sequence.end());
        EXPECT_EQ(Removal, Initialize + 1) << "right after InstallInitialize";
        ASSERT_NE(Find(L"RestartAfterFailure"), Sequence.end());
        ASSERT_NE(Find(L"RestartAfterCancel"), Sequence.end());
        EXPECT_EQ(Find(L"RestartAfterFailure")->second, -3);
        EXPECT_EQ(Find(L"RestartAfterCancel")->second, -2);
    }
}

// The portable copy unpacked below the folder chosen for the install is not the package's: it
// runs on through install and removal, and its autostart stays as it was.
TEST_F(Install, APortableCopyBelowTheChosenFolderIsLeftAlone)
{
    const std::wstring Folder = L"C:\\SolvaneProfile", Portable = Folder + L"\\Downloads\\Solvane\\Solvane64.exe";
    SHCreateDirectoryExW(nullptr, (Folder + L"\\Downloads\\Solvane").c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(ProgramPath().c_str(), Portable.c_str(), FALSE));
    EnableAutostart(Portable);
    TChildProcess Copy = TChildProcess::Start(Portable);
    ASSERT_TRUE(WaitUntil([&] { return CopyRunningFrom(Portable) != nullptr; }));

    ASSERT_EQ(InstallPackage(Package(L"x64"), L"INSTALLDIR=\"" + Folder + L"\""), 0u);
    EXPECT_TRUE(Copy.Running()) << "not closed by the install";
    EXPECT_EQ(RunValue(), Quoted(Portable)) << "its autostart not taken over";
    ASSERT_EQ(RemovePackage(Package(L"x64")), 0u);
    EXPECT_TRUE(Copy.Running()) << "not closed by the removal";
    EXPECT_EQ(RunValue(), Quoted(Portable)) << "its autostart not removed";
    EXPECT_TRUE(Exists(Portable));

    if (HWND Form = CopyRunningFrom(Portable)) CloseCopy(Form);
    DeleteFileW(Portable.c_str());
    for (const wchar_t* Sub : {L"\\Downloads\\Solvane", L"\\Downloads", L""}) RemoveDirectoryW((Folder + Sub).c_str());
}

// A running copy of an earlier build answers the installer's close and runs on: the upgrade asks
// it to end as the user's Exit does, and goes through without a restart of Windows.
TEST_F(Install, ACopyThatIgnoresTheInstallersCloseIsEndedAsByExit)
{
    const std::wstring Exe = InstallFolder() + L"\\Solvane64.exe";
    ASSERT_EQ(InstallPackage(Package(L"x64")), 0u);
    ASSERT_TRUE(CopyFileW(BesideTestExe(L"earlier_copy.exe").c_str(), Exe.c_str(), FALSE));
    TChildProcess Earlier = TChildProcess::Start(Exe);
    ASSERT_TRUE(WaitUntil([&] { return CopyRunningFrom(Exe) != nullptr; }));

    EXPECT_EQ(InstallPackage(Wide(TestEnvironment("SOLVANE_NEXT_MSI"))), 0u) << "done at once, no restart of Windows asked";
    EXPECT_EQ(Earlier.WaitForExit(), 0u) << "ended by the Exit's message";
    EXPECT_EQ(FileVersion(Exe), Wide(TestEnvironment("SOLVANE_NEXT_VERSION")));
    HWND Restarted = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return (Restarted = CopyRunningFrom(Exe)) != nullptr; })) << "the new copy runs in its place";
    if (Restarted) CloseCopy(Restarted);
}

// The package's conditions as Windows Installer evaluates them, for what Wine's msiexec cannot
// show: Windows removes the older package of an upgrade with UPGRADINGPRODUCTCODE set.
struct TConditionCase {
    const char* Name;
    const wchar_t* Action;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> Properties;
    bool Runs;
};

void PrintTo(const TConditionCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PackageConditions : public ::testing::TestWithParam<TConditionCase> {};

constexpr const wchar_t* Here = L"\"C:\\users\\u\\AppData\\Local\\Programs\\Solvane\\Solvane64.exe\"";
constexpr const wchar_t* Here32 = L"\"C:\\users\\u\\AppData\\Local\\Programs\\Solvane\\Solvane32.exe\"";
constexpr const wchar_t* Elsewhere = L"\"C:\\Portable\\Solvane64.exe\"";
constexpr const wchar_t* Below = L"\"C:\\users\\u\\AppData\\Local\\Programs\\Solvane\\Portable\\Solvane64.exe\"";
constexpr const wchar_t* Upgrading = L"{9260672B-4384-56C8-8E18-6D335B34866F}";

TEST_P(PackageConditions, ActionRunsExactlyWhenItShould)
{
    const TConditionCase& Case = GetParam();
    MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    MSIHANDLE Session = 0;
    ASSERT_EQ(MsiOpenPackageExW(Package(L"x64").c_str(), MSIOPENPACKAGEFLAGS_IGNOREMACHINESTATE, &Session), 0u);
    const MSIHANDLE Database = MsiGetActiveDatabase(Session);
    MSIHANDLE View = 0, Record = 0;
    const std::wstring Query = L"SELECT `Condition` FROM `InstallExecuteSequence` WHERE `Action`='" + std::wstring(Case.Action) + L"'";
    ASSERT_EQ(MsiDatabaseOpenViewW(Database, Query.c_str(), &View), 0u);
    ASSERT_EQ(MsiViewExecute(View, 0), 0u);
    ASSERT_EQ(MsiViewFetch(View, &Record), 0u) << "the action is in the sequence";
    wchar_t Condition[512];
    DWORD Size = 512;
    ASSERT_EQ(MsiRecordGetStringW(Record, 1, Condition, &Size), 0u);

    MsiSetPropertyW(Session, L"INSTALLDIR", L"C:\\users\\u\\AppData\\Local\\Programs\\Solvane\\");
    // The package names its own autostart entries from the folder, as in its sequence.
    for (const wchar_t* Action : {L"NameOwnAutostart64", L"NameOwnAutostart32", L"NameOwnAutostartPath64", L"NameOwnAutostartPath32"}) ASSERT_EQ(MsiDoActionW(Session, Action), 0u) << Action;
    for (const auto& [Name, Value] : Case.Properties) MsiSetPropertyW(Session, Name, Value);
    const MSICONDITION Result = MsiEvaluateConditionW(Session, Condition);
    EXPECT_NE(Result, MSICONDITION_ERROR) << Condition;
    EXPECT_EQ(Result == MSICONDITION_TRUE, Case.Runs) << Condition;
    for (MSIHANDLE Handle : {Record, View, Database, Session}) MsiCloseHandle(Handle);
}

INSTANTIATE_TEST_SUITE_P(Cases, PackageConditions, ::testing::Values(
    TConditionCase{"RemovalTakesThisCopysAutostart", L"RemoveAutostart", {{L"REMOVE", L"ALL"}, {L"RUNVALUE", Here}}, true},
    TConditionCase{"RemovalWithoutRunValueStillAsksForALogonTask", L"RemoveAutostart", {{L"REMOVE", L"ALL"}}, true},
    TConditionCase{"RemovalTakesTheOtherPlatformsAutostart", L"RemoveAutostart", {{L"REMOVE", L"ALL"}, {L"RUNVALUE", Here32}}, true},
    TConditionCase{"RemovalLeavesAnotherCopysAutostart", L"RemoveAutostart", {{L"REMOVE", L"ALL"}, {L"RUNVALUE", Elsewhere}}, false},
    TConditionCase{"RemovalLeavesTheAutostartOfACopyBelow", L"RemoveAutostart", {{L"REMOVE", L"ALL"}, {L"RUNVALUE", Below}}, false},
    TConditionCase{"AnUpgradesRemovalOfTheOlderPackageKeepsAutostart", L"RemoveAutostart",
                   {{L"REMOVE", L"ALL"}, {L"RUNVALUE", Here}, {L"UPGRADINGPRODUCTCODE", Upgrading}}, false},
    TConditionCase{"AnInstallRemovesNoAutostart", L"RemoveAutostart", {{L"RUNVALUE", Here}}, false},
    TConditionCase{"AnInstallPointsThisCopysAutostartAtItsFile", L"PointAutostartAtInstalledCopy", {{L"RUNVALUE", Here}}, true},
    TConditionCase{"AnInstallLeavesAnotherCopysAutostart", L"PointAutostartAtInstalledCopy", {{L"RUNVALUE", Elsewhere}}, false},
    TConditionCase{"AnInstallLeavesTheAutostartOfACopyBelow", L"PointAutostartAtInstalledCopy", {{L"RUNVALUE", Below}}, false},
    TConditionCase{"ARemovalPointsNothing", L"PointAutostartAtInstalledCopy", {{L"REMOVE", L"ALL"}, {L"RUNVALUE", Here}}, false},
    TConditionCase{"AnInstallStartsTheCopyThatEnded", L"StartInstalledCopy", {}, true},
    TConditionCase{"ARemovalStartsNothing", L"StartInstalledCopy", {{L"Installed", L"1"}, {L"REMOVE", L"ALL"}}, false},
    TConditionCase{"AFirstInstallOrUpgradeClosesTheRunningCopy", L"CloseRunningCopies", {}, true},
    TConditionCase{"ARepairClosesIt", L"CloseRunningCopies", {{L"Installed", L"1"}, {L"REINSTALL", L"ALL"}}, true},
    TConditionCase{"TheSamePackageAgainLeavesItRunning", L"CloseRunningCopies", {{L"Installed", L"1"}}, false},
    TConditionCase{"ARemovalClosesIt", L"CloseRunningCopiesForRemoval", {{L"Installed", L"1"}, {L"REMOVE", L"ALL"}}, true},
    TConditionCase{"WithoutAStartAgainAfterwards", L"CloseRunningCopies", {{L"Installed", L"1"}, {L"REMOVE", L"ALL"}}, false},
    TConditionCase{"AnInstallClosesNothingForRemoval", L"CloseRunningCopiesForRemoval", {}, false}));

} // namespace
