// Measures one run of a tray program under Wine and prints "name value" lines:
//   probe.exe EXE startup            start-up times and memory after start-up
//   probe.exe EXE full TOGGLES       also click latencies, memory after the first 1000 and after
//                                    all TOGGLES user-like toggles, idle CPU time and wake-ups
//                                    (Solvane only)
// The probe stands in for the shell: its own top-most "Shell_TrayWnd" receives what the program
// sends to the notification area (Wine hands every Shell_NotifyIconW record to that window as
// WM_COPYDATA), so the moment the icon exists and each time its picture changes are seen
// exactly. Memory and wake-ups are read from Linux's /proc through Wine's Z: drive.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "Core.Handles.h"
#include "TestSupport.h"

namespace {

constexpr UINT TrayCallback = WM_USER + 1; // the program's tray callback message
constexpr double ReopenGuardMs = 250;
constexpr double SettleMs = 250;
constexpr int WarmToggles = 1000;

LARGE_INTEGER Frequency;

double NowMs()
{
    LARGE_INTEGER Now;
    QueryPerformanceCounter(&Now);
    return 1000.0 * static_cast<double>(Now.QuadPart) / static_cast<double>(Frequency.QuadPart);
}

// What the stand-in shell saw: the icon's window and when each record came.
struct TShellLog {
    HWND IconWindow = nullptr;
    double Added = 0;
    double LastModified = 0;
    int Modifications = 0;
} Shell;

LRESULT CALLBACK ShellProc(HWND Window, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (Msg == WM_COPYDATA) {
        const auto* Data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (Data->cbData >= 4) {
            const double Now = NowMs();
            const auto Owner = *static_cast<const DWORD*>(Data->lpData);
            if (Data->dwData == NIM_ADD && !Shell.Added) {
                Shell.Added = Now;
                Shell.IconWindow = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(Owner));
            } else if (Data->dwData == NIM_MODIFY) {
                Shell.LastModified = Now;
                ++Shell.Modifications;
            }
        }
        return TRUE;
    }
    return DefWindowProcW(Window, Msg, wParam, lParam);
}

// Pumps this thread's messages until Condition holds or TimeoutMs passed. It spins instead of
// sleeping, so that a timed wait ends within microseconds of the change.
template <class TCondition>
bool PumpUntil(TCondition Condition, double TimeoutMs = 30000)
{
    const double End = NowMs() + TimeoutMs;
    while (!Condition()) {
        if (NowMs() > End) return false;
        PumpMessages();
    }
    return true;
}

void Print(const char* Name, double Value)
{
    std::printf("%s %.3f\n", Name, Value);
    std::fflush(stdout);
}

