/*
 * Gives the tests their common tools: waiting while messages are handled, running child processes,
 * reading windows back as screen pixels and judging their contrast, and controlling surroundings
 * such as system colours, registry values and the taskbar. Several classes work by scope: the
 * constructor changes something outside the test and the destructor undoes it, so the object has
 * to live as long as the code that relies on the change. The pixel helpers share one capture taken
 * from the screen itself, so a window must really be shown there to be measured. WaitUntil
 * dispatches messages, so window procedures of the calling thread can run inside any helper that
 * uses it.
 */
#include "TestSupport.h"

#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "Autorun.Manager.h"
#include "Core.Policies.h"
#include "Core.Language.Choice.h"
#include "Core.Language.h"
#include "Desktop.Icons.h"
#include "Desktop.Skype.h"
#include "Desktop.Theme.h"
#include "Desktop.h"
#include "Forms.Application.h"
#include "Forms.Window.h"
#include "Helpers.Images.Generator.h"
#include "Versions.Helpers.h"
#include "Versions.Info.h"

#include <objidl.h>

#include <gdiplus.h>
#include <shlobj.h>
#include <shellapi.h>

void PumpMessages()
{
    MSG Msg;
    // Empties the queue and returns without waiting for more. PeekMessageW reports WM_QUIT like
    // any other message, so a posted quit is taken out here and does not end the loop.
    while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&Msg);
        DispatchMessageW(&Msg);
    }
}

void FlushPostedMessages()
{
    // Posted messages leave a thread's queue in the order they came, so when the marker's own
    // message arrives, those posted to this thread before it have been dispatched. Paint and timer
    // messages are made on demand and are not covered by this.
    bool Arrived = false;
    TUtilityWindow Marker([&](HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
        if (Msg == WM_APP) Arrived = true;
        return DefWindowProcW(Wnd, Msg, wParam, lParam);
    });
    PostMessageW(Marker.Handle(), WM_APP, 0, 0);
    WaitUntil([&] { return Arrived; });
}

bool WaitUntil(const std::function<bool()>& Condition, DWORD TimeoutMs)
{
    const ULONGLONG Deadline = GetTickCount64() + TimeoutMs;
    while (!Condition()) {
        const ULONGLONG Now = GetTickCount64();
        // The condition is asked once more at the deadline, so a change made during the last wait
        // still counts, and a timeout of zero still gets a real answer.
        if (Now >= Deadline) return Condition();
        // Wakes for any message at once; the short cap re-checks conditions that change elsewhere.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(Deadline - Now, 10)), QS_ALLINPUT);
        // Handling the messages here is what lets a condition come true when it depends on a
        // window procedure of this thread.
        PumpMessages();
    }
    return true;
}

std::string TestEnvironment(const char* Name, const char* Default)
{
    // Paths come this way too, as long as wherever the tree was cloned makes them.
    const DWORD Size = GetEnvironmentVariableA(Name, nullptr, 0);
    // With no buffer the call returns the size including the closing null, so zero means that the
    // variable is not set.
    if (Size == 0) return Default;
    std::string Value(Size, '\0');
    // The second call returns the length without the null, which trims the string: for "abc" the
    // first call gives 4 and this one 3.
    Value.resize(GetEnvironmentVariableA(Name, Value.data(), Size));
    // A variable that is set but empty is treated like one that is not set.
    return Value.empty() ? std::string(Default) : Value;
}

std::wstring BesideTestExe(const std::wstring& FileName)
{
    std::wstring Path(MAX_PATH, L'\0');
    Path.resize(GetModuleFileNameW(nullptr, Path.data(), static_cast<DWORD>(Path.size())));
    // Adding one keeps the separator in the folder part. Were there no separator, npos + 1 would
    // wrap to 0 and the file name would stand alone.
    return Path.substr(0, Path.find_last_of(L"\\/") + 1) + FileName;
}

std::wstring ProgramPath() { return BesideTestExe(SOLVANE_EXE_NAME); }

TChildProcess::~TChildProcess() { Terminate(); }

TChildProcess& TChildProcess::operator=(TChildProcess&& Other) noexcept
{
    if (this != &Other) {
        // The program held so far is ended before its handle is replaced; otherwise it would run
        // on with nobody left to stop it. The check for self-assignment keeps a child from being
        // killed by a move onto itself.
        Terminate();
        FProcess = std::move(Other.FProcess);
        FId = std::exchange(Other.FId, 0);
    }
    return *this;
}

void TChildProcess::Terminate() noexcept
{
    // Also covers an object that never held a process, since Running is false for it.
    if (!Running()) return;
    TerminateProcess(FProcess.Get(), 255);
    // TerminateProcess only starts the ending. Waiting lets the process be gone, windows included,
    // before the next step of a test looks for them.
    WaitForSingleObject(FProcess.Get(), 10000);
}

namespace {

// Every child joins one job that ends with this process, so that a test executable that crashes
// or is killed leaves no program running to spoil the tests after it.
HANDLE ChildrenJob()
{
    // Made once, on first use, and deliberately not closed by this code: the system closes the
    // handle when this process ends, however it ends, and that closing is what kills the children.
    static const HANDLE Job = [] {
        HANDLE Created = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION Limits{};
        Limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (Created) SetInformationJobObject(Created, JobObjectExtendedLimitInformation, &Limits, sizeof(Limits));
        return Created;
    }();
    return Job;
}

} // namespace

TChildProcess TChildProcess::Start(const std::wstring& Exe, const std::wstring& Arguments, WORD ShowCommand)
{
    // The quotes keep a path with spaces in one piece: for the program a b.exe and the argument -x
    // the line reads "a b.exe" -x. It is a local string because CreateProcessW may write into the
    // buffer it gets.
    std::wstring CommandLine = L"\"" + Exe + L"\"" + (Arguments.empty() ? L"" : L" " + Arguments);
    STARTUPINFOW Startup{};
    Startup.cb = sizeof(Startup);
    // With SW_SHOWDEFAULT no show command is passed at all, and the program starts as it would by
    // itself.
    if (ShowCommand != SW_SHOWDEFAULT) {
        Startup.dwFlags = STARTF_USESHOWWINDOW;
        Startup.wShowWindow = ShowCommand;
    }
    PROCESS_INFORMATION Info{};
    TChildProcess Child;
    // Started suspended, so that it is in the job before it can start anything of its own.
    if (CreateProcessW(Exe.c_str(), CommandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &Startup, &Info)) {
        AssignProcessToJobObject(ChildrenJob(), Info.hProcess);
        ResumeThread(Info.hThread);
        CloseHandle(Info.hThread);
        // The child object owns the process handle from here on. If the start failed, it stays
        // empty: Running says false and WaitForExit gives nothing.
        Child.FProcess.Reset(Info.hProcess);
        Child.FId = Info.dwProcessId;
    }
    return Child;
}

