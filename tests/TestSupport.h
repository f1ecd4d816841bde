#pragma once
// Helpers shared by the tests: bounded waits that keep the thread's messages flowing, and child
// processes that are never left running.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <ostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Core.Handles.h"

// Slow enough for the 32-bit build, which runs through an emulator on some test machines.
constexpr DWORD DefaultWaitMs = 60000;

// Dispatches this thread's messages until Condition holds or the time is up; returns Condition().
bool WaitUntil(const std::function<bool()>& Condition, DWORD TimeoutMs = DefaultWaitMs);

// Dispatches this thread's messages that are already queued, including sent ones.
void PumpMessages();

// Dispatches every message posted to this thread so far: a marker posted now arrives after them.
void FlushPostedMessages();

// A setting that the test runner gives this run in the environment, or Default without one.
std::string TestEnvironment(const char* Name, const char* Default = "");

// A file beside the test executable (the build folder), such as the program or a helper.
std::wstring BesideTestExe(const std::wstring& FileName);
std::wstring ProgramPath();

class TChildProcess {
public:
    TChildProcess() = default;
    ~TChildProcess();
    TChildProcess(TChildProcess&&) = default;
    // A process held before is ended, never left running unowned.
    TChildProcess& operator=(TChildProcess&& Other) noexcept;

    // A show command other than SW_SHOWDEFAULT goes to the child as its starter's show command.
    static TChildProcess Start(const std::wstring& Exe, const std::wstring& Arguments = L"", WORD ShowCommand = SW_SHOWDEFAULT);

    bool Started() const noexcept { return static_cast<bool>(FProcess); }
    DWORD Id() const noexcept { return FId; }
    bool Running() const noexcept;
    // Ends the process at once, as Windows does at the end of a session, and waits for it.
    void Terminate() noexcept;
    // The exit code once the process has ended within the time, else nothing.
    std::optional<DWORD> WaitForExit(DWORD TimeoutMs = DefaultWaitMs) const;

private:
    TKernelHandle FProcess;
    DWORD FId = 0;
};

// A window's text, whole.
std::wstring WindowText(HWND Window);

// The BUTTON controls (check boxes) among a window's descendants, in creation order: in the
// flyout, the design's five rows and the rows the user chose beyond them.
std::vector<HWND> ButtonsOf(HWND Window);

// This process's popup menu on the screen now, or none. A menu closed earlier may leave its window
// hidden, ahead of the open one, and a test running beside may show a menu of its own.
HWND ShownMenu();

// The first visible-or-not top-level window of a class that belongs to the given process.
HWND FindProcessWindow(const wchar_t* ClassName, DWORD ProcessId);

// The system version as a Windows 10 or 11 of the given build answers VerifyVersionInfoW: put in
// place of the program's call to make it meet another build.
template <DWORD Build>
BOOL WINAPI WindowsBuild(OSVERSIONINFOEXW* Info, DWORD TypeMask, DWORDLONG)
{
    const DWORD Have[] = {10, 0, Build};
    const DWORD Asked[] = {(TypeMask & VER_MAJORVERSION) ? Info->dwMajorVersion : 0, (TypeMask & VER_MINORVERSION) ? Info->dwMinorVersion : 0,
                           (TypeMask & VER_BUILDNUMBER) ? Info->dwBuildNumber : 0};
    if (std::lexicographical_compare(Have, Have + 3, Asked, Asked + 3)) {
        SetLastError(ERROR_OLD_WIN_VERSION);
        return FALSE;
    }
    return TRUE;
}

// Rectangles compared and printed by the test assertions.
bool operator==(const RECT& A, const RECT& B);
void PrintTo(const RECT& R, std::ostream* Out);

// What the screen shows of a window now, row by row from the top.
struct TScreenPixels {
    int Width = 0, Height = 0;
    std::vector<DWORD> Pixels; // 0x00RRGGBB
    COLORREF At(int X, int Y) const;
    // How many pixels have the colour.
    size_t Count(COLORREF Colour) const;
    bool operator==(const TScreenPixels&) const = default;
};
TScreenPixels CaptureWindow(HWND Window);

// The colour of one pixel of an icon's colour bitmap, or CLR_INVALID.
COLORREF IconPixel(HICON Icon, int X, int Y);

// Where screenshots for people go: SOLVANE_SCREENSHOTS (a Windows path), else "screenshots"
// beside the test executable.
std::wstring ScreenshotFolder();

// The program's language as its start-up chooses it: the system's, replaced by the user's
// preferred one that the program holds.
void InitializeLanguage();
// qps-ploc: the English texts accented, bracketed and longer, held by the tests of the windows.
constexpr LANGID PseudoLocale = 0x0501;
// The same two and a half times as long, held by the dialog's tests: "qps-ploc-long".
constexpr LANGID LongPseudoLocale = 0x0901;
// The language the texts are shown in, as a screenshot's name carries it: "de", "pt-BR", "zh-CN";
// "en" for a language the program does not hold.
std::wstring ShownLanguageTag();

