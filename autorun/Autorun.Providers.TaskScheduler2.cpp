/*
 * Keeps the autostart entry as logon tasks in the scheduler's root folder. Registering, finding
 * and deleting each open their own connection, so no state is shared between calls. Failed COM
 * calls become exceptions through Check: the loops over tasks catch them for each task, and
 * FalseOnFailure turns the rest into a plain false for the manager. Registering builds the task
 * name from the options' name plus suffixes, and finding and deleting recognise tasks by that name
 * inside the task's name, then by their triggers and, for finding, by the path.
 */
#include "Autorun.Providers.TaskScheduler2.h"

#include "Helpers.Services.h"
#include "Helpers.Wts.h"
#include "TaskSchd.h"
#include "Versions.Helpers.h"

using TaskSchd::Check;

namespace {

// The returned owner is used as a temporary, as in Str(X).Get(): it lives to the end of the full
// expression, so the BSTR stays valid for the whole call and is freed after it.
TBStr Str(const std::wstring& Text)
{
    TBStr Result(SysAllocStringLen(Text.data(), static_cast<UINT>(Text.size())));
    // SysAllocStringLen gives null only when memory runs out; Check throws here, so callers never
    // pass on a null string by mistake.
    if (!Result) Check(E_OUTOFMEMORY);
    return Result;
}

// A null BSTR stands for an empty string by COM convention, so it must not reach the wstring
// constructor.
std::wstring Text(const TBStr& Value) { return Value ? std::wstring(Value.Get(), SysStringLen(Value.Get())) : std::wstring(); }

// Holds no resource, so it can be passed as a temporary without VariantClear.
VARIANT NullVariant() noexcept
{
    VARIANT Value;
    VariantInit(&Value);
    Value.vt = VT_NULL;
    return Value;
}

// The collection of registered tasks takes its index as a VARIANT, unlike those of actions and
// triggers, which take a plain LONG.
VARIANT IndexVariant(LONG Index) noexcept
{
    VARIANT Value;
    VariantInit(&Value);
    Value.vt = VT_I4;
    Value.lVal = Index;
    return Value;
}

// The compiler cannot check the cast to void**: Id must be the identifier of TInterface, or the
// pointer is used with the wrong vtable.
template <class TInterface>
TComPtr<TInterface> Query(IUnknown* Object, REFIID Id)
{
    TComPtr<TInterface> Result;
    Check(Object->QueryInterface(Id, reinterpret_cast<void**>(Result.Receive())));
    return Result;
}

// Keeps the service and the folder together for one operation; members are released in reverse
// order, the folder before the service.
struct TConnection {
    TComPtr<ITaskService> Service;
    TComPtr<ITaskFolder> Root;
};

// The local service as the current user, and its root folder, where every task of the program lives.
TConnection Connect()
{
    TConnection Result{CoTaskScheduler::Create(L""), {}};
    // The service must be connected before any folder can be asked of it.
    Check(Result.Service.Get()->Connect(NullVariant(), NullVariant(), NullVariant(), NullVariant()));
    Check(Result.Service.Get()->GetFolder(Str(L"\\").Get(), Result.Root.Receive()));
    return Result;
}

// A path as the program's own entries and older ones hold it, made comparable.
std::wstring NormalisedPath(const std::wstring& Path)
{
    std::wstring Result = Path;
    if (Result.size() >= 2 && Result.front() == L'"' && Result.back() == L'"') {
        Result = Result.substr(1, Result.size() - 2);
        // Undoes the doubling of QuotedPath. The search goes on behind the quote that was kept, so
        // it is not paired a second time: four quotes in a row become two, not one.
        for (size_t At = Result.find(L"\"\""); At != std::wstring::npos; At = Result.find(L"\"\"", At + 1)) Result.erase(At, 1);
    }
    return ExpandUNCFileName(Result);
}

// The counterpart of NormalisedPath: C:\My App\a.exe is stored in quotes, so its space does not
// split it, and a quote within the path is doubled.
std::wstring QuotedPath(const std::wstring& Path)
{
    std::wstring Result = L"\"";
    for (wchar_t C : ExpandUNCFileName(Path)) {
        if (C == L'"') Result += L'"';
        Result += C;
    }
    return Result + L'"';
}

// The part of DOMAIN\user after the last backslash.
std::wstring UserPart(const std::wstring& UserId)
{
    const size_t Slash = UserId.rfind(L'\\');
    // An id without a backslash is taken whole: HOME\ann and ann both give ann.
    return Slash == std::wstring::npos ? UserId : UserId.substr(Slash + 1);
}

TComPtr<ITaskDefinition> DefinitionOf(IRegisteredTask* Task)
{
    TComPtr<ITaskDefinition> Definition;
    Check(Task->get_Definition(Definition.Receive()));
    return Definition;
}

// The definition is fetched anew on each call and released at the end of the statement; the
// collection stays alive through its own reference.
TComPtr<IActionCollection> ActionsOf(IRegisteredTask* Task)
{
    TComPtr<IActionCollection> Actions;
    Check(DefinitionOf(Task).Get()->get_Actions(Actions.Receive()));
    return Actions;
}

TComPtr<ITriggerCollection> TriggersOf(IRegisteredTask* Task)
{
    TComPtr<ITriggerCollection> Triggers;
    Check(DefinitionOf(Task).Get()->get_Triggers(Triggers.Receive()));
    return Triggers;
}

// An action that is no exec action, or whose path cannot be read, starts no program.
bool ActionStarts(IRegisteredTask* Task, LONG Index, const std::wstring& FileName)
{
    TComPtr<IAction> Action;
    Check(ActionsOf(Task).Get()->get_Item(Index, Action.Receive()));
    TComPtr<IExecAction> Exec;
    // Answers false instead of throwing, so that a later action of the same task can still match;
    // a throw would make FindTask pass over the whole task.
    if (FAILED(Action.Get()->QueryInterface(TaskSchd::IID_IExecAction, reinterpret_cast<void**>(Exec.Receive())))) return false;
    TBStr Path;
    if (FAILED(Exec.Get()->get_Path(Path.Receive()))) return false;
    return SameIgnoringAsciiCase(NormalisedPath(Text(Path)), NormalisedPath(FileName));
}

// A logon trigger for any user, or for a user id ending in the session's user name (with case).
bool TriggerStartsFor(IRegisteredTask* Task, LONG Index, const std::wstring& UserName)
{
    TComPtr<ITrigger> Trigger;
    Check(TriggersOf(Task).Get()->get_Item(Index, Trigger.Receive()));
    TASK_TRIGGER_TYPE2 Type{};
    if (FAILED(Trigger.Get()->get_Type(&Type)) || Type != TASK_TRIGGER_LOGON) return false;
    TComPtr<ILogonTrigger> Logon;
    if (FAILED(Trigger.Get()->QueryInterface(TaskSchd::IID_ILogonTrigger, reinterpret_cast<void**>(Logon.Receive())))) return false;
    TBStr UserId;
    if (FAILED(Logon.Get()->get_UserId(UserId.Receive()))) return false;
    const std::wstring Id = Text(UserId);
    // For the session user ann, the ids ann and HOME\ann count, but Ann does not.
    return Id.empty() || UserPart(Id) == UserName;
}

TComPtr<IRegisteredTask> ItemOf(IRegisteredTaskCollection* Tasks, LONG Index)
{
    TComPtr<IRegisteredTask> Task;
    Check(Tasks->get_Item(IndexVariant(Index), Task.Receive()));
    return Task;
}

std::wstring NameOf(IRegisteredTask* Task)
{
    TBStr Name;
    Check(Task->get_Name(Name.Receive()));
    return Text(Name);
}

// Hidden tasks are not listed (flags 0).
TComPtr<IRegisteredTaskCollection> VisibleTasks(ITaskFolder* Root)
{
    TComPtr<IRegisteredTaskCollection> Tasks;
    Check(Root->GetTasks(0, Tasks.Receive()));
    return Tasks;
}

// The program's tasks carry its name; an empty name is in every task's name and so matches none,
// or removal would take every other program's logon tasks with it.
bool NameMatches(const std::wstring& TaskName, const std::wstring& Name)
{
    // A search within the name finds the suffixed forms RegisterTask makes: App is found in "App
    // Ann Administrator".
    return !Name.empty() && TaskName.find(Name) != std::wstring::npos;
}

LONG CountOf(IRegisteredTaskCollection* Tasks)
{
    LONG Count = 0;
    Check(Tasks->get_Count(&Count));
    return Count;
}

} // namespace