bool TChildProcess::Running() const noexcept
{
    // Asks whether the process object is signalled instead of reading its exit code, because
    // STILL_ACTIVE is an ordinary number that a program could also exit with.
    return FProcess && WaitForSingleObject(FProcess.Get(), 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> TChildProcess::WaitForExit(DWORD TimeoutMs) const
{
    if (!FProcess) return std::nullopt;
    // Waits through the message loop, so a child that sends a message to a window of this thread
    // is answered instead of both waiting for each other.
    bool Ended = WaitUntil([this] { return !Running(); }, TimeoutMs);
    DWORD Code = 0;
    // No value means that the process still runs or that its code could not be read; a child ended
    // by Terminate gives 255.
    if (!Ended || !GetExitCodeProcess(FProcess.Get(), &Code)) return std::nullopt;
    return Code;
}

namespace {

BOOL CALLBACK CollectButton(HWND Child, LPARAM Found)
{
    // A longer class name is cut to 15 characters, which still cannot be mistaken for the six of
    // "Button".
    wchar_t Class[16] = {};
    GetClassNameW(Child, Class, 16);
    if (lstrcmpiW(Class, L"Button") == 0) reinterpret_cast<std::vector<HWND>*>(Found)->push_back(Child);
    return TRUE;
}

} // namespace

std::wstring WindowText(HWND Window)
{
    // One character more for the closing null, which the resize to the copied length then drops. A
    // window without text gives an empty string.
    std::wstring Text(static_cast<size_t>(GetWindowTextLengthW(Window)) + 1, L'\0');
    Text.resize(static_cast<size_t>(GetWindowTextW(Window, Text.data(), static_cast<int>(Text.size()))));
    return Text;
}

std::vector<HWND> ButtonsOf(HWND Window)
{
    std::vector<HWND> Buttons;
    EnumChildWindows(Window, &CollectButton, reinterpret_cast<LPARAM>(&Buttons));
    // Beyond the design's five, a box is a row only while shown: the others wait, hidden, for the
    // user to choose their switches.
    constexpr size_t DesignRows = 5;
    std::vector<HWND> Rows;
    // Reads the window's own style bit, since IsWindowVisible would also ask whether the parents
    // are shown and would find no extra rows in a hidden window. With seven buttons, the sixth
    // hidden and the seventh shown, the result holds the first five and the seventh.
    for (size_t Index = 0; Index < Buttons.size(); ++Index)
        if (Index < DesignRows || (GetWindowLongW(Buttons[Index], GWL_STYLE) & WS_VISIBLE)) Rows.push_back(Buttons[Index]);
    return Rows;
}

HWND ShownMenu()
{
    HWND Menu = nullptr;
    // Passing the last window found continues the search after it. Menus of all programs share the
    // class #32768, hence the check of process and visibility below.
    while ((Menu = FindWindowExW(nullptr, Menu, L"#32768", nullptr))) {
        DWORD Owner = 0;
        GetWindowThreadProcessId(Menu, &Owner);
        if (Owner == GetCurrentProcessId() && IsWindowVisible(Menu)) return Menu;
    }
    return nullptr;
}

// Returns the first match in the search, whether visible or not, so a caller that needs a shown
// window has to check that itself.
HWND FindProcessWindow(const wchar_t* ClassName, DWORD ProcessId)
{
    HWND Window = nullptr;
    while ((Window = FindWindowExW(nullptr, Window, ClassName, nullptr))) {
        DWORD Owner = 0;
        GetWindowThreadProcessId(Window, &Owner);
        if (Owner == ProcessId) return Window;
    }
    return nullptr;
}

// This operator and PrintTo are in the global namespace, where RECT is, so that GoogleTest's
// templates find them by argument-dependent lookup.
bool operator==(const RECT& A, const RECT& B)
{
    return A.left == B.left && A.top == B.top && A.right == B.right && A.bottom == B.bottom;
}

// GoogleTest calls this to show a rectangle in a failure message; without it the raw bytes would
// be printed.
void PrintTo(const RECT& R, std::ostream* Out)
{
    *Out << "(" << R.left << ", " << R.top << ", " << R.right << ", " << R.bottom << ")";
}

namespace {

// A window of a third process above Window's top-level window and over its rectangle: the tests
// share one display, and another test's window that opens there for a moment would be read as
// this one's pixels. The test's own process and Window's own (a program's menu over its flyout)
// are what is being looked at.
bool CoveredByAnotherProgram(HWND Window, const RECT& Rect)
{
    const HWND Root = GetAncestor(Window, GA_ROOT);
    DWORD Owner = 0;
    GetWindowThreadProcessId(Window, &Owner);
    // Walks the top-level windows from the front down and stops at Window's own, since those
    // behind it cannot cover it.
    for (HWND Above = GetTopWindow(nullptr); Above && Above != Root; Above = GetWindow(Above, GW_HWNDNEXT)) {
        DWORD AboveOwner = 0;
        GetWindowThreadProcessId(Above, &AboveOwner);
        RECT Bounds{}, Common{};
        // IntersectRect is false for rectangles that merely touch: a window that ends at x = 100
        // does not cover one that starts there.
        if (AboveOwner != Owner && AboveOwner != GetCurrentProcessId() && IsWindowVisible(Above) && GetWindowRect(Above, &Bounds) &&
            IntersectRect(&Common, &Bounds, &Rect))
            return true;
    }
    return false;
}

// A bitmap of what the screen shows of the window now; null when the window is gone.
HBITMAP CaptureWindowBitmap(HWND Window, int& Width, int& Height)
{
    RECT Rect;
    if (!GetWindowRect(Window, &Rect)) return nullptr;
    // Once the other window has gone, the window paints what it uncovered before it is read.
    if (CoveredByAnotherProgram(Window, Rect) && WaitUntil([&] { return !CoveredByAnotherProgram(Window, Rect); }, 5000))
        RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Also reached when the covering window stayed for the whole five seconds; the picture then
    // shows whatever is on the screen.
    Width = Rect.right - Rect.left, Height = Rect.bottom - Rect.top;
    HDC Screen = GetDC(nullptr);
    HDC Memory = CreateCompatibleDC(Screen);
    HBITMAP Bitmap = CreateCompatibleBitmap(Screen, Width, Height);
    HGDIOBJ Old = SelectObject(Memory, Bitmap);
    // Copies from the screen and not from the window's own DC, so a menu or popup lying over the
    // window is in the picture too.
    BitBlt(Memory, 0, 0, Width, Height, Screen, Rect.left, Rect.top, SRCCOPY);
    // The bitmap has to be out of the DC before the caller uses it, because GetDIBits requires one
    // that is not selected.
    SelectObject(Memory, Old);
    DeleteDC(Memory);
    ReleaseDC(nullptr, Screen);
    // The caller owns the bitmap and must delete it.
    return Bitmap;
}

} // namespace

TScreenPixels CaptureWindow(HWND Window)
{
    TScreenPixels Result;
    HBITMAP Bitmap = CaptureWindowBitmap(Window, Result.Width, Result.Height);
    // A window that is gone gives a result without pixels, so At must not be called on it.
    if (!Bitmap) return Result;
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    Info.bmiHeader.biWidth = Result.Width;
    // A negative height asks for the top row first, so that Y * Width + X finds a pixel with Y
    // counted from the top. At 32 bits a pixel, rows need no padding.
    Info.bmiHeader.biHeight = -Result.Height;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    Result.Pixels.resize(static_cast<size_t>(Result.Width) * Result.Height);
    HDC Screen = GetDC(nullptr);
    GetDIBits(Screen, Bitmap, 0, static_cast<UINT>(Result.Height), Result.Pixels.data(), &Info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, Screen);
    DeleteObject(Bitmap);
    // The fourth byte of a pixel carries no colour and may hold anything; clearing it lets Count
    // compare whole values.
    for (DWORD& Pixel : Result.Pixels) Pixel &= 0xFFFFFF;
    return Result;
}

COLORREF TScreenPixels::At(int X, int Y) const
{
    // Nothing is checked here: X and Y must lie inside the picture.
    const DWORD Pixel = Pixels[static_cast<size_t>(Y) * Width + X];
    // The pixel has red in its high byte and a COLORREF has it in the low one, so 0x112233 comes
    // out as 0x332211.
    return RGB(Pixel >> 16 & 0xFF, Pixel >> 8 & 0xFF, Pixel & 0xFF);
}

std::wstring ScreenshotFolder()
{
    const std::string Chosen = TestEnvironment("SOLVANE_SCREENSHOTS");
    return Chosen.empty() ? BesideTestExe(L"screenshots") : std::wstring(Chosen.begin(), Chosen.end());
}

void InitializeLanguage()
{
    TLang::InitializeModule();
    LanguageChoice::InitializeModule();
    // Wine knows no pseudo-locale to start a process in: the tests that want it ask for it.
    const std::string Wanted = TestEnvironment("SOLVANE_TEST_LANGUAGE");
    // Overrides the language after both modules have started; with other values, or none, their
    // own choice stands.
    if (Wanted == "qps-ploc") TLang::UseLanguage(PseudoLocale);
    if (Wanted == "qps-ploc-long") TLang::UseLanguage(LongPseudoLocale);
}

std::wstring ShownLanguageTag()
{
    const LANGID Language = TLang::CurrentLanguage();
    if (Language == PseudoLocale) return L"qps-ploc";
    if (Language == LongPseudoLocale) return L"qps-ploc-long";
    const std::vector<LANGID> Held = LanguageChoice::HeldLanguages(GetModuleHandleW(nullptr));
    // A language that this executable holds no resources for is reported as English.
    if (std::find(Held.begin(), Held.end(), Language) == Held.end()) return L"en";
    wchar_t Name[LOCALE_NAME_MAX_LENGTH] = {};
    if (!LCIDToLocaleName(MAKELCID(Language, SORT_DEFAULT), Name, LOCALE_NAME_MAX_LENGTH, 0)) return L"en";
    // The region only where the program's language is one region's: Brazil's Portuguese,
    // China's Chinese.
    std::wstring Tag = Name;
    // So de-DE becomes de, while pt-BR stays whole. A name without a hyphen is its own primary
    // part, as substr then takes all of it.
    const std::wstring Primary = Tag.substr(0, Tag.find(L'-'));
    return Primary == L"pt" || Primary == L"zh" ? Tag : Primary;
}

double Luminance(double R, double G, double B)
{
    // Undoes the sRGB curve for one channel from 0 to 255. The weights below add up to 1, so the
    // luminance runs from 0 for black to 1 for white.
    auto Linear = [](double C) {
        C /= 255.0;
        return C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * Linear(R) + 0.7152 * Linear(G) + 0.0722 * Linear(B);
}

double ContrastRatio(double L1, double L2) { return (std::max(L1, L2) + 0.05) / (std::min(L1, L2) + 0.05); }

double ContrastRatio(COLORREF A, COLORREF B)
{
    auto Of = [](COLORREF C) { return Luminance(GetRValue(C), GetGValue(C), GetBValue(C)); };
    return ContrastRatio(Of(A), Of(B));
}

TTextContrast MeasureTextContrast(const TScreenPixels& Shot, const RECT& Area)
{
    std::map<COLORREF, size_t> Counts;
    // The area is clipped to the picture, so a rectangle reaching beyond it is allowed; one
    // entirely outside leaves no counts and returns the default result.
    for (int Y = std::max(0L, Area.top); Y < std::min<LONG>(Shot.Height, Area.bottom); ++Y)
        for (int X = std::max(0L, Area.left); X < std::min<LONG>(Shot.Width, Area.right); ++X) ++Counts[Shot.At(X, Y)];
    TTextContrast Result;
    if (Counts.empty()) return Result;
    // The most frequent colour is taken as the background, so the area must hold more background
    // than text. In a tie the lowest colour value wins, as the map is sorted.
    Result.Background = std::max_element(Counts.begin(), Counts.end(), [](const auto& A, const auto& B) { return A.second < B.second; })->first;
    // A colour on fewer than three pixels is ignored, so a stray pixel does not pass for text.
    constexpr size_t MinimumInk = 3;
    for (const auto& [Colour, Count] : Counts) {
        const double Ratio = ContrastRatio(Colour, Result.Background);
        // The colour that stands out most is taken as the text. Smoothed edges of letters are
        // blends with the background and contrast less than the strokes.
        if (Count >= MinimumInk && Colour != Result.Background && Ratio > Result.Ratio) {
            Result.Text = Colour;
            Result.Ratio = Ratio;
        }
    }
    return Result;
}

double RequiredContrast(HFONT Font, bool Greyed)
{
    LOGFONTW Described{};
    // WM_GETFONT answers null for a control that uses the system font, and the default GUI font is
    // measured in its place.
    GetObjectW(Font ? Font : GetStockObject(DEFAULT_GUI_FONT), sizeof(Described), &Described);
    HDC Screen = GetDC(nullptr);
    // Pixels to points: a height of -24 at 96 DPI is 24 * 72 / 96 = 18 points, which counts as
    // large. The height is negative when it describes the characters without their leading, hence
    // the absolute value.
    const double Points = std::abs(Described.lfHeight) * 72.0 / GetDeviceCaps(Screen, LOGPIXELSY);
    ReleaseDC(nullptr, Screen);
    const bool Large = Points >= 18 || (Points >= 14 && Described.lfWeight >= FW_BOLD);
    return Greyed || Large ? 3.0 : 4.5;
}

std::wstring TextShortFall(const std::wstring& What, const TScreenPixels& Shot, RECT Area, double Needed)
{
    // An empty rectangle stands for the whole picture.
    if (IsRectEmpty(&Area)) Area = {0, 0, Shot.Width, Shot.Height};
    const TTextContrast Seen = MeasureTextContrast(Shot, Area);
    // An empty string means that the text is readable enough. A failure ends in a line break, so a
    // test can join several results and expect the sum to be empty.
    if (Seen.Ratio >= Needed) return {};
    wchar_t Line[160];
    swprintf(Line, std::size(Line), L" reads at %.2f:1 (needs %.1f:1): text #%02X%02X%02X on #%02X%02X%02X\n", Seen.Ratio, Needed,
             GetRValue(Seen.Text), GetGValue(Seen.Text), GetBValue(Seen.Text), GetRValue(Seen.Background), GetGValue(Seen.Background),
             GetBValue(Seen.Background));
    // The name is added outside the fixed buffer because it can be of any length.
    return L"\"" + What + L"\"" + Line;
}

std::wstring ControlTextShortFall(const std::wstring& What, HWND Control, RECT Area)
{
    // Asks the control itself for its font and state, so a disabled control is held to the lower
    // ratio. Area counts from the corner of the window, as the picture does.
    const double Needed = RequiredContrast(reinterpret_cast<HFONT>(SendMessageW(Control, WM_GETFONT, 0, 0)), !IsWindowEnabled(Control));
    return TextShortFall(What, CaptureWindow(Control), Area, Needed);
}

TCaptionSpan CaptionSpan(HWND Box)
{
    const TScreenPixels Shot = CaptureWindow(Box);
    // The top right pixel serves as the background, so neither glyph nor caption may reach it.
    const COLORREF Background = Shot.At(Shot.Width - 1, 0);
    auto Inked = [&](int X) {
        for (int Y = 0; Y < Shot.Height; ++Y) {
            const COLORREF C = Shot.At(X, Y);
            // Ink is a summed difference of more than 90 over the three channels. On white, a grey
            // of 230 differs by 75 and is background, while one of 220 differs by 105 and is ink.
            if (std::abs(GetRValue(C) - GetRValue(Background)) + std::abs(GetGValue(C) - GetGValue(Background)) +
                    std::abs(GetBValue(C) - GetBValue(Background)) > 90)
                return true;
        }
        return false;
    };
    TCaptionSpan Span{-1, -1, 0, Shot.Width};
    // Walks the columns once from left to right, taking the glyph as one unbroken run of inked
    // columns. With a glyph in columns 2 to 14 and a caption in 20 to 90, AfterGlyph is 15, First
    // 20 and Last 90.
    int X = 0;
    while (X < Shot.Width && !Inked(X)) ++X; // before the glyph
    while (X < Shot.Width && Inked(X)) ++X;  // the glyph
    Span.AfterGlyph = X;
    while (X < Shot.Width && !Inked(X)) ++X; // the gap
    Span.First = X < Shot.Width ? X : -1;
    // Goes on to the right edge instead of stopping at a blank column, because the spaces between
    // letters and words are blank too.
    for (; X < Shot.Width; ++X)
        if (Inked(X)) Span.Last = X;
    return Span;
}

RECT CaptionArea(HWND Box)
{
    const TCaptionSpan Span = CaptionSpan(Box);
    RECT Whole{};
    GetClientRect(Box, &Whole);
    // Starts after the glyph so that its colours do not enter a contrast measured over this area.
    return {Span.AfterGlyph, 0, Span.Width, Whole.bottom};
}

const TColourScheme& Windows10Colours()
{
    static const TColourScheme Scheme{
        {COLOR_WINDOW, RGB(255, 255, 255)},    {COLOR_WINDOWTEXT, RGB(0, 0, 0)},        {COLOR_HOTLIGHT, RGB(0, 102, 204)},
        {COLOR_GRAYTEXT, RGB(109, 109, 109)},  {COLOR_MENU, RGB(240, 240, 240)},        {COLOR_MENUTEXT, RGB(0, 0, 0)},
        {COLOR_HIGHLIGHT, RGB(0, 120, 215)},   {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)}, {COLOR_MENUHILIGHT, RGB(0, 120, 215)},
        {COLOR_BTNFACE, RGB(240, 240, 240)},   {COLOR_BTNTEXT, RGB(0, 0, 0)},           {COLOR_3DSHADOW, RGB(160, 160, 160)},
        {COLOR_3DHILIGHT, RGB(255, 255, 255)}, {COLOR_3DDKSHADOW, RGB(105, 105, 105)},  {COLOR_3DLIGHT, RGB(227, 227, 227)}};
    return Scheme;
}

const TColourScheme& HighContrastBlackColours()
{
    static const TColourScheme Scheme{
        {COLOR_WINDOW, RGB(0, 0, 0)},          {COLOR_WINDOWTEXT, RGB(255, 255, 255)},  {COLOR_HOTLIGHT, RGB(255, 255, 0)},
        {COLOR_GRAYTEXT, RGB(63, 242, 63)},    {COLOR_MENU, RGB(0, 0, 0)},              {COLOR_MENUTEXT, RGB(255, 255, 255)},
        {COLOR_HIGHLIGHT, RGB(26, 235, 255)},  {COLOR_HIGHLIGHTTEXT, RGB(0, 0, 0)},     {COLOR_MENUHILIGHT, RGB(26, 235, 255)},
        {COLOR_BTNFACE, RGB(0, 0, 0)},         {COLOR_BTNTEXT, RGB(255, 255, 255)},     {COLOR_3DSHADOW, RGB(255, 255, 255)},
        {COLOR_3DHILIGHT, RGB(255, 255, 255)}, {COLOR_3DDKSHADOW, RGB(255, 255, 255)},  {COLOR_3DLIGHT, RGB(255, 255, 255)}};
    return Scheme;
}

const TColourScheme& HighContrastWhiteColours()
{
    static const TColourScheme Scheme{
        {COLOR_WINDOW, RGB(255, 255, 255)}, {COLOR_WINDOWTEXT, RGB(0, 0, 0)},        {COLOR_HOTLIGHT, RGB(0, 0, 159)},
        {COLOR_GRAYTEXT, RGB(96, 0, 0)},    {COLOR_MENU, RGB(255, 255, 255)},        {COLOR_MENUTEXT, RGB(0, 0, 0)},
        {COLOR_HIGHLIGHT, RGB(55, 0, 110)}, {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)}, {COLOR_MENUHILIGHT, RGB(55, 0, 110)},
        {COLOR_BTNFACE, RGB(255, 255, 255)}, {COLOR_BTNTEXT, RGB(0, 0, 0)},          {COLOR_3DSHADOW, RGB(0, 0, 0)},
        {COLOR_3DHILIGHT, RGB(0, 0, 0)},    {COLOR_3DDKSHADOW, RGB(0, 0, 0)},        {COLOR_3DLIGHT, RGB(0, 0, 0)}};
    return Scheme;
}

namespace {

void SetScheme(const TColourScheme& Scheme)
{
    std::vector<int> Elements;
    std::vector<COLORREF> Values;
    // SetSysColors takes elements and colours as two arrays matched by index, so both are filled
    // in step. One call for all of them changes the colours together.
    for (const TSchemeColour& Colour : Scheme) {
        Elements.push_back(Colour.Element);
        Values.push_back(Colour.Value);
    }
    SetSysColors(static_cast<int>(Elements.size()), Elements.data(), Values.data());
}

} // namespace

TSystemColours::TSystemColours(const TColourScheme& Scheme)
{
    // The present colours must be read before the scheme is set, or the destructor would put the
    // new ones back. Just the elements that the scheme names are saved and restored.
    for (const TSchemeColour& Colour : Scheme) FSaved.push_back({Colour.Element, GetSysColor(Colour.Element)});
    SetScheme(Scheme);
}

TSystemColours::~TSystemColours() { SetScheme(FSaved); }

size_t TScreenPixels::Count(COLORREF Colour) const
{
    // Brings the colour into the order of the stored pixels once, instead of turning each pixel
    // round: RGB(1, 2, 3) is searched for as 0x010203.
    const DWORD Wanted = static_cast<DWORD>(GetRValue(Colour)) << 16 | GetGValue(Colour) << 8 | GetBValue(Colour);
    return static_cast<size_t>(std::count(Pixels.begin(), Pixels.end(), Wanted));
}

COLORREF IconPixel(HICON Icon, int X, int Y)
{
    ICONINFO Info{};
    if (!GetIconInfo(Icon, &Info)) return CLR_INVALID;
    HDC DC = CreateCompatibleDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, Info.hbmColor);
    const COLORREF Pixel = GetPixel(DC, X, Y);
    // A bitmap cannot be deleted while it is selected. GetIconInfo made both bitmaps as copies for
    // the caller, so both have to be deleted or each call would leak them.
    SelectObject(DC, Old);
    DeleteDC(DC);
    DeleteObject(Info.hbmColor);
    DeleteObject(Info.hbmMask);
    return Pixel;
}

