#include "Setup.Actions.h"

#include <optional>

#include "Autorun.StartupApproved.h"
#include "Core.Handles.h"

namespace SetupActions {

namespace {

// The names the program itself uses: its main window's class and its autostart entry.
constexpr const wchar_t* FormClass = L"TSolvaneForm";
constexpr const wchar_t* RunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* EntryName = L"Solvane";
// The package's own key, beside the values its components keep there.
constexpr const wchar_t* SetupKey = L"Software\\Solvane Setup";
constexpr const wchar_t* StartAgainValue = L"StartAgain";

// The executables the package installs, one per platform; an upgrade to the other platform finds
// the other name running.
constexpr const wchar_t* PackageExecutables[] = {L"Solvane64.exe", L"Solvane32.exe"};

// Restart Manager gives an application this long to answer, and then to end. A copy that answered
// the close but still runs after EndAfterAnswer never will by itself.
constexpr UINT AnswerTimeout = 5000;
constexpr DWORD EndAfterAnswer = 5000;
constexpr DWORD EndTimeout = 20000;

// The folder in full, ending with one backslash; the package passes "FOLDER\." so that the
// backslash at its end does not escape the closing quote on the command line.
std::wstring FullFolder(const std::wstring& Folder)
{
    wchar_t Full[MAX_PATH * 4];
    const DWORD Length = GetFullPathNameW(Folder.c_str(), MAX_PATH * 4, Full, nullptr);
    if (Length == 0 || Length >= MAX_PATH * 4) return L"";
    std::wstring Result(Full, Length);
    if (Result.back() != L'\\') Result += L'\\';
    return Result;
}

// A file as the file system knows it, whatever path spells it: its volume and its index there.
// A short name, a substituted drive or (under Wine) the Z: drive name the same file; a spelling
// alone never makes another file pass for it.
struct TFileIdentity {
    DWORD Volume;
    DWORD IndexHigh, IndexLow;
    bool operator==(const TFileIdentity&) const = default;
};

std::optional<TFileIdentity> IdentityOf(const std::wstring& Path)
{
    const HANDLE Opened = CreateFileW(Path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    const TKernelHandle File(Opened == INVALID_HANDLE_VALUE ? nullptr : Opened);
    BY_HANDLE_FILE_INFORMATION Info{};
    if (!File || !GetFileInformationByHandle(File.Get(), &Info)) return std::nullopt;
    return TFileIdentity{Info.dwVolumeSerialNumber, Info.nFileIndexHigh, Info.nFileIndexLow};
}

std::wstring ImagePath(HANDLE Process)
{
    wchar_t Path[MAX_PATH * 4];
    DWORD Length = MAX_PATH * 4;
    return QueryFullProcessImageNameW(Process, 0, Path, &Length) ? std::wstring(Path, Length) : std::wstring();
}

struct TRunningCopy {
    HWND Form;
    TKernelHandle Process;
    std::wstring Exe;
};

// Path is one of the package's executables in one of the folders (each ending in a backslash).
bool IsPackageExecutable(const std::wstring& Path, const std::vector<std::wstring>& Folders)
{
    const std::optional<TFileIdentity> File = IdentityOf(Path);
    if (!File) return false;
    for (const std::wstring& Folder : Folders)
        for (const wchar_t* Name : PackageExecutables)
            if (IdentityOf(Folder + Name) == File) return true;
    return false;
}

std::vector<std::wstring> FullFolders(const std::vector<std::wstring>& Folders)
{
    std::vector<std::wstring> Full;
    for (const std::wstring& Folder : Folders) {
        // What an empty folder property leaves on the command line: no folder, not the current one.
        if (Folder == L"." || Folder.empty()) continue;
        if (std::wstring Path = FullFolder(Folder); !Path.empty()) Full.push_back(std::move(Path));
    }
    return Full;
}

// Only the package's own files: a portable copy unpacked in a folder below holds none of them.
std::vector<TRunningCopy> RunningCopiesOf(const std::vector<std::wstring>& Folders)
{
    std::vector<TRunningCopy> Copies;
    HWND Form = nullptr;
    while ((Form = FindWindowExW(nullptr, Form, FormClass, nullptr))) {
        DWORD Id = 0;
        GetWindowThreadProcessId(Form, &Id);
        TKernelHandle Process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, Id));
        if (!Process) continue;
        std::wstring Exe = ImagePath(Process.Get());
        if (IsPackageExecutable(Exe, Folders)) Copies.push_back({Form, std::move(Process), std::move(Exe)});
    }
    return Copies;
}

bool Ended(const TRunningCopy& Copy, DWORD TimeoutMs) { return WaitForSingleObject(Copy.Process.Get(), TimeoutMs) == WAIT_OBJECT_0; }

bool AskToEnd(const TRunningCopy& Copy)
{
    DWORD_PTR Agreed = 0;
    if (!SendMessageTimeoutW(Copy.Form, WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP, SMTO_ABORTIFHUNG, AnswerTimeout, &Agreed) || !Agreed)
        return false;
    DWORD_PTR Ignored = 0;
    const bool Answered = SendMessageTimeoutW(Copy.Form, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP, SMTO_ABORTIFHUNG, AnswerTimeout, &Ignored);
    if (Ended(Copy, Answered ? EndAfterAnswer : 0)) return true;
    // An earlier build saved its settings at that message and runs on: the menu's Exit sends this.
    if (!PostMessageW(Copy.Form, WM_CLOSE, 0, 0)) return false;
    return Ended(Copy, EndTimeout);
}

// "#x0200..." as Windows Installer's AppSearch gives a binary value; nothing for anything else.
std::optional<std::vector<BYTE>> BinaryFromSearch(const std::wstring& Text)
{
    if (Text.size() < 4 || Text.compare(0, 2, L"#x") != 0 || Text.size() % 2 != 0) return std::nullopt;
    std::vector<BYTE> Bytes;
    for (size_t I = 2; I < Text.size(); I += 2) {
        const std::wstring Pair = Text.substr(I, 2);
        wchar_t* End = nullptr;
        const unsigned long Value = wcstoul(Pair.c_str(), &End, 16);
        if (End != Pair.c_str() + 2) return std::nullopt;
        Bytes.push_back(static_cast<BYTE>(Value));
    }
    return Bytes;
}

bool WriteValue(const wchar_t* SubKey, const wchar_t* Name, DWORD Type, const void* Data, DWORD Size)
{
    TRegKey Key;
    return RegCreateKeyExW(HKEY_CURRENT_USER, SubKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, Key.Receive(), nullptr) == ERROR_SUCCESS &&
           RegSetValueExW(Key.Get(), Name, 0, Type, static_cast<const BYTE*>(Data), Size) == ERROR_SUCCESS;
}

// The note's path, and the note gone: it is acted on once, whatever comes of it.
std::optional<std::wstring> TakeNote()
{
    if (RegGetValueW(HKEY_CURRENT_USER, SetupKey, StartAgainValue, RRF_RT_ANY, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return std::nullopt;
    // A note of an earlier helper, a number, names no copy.
    wchar_t Path[MAX_PATH * 4] = {};
    DWORD Size = sizeof(Path);
    if (RegGetValueW(HKEY_CURRENT_USER, SetupKey, StartAgainValue, RRF_RT_REG_SZ, nullptr, Path, &Size) != ERROR_SUCCESS) Path[0] = L'\0';
    RegDeleteKeyValueW(HKEY_CURRENT_USER, SetupKey, StartAgainValue);
    return std::wstring(Path);
}

void StartProgram(const std::wstring& Exe)
{
    std::wstring CommandLine = L"\"" + Exe + L"\"";
    STARTUPINFOW Startup{};
    Startup.cb = sizeof(Startup);
    PROCESS_INFORMATION Info{};
    // Out of the installer's job where it allows it: the program outlives the install.
    if (!CreateProcessW(Exe.c_str(), CommandLine.data(), nullptr, nullptr, FALSE, CREATE_BREAKAWAY_FROM_JOB, nullptr, nullptr, &Startup, &Info) &&
        !CreateProcessW(Exe.c_str(), CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup, &Info))
        return;
    CloseHandle(Info.hThread);
    CloseHandle(Info.hProcess);
}

} // namespace

std::vector<std::wstring> CloseRunningCopies(const std::vector<std::wstring>& Folders)
{
    const std::vector<std::wstring> Full = FullFolders(Folders);
    std::vector<std::wstring> Closed;
    if (Full.empty()) return Closed;
    for (const TRunningCopy& Copy : RunningCopiesOf(Full))
        if (AskToEnd(Copy)) Closed.push_back(Copy.Exe);
    return Closed;
}

void RememberToStartAgain(const std::wstring& Exe)
{
    WriteValue(SetupKey, StartAgainValue, REG_SZ, Exe.c_str(), static_cast<DWORD>((Exe.size() + 1) * sizeof(wchar_t)));
}

void StartAgainIfRemembered(const std::wstring& Exe)
{
    if (TakeNote()) StartProgram(Exe);
}

void RestartRemembered(const std::vector<std::wstring>& Folders)
{
    // Anything running as the user can write the note: only the package's own file is started.
    if (const auto Exe = TakeNote(); Exe && !Exe->empty() && IsPackageExecutable(*Exe, FullFolders(Folders))) StartProgram(*Exe);
}

void PointAutostartAt(const std::wstring& Exe, const std::wstring& Switch)
{
    // Quoted, as the program writes it: Windows would otherwise try shorter paths at spaces.
    const std::wstring Command = L"\"" + Exe + L"\"";
    WriteValue(RunKey, EntryName, REG_SZ, Command.c_str(), static_cast<DWORD>((Command.size() + 1) * sizeof(wchar_t)));
    // Where there was no switch, Windows takes the entry as enabled, as before.
    if (const auto Bytes = BinaryFromSearch(Switch))
        WriteValue(StartupApproved::Key, EntryName, REG_BINARY, Bytes->data(), static_cast<DWORD>(Bytes->size()));
}

int Perform(const std::vector<std::wstring>& Arguments)
{
    const auto Argument = [&](size_t I) { return I < Arguments.size() ? Arguments[I] : std::wstring(); };
    const std::wstring Command = Argument(0);
    if (Command == L"close" && Arguments.size() >= 2) {
        const bool Remember = Arguments.back() == L"remember";
        const std::vector<std::wstring> Folders(Arguments.begin() + 1, Arguments.end() - (Remember ? 1 : 0));
        const std::vector<std::wstring> Closed = CloseRunningCopies(Folders);
        if (!Closed.empty() && Remember) RememberToStartAgain(Closed.front());
    } else if (Command == L"start" && Arguments.size() >= 2) {
        StartAgainIfRemembered(Arguments[1]);
    } else if (Command == L"restart" && Arguments.size() >= 2) {
        RestartRemembered({Arguments.begin() + 1, Arguments.end()});
    } else if (Command == L"autostart" && Arguments.size() >= 2) {
        PointAutostartAt(Arguments[1], Argument(2));
    } else {
        return 1;
    }
    return 0;
}

} // namespace SetupActions