// WCAG's relative luminance of an sRGB colour (0-255 a channel) and the contrast ratio of two.
double Luminance(double R, double G, double B);
double ContrastRatio(double L1, double L2);
double ContrastRatio(COLORREF A, COLORREF B);

// How a text reads against what it is drawn on, from the pixels of an area that shows it: the
// background is the area's commonest colour, the text the colour that stands out most from it
// among those of at least three pixels (anti-aliased edges stand out less than the text itself).
struct TTextContrast {
    COLORREF Text = CLR_INVALID, Background = CLR_INVALID;
    double Ratio = 0; // 0 when the area shows its background alone
};
TTextContrast MeasureTextContrast(const TScreenPixels& Shot, const RECT& Area);

// What a text needs to be read: 4.5:1, or 3:1 for large text (18 points, or 14 points bold) and
// for a greyed control.
double RequiredContrast(HFONT Font, bool Greyed);

// A line naming the text of Area (the whole shot when empty) and what it reads at, when that is
// less than Needed; nothing when it reads.
std::wstring TextShortFall(const std::wstring& What, const TScreenPixels& Shot, RECT Area, double Needed);

// A window's own text as it shows on the screen now: what TextShortFall says of it, with what its
// font and its greyed state ask for.
std::wstring ControlTextShortFall(const std::wstring& What, HWND Control, RECT Area = {});

// How a check box shows its caption: the columns from the first to the last of its text's pixels
// (after the glyph and the gap), the first column after the glyph, and the box's width.
struct TCaptionSpan {
    int First = -1, Last = -1, AfterGlyph = 0, Width = 0;
};
TCaptionSpan CaptionSpan(HWND Box);
// The part of a check box right of its glyph, where the caption shows, in the box's own pixels.
RECT CaptionArea(HWND Box);

// A colour scheme of the control panel: each system colour with its value.
struct TSchemeColour {
    int Element;
    COLORREF Value;
};
using TColourScheme = std::vector<TSchemeColour>;
// Windows 10's default colours, and its "High Contrast Black" and "High Contrast White" themes.
// Wine's own defaults differ (a hyperlink of 224 224 224 and grey text of 166 166 166 that nearly
// vanish on white), so whatever is judged against what a Windows user sees uses these.
const TColourScheme& Windows10Colours();
const TColourScheme& HighContrastBlackColours();
const TColourScheme& HighContrastWhiteColours();

// The system's colours set to a scheme for the life of the object, as the control panel sets
// them (every top-level window is told); the colours as they were come back afterwards.
class TSystemColours {
public:
    explicit TSystemColours(const TColourScheme& Scheme);
    ~TSystemColours();
    TSystemColours(const TSystemColours&) = delete;
    TSystemColours& operator=(const TSystemColours&) = delete;

private:
    TColourScheme FSaved;
};

// Copies what the screen shows of the window into a PNG file (folders are created); false when
// it could not be written.
bool SaveWindowScreenshot(HWND Window, const std::wstring& Path);

// The live GDI objects of this process: Wine's GetGuiResources always answers 0, so every handle
// value of the 16-bit table is asked for its object type.
int CountGdiObjects();

// Presses the modifiers (MOD_CONTROL, MOD_ALT, MOD_SHIFT, MOD_WIN) and the key together, as a user
// pressing a global hotkey; Ctrl+Win and the key, the program's design.
void PressHotKey(UINT Modifiers, WORD Key);
void PressControlWinKey(WORD Key);

// The program's settings under HKEY_CURRENT_USER\Software\Solvane as stored now: a number only
// when it is a proper REG_DWORD, the version only when it is text.
std::optional<DWORD> StoredSetting(const wchar_t* Name);
std::wstring StoredVersion();

// The program's modules started in the entry's order, and finished in reverse, for running the
// main form inside a test or measuring process.
class TProgramModules {
public:
    TProgramModules();
    ~TProgramModules();
    TProgramModules(const TProgramModules&) = delete;
    TProgramModules& operator=(const TProgramModules&) = delete;
};

// A registry key whose values cannot be written nor subkeys made for the life of the object, as
// for a user without the right; its access list is put back afterwards.
class TRefusedKeyWrites {
public:
    TRefusedKeyWrites(HKEY Root, const wchar_t* Path);
    ~TRefusedKeyWrites();
    TRefusedKeyWrites(const TRefusedKeyWrites&) = delete;
    TRefusedKeyWrites& operator=(const TRefusedKeyWrites&) = delete;
    bool Applied = false;

private:
    HKEY FKey = nullptr;
    std::vector<BYTE> FSaved;
};