bool SaveWindowScreenshot(HWND Window, const std::wstring& Path)
{
    int Width = 0, Height = 0;
    HBITMAP Bitmap = CaptureWindowBitmap(Window, Width, Height);
    if (!Bitmap) return false;

    // Makes the missing folders on the way as well. The result is not looked at, since a folder
    // that exists already is reported as an error; if there really is none, the saving fails.
    SHCreateDirectoryExW(nullptr, Path.substr(0, Path.find_last_of(L'\\')).c_str(), nullptr);
    Gdiplus::GdiplusStartupInput Input;
    ULONG_PTR Token = 0;
    bool Saved = false;
    // Starts GDI+ under a token of its own, so a screenshot works whether or not the program's
    // modules are running.
    if (Gdiplus::GdiplusStartup(&Token, &Input, nullptr) == Gdiplus::Ok) {
        Gdiplus::GpBitmap* Image = nullptr;
        if (Gdiplus::DllExports::GdipCreateBitmapFromHBITMAP(Bitmap, nullptr, &Image) == Gdiplus::Ok) {
            // The PNG encoder's class identifier.
            const CLSID Png{0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
            Saved = Gdiplus::DllExports::GdipSaveImageToFile(Image, Path.c_str(), &Png, nullptr) == Gdiplus::Ok;
            // The image must go before GDI+ is shut down, and the bitmap it was made from is
            // deleted after it.
            Gdiplus::DllExports::GdipDisposeImage(Image);
        }
        Gdiplus::GdiplusShutdown(Token);
    }
    DeleteObject(Bitmap);
    return Saved;
}

int CountGdiObjects()
{
    int Count = 0;
    // Tries each 16-bit value as a handle and counts those that GetObjectType knows. The sum
    // includes whatever existed beforehand, so the difference between two counts is what tells of
    // objects left behind.
    for (UINT_PTR Handle = 1; Handle <= 0xFFFF; ++Handle)
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(Handle)) != 0) ++Count;
    return Count;
}