// The enumerators up to apIdleThreadIdle are handed to the scheduler as their own numbers, so
// reordering them changes the registered priority; those after it become 4.
int TTaskScheduler2Provider::GetTaskPriority(TAutorunPriority Priority) noexcept
{
    return Priority <= apIdleThreadIdle ? static_cast<int>(Priority) : 4;
}

// Needs one matching action and one matching logon trigger, and each loop stops at its first
// match. A null task is nobody's, which DeleteTasks relies on for a task that is gone.
bool TTaskScheduler2Provider::IsOwnTask(IRegisteredTask* Task, const TAutorunOptions& Options, bool IgnorePath)
{
    const std::wstring UserName = Helpers::GetCurrentSessionUserName();
    if (!Task) return false;

    // Removal ignores the path, so tasks pointing to an earlier place of the program are
    // recognised too.
    bool PathOk = IgnorePath;
    if (!IgnorePath) {
        LONG Count = 0;
        Check(ActionsOf(Task).Get()->get_Count(&Count));
        // Task Scheduler collections count from 1.
        for (LONG Index = 1; Index <= Count && !PathOk; ++Index) PathOk = ActionStarts(Task, Index, Options.FileName);
    }

    bool UserOk = false;
    LONG Count = 0;
    Check(TriggersOf(Task).Get()->get_Count(&Count));
    for (LONG Index = 1; Index <= Count && !UserOk; ++Index) UserOk = TriggerStartsFor(Task, Index, UserName);
    return PathOk && UserOk;
}