std::string ReadLinuxFile(const std::wstring& Path)
{
    std::string Text;
    const HANDLE Opened = CreateFileW(Path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    const TKernelHandle File(Opened == INVALID_HANDLE_VALUE ? nullptr : Opened);
    if (!File) return Text;
    char Buffer[4096];
    DWORD Read = 0;
    while (ReadFile(File.Get(), Buffer, sizeof(Buffer), &Read, nullptr) && Read) Text.append(Buffer, Read);
    return Text;
}

// The Linux process of the program: the one whose command line names its file.
std::wstring LinuxProcessOf(const std::wstring& ExeName)
{
    std::string Wanted(ExeName.begin(), ExeName.end());
    std::transform(Wanted.begin(), Wanted.end(), Wanted.begin(), ::tolower);
    WIN32_FIND_DATAW Entry;
    HANDLE Find = FindFirstFileW(L"Z:\\proc\\*", &Entry);
    if (Find == INVALID_HANDLE_VALUE) return {};
    std::wstring Found;
    do {
        if (!iswdigit(Entry.cFileName[0])) continue;
        std::string CommandLine = ReadLinuxFile(std::wstring(L"Z:\\proc\\") + Entry.cFileName + L"\\cmdline");
        std::transform(CommandLine.begin(), CommandLine.end(), CommandLine.begin(), ::tolower);
        if (CommandLine.find(Wanted) != std::string::npos && CommandLine.find("probe.exe") == std::string::npos) {
            Found = Entry.cFileName;
            break;
        }
    } while (FindNextFileW(Find, &Entry));
    FindClose(Find);
    return Found;
}

// A "Name: value kB" field of a /proc status text.
double StatusField(const std::string& Status, const char* Name)
{
    const size_t At = Status.find(std::string(Name) + ":");
    return At == std::string::npos ? -1 : std::atof(Status.c_str() + At + std::strlen(Name) + 1);
}

void PrintMemory(const std::wstring& LinuxPid, const char* When)
{
    const std::string Status = ReadLinuxFile(L"Z:\\proc\\" + LinuxPid + L"\\status");
    std::printf("private_kb_%s %.0f\nresident_kb_%s %.0f\n", When, StatusField(Status, "RssAnon"), When, StatusField(Status, "VmRSS"));
}

// Context switches of every thread: each is a wake-up of the process.
double WakeUps(const std::wstring& LinuxPid)
{
    double Sum = 0;
    WIN32_FIND_DATAW Entry;
    HANDLE Find = FindFirstFileW((L"Z:\\proc\\" + LinuxPid + L"\\task\\*").c_str(), &Entry);
    if (Find == INVALID_HANDLE_VALUE) return -1;
    do {
        if (!iswdigit(Entry.cFileName[0])) continue;
        const std::string Status = ReadLinuxFile(L"Z:\\proc\\" + LinuxPid + L"\\task\\" + Entry.cFileName + L"\\status");
        Sum += StatusField(Status, "voluntary_ctxt_switches") + StatusField(Status, "nonvoluntary_ctxt_switches");
    } while (FindNextFileW(Find, &Entry));
    FindClose(Find);
    return Sum;
}

// CPU time used by all threads, from Linux's accounting (user and system ticks of 10 ms).
double CpuMs(const std::wstring& LinuxPid)
{
    const std::string Stat = ReadLinuxFile(L"Z:\\proc\\" + LinuxPid + L"\\stat");
    const size_t End = Stat.rfind(')');
    if (End == std::string::npos) return -1;
    // After the command in parentheses: state is field 3, utime field 14, stime field 15.
    std::vector<double> Fields;
    const char* At = Stat.c_str() + End + 2;
    while (*At) {
        char* Next = nullptr;
        Fields.push_back(std::strtod(At, &Next));
        if (Next == At) {
            while (*At && *At != ' ') ++At;
        } else {
            At = Next;
        }
        while (*At == ' ') ++At;
    }
    return Fields.size() > 12 ? (Fields[11] + Fields[12]) * 10.0 : -1;
}

// Waits the time out while answering the program's messages, asleep between them: the program's
// idle figures are taken meanwhile, on a machine that may have two cores only.
void IdleFor(double Ms) { WaitUntil([] { return false; }, static_cast<DWORD>(Ms)); }

bool Checked(HWND Box) { return SendMessageW(Box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void PostTrayEvent(UINT Event) { PostMessageW(Shell.IconWindow, TrayCallback, 0, MAKELPARAM(Event, 0)); }

void ClickIcon()
{
    PostTrayEvent(WM_LBUTTONDOWN);
    PostTrayEvent(WM_LBUTTONUP);
    PostTrayEvent(NIN_SELECT);
}

// The pointer comes over the icon this long before the button goes down, as the shell reports it
// (a move), a quick but human moment.
constexpr double PointerLeadMs = 150;

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values.empty() ? -1 : Values[Values.size() / 2];
}

// The click latencies, the toggles, and idle behaviour of a running Solvane.
void MeasureSolvane(DWORD ProcessId, const std::wstring& LinuxPid, int Toggles)
{
    HWND Form = FindProcessWindow(L"TSolvaneForm", ProcessId);
    const std::vector<HWND> Boxes = ButtonsOf(Form);
    // The design's five rows first, then any the user chose.
    if (!Form || Boxes.size() < 5 || !Shell.IconWindow) {
        std::printf("error no_flyout\n");
        return;
    }
    const HWND Border = Boxes[0], Wallpaper = Boxes[1], Animation = Boxes[2];
    bool UIEffectsOn = Checked(Boxes[3]);

    std::vector<double> Flyout, Keyboard, Picture;
    // Opens the flyout the way Opening does, times it from the moment it began, and closes it
    // again with a click on the icon.
    auto TimedOpen = [&](std::vector<double>& Into, auto Opening) {
        const double Began = Opening();
        if (!PumpUntil([&] { return IsWindowVisible(Form) != FALSE; })) return false;
        Into.push_back(NowMs() - Began);
        // Shown, it paints once its queue is idle: the program's timeline records when.
        IdleFor(SettleMs);
        ClickIcon();
        PumpUntil([&] { return !IsWindowVisible(Form); });
        // A click within 200 ms of the flyout closing does not reopen it, by design.
        IdleFor(ReopenGuardMs);
        return true;
    };
    // Each timed click leaves the program time to finish the previous one (after its icon changed
    // it renews the hint and lays out the flyout); otherwise that work is timed too. Wine's
    // WaitForInputIdle answers at once after start-up, so it cannot tell.
    for (int I = 0; I < 21; ++I) {
        IdleFor(SettleMs);
        const bool Opened = TimedOpen(Flyout, [] {
            PostTrayEvent(WM_MOUSEMOVE);
            IdleFor(PointerLeadMs);
            const double Pressed = NowMs();
            ClickIcon();
            return Pressed;
        });
        // Enter on the icon, which the keyboard announces to nobody beforehand.
        if (!Opened || !TimedOpen(Keyboard, [] {
                const double Pressed = NowMs();
                PostTrayEvent(NIN_KEYSELECT);
                return Pressed;
            }))
            break;

        const int Seen = Shell.Modifications;
        const double Pressed = NowMs();
        PostMessageW(Wallpaper, BM_CLICK, 0, 0);
        if (!PumpUntil([&] { return Shell.Modifications > Seen; })) break;
        Picture.push_back(Shell.LastModified - Pressed);
    }
    Print("flyout_ms", Median(Flyout));
    Print("keyboard_flyout_ms", Median(Keyboard));
    Print("picture_ms", Median(Picture));

    // User-like toggles: the wallpaper box (its report rebuilds the icon and the header picture),
    // the animation hotkey, UI effects changed by another process (this one), and the flyout
    // opened and closed from the icon.
    const double Started = NowMs();
    int TimedOut = 0;
    auto Await = [&](auto Condition) {
        if (!PumpUntil(Condition, 5000)) ++TimedOut;
    };
    for (int I = 0; I < Toggles; ++I) {
        switch (I % 3) {
        case 0: {
            const int Seen = Shell.Modifications;
            PostMessageW(Wallpaper, BM_CLICK, 0, 0);
            Await([&] { return Shell.Modifications > Seen; });
            break;
        }
        case 1: {
            const bool Before = Checked(Animation);
            PressControlWinKey(VK_OEM_4);
            Await([&] { return Checked(Animation) != Before; });
            break;
        }
        case 2:
            // Returns once every top-level window has had the change broadcast. (Wine keeps
            // system parameters per process, so the program reads its own copy back.)
            UIEffectsOn = !UIEffectsOn;
            SystemParametersInfoW(SPI_SETUIEFFECTS, 0, reinterpret_cast<PVOID>(static_cast<UINT_PTR>(UIEffectsOn)), SPIF_SENDCHANGE);
            break;
        }
        // Now and then the user opens the flyout from the icon and closes it again.
        if (I % 50 == 49) {
            ClickIcon();
            Await([&] { return IsWindowVisible(Form) != FALSE; });
            ClickIcon();
            Await([&] { return !IsWindowVisible(Form); });
            IdleFor(ReopenGuardMs);
        }
        // The first thousand also warm up what grows once (code paths first taken, caches):
        // memory from here to the end tells whether it goes on growing.
        if (I + 1 == WarmToggles && Toggles > WarmToggles) {
            IdleFor(1000);
            PrintMemory(LinuxPid, "warm");
        }
    }
    Print("toggles", Toggles);
    Print("toggle_waits_timed_out", TimedOut);
    Print("toggle_seconds", (NowMs() - Started) / 1000.0);
    IdleFor(1000);
    PrintMemory(LinuxPid, "after");

    // Border suppression on (the start-up default): its timer wakes the program.
    const double WakeStart = WakeUps(LinuxPid);
    IdleFor(30000);
    Print("wakeups_30s_border_on", WakeUps(LinuxPid) - WakeStart);
    SendMessageW(Border, BM_CLICK, 0, 0);
    IdleFor(1000);
    const double CpuStart = CpuMs(LinuxPid), IdleWakeStart = WakeUps(LinuxPid);
    IdleFor(30000);
    Print("cpu_ms_30s_idle_border_off", CpuMs(LinuxPid) - CpuStart);
    Print("wakeups_30s_border_off", WakeUps(LinuxPid) - IdleWakeStart);
    SendMessageW(Border, BM_CLICK, 0, 0);
}

} // namespace

int wmain(int Count, wchar_t** Arguments)
{
    if (Count < 3) return 2;
    QueryPerformanceFrequency(&Frequency);
    const std::wstring Exe = Arguments[1];
    const bool Full = std::wcscmp(Arguments[2], L"full") == 0;
    const int Toggles = Count > 3 ? _wtoi(Arguments[3]) : 10000;

    WNDCLASSW Class{};
    Class.lpfnWndProc = &ShellProc;
    Class.lpszClassName = L"Shell_TrayWnd";
    RegisterClassW(&Class);
    HWND ShellWindow = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, Class.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                       nullptr, nullptr);

    std::wstring CommandLine = L"\"" + Exe + L"\"";
    STARTUPINFOW Startup{};
    Startup.cb = sizeof(Startup);
    PROCESS_INFORMATION Info{};
    const double Begin = NowMs();
    // The program's own timeline (SOLVANE_TIMELINE) is on the same clock: it starts here.
    Print("begin_ms", Begin);
    if (!CreateProcessW(Exe.c_str(), CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup, &Info)) return 3;
    const TKernelHandle Thread(Info.hThread), Process(Info.hProcess);
    // The program talks to the stand-in shell while it starts, so this thread keeps answering.
    double Idle = -1;
    PumpUntil([&] {
        if (Idle < 0 && WaitForInputIdle(Info.hProcess, 0) == 0) Idle = NowMs() - Begin;
        return Idle >= 0 && Shell.Added;
    });
    Print("startup_idle_ms", Idle);
    Print("startup_tray_ms", Shell.Added ? Shell.Added - Begin : -1);

    const std::wstring ExeName = Exe.substr(Exe.find_last_of(L"\\/") + 1);
    const std::wstring LinuxPid = LinuxProcessOf(ExeName);
    IdleFor(1000);
    PrintMemory(LinuxPid, "start");
    if (Full && FindProcessWindow(L"TSolvaneForm", Info.dwProcessId)) MeasureSolvane(Info.dwProcessId, LinuxPid, Toggles);
    if (Full && !FindProcessWindow(L"TSolvaneForm", Info.dwProcessId)) {
        const double CpuStart = CpuMs(LinuxPid), WakeStart = WakeUps(LinuxPid);
        IdleFor(30000);
        Print("cpu_ms_30s_idle_border_off", CpuMs(LinuxPid) - CpuStart);
        Print("wakeups_30s_border_off", WakeUps(LinuxPid) - WakeStart);
    }

    // Closed as Windows asks a program to close.
    if (HWND Form = FindProcessWindow(L"TSolvaneForm", Info.dwProcessId)) PostMessageW(Form, WM_CLOSE, 0, 0);
    if (HWND Bare = FindProcessWindow(L"BareTrayWindow", Info.dwProcessId)) PostMessageW(Bare, WM_CLOSE, 0, 0);
    PumpUntil([&] { return WaitForSingleObject(Info.hProcess, 0) == WAIT_OBJECT_0; }, 10000);
    TerminateProcess(Info.hProcess, 255);
    DestroyWindow(ShellWindow);
    std::fflush(stdout);
    return 0;
}