void PressHotKey(UINT Modifiers, WORD Key)
{
    std::vector<WORD> Keys;
    const std::pair<UINT, WORD> Held[] = {{MOD_CONTROL, VK_CONTROL}, {MOD_ALT, VK_MENU}, {MOD_SHIFT, VK_SHIFT}, {MOD_WIN, VK_LWIN}};
    for (const auto& [Modifier, Down] : Held)
        if (Modifiers & Modifier) Keys.push_back(Down);
    Keys.push_back(Key);
    // Filled from both ends, so keys are released in the reverse order of pressing. Control, Win
    // and A make six entries: Control, Win and A down, then A, Win and Control up.
    std::vector<INPUT> Inputs(Keys.size() * 2);
    for (size_t I = 0; I < Keys.size(); ++I) {
        Inputs[I].type = Inputs[Inputs.size() - 1 - I].type = INPUT_KEYBOARD;
        Inputs[I].ki.wVk = Inputs[Inputs.size() - 1 - I].ki.wVk = Keys[I];
        Inputs[Inputs.size() - 1 - I].ki.dwFlags = KEYEVENTF_KEYUP;
    }
    // Sent in one call so that no other input can come between the keys.
    SendInput(static_cast<UINT>(Inputs.size()), Inputs.data(), sizeof(INPUT));
}