// Fills a definition that exists only in memory until RegisterTaskDefinition, so a Check that
// throws earlier leaves no half-made task behind.
bool TTaskScheduler2Provider::RegisterTask(const TAutorunOptions& Options)
{
    const std::wstring UserName = Helpers::GetCurrentSessionUserName();
    const std::wstring UserId = Helpers::GetCurrentSessionDomainName() + L"\\" + UserName;
    std::wstring TaskName = Options.Name;
    const TConnection Connection = Connect();

    TComPtr<ITaskDefinition> Definition;
    Check(Connection.Service.Get()->NewTask(0, Definition.Receive()));

    TComPtr<IRegistrationInfo> Info;
    Check(Definition.Get()->get_RegistrationInfo(Info.Receive()));
    Check(Info.Get()->put_Description(Str(Options.Description).Get()));
    Check(Info.Get()->put_Author(Str(Options.Author).Get()));

    TComPtr<IActionCollection> Actions;
    Check(Definition.Get()->get_Actions(Actions.Receive()));
    TComPtr<IAction> Action;
    Check(Actions.Get()->Create(TASK_ACTION_EXEC, Action.Receive()));
    // Create returns the general action interface; the path can be set only through the exec one.
    const auto Exec = Query<IExecAction>(Action.Get(), TaskSchd::IID_IExecAction);
    Check(Exec.Get()->put_Path(Str(QuotedPath(Options.FileName)).Get()));

    TComPtr<ITriggerCollection> Triggers;
    Check(Definition.Get()->get_Triggers(Triggers.Receive()));
    TComPtr<ITrigger> Trigger;
    Check(Triggers.Get()->Create(TASK_TRIGGER_LOGON, Trigger.Receive()));
    const auto Logon = Query<ILogonTrigger>(Trigger.Get(), TaskSchd::IID_ILogonTrigger);
    // Durations are in ISO 8601 form: PT3S waits three seconds after logon, PT1M below is one
    // minute.
    Check(Logon.Get()->put_Delay(Str(L"PT3S").Get()));
    if (Options.AllUser) {
        Check(Logon.Get()->put_UserId(Str(L"").Get()));
    } else {
        Check(Logon.Get()->put_UserId(Str(UserId).Get()));
        // The user's name keeps the tasks of two users apart in the shared root folder: App
        // becomes "App Ann".
        TaskName += L" " + UserName;
    }

    TComPtr<ITaskSettings> Settings;
    Check(Definition.Get()->get_Settings(Settings.Receive()));
    // Interval and count work only as a pair, so a count of zero or less leaves both unset.
    if (Options.RestartCount > 0) {
        Check(Settings.Get()->put_RestartInterval(Str(L"PT1M").Get()));
        Check(Settings.Get()->put_RestartCount(Options.RestartCount));
    }
    Check(Settings.Get()->put_MultipleInstances(TASK_INSTANCES_IGNORE_NEW));
    // By default the scheduler does not start a task on battery power and stops it when the mains
    // go; both are turned off for a program meant to stay running.
    Check(Settings.Get()->put_StopIfGoingOnBatteries(VARIANT_FALSE));
    Check(Settings.Get()->put_DisallowStartIfOnBatteries(VARIANT_FALSE));
    // A zero duration means no limit; the scheduler's default would end the program after three
    // days.
    Check(Settings.Get()->put_ExecutionTimeLimit(Str(L"PT0M").Get()));
    // Real-time priority is kept for tasks that run with the highest privileges.
    const int Priority = GetTaskPriority(Options.Priority);
    // A mapped priority of 0 is lowered to 2 without the highest run level; other values pass
    // unchanged.
    Check(Settings.Get()->put_Priority(Priority == 0 && !Options.HighestRunLevel ? 2 : Priority));

    TComPtr<IPrincipal> Principal;
    Check(Definition.Get()->get_Principal(Principal.Receive()));
    Check(Principal.Get()->put_UserId(Str(UserId).Get()));
    if (Options.HighestRunLevel) {
        TaskName += L" Administrator";
        Check(Principal.Get()->put_RunLevel(TASK_RUNLEVEL_HIGHEST));
    }

    TComPtr<IRegisteredTask> Registered;
    // Replaces a task of the same name. The interactive token uses the user's existing logon, so
    // no password is passed. A refusal throws and reaches the manager as false.
    Check(Connection.Root.Get()->RegisterTaskDefinition(Str(TaskName).Get(), Definition.Get(), TASK_CREATE_OR_UPDATE, NullVariant(),
                                                         NullVariant(), TASK_LOGON_INTERACTIVE_TOKEN, NullVariant(),
                                                         Registered.Receive()));
    return static_cast<bool>(Registered);
}