// The taskbar's and the apps' shade and the transparency under HKCU ...\Themes\Personalize for
// the life of the object; the values as they were come back afterwards.
class TPersonalizeValues {
public:
    TPersonalizeValues();
    ~TPersonalizeValues();
    TPersonalizeValues(const TPersonalizeValues&) = delete;
    TPersonalizeValues& operator=(const TPersonalizeValues&) = delete;

    // Writes a value of any type and size; nothing removes it.
    static void Write(const wchar_t* Name, DWORD Type, const void* Data, DWORD Size);
    static void Write(const wchar_t* Name, DWORD Value) { Write(Name, REG_DWORD, &Value, sizeof(Value)); }
    static void Remove(const wchar_t* Name);

private:
    struct TSaved {
        bool Present = false;
        DWORD Type = REG_NONE;
        std::vector<BYTE> Data;
    };
    TSaved FSaved[3];
};

// Windows' "Text size" (Accessibility) at the given per cent for the life of the object; none
// is stored afterwards, as on a system where the user never moved the slider.
class TTextSize {
public:
    explicit TTextSize(DWORD Percent);
    ~TTextSize();
    TTextSize(const TTextSize&) = delete;
    TTextSize& operator=(const TTextSize&) = delete;
};

// Tells every top-level window of the session that a setting changed, as Windows does when the
// user changes the colours ("ImmersiveColorSet"), and waits until every window has it.
void BroadcastSettingChange(WPARAM Action, const wchar_t* Area);

// A stand-in for the shell's taskbar in this process: Wine's shell32 hands every notification-area
// record of the session to the top-most window of the class "Shell_TrayWnd", in its own flat
// layout (owner window at 0, flags at 8, icon width and height at 944, bits per pixel at 956, then
// from 960 the icon's mask and colour bits as GetBitmapBits gives them).
class TRecordingTaskbar {
public:
    struct TRecord {
        DWORD Message;
        std::vector<BYTE> Data;
        DWORD Owner; // the process whose window the record names
    };

    TRecordingTaskbar();
    ~TRecordingTaskbar();
    TRecordingTaskbar(const TRecordingTaskbar&) = delete;
    TRecordingTaskbar& operator=(const TRecordingTaskbar&) = delete;

    // The colour at the middle of the left edge of the icon of every record of the process that
    // carries one, in order. The left edge of the monitor is the picture's outline.
    static std::vector<COLORREF> IconEdges(DWORD ProcessId);
    // The NIM_ messages of the process's records, in order.
    static std::vector<DWORD> Messages(DWORD ProcessId);
    // The tips of the process's records that carry one, in order.
    static std::vector<std::wstring> Tips(DWORD ProcessId);

    static inline std::vector<TRecord> Records;

private:
    HWND FWindow = nullptr;
};

// The organisation's policies where Group Policy writes them: the machine's and the user's hive,
// 64-bit view. None are left before the scope nor after it.
class TPolicyHives {
public:
    TPolicyHives() { Clear(); }
    ~TPolicyHives() { Clear(); }
    TPolicyHives(const TPolicyHives&) = delete;
    TPolicyHives& operator=(const TPolicyHives&) = delete;

    static void Set(HKEY Hive, const wchar_t* Name, DWORD Value);
    static void Remove(HKEY Hive, const wchar_t* Name);
    static void Clear();
    // What Group Policy broadcasts to every program once it has applied a change.
    static void Announce();
};

// A stand-in taskbar like the one above, on a thread of its own, so that it answers while this
// thread is busy or waits. It can hold the next record of one kind until it is told to let go, as
// a busy Explorer does; while it holds, the records sent meanwhile are still taken. A record's
// sender waits for it all that time, as for the real shell.
class TThreadTaskbar {
public:
    TThreadTaskbar();
    ~TThreadTaskbar();
    TThreadTaskbar(const TThreadTaskbar&) = delete;
    TThreadTaskbar& operator=(const TThreadTaskbar&) = delete;

    // The next record with this NIM_ message is held until Release.
    void HoldNext(DWORD Message);
    // True once a record is held, within the time.
    bool WaitUntilHolding(DWORD TimeoutMs = DefaultWaitMs) const;
    void Release();
    // The NIM_ messages of the process's records so far, in order.
    std::vector<DWORD> Messages(DWORD ProcessId) const;

private:
    static LRESULT CALLBACK Proc(HWND Window, UINT Msg, WPARAM wParam, LPARAM lParam);
    void Take(DWORD Message, DWORD Owner);

    TKernelHandle FReady, FHolding, FReleased;
    mutable std::mutex FLock;
    std::vector<std::pair<DWORD, DWORD>> FRecords; // message, owner process
    std::optional<DWORD> FHoldNext;
    DWORD FThreadId = 0;
    std::thread FThread;
};