void PressControlWinKey(WORD Key) { PressHotKey(MOD_CONTROL | MOD_WIN, Key); }

namespace {

constexpr const wchar_t* SettingsKey = L"Software\\Solvane";

} // namespace

std::optional<DWORD> StoredSetting(const wchar_t* Name)
{
    // Only a proper 32-bit number: four bytes of REG_DWORD.
    DWORD Value = 0, Size = sizeof(Value), Type = REG_NONE;
    // Any type is accepted here, so that the type can be checked below. Data longer than four
    // bytes does not fit, and the call fails.
    if (RegGetValueW(HKEY_CURRENT_USER, SettingsKey, Name, RRF_RT_ANY, &Type, &Value, &Size) != ERROR_SUCCESS) return std::nullopt;
    if (Type != REG_DWORD || Size != sizeof(Value)) return std::nullopt;
    return Value;
}

std::wstring StoredVersion()
{
    wchar_t Value[64] = {};
    DWORD Size = sizeof(Value);
    // Stands for a value that is missing, is not a string or does not fit into 64 characters with
    // its closing null.
    if (RegGetValueW(HKEY_CURRENT_USER, SettingsKey, L"Version", RRF_RT_REG_SZ, nullptr, Value, &Size) != ERROR_SUCCESS) return L"<none>";
    return Value;
}

