#include "Forms.Application.h"

#include <windows.h>
#include <objbase.h>

#include <optional>
#include <vector>

#include "Core.Handles.h"
#include "Core.Timeline.h"
#include "Forms.Forms.h"

namespace {

struct TApplicationState {
    bool ComInitialized = false;
    std::wstring Title;
    bool ShowMainForm = true;
    bool MainFormOnTaskBar = false;
    std::vector<std::unique_ptr<TForm>> Forms;
    bool Terminated = false;
    bool Reporting = false;
    std::wstring LastReport;
    DWORD LastReportClosed = 0;
};

TApplicationState& State()
{
    static TApplicationState Instance;
    return Instance;
}

std::wstring Widen(const char* Text)
{
    int Length = MultiByteToWideChar(CP_UTF8, 0, Text, -1, nullptr, 0);
    std::wstring Result(Length > 0 ? static_cast<size_t>(Length) : 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, Text, -1, Result.data(), Length);
    Result.resize(Result.size() - 1);
    return Result;
}

} // namespace

// A single-threaded COM apartment: what the program's COM calls need (the shell, Task Scheduler,
// accessibility, image streams). Nothing here uses what OLE adds on top (drag and drop, the
// clipboard, in-place activation), whose start-up is the costlier part.
void TApplication::InitializeModule() noexcept
{
    State().ComInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
}

void TApplication::DestroyForms() noexcept
{
    // Forms go in reverse order of creation, the main form last.
    auto& Forms = State().Forms;
    while (!Forms.empty()) Forms.pop_back();
}

void TApplication::FinalizeModule() noexcept
{
    DestroyForms();
    if (State().ComInitialized) CoUninitialize();
    State().ComInitialized = false;
}

void TApplication::SetTitle(const std::wstring& Value) { State().Title = Value; }

void TApplication::SetShowMainForm(bool Value) noexcept { State().ShowMainForm = Value; }

bool TApplication::MainFormOnTaskBar() noexcept { return State().MainFormOnTaskBar; }

void TApplication::SetMainFormOnTaskBar(bool Value) noexcept { State().MainFormOnTaskBar = Value; }

TForm* TApplication::MainForm() noexcept
{
    auto& Forms = State().Forms;
    return Forms.empty() ? nullptr : Forms.front().get();
}

void TApplication::AdoptForm(std::unique_ptr<TForm> Form) { State().Forms.push_back(std::move(Form)); }

int TApplication::Run() noexcept
{
    State().Terminated = false;
    if (TForm* Form = MainForm(); Form && State().ShowMainForm) Form->Show();
    MSG Msg;
    bool Idle = false;
    for (;;) {
        if (!Idle && !PeekMessageW(&Msg, nullptr, 0, 0, PM_NOREMOVE)) {
            Idle = true;
            Timeline::Mark("idle");
        }
        if (GetMessageW(&Msg, nullptr, 0, 0) <= 0) break;
        DispatchOne(Msg);
    }
    return static_cast<int>(Msg.wParam);
}

void TApplication::DispatchOne(MSG& Msg) noexcept
{
    if (TForm::PreviewKey(Msg)) return;
    // Tab, arrows and Space work among the controls of a form as in a dialog; Escape stays a
    // key for the form, which a dialog would turn into a Cancel command.
    HWND Root = GetAncestor(Msg.hwnd, GA_ROOT);
    const bool Escape = Msg.message == WM_KEYDOWN && Msg.wParam == VK_ESCAPE;
    if (Root && Root != Msg.hwnd && !Escape && IsDialogMessageW(Root, &Msg)) return;
    TranslateMessage(&Msg);
    DispatchMessageW(&Msg);
}

bool TApplication::WaitProcessingMessages(HANDLE Object) noexcept
{
    std::optional<WPARAM> Quit;
    for (;;) {
        const DWORD Wait = Quit ? WaitForSingleObject(Object, INFINITE)
                                : MsgWaitForMultipleObjectsEx(1, &Object, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (Wait != WAIT_OBJECT_0 + 1) {
            if (Quit) PostQuitMessage(static_cast<int>(*Quit));
            return Wait == WAIT_OBJECT_0;
        }
        MSG Msg;
        while (!Quit && PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) {
            if (Msg.message == WM_QUIT)
                Quit = Msg.wParam;
            else
                DispatchOne(Msg);
        }
    }
}

void TApplication::Terminate() noexcept
{
    State().Terminated = true;
    EndMenu();
    PostQuitMessage(0);
}

bool TApplication::Terminated() noexcept { return State().Terminated; }

void TApplication::DiscardPosted(HWND Wnd, UINT Msg) noexcept
{
    MSG Waiting;
    while (PeekMessageW(&Waiting, Wnd, Msg, Msg, PM_REMOVE)) {
        if (Waiting.message == Msg) continue;
        // PeekMessage returns a pending quit whatever the filter, and only once nothing that the
        // filter asks for is left: it goes back for the loop, and the queue holds no more Msg.
        if (Waiting.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(Waiting.wParam));
            return;
        }
        DispatchOne(Waiting);
    }
}

void TApplication::ShowError(const std::wstring& Text) noexcept
{
    ApplicationMessageBoxCall(nullptr, Text.c_str(), State().Title.c_str(), MB_OK | MB_ICONSTOP);
}

void TApplication::ShowException(const std::exception& Error) noexcept
{
    try {
        ShowError(Widen(Error.what()));
    } catch (...) {
        ApplicationMessageBoxCall(nullptr, L"Out of memory", nullptr, MB_OK | MB_ICONSTOP);
    }
}

namespace {

std::wstring CurrentErrorText()
{
    try {
        throw;
    } catch (const std::exception& Error) {
        return Widen(Error.what());
    } catch (...) {
        return L"Unknown error";
    }
}

} // namespace

void TApplication::HandleException() noexcept
{
    TApplicationState& S = State();
    // The box runs a message loop of its own, where the next failing message would land.
    if (S.Reporting) return;
    try {
        const std::wstring Text = CurrentErrorText();
        if (Text == S.LastReport && GetTickCount() - S.LastReportClosed < RepeatQuietMs) return;
        {
            const TFlagScope Reporting(S.Reporting);
            ApplicationMessageBoxCall(nullptr, Text.c_str(), S.Title.c_str(), MB_OK | MB_ICONSTOP);
        }
        S.LastReport = Text;
        S.LastReportClosed = GetTickCount();
    } catch (...) {
        // Nothing more can be told when even the report fails.
    }
}
