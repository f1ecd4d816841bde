/*
 * Turns command-line switches into autostart changes and an exit code. RunCommandLineTasks
 * registers the providers with the shared AutorunManager, sets its options and hands each
 * parameter to TTasks::Perform, which passes over texts it does not know. CallExit travels by
 * reference through these calls and decides whether the caller gets a code at all.
 */
#include "Core.Startup.Tasks.h"

#include <shellapi.h>

#include <algorithm>

#include "Autorun.Manager.h"
#include "Autorun.Providers.Registry.h"
#include "Autorun.Providers.TaskScheduler2.h"

DWORD TTasks::Perform(const std::wstring& Task, bool& CallExit)
{
    // Exact and case-sensitive: the same letters in another case are no switch.
    if (Task == TaskNames[0]) return PerformAutorun(CallExit);
    if (Task == TaskNames[1]) return PerformDeleteAutorun(CallExit);
    return 0;
}

DWORD TTasks::PerformAutorun(bool& CallExit)
{
    const bool Done = AutorunManager->Autorun();
    // Set after a failure too, so that the caller gets code 1 rather than no code.
    CallExit = true;
    return Done ? 0 : 1;
}

DWORD TTasks::PerformDeleteAutorun(bool& CallExit)
{
    const bool Done = AutorunManager->DeleteAutorun();
    CallExit = true;
    return Done ? 0 : 2;
}

std::optional<DWORD> RunCommandLineTasks(const std::vector<std::wstring>& Parameters)
{
    AutorunManager->AddProvider(std::make_shared<TRegistryProvider>(), true, true);
    AutorunManager->AddProvider(std::make_shared<TTaskScheduler2Provider>(), false, false);
    // Looked for before the tasks run, so the switch counts wherever it stands among the
    // parameters.
    if (std::find(Parameters.begin(), Parameters.end(), CurrentUserSwitch) != Parameters.end()) AutorunManager->Options().OwnRootOnly = true;
    bool CallExit = false;
    DWORD Code = 0;
    // The codes are joined as bits: 1 and 2 give 3 when both tasks fail.
    for (const std::wstring& Parameter : Parameters) Code |= TTasks::Perform(Parameter, CallExit);
    return CallExit ? std::optional<DWORD>(Code) : std::nullopt;
}

std::vector<std::wstring> CommandLineParameters()
{
    int Count = 0;
    LPWSTR* Arguments = CommandLineToArgvW(GetCommandLineW(), &Count);
    std::vector<std::wstring> Parameters;
    // Index 0 is the program's path. When the split fails, Arguments is null and the list stays
    // empty.
    for (int I = 1; Arguments && I < Count; ++I) Parameters.emplace_back(Arguments[I]);
    LocalFree(Arguments);
    return Parameters;
}