TProgramModules::TProgramModules()
{
    // Starts the modules in a fixed order, and the destructor ends those that have a counterpart
    // there in reverse. A module added here belongs at the mirrored place below.
    TApplication::InitializeModule();
    Images::StartupGdiplus();
    Versions::InitializeVersionHelpers();
    Versions::InitializeVersionInfo();
    InitializeLanguage();
    TAutorunModule::InitializeModule();
    TSolvane::Initialize();
    TSystemTheme::InitializeModule();
    TIconHelper::InitializeModule();
}

TProgramModules::~TProgramModules()
{
    TSystemTheme::FinalizeModule();
    TSkypeBorder::Finalize();
    TSolvane::Finalize();
    TAutorunModule::FinalizeModule();
    Versions::FinalizeVersionInfo();
    Images::ShutdownGdiplus();
    TApplication::FinalizeModule();
}

namespace {

constexpr const wchar_t* PersonalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
// The position of a name is also its place in FSaved, in the constructor and the destructor alike,
// so the two arrays must keep the same length.
constexpr const wchar_t* PersonalizeNames[] = {L"SystemUsesLightTheme", L"AppsUseLightTheme", L"EnableTransparency"};

} // namespace

TPersonalizeValues::TPersonalizeValues()
{
    for (size_t N = 0; N < std::size(PersonalizeNames); ++N) {
        DWORD Size = 0;
        TSaved& Saved = FSaved[N];
        // Asks for the size first and reads the data below. RRF_NOEXPAND keeps a string with
        // environment variables as it was written, so it can be put back unchanged.
        if (RegGetValueW(HKEY_CURRENT_USER, PersonalizeKey, PersonalizeNames[N], RRF_RT_ANY | RRF_NOEXPAND, &Saved.Type, nullptr, &Size) !=
            ERROR_SUCCESS)
            continue;
        Saved.Data.resize(Size);
        Saved.Present = RegGetValueW(HKEY_CURRENT_USER, PersonalizeKey, PersonalizeNames[N], RRF_RT_ANY | RRF_NOEXPAND, &Saved.Type,
                                     Saved.Data.data(), &Size) == ERROR_SUCCESS;
        // The size given by the first call may be larger than the data, as it can allow for a
        // closing null; the second call tells the real one.
        Saved.Data.resize(Size);
    }
}

TPersonalizeValues::~TPersonalizeValues()
{
    for (size_t N = 0; N < std::size(PersonalizeNames); ++N) {
        if (FSaved[N].Present)
            Write(PersonalizeNames[N], FSaved[N].Type, FSaved[N].Data.data(), static_cast<DWORD>(FSaved[N].Data.size()));
        else
            Remove(PersonalizeNames[N]);
    }
}

void TPersonalizeValues::Write(const wchar_t* Name, DWORD Type, const void* Data, DWORD Size)
{
    // EXPECT and not ASSERT, so a failed write is reported and the destructor still goes on to the
    // remaining values.
    EXPECT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, PersonalizeKey, Name, Type, Data, Size), ERROR_SUCCESS);
}

void TPersonalizeValues::Remove(const wchar_t* Name) { RegDeleteKeyValueW(HKEY_CURRENT_USER, PersonalizeKey, Name); }

void BroadcastSettingChange(WPARAM Action, const wchar_t* Area)
{
    DWORD_PTR Result = 0;
    // Returns after the top-level windows have handled the message or used up their time, so a
    // program that reacts at once has done so by then. A hung window is skipped instead of holding
    // up the test.
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, Action, reinterpret_cast<LPARAM>(Area), SMTO_ABORTIFHUNG, 10000, &Result);
}