bool TTaskScheduler2Provider::FindTask(const TAutorunOptions& Options)
{
    const TConnection Connection = Connect();
    const auto Tasks = VisibleTasks(Connection.Root.Get());
    const LONG Count = CountOf(Tasks.Get());
    for (LONG Index = 1; Index <= Count; ++Index) {
        try {
            // The name is tested first, so definitions are read only for tasks that may be the
            // program's.
            if (!NameMatches(NameOf(ItemOf(Tasks.Get(), Index).Get()), Options.Name)) continue;
            if (IsOwnTask(ItemOf(Tasks.Get(), Index).Get(), Options, false)) return true;
        } catch (const TaskSchd::ETaskSchedulerError&) {
            // An item that cannot be examined is passed over.
        }
    }
    return false;
}

// Every task of the name with a logon trigger for this user or anyone goes, wherever it points.
// One task that stays makes the whole removal fail, so that the manager repeats it elevated.
bool TTaskScheduler2Provider::DeleteTasks(const TAutorunOptions& Options)
{
    const TConnection Connection = Connect();
    ITaskFolder* Root = Connection.Root.Get();
    const auto Tasks = VisibleTasks(Root);
    const LONG Count = CountOf(Tasks.Get());
    bool Result = true;
    for (LONG Index = 1; Index <= Count; ++Index) {
        std::wstring Name;
        // A task that cannot be examined is skipped without spoiling the result, while a failure
        // in the second block, once the task is known to match, does spoil it.
        try {
            Name = NameOf(ItemOf(Tasks.Get(), Index).Get());
            if (!NameMatches(Name, Options.Name) || !IsOwnTask(ItemOf(Tasks.Get(), Index).Get(), Options, true)) continue;
        } catch (const TaskSchd::ETaskSchedulerError&) {
            continue;
        }
        try {
            const TBStr TaskName = Str(Name);
            Check(Root->DeleteTask(TaskName.Get(), 0));
            // A lookup that fails means the task is gone.
            TComPtr<IRegisteredTask> Left;
            if (FAILED(Root->GetTask(TaskName.Get(), Left.Receive()))) Left.Reset();
            // The outcome is judged by looking again: a null task gives false here and keeps
            // Result, a matching one still present clears it.
            Result = !IsOwnTask(Left.Get(), Options, true) && Result;
        } catch (const TaskSchd::ETaskSchedulerError&) {
            Result = false;
        }
    }
    return Result;
}

bool TTaskScheduler2Provider::Autorun(const TAutorunOptions& Options)
{
    return HasNames(Options) && FalseOnFailure([&] { return RegisterTask(Options); });
}

// HasNames is not asked: removal does not use FileName, and an empty Name matches no task.
bool TTaskScheduler2Provider::DeleteAutorun(const TAutorunOptions& Options)
{
    return FalseOnFailure([&] { return DeleteTasks(Options); });
}

bool TTaskScheduler2Provider::IsAutorun(const TAutorunOptions& Options)
{
    return HasNames(Options) && FalseOnFailure([&] { return FindTask(Options); });
}

bool TTaskScheduler2Provider::IsAvalible()
{
    // The version is tested first, as the 2.0 interfaces exist only from Vista on; a failed
    // service query counts as unavailable, and the manager then skips this provider.
    return Versions::IsWindowsVistaOrGreater() && FalseOnFailure([] { return Helpers::IsServiceRunning(L"", L"Schedule"); });
}
