// Program entry: module start-up in dependency order, the single-instance guard, the main form
// and the message loop. Modules finish in reverse order, also when start-up stops half way.
#include <windows.h>

#include <exception>

#include "Autorun.Manager.h"
#include "Core.Instance.h"
#include "Core.Language.Choice.h"
#include "Core.Language.h"
#include "Core.Session.h"
#include "Core.Startup.Tasks.h"
#include "Core.Startup.h"
#include "Core.Timeline.h"
#include "Desktop.Icons.h"
#include "Desktop.Skype.h"
#include "Desktop.Theme.h"
#include "Desktop.h"
#include "Forms.Application.h"
#include "Forms.Forms.h"
#include "Helpers.Images.Generator.h"
#include "Main.Script.h"
#include "MainUnit.h"
#include "Versions.Helpers.h"
#include "Versions.Info.h"

namespace {

constexpr int ExitSecondInstance = 3;
// Outside the documented codes, so that a crash at start-up is not read as a task result.
constexpr int ExitUnhandledError = 217;

class TModuleScope {
public:
    TModuleScope(void (*Initialize)(), void (*Finalize)()) : FFinalize(Finalize)
    {
        if (Initialize) Initialize();
    }
    ~TModuleScope()
    {
        if (FFinalize) FFinalize();
    }
    TModuleScope(const TModuleScope&) = delete;
    TModuleScope& operator=(const TModuleScope&) = delete;

private:
    void (*FFinalize)();
};

// Brings the running instance's window forward; our own process ends either way.
void ActivateFirstInstance() noexcept
{
    if (HWND Window = FindWindowW(L"TSolvaneForm", nullptr)) {
        ShowWindowAsync(Window, SW_SHOW);
        SetForegroundWindow(Window);
    }
}

int RunEntry()
{
    // A task run of the elevated copy ends here: no window, no single-instance guard.
    if (const std::optional<DWORD> TaskCode = RunCommandLineTasks(CommandLineParameters())) return static_cast<int>(*TaskCode);
    // So does a script's switch: handed to the running copy, or changed here when none runs.
    if (const std::optional<DWORD> SwitchCode = Script::RunSwitchCommand(CommandLineParameters())) return static_cast<int>(*SwitchCode);

    TMutexLocker::Init(L"SolvaneMutex", false);
    TMutexLocker::Lock();
    // A running copy that is closing hands the guard over once it has gone.
    const bool TookOver = TMutexLocker::AlreadyExists() && Instance::IsClosing(FindWindowW(L"TSolvaneForm", nullptr)) &&
                          Instance::TakeOver(TMutexLocker::MutexHandle());
    // When the name is taken by an object of another kind (another program's event, say) there is
    // no guard at all; the running instance is then known by its window.
    if (!TookOver && (TMutexLocker::AlreadyExists() || (!TMutexLocker::MutexLocked() && FindWindowW(L"TSolvaneForm", nullptr)))) {
        ActivateFirstInstance();
        TMutexLocker::Unlock();
        return ExitSecondInstance;
    }

    // An installer that closes the program for an upgrade starts the new copy again.
    Session::RegisterForRestart();
    TApplication::SetShowMainForm(false);
    TApplication::SetTitle(TLang::GetString(1));
    TApplication::SetMainFormOnTaskBar(true);
    TControl::SetChildWindowsWait(true);
    TApplication::CreateForm<TSolvaneForm>();
    TControl::SetChildWindowsWait(false);
    Timeline::Mark("main form made");
    TApplication::Run();
    // A copy started from now on waits for this one's end instead of ending itself.
    if (TForm* Form = TApplication::MainForm()) Instance::MarkClosing(Form->Handle());
    // The main form writes its settings as it goes, reading modules that end after the entry.
    TApplication::DestroyForms();

    TMutexLocker::Unlock();
    return 0;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    try {
        TModuleScope Marks(&Timeline::Start, &Timeline::Finish);
        TModuleScope Application(&TApplication::InitializeModule, &TApplication::FinalizeModule);
        Timeline::Mark("COM");
        TModuleScope Gdiplus(&Images::StartupGdiplus, &Images::ShutdownGdiplus);
        Timeline::Mark("GDI+");
        TModuleScope VersionHelpers(&Versions::InitializeVersionHelpers, nullptr);
        TModuleScope VersionInfo(&Versions::InitializeVersionInfo, &Versions::FinalizeVersionInfo);
        Timeline::Mark("version resource");
        TModuleScope Language(&TLang::InitializeModule, nullptr);
        TModuleScope LanguageChoice(&LanguageChoice::InitializeModule, nullptr);
        TModuleScope Autorun(&TAutorunModule::InitializeModule, &TAutorunModule::FinalizeModule);
        TModuleScope Desktop(&TSolvane::Initialize, &TSolvane::Finalize);
        TModuleScope SkypeBorder(nullptr, &TSkypeBorder::Finalize);
        TModuleScope Theme(&TSystemTheme::InitializeModule, &TSystemTheme::FinalizeModule);
        Timeline::Mark("language, autorun, desktop and theme modules");
        TModuleScope Icons(&TIconHelper::InitializeModule, nullptr);
        return RunEntry();
    } catch (const std::exception& Error) {
        TApplication::ShowException(Error);
        return ExitUnhandledError;
    }
}