namespace {

DWORD RecordField(const std::vector<BYTE>& Data, size_t Offset)
{
    DWORD Value = 0;
    // Copied bytewise because the offset need not be aligned for a DWORD. The caller has to make
    // sure that four bytes follow it.
    std::memcpy(&Value, Data.data() + Offset, sizeof(Value));
    return Value;
}

// The process of the record's owner window, asked while the window still exists.
DWORD RecordOwner(const std::vector<BYTE>& Data)
{
    DWORD Owner = 0;
    // The record carries the window as 32 bits, which are enough for a handle in a 64-bit process
    // too; it is widened without a sign. A record that is too short has owner 0.
    if (Data.size() >= 4) GetWindowThreadProcessId(reinterpret_cast<HWND>(static_cast<ULONG_PTR>(RecordField(Data, 0))), &Owner);
    return Owner;
}

LRESULT CALLBACK RecordingTaskbarProc(HWND Window, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (Msg != WM_COPYDATA) return DefWindowProcW(Window, Msg, wParam, lParam);
    const auto* Copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const auto* Bytes = static_cast<const BYTE*>(Copy->lpData);
    // The sender's data is valid only during this call, so it is copied.
    std::vector<BYTE> Data(Bytes, Bytes + Copy->cbData);
    const DWORD Owner = RecordOwner(Data);
    TRecordingTaskbar::Records.push_back({static_cast<DWORD>(Copy->dwData), std::move(Data), Owner});
    // Tells the sender that the record was accepted.
    return TRUE;
}

} // namespace

TRecordingTaskbar::TRecordingTaskbar()
{
    WNDCLASSW Class{};
    Class.lpfnWndProc = &RecordingTaskbarProc;
    Class.hInstance = GetModuleHandleW(nullptr);
    // Shell_NotifyIconW looks for the taskbar by this class name, and so its records come here.
    Class.lpszClassName = L"Shell_TrayWnd";
    RegisterClassW(&Class);
    // The window is not shown; it only has to be found. Being topmost puts it ahead of ordinary
    // windows in the search.
    FWindow = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"Shell_TrayWnd", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    // The records are shared by all instances, so a new one starts by dropping those of the last.
    // They arrive while the creating thread handles messages.
    Records.clear();
}

TRecordingTaskbar::~TRecordingTaskbar()
{
    // A class cannot be unregistered while a window of it exists.
    DestroyWindow(FWindow);
    UnregisterClassW(L"Shell_TrayWnd", GetModuleHandleW(nullptr));
}

std::vector<DWORD> TRecordingTaskbar::Messages(DWORD ProcessId)
{
    std::vector<DWORD> Result;
    for (const TRecord& Record : Records)
        if (Record.Owner == ProcessId) Result.push_back(Record.Message);
    return Result;
}

std::vector<std::wstring> TRecordingTaskbar::Tips(DWORD ProcessId)
{
    // The record's tip: 128 characters after the window, identifier, flags and message.
    constexpr size_t TipAt = 16, TipLength = 128;
    std::vector<std::wstring> Result;
    for (const TRecord& Record : Records) {
        const std::vector<BYTE>& D = Record.Data;
        // The tip counts only when the record's flags at offset 8 say that it is set. The record
        // must also hold 16 + 128 * 2 = 272 bytes before the tip is read.
        if (Record.Owner != ProcessId || D.size() < TipAt + TipLength * 2 || !(RecordField(D, 8) & NIF_TIP)) continue;
        std::wstring Tip(reinterpret_cast<const wchar_t*>(D.data() + TipAt), TipLength);
        Result.push_back(Tip.substr(0, Tip.find(L'\0')));
    }
    return Result;
}

std::vector<COLORREF> TRecordingTaskbar::IconEdges(DWORD ProcessId)
{
    std::vector<COLORREF> Edges;
    for (const TRecord& Record : Records) {
        const std::vector<BYTE>& D = Record.Data;
        if (D.size() < 960 || !(RecordField(D, 8) & NIF_ICON)) continue;
        const DWORD Width = RecordField(D, 944), Height = RecordField(D, 948), Bits = RecordField(D, 956);
        // The mask comes before the colours, one bit a pixel, with rows rounded up to 16 bits. An
        // icon of 16 by 16 has a mask of 2 * 16 = 32 bytes and colour rows of 64.
        const size_t Mask = (Width + 15) / 16 * 2 * Height, Row = static_cast<size_t>(Width) * 4;
        // The first pixel of the middle row, at the icon's left edge: for 16 by 16 it is at 960 +
        // 32 + 64 * 8 = 1504.
        const size_t At = 960 + Mask + Row * (Height / 2);
        if (Record.Owner != ProcessId || Bits != 32 || D.size() < At + 4) continue;
        // The colour bytes are stored as blue, green, red.
        Edges.push_back(RGB(D[At + 2], D[At + 1], D[At]));
    }
    return Edges;
}

TRefusedKeyWrites::TRefusedKeyWrites(HKEY Root, const wchar_t* Path)
{
    // Rights are checked when a key is opened, so this handle can still restore the permissions
    // later. For the same reason a handle opened before the denial keeps its right to write.
    RegCreateKeyExW(Root, Path, 0, nullptr, 0, READ_CONTROL | WRITE_DAC, nullptr, &FKey, nullptr);
    DWORD Size = 0;
    // The first call fails for lack of a buffer but tells the size needed.
    RegGetKeySecurity(FKey, DACL_SECURITY_INFORMATION, nullptr, &Size);
    FSaved.resize(Size);
    RegGetKeySecurity(FKey, DACL_SECURITY_INFORMATION, FSaved.data(), &Size);
    PSECURITY_DESCRIPTOR Deny = nullptr;
    // KEY_SET_VALUE and KEY_CREATE_SUB_KEY denied to everyone, everything else allowed.
    ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(D;;0x6;;;WD)(A;;KA;;;WD)", SDDL_REVISION_1, &Deny, nullptr);
    // Applied tells the test whether the denial was set, so it need not rely on it blindly.
    Applied = FKey && RegSetKeySecurity(FKey, DACL_SECURITY_INFORMATION, Deny) == ERROR_SUCCESS;
    LocalFree(Deny);
}

TRefusedKeyWrites::~TRefusedKeyWrites()
{
    RegSetKeySecurity(FKey, DACL_SECURITY_INFORMATION, FSaved.data());
    RegCloseKey(FKey);
}

