// The stand-in Task Scheduler (TestTaskScheduler.h) as an in-process COM server, for a program
// that a test does not run in its own process: the installed copy that a package's removal
// starts. Registered for the Task Scheduler's class, it is what that program's CoCreateInstanceEx
// gives. Its root folder lives in the file that SOLVANE_STAND_IN_TASKS names, one task per line:
// name, the exec action's path and the logon trigger's user id, separated by tabs. The file is
// read when the first service is made and written back when the DLL is unloaded.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TaskSchd.h"
#include "../TestTaskScheduler.h"

namespace {

std::wstring TasksFile()
{
    wchar_t Path[MAX_PATH] = {};
    return GetEnvironmentVariableW(L"SOLVANE_STAND_IN_TASKS", Path, MAX_PATH) ? Path : L"";
}

bool Loaded = false;

void LoadTasks()
{
    if (Loaded) return;
    Loaded = true;
    std::wifstream File{std::filesystem::path(TasksFile())};
    std::wstring Line;
    while (std::getline(File, Line)) {
        const size_t First = Line.find(L'\t'), Second = Line.find(L'\t', First + 1);
        if (First == std::wstring::npos || Second == std::wstring::npos) continue;
        StandIn::Scheduler().AddTask(Line.substr(0, First), {{0, Line.substr(First + 1, Second - First - 1)}}, {{9, Line.substr(Second + 1)}});
    }
}

void SaveTasks()
{
    if (!Loaded) return;
    std::wofstream File(std::filesystem::path(TasksFile()), std::ios::trunc);
    for (const StandIn::TTask& Task : StandIn::Scheduler().Tasks) {
        const auto& Definition = *Task.Definition;
        File << Task.Name << L'\t' << (Definition.Actions.empty() ? L"" : Definition.Actions[0].Path) << L'\t'
             << (Definition.Triggers.empty() ? L"" : Definition.Triggers[0].UserId) << L'\n';
    }
}

class TFactory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Id, void** Out) override
    {
        if (!Out) return E_POINTER;
        *Out = IsEqualIID(Id, IID_IUnknown) || IsEqualIID(Id, IID_IClassFactory) ? this : nullptr;
        return *Out ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* Outer, REFIID Id, void** Out) override
    {
        if (Outer) return CLASS_E_NOAGGREGATION;
        LoadTasks();
        IUnknown* Service = StandIn::NewService();
        const HRESULT Result = Service->QueryInterface(Id, Out);
        Service->Release();
        return Result;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

TFactory Factory;

} // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID Class, REFIID Id, void** Out)
{
    if (!IsEqualCLSID(Class, TaskSchd::CLSID_TaskScheduler)) return CLASS_E_CLASSNOTAVAILABLE;
    return Factory.QueryInterface(Id, Out);
}

// Kept loaded until the process ends, so that the tasks are written back once, at the end.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_FALSE; }

BOOL WINAPI DllMain(HINSTANCE, DWORD Reason, void*)
{
    if (Reason == DLL_PROCESS_DETACH) SaveTasks();
    return TRUE;
}