TTextSize::TTextSize(DWORD Percent)
{
    // Only the registry value changes; no window is told of it from here.
    RegSetKeyValueW(HKEY_CURRENT_USER, TSystemTheme::AccessibilityKey, L"TextScaleFactor", REG_DWORD, &Percent, sizeof(Percent));
}

TTextSize::~TTextSize() { RegDeleteKeyValueW(HKEY_CURRENT_USER, TSystemTheme::AccessibilityKey, L"TextScaleFactor"); }

TThreadTaskbar::TThreadTaskbar()
    : FReady(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      FHolding(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      FReleased(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    // The taskbar gets a thread and a message loop of its own, so it answers while the test's
    // thread is blocked. The events exist before the thread starts, since it uses them.
    FThread = std::thread([this] {
        WNDCLASSW Class{};
        Class.lpfnWndProc = &Proc;
        Class.hInstance = GetModuleHandleW(nullptr);
        Class.lpszClassName = L"Shell_TrayWnd";
        RegisterClassW(&Class);
        HWND Window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"Shell_TrayWnd", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
        // Messages sent while the window was being created found no object here, and Proc passed
        // them to the default handling.
        SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        FThreadId = GetCurrentThreadId();
        // Set last, after the window is linked and the thread's identifier stored, so both are
        // ready when the constructor returns.
        SetEvent(FReady.Get());
        MSG Msg;
        while (GetMessageW(&Msg, nullptr, 0, 0) > 0) DispatchMessageW(&Msg);
        // A window can be destroyed only by the thread that created it.
        DestroyWindow(Window);
        UnregisterClassW(L"Shell_TrayWnd", GetModuleHandleW(nullptr));
    });
    WaitForSingleObject(FReady.Get(), DefaultWaitMs);
}

TThreadTaskbar::~TThreadTaskbar()
{
    // A record still held would keep the thread from reaching its loop and the quit message, so it
    // is let go first. The join then makes sure that the thread no longer uses this object when
    // its members go.
    Release();
    PostThreadMessageW(FThreadId, WM_QUIT, 0, 0);
    FThread.join();
}

void TThreadTaskbar::HoldNext(DWORD Message)
{
    const std::lock_guard<std::mutex> Guard(FLock);
    // Clears what an earlier hold left behind, so neither WaitUntilHolding nor the next hold ends
    // at once. Call this before causing the message.
    ResetEvent(FHolding.Get());
    ResetEvent(FReleased.Get());
    FHoldNext = Message;
}

bool TThreadTaskbar::WaitUntilHolding(DWORD TimeoutMs) const { return WaitForSingleObject(FHolding.Get(), TimeoutMs) == WAIT_OBJECT_0; }

// The event stays set until the next HoldNext, so a release that comes before the awaited record
// lets it pass without a wait.
void TThreadTaskbar::Release() { SetEvent(FReleased.Get()); }

std::vector<DWORD> TThreadTaskbar::Messages(DWORD ProcessId) const
{
    const std::lock_guard<std::mutex> Guard(FLock);
    std::vector<DWORD> Result;
    for (const auto& [Message, Owner] : FRecords)
        if (Owner == ProcessId) Result.push_back(Message);
    return Result;
}

LRESULT CALLBACK TThreadTaskbar::Proc(HWND Window, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    auto* Self = reinterpret_cast<TThreadTaskbar*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
    if (Msg != WM_COPYDATA || !Self) return DefWindowProcW(Window, Msg, wParam, lParam);
    const auto* Copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const auto* Bytes = static_cast<const BYTE*>(Copy->lpData);
    // Returns to the sender only when Take is done, which is how holding a record blocks the
    // program that sent it.
    Self->Take(static_cast<DWORD>(Copy->dwData), RecordOwner(std::vector<BYTE>(Bytes, Bytes + Copy->cbData)));
    return TRUE;
}

// A held record keeps its sender waiting; records sent meanwhile, from any thread, are taken in
// the wait, as a shell busy with one call still answers the others.
void TThreadTaskbar::Take(DWORD Message, DWORD Owner)
{
    {
        // The lock is dropped before the wait. Otherwise Messages would block, and a record taken
        // during the wait would lock the same mutex twice on this thread.
        const std::lock_guard<std::mutex> Guard(FLock);
        FRecords.emplace_back(Message, Owner);
        if (FHoldNext != Message) return;
        // One record is held for each HoldNext; the same message arriving during the wait passes
        // straight through.
        FHoldNext.reset();
    }
    SetEvent(FHolding.Get());
    HANDLE Released = FReleased.Get();
    const DWORD Start = GetTickCount();
    // Goes on only while sent messages keep arriving: the release event or the timeout ends it, so
    // a forgotten Release cannot hold the sender for good. The unsigned difference stays right
    // when the tick count wraps.
    while (GetTickCount() - Start < DefaultWaitMs &&
           MsgWaitForMultipleObjects(1, &Released, FALSE, DefaultWaitMs - (GetTickCount() - Start), QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        MSG Msg;
        // Peeking is enough to have waiting sent messages delivered to Proc. Nothing posted is
        // removed, so a quit message stays for the thread's main loop.
        PeekMessageW(&Msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

void TPolicyHives::Set(HKEY Hive, const wchar_t* Name, DWORD Value)
{
    TRegKey Key;
    // The 64-bit view is named so that tests of either width reach the same key. A failed ASSERT
    // leaves this function but not the test that called it.
    ASSERT_EQ(RegCreateKeyExW(Hive, Policies::Key, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, Key.Receive(), nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(Key.Get(), Name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&Value), sizeof(Value)), ERROR_SUCCESS);
}

void TPolicyHives::Remove(HKEY Hive, const wchar_t* Name)
{
    TRegKey Key;
    if (RegOpenKeyExW(Hive, Policies::Key, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, Key.Receive()) == ERROR_SUCCESS) RegDeleteValueW(Key.Get(), Name);
}

void TPolicyHives::Clear()
{
    // Deletes the key with its values; a hive without the key is no matter, as the result is not
    // looked at.
    for (HKEY Hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) RegDeleteKeyExW(Hive, Policies::Key, KEY_WOW64_64KEY, 0);
}

void TPolicyHives::Announce()
{
    // The other methods change the registry alone, so a running program is told by this broadcast,
    // sent after them.
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(Policies::ChangeArea), SMTO_ABORTIFHUNG, 10000, nullptr);
}
