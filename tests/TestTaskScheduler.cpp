/*
 * Plays the Windows Task Scheduler in memory, so that a test can run COM code against tasks it set
 * up itself and read back what was asked. Install puts a creation function in the place of
 * CoCreateInstanceEx; from the service it hands out, a client reaches the root folder, then tasks,
 * definitions, triggers and actions, each a small COM object made on request. These objects share
 * one global scheduler, which holds the tasks, the log of calls and the failures to inject, while
 * objects of the same definition share its data through a shared_ptr. A call is logged first, then
 * checked against the failures, and only then takes effect. Install must come before the code
 * under test creates the service, and Remove puts the real function back.
 */
#include "TestTaskScheduler.h"

#include <algorithm>
#include <new>
#include <utility>

#include "TaskSchd.h"

namespace StandIn {

namespace {

// The one state behind the objects below: they log to it, look up their failures in it and count
// themselves in it. Tests reach it through Scheduler().
TScheduler TheScheduler;

// A null text is written as "" like an empty one, since COM treats a null BSTR as an empty string;
// the log can't tell the two apart.
std::wstring Quoted(const wchar_t* Text) { return L"\"" + std::wstring(Text ? Text : L"") + L"\""; }

// VARIANT_TRUE is -1, not 1, so whatever isn't zero counts as true.
std::wstring Flag(VARIANT_BOOL Value) { return Value ? L"true" : L"false"; }

// Keeps the type visible in the log, so that a test can tell an empty variant from a null one or
// from an empty string: VT_I4 with 3 gives "I4 3", VT_BSTR gives the quoted text, and VT_BOOL,
// which has no case here, gives "type 11".
std::wstring VariantText(const VARIANT& Value)
{
    switch (Value.vt) {
    case VT_EMPTY: return L"empty";
    case VT_NULL: return L"null";
    case VT_I4: return L"I4 " + std::to_wstring(Value.lVal);
    case VT_BSTR: return Quoted(Value.bstrVal);
    default: return L"type " + std::to_wstring(Value.vt);
    }
}

// Joins the texts from left to right with ", " between them. The separator depends on what is
// already in Result, so a first text that is empty would get none after it; Quoted gives at least
// its two quotation marks and VariantText at least a word.
template <class... TTexts>
std::wstring Arguments(const TTexts&... Texts)
{
    std::wstring Result;
    ((Result += (Result.empty() ? L"" : L", ") + std::wstring(Texts)), ...);
    return Result;
}

// Hands out a fresh BSTR that the caller must free with SysFreeString. The length is passed along,
// so the text isn't cut at a null character inside it.
HRESULT Give(const std::wstring& Text, BSTR* Out)
{
    if (!Out) return E_POINTER;
    *Out = SysAllocStringLen(Text.data(), static_cast<UINT>(Text.size()));
    return S_OK;
}

// Passes on the reference the object was constructed with, so there is no AddRef here: the
// caller's one Release destroys it.
template <class TInterface, class TObjectType>
HRESULT Give(TObjectType* Object, TInterface** Out)
{
    if (!Out) {
        // Nobody else holds the new object, so without this Release it would leak and LiveObjects
        // would stay one too high.
        Object->Release();
        return E_POINTER;
    }
    *Out = Object;
    return S_OK;
}

// One live object of the stand-in: answers IUnknown, IDispatch and its own interfaces, writes
// down each call as "Interface[label].Method(arguments)" and fails it when a failure matches.
template <class TInterface>
class TObject : public TInterface {
public:
    // LiveObjects rises here and falls in the destructor, so a count that doesn't come back to its
    // earlier value shows a reference the client failed to release.
    TObject(const wchar_t* Name, std::wstring Label) : FName(Name), FLabel(std::move(Label)) { ++TheScheduler.LiveObjects; }
    // Virtual because Release deletes through this base: otherwise the derived objects' shared_ptr
    // and task members wouldn't be destroyed.
    virtual ~TObject() { --TheScheduler.LiveObjects; }

    // Queries aren't logged and can't be made to fail through Failures. An object's own interface
    // is granted only if its class overrides Answers; the others are handed out as typed pointers
    // and need no query.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Id, void** Out) override
    {
        if (!Out) return E_POINTER;
        if (IsEqualIID(Id, IID_IUnknown) || IsEqualIID(Id, IID_IDispatch) || Answers(Id)) {
            *Out = static_cast<TInterface*>(this);
            this->AddRef();
            return S_OK;
        }
        *Out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++FReferences; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is copied first because the member no longer exists after the delete. It is a
        // plain number, so an object's references must not be changed from two threads at once.
        const ULONG Left = --FReferences;
        if (Left == 0) delete this;
        return Left;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return Unused(L"GetTypeInfoCount"); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return Unused(L"GetTypeInfo"); }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return Unused(L"GetIDsOfNames"); }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return Unused(L"Invoke");
    }

protected:
    // Asked by QueryInterface for ids other than IUnknown and IDispatch. An override may look at
    // the object's data, as actions and triggers do with their type.
    virtual bool Answers(REFIID) { return false; }

    // Logs the call and decides its fate. With the label "Demo", the method put_Path and the
    // argument "a.exe" in quotes, the record is IExecAction[Demo].put_Path("a.exe"); without a
    // label the brackets are left out, and without arguments the parentheses.
    HRESULT Call(const std::wstring& Method, const std::wstring& Args = L"")
    {
        std::wstring Record = FName + (FLabel.empty() ? L"" : L"[" + FLabel + L"]") + L"." + Method;
        if (!Args.empty()) Record += L"(" + Args + L")";
        // Logged before the failures are looked at, so a call that is made to fail still shows in
        // the log.
        TheScheduler.Calls.push_back(Record);
        for (const TFailure& Failure : TheScheduler.Failures) {
            // The pattern may stand anywhere in the record, arguments included: "put_Path" hits
            // that method on any action, while adding the argument narrows it to one value. The
            // first failure that matches decides, so their order counts.
            if (Record.find(Failure.Pattern) == std::wstring::npos) continue;
            // Lets a test see how its client copes with running out of memory in the middle of a
            // call. The exception leaves the COM method before the method has changed anything.
            if (Failure.Throws) throw std::bad_alloc();
            return Failure.Status;
        }
        return S_OK;
    }
    // The comma drops the status from Call, so the answer is E_NOTIMPL even when a failure
    // matches; one that throws still throws. The word "unexpected" comes after the interface and
    // its label, so a search for it must look inside the records, not at their start.
    HRESULT Unused(const wchar_t* Method) { return Call(std::wstring(L"unexpected ") + Method), E_NOTIMPL; }

    const std::wstring& Label() const noexcept { return FLabel; }

private:
    std::wstring FName, FLabel;
    // Starts at 1 for the creator, who passes it on through Give or releases it.
    ULONG FReferences = 1;
};

// Defines a method the client isn't expected to call. The interfaces are abstract, so each of
// their methods needs a body before an object can be made.
#define UNUSED(Method, ...) \
    HRESULT STDMETHODCALLTYPE Method(__VA_ARGS__) override { return Unused(L## #Method); }
// Leaves the calling method at once with the injected status, so it stands first in a method,
// before data or out parameters are touched. It takes variable arguments because the argument list
// holds commas, and ends without a semicolon, which its user writes.
#define CALL(...) \
    if (const HRESULT Status = Call(__VA_ARGS__); Status != S_OK) return Status

// Keeps nothing: the description and the author exist only as records in the log, and that is
// where a test checks them.
class TRegistrationInfoObject final : public TObject<IRegistrationInfo> {
public:
    explicit TRegistrationInfoObject(std::wstring Label) : TObject(L"IRegistrationInfo", std::move(Label)) {}
    HRESULT STDMETHODCALLTYPE put_Description(BSTR Text) override { return Call(L"put_Description", Quoted(Text)); }
    HRESULT STDMETHODCALLTYPE put_Author(BSTR Text) override { return Call(L"put_Author", Quoted(Text)); }
    UNUSED(get_Description, BSTR*)
    UNUSED(get_Author, BSTR*)
    UNUSED(get_Version, BSTR*)
    UNUSED(put_Version, BSTR)
    UNUSED(get_Date, BSTR*)
    UNUSED(put_Date, BSTR)
    UNUSED(get_Documentation, BSTR*)
    UNUSED(put_Documentation, BSTR)
    UNUSED(get_XmlText, BSTR*)
    UNUSED(put_XmlText, BSTR)
    UNUSED(get_URI, BSTR*)
    UNUSED(put_URI, BSTR)
    UNUSED(get_SecurityDescriptor, VARIANT*)
    UNUSED(put_SecurityDescriptor, VARIANT)
    UNUSED(get_Source, BSTR*)
    UNUSED(put_Source, BSTR)
};

// An action of a definition; only an exec action answers IExecAction.
class TActionObject final : public TObject<IExecAction> {
public:
    // The action is known by its index, not by a reference, because Create may move the vector's
    // elements when it grows. An index stays good since nothing here takes actions out of a
    // definition.
    TActionObject(std::shared_ptr<TDefinition> Data, size_t Index, std::wstring Label)
        : TObject(L"IExecAction", std::move(Label)), FData(std::move(Data)), FIndex(Index) {}
    HRESULT STDMETHODCALLTYPE get_Type(TASK_ACTION_TYPE* Type) override
    {
        CALL(L"get_Type");
        *Type = static_cast<TASK_ACTION_TYPE>(Action().Type);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Path(BSTR* Path) override
    {
        CALL(L"get_Path");
        return Give(Action().Path, Path);
    }
    HRESULT STDMETHODCALLTYPE put_Path(BSTR Path) override
    {
        // Logged and possibly failed before the assignment, so a failed put_Path leaves the old
        // path in place.
        CALL(L"put_Path", Quoted(Path));
        Action().Path = Path ? Path : L"";
        return S_OK;
    }
    UNUSED(get_Id, BSTR*)
    UNUSED(put_Id, BSTR)
    UNUSED(get_Arguments, BSTR*)
    UNUSED(put_Arguments, BSTR)
    UNUSED(get_WorkingDirectory, BSTR*)
    UNUSED(put_WorkingDirectory, BSTR)

private:
    // The type is read at the time of the query. An action of another type still comes out as an
    // IAction, but the client's query for IExecAction ends in E_NOINTERFACE, the case it has to
    // handle for tasks it didn't make.
    bool Answers(REFIID Id) override { return IsEqualIID(Id, TaskSchd::IID_IExecAction) && Action().Type == TASK_ACTION_EXEC; }
    TAction& Action() { return FData->Actions[FIndex]; }
    std::shared_ptr<TDefinition> FData;
    size_t FIndex;
};

// A trigger of a definition; only a logon trigger answers ILogonTrigger.
class TTriggerObject final : public TObject<ILogonTrigger> {
public:
    TTriggerObject(std::shared_ptr<TDefinition> Data, size_t Index, std::wstring Label)
        : TObject(L"ILogonTrigger", std::move(Label)), FData(std::move(Data)), FIndex(Index) {}
    HRESULT STDMETHODCALLTYPE get_Type(TASK_TRIGGER_TYPE2* Type) override
    {
        CALL(L"get_Type");
        *Type = static_cast<TASK_TRIGGER_TYPE2>(Trigger().Type);
        return S_OK;
    }
    // Only logged, unlike the user below, which is kept so that get_UserId can give it back.
    HRESULT STDMETHODCALLTYPE put_Delay(BSTR Delay) override { return Call(L"put_Delay", Quoted(Delay)); }
    HRESULT STDMETHODCALLTYPE get_UserId(BSTR* User) override
    {
        CALL(L"get_UserId");
        return Give(Trigger().UserId, User);
    }
    HRESULT STDMETHODCALLTYPE put_UserId(BSTR User) override
    {
        CALL(L"put_UserId", Quoted(User));
        Trigger().UserId = User ? User : L"";
        return S_OK;
    }
    UNUSED(get_Id, BSTR*)
    UNUSED(put_Id, BSTR)
    UNUSED(get_Repetition, IRepetitionPattern**)
    UNUSED(put_Repetition, IRepetitionPattern*)
    UNUSED(get_ExecutionTimeLimit, BSTR*)
    UNUSED(put_ExecutionTimeLimit, BSTR)
    UNUSED(get_StartBoundary, BSTR*)
    UNUSED(put_StartBoundary, BSTR)
    UNUSED(get_EndBoundary, BSTR*)
    UNUSED(put_EndBoundary, BSTR)
    UNUSED(get_Enabled, VARIANT_BOOL*)
    UNUSED(put_Enabled, VARIANT_BOOL)
    UNUSED(get_Delay, BSTR*)

private:
    // Same rule as for actions: a boot or daily trigger can be listed and asked its type, but not
    // queried for ILogonTrigger.
    bool Answers(REFIID Id) override { return IsEqualIID(Id, TaskSchd::IID_ILogonTrigger) && Trigger().Type == TASK_TRIGGER_LOGON; }
    TTrigger& Trigger() { return FData->Triggers[FIndex]; }
    std::shared_ptr<TDefinition> FData;
    size_t FIndex;
};

class TActionCollectionObject final : public TObject<IActionCollection> {
public:
    TActionCollectionObject(std::shared_ptr<TDefinition> Data, std::wstring Label)
        : TObject(L"IActionCollection", std::move(Label)), FData(std::move(Data)) {}
    HRESULT STDMETHODCALLTYPE get_Count(LONG* Count) override
    {
        CALL(L"get_Count");
        *Count = static_cast<LONG>(FData->Actions.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Item(LONG Index, IAction** Action) override
    {
        CALL(L"get_Item", std::to_wstring(Index));
        // COM collections count from 1: with two actions, 1 and 2 give elements 0 and 1, while 0
        // and 3 are refused.
        if (Index < 1 || Index > static_cast<LONG>(FData->Actions.size())) return E_INVALIDARG;
        return Give(new TActionObject(FData, static_cast<size_t>(Index - 1), Label()), Action);
    }
    HRESULT STDMETHODCALLTYPE Create(TASK_ACTION_TYPE Type, IAction** Action) override
    {
        CALL(L"Create", std::to_wstring(Type));
        // The action joins the shared definition at once, with an empty path, so other objects of
        // this definition see it even if the client never sets the path.
        FData->Actions.push_back({Type, L""});
        return Give(new TActionObject(FData, FData->Actions.size() - 1, Label()), Action);
    }
    UNUSED(get__NewEnum, IUnknown**)
    UNUSED(get_XmlText, BSTR*)
    UNUSED(put_XmlText, BSTR)
    UNUSED(Remove, VARIANT)
    UNUSED(Clear)
    UNUSED(get_Context, BSTR*)
    UNUSED(put_Context, BSTR)

private:
    std::shared_ptr<TDefinition> FData;
};

// The counterpart of the action collection for triggers, with the same counting from 1 and the
// same sharing of the definition.
class TTriggerCollectionObject final : public TObject<ITriggerCollection> {
public:
    TTriggerCollectionObject(std::shared_ptr<TDefinition> Data, std::wstring Label)
        : TObject(L"ITriggerCollection", std::move(Label)), FData(std::move(Data)) {}
    HRESULT STDMETHODCALLTYPE get_Count(LONG* Count) override
    {
        CALL(L"get_Count");
        *Count = static_cast<LONG>(FData->Triggers.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Item(LONG Index, ITrigger** Trigger) override
    {
        CALL(L"get_Item", std::to_wstring(Index));
        if (Index < 1 || Index > static_cast<LONG>(FData->Triggers.size())) return E_INVALIDARG;
        return Give(new TTriggerObject(FData, static_cast<size_t>(Index - 1), Label()), Trigger);
    }
    HRESULT STDMETHODCALLTYPE Create(TASK_TRIGGER_TYPE2 Type, ITrigger** Trigger) override
    {
        CALL(L"Create", std::to_wstring(Type));
        // A new trigger has no user until put_UserId is called on it.
        FData->Triggers.push_back({Type, L""});
        return Give(new TTriggerObject(FData, FData->Triggers.size() - 1, Label()), Trigger);
    }
    UNUSED(get__NewEnum, IUnknown**)
    UNUSED(Remove, VARIANT)
    UNUSED(Clear)

private:
    std::shared_ptr<TDefinition> FData;
};

// Holds no values, so two objects from get_Settings are alike and a setting can be checked only in
// the log. Enumerations are logged as their numbers: TASK_INSTANCES_IGNORE_NEW appears as
// put_MultipleInstances(2).
class TSettingsObject final : public TObject<ITaskSettings> {
public:
    explicit TSettingsObject(std::wstring Label) : TObject(L"ITaskSettings", std::move(Label)) {}
    HRESULT STDMETHODCALLTYPE put_RestartInterval(BSTR Interval) override { return Call(L"put_RestartInterval", Quoted(Interval)); }
    HRESULT STDMETHODCALLTYPE put_RestartCount(int Count) override { return Call(L"put_RestartCount", std::to_wstring(Count)); }
    HRESULT STDMETHODCALLTYPE put_MultipleInstances(TASK_INSTANCES_POLICY Policy) override
    {
        return Call(L"put_MultipleInstances", std::to_wstring(Policy));
    }
    HRESULT STDMETHODCALLTYPE put_StopIfGoingOnBatteries(VARIANT_BOOL Stop) override
    {
        return Call(L"put_StopIfGoingOnBatteries", Flag(Stop));
    }
    HRESULT STDMETHODCALLTYPE put_DisallowStartIfOnBatteries(VARIANT_BOOL Disallow) override
    {
        return Call(L"put_DisallowStartIfOnBatteries", Flag(Disallow));
    }
    HRESULT STDMETHODCALLTYPE put_ExecutionTimeLimit(BSTR Limit) override { return Call(L"put_ExecutionTimeLimit", Quoted(Limit)); }
    HRESULT STDMETHODCALLTYPE put_Priority(int Priority) override { return Call(L"put_Priority", std::to_wstring(Priority)); }
    UNUSED(get_AllowDemandStart, VARIANT_BOOL*)
    UNUSED(put_AllowDemandStart, VARIANT_BOOL)
    UNUSED(get_RestartInterval, BSTR*)
    UNUSED(get_RestartCount, int*)
    UNUSED(get_MultipleInstances, TASK_INSTANCES_POLICY*)
    UNUSED(get_StopIfGoingOnBatteries, VARIANT_BOOL*)
    UNUSED(get_DisallowStartIfOnBatteries, VARIANT_BOOL*)
    UNUSED(get_AllowHardTerminate, VARIANT_BOOL*)
    UNUSED(put_AllowHardTerminate, VARIANT_BOOL)
    UNUSED(get_StartWhenAvailable, VARIANT_BOOL*)
    UNUSED(put_StartWhenAvailable, VARIANT_BOOL)
    UNUSED(get_XmlText, BSTR*)
    UNUSED(put_XmlText, BSTR)
    UNUSED(get_RunOnlyIfNetworkAvailable, VARIANT_BOOL*)
    UNUSED(put_RunOnlyIfNetworkAvailable, VARIANT_BOOL)
    UNUSED(get_ExecutionTimeLimit, BSTR*)
    UNUSED(get_Enabled, VARIANT_BOOL*)
    UNUSED(put_Enabled, VARIANT_BOOL)
    UNUSED(get_DeleteExpiredTaskAfter, BSTR*)
    UNUSED(put_DeleteExpiredTaskAfter, BSTR)
    UNUSED(get_Priority, int*)
    UNUSED(get_Compatibility, TASK_COMPATIBILITY*)
    UNUSED(put_Compatibility, TASK_COMPATIBILITY)
    UNUSED(get_Hidden, VARIANT_BOOL*)
    UNUSED(put_Hidden, VARIANT_BOOL)
    UNUSED(get_IdleSettings, IIdleSettings**)
    UNUSED(put_IdleSettings, IIdleSettings*)
    UNUSED(get_RunOnlyIfIdle, VARIANT_BOOL*)
    UNUSED(put_RunOnlyIfIdle, VARIANT_BOOL)
    UNUSED(get_WakeToRun, VARIANT_BOOL*)
    UNUSED(put_WakeToRun, VARIANT_BOOL)
    UNUSED(get_NetworkSettings, INetworkSettings**)
    UNUSED(put_NetworkSettings, INetworkSettings*)
};

// Like the settings, only logged. The user set here is separate from a trigger's user, and the two
// can be told apart in the log by the interface name.
class TPrincipalObject final : public TObject<IPrincipal> {
public:
    explicit TPrincipalObject(std::wstring Label) : TObject(L"IPrincipal", std::move(Label)) {}
    HRESULT STDMETHODCALLTYPE put_UserId(BSTR User) override { return Call(L"put_UserId", Quoted(User)); }
    HRESULT STDMETHODCALLTYPE put_RunLevel(TASK_RUNLEVEL_TYPE Level) override { return Call(L"put_RunLevel", std::to_wstring(Level)); }
    UNUSED(get_Id, BSTR*)
    UNUSED(put_Id, BSTR)
    UNUSED(get_DisplayName, BSTR*)
    UNUSED(put_DisplayName, BSTR)
    UNUSED(get_UserId, BSTR*)
    UNUSED(get_LogonType, TASK_LOGON_TYPE*)
    UNUSED(put_LogonType, TASK_LOGON_TYPE)
    UNUSED(get_GroupId, BSTR*)
    UNUSED(put_GroupId, BSTR)
    UNUSED(get_RunLevel, TASK_RUNLEVEL_TYPE*)
};

class TDefinitionObject final : public TObject<ITaskDefinition> {
public:
    TDefinitionObject(std::shared_ptr<TDefinition> Data, std::wstring Label) : TObject(L"ITaskDefinition", std::move(Label)), FData(std::move(Data)) {}
    // Lets RegisterTaskDefinition get at the data behind an ITaskDefinition pointer without going
    // through logged calls.
    const std::shared_ptr<TDefinition>& Data() const noexcept { return FData; }

    HRESULT STDMETHODCALLTYPE get_RegistrationInfo(IRegistrationInfo** Info) override
    {
        CALL(L"get_RegistrationInfo");
        return Give(new TRegistrationInfoObject(Label()), Info);
    }
    HRESULT STDMETHODCALLTYPE get_Triggers(ITriggerCollection** Triggers) override
    {
        CALL(L"get_Triggers");
        // The collection gets the same data, not a copy, so what is added through it is there when
        // this definition is registered. The label goes along too, which puts the task's name in
        // the records of its triggers and actions.
        return Give(new TTriggerCollectionObject(FData, Label()), Triggers);
    }
    HRESULT STDMETHODCALLTYPE get_Settings(ITaskSettings** Settings) override
    {
        CALL(L"get_Settings");
        return Give(new TSettingsObject(Label()), Settings);
    }
    HRESULT STDMETHODCALLTYPE get_Principal(IPrincipal** Principal) override
    {
        CALL(L"get_Principal");
        return Give(new TPrincipalObject(Label()), Principal);
    }
    HRESULT STDMETHODCALLTYPE get_Actions(IActionCollection** Actions) override
    {
        CALL(L"get_Actions");
        return Give(new TActionCollectionObject(FData, Label()), Actions);
    }
    UNUSED(put_RegistrationInfo, IRegistrationInfo*)
    UNUSED(put_Triggers, ITriggerCollection*)
    UNUSED(put_Settings, ITaskSettings*)
    UNUSED(get_Data, BSTR*)
    UNUSED(put_Data, BSTR)
    UNUSED(put_Principal, IPrincipal*)
    UNUSED(put_Actions, IActionCollection*)
    UNUSED(get_XmlText, BSTR*)
    UNUSED(put_XmlText, BSTR)

private:
    std::shared_ptr<TDefinition> FData;
};

class TRegisteredTaskObject final : public TObject<IRegisteredTask> {
public:
    // The base is initialized before FTask, so the name is copied for the label before the task is
    // moved from.
    explicit TRegisteredTaskObject(TTask Task) : TObject(L"IRegisteredTask", Task.Name), FTask(std::move(Task)) {}
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* Name) override
    {
        CALL(L"get_Name");
        return Give(FTask.Name, Name);
    }
    HRESULT STDMETHODCALLTYPE get_Definition(ITaskDefinition** Definition) override
    {
        CALL(L"get_Definition");
        // Shares the definition with the task in the scheduler: a path set through this object
        // shows in the scheduler's task at once, without a registration.
        return Give(new TDefinitionObject(FTask.Definition, FTask.Name), Definition);
    }
    UNUSED(get_Path, BSTR*)
    UNUSED(get_State, TASK_STATE*)
    UNUSED(get_Enabled, VARIANT_BOOL*)
    UNUSED(put_Enabled, VARIANT_BOOL)
    UNUSED(Run, VARIANT, IRunningTask**)
    UNUSED(RunEx, VARIANT, LONG, LONG, BSTR, IRunningTask**)
    UNUSED(GetInstances, LONG, IRunningTaskCollection**)
    UNUSED(get_LastRunTime, DATE*)
    UNUSED(get_LastTaskResult, LONG*)
    UNUSED(get_NumberOfMissedRuns, LONG*)
    UNUSED(get_NextRunTime, DATE*)
    UNUSED(get_Xml, BSTR*)
    UNUSED(GetSecurityDescriptor, LONG, BSTR*)
    UNUSED(SetSecurityDescriptor, BSTR, LONG)
    UNUSED(Stop, LONG)
    UNUSED(GetRunTimes, const LPSYSTEMTIME, const LPSYSTEMTIME, DWORD*, LPSYSTEMTIME*)

private:
    TTask FTask;
};

// What the folder held when it was listed, like the system's collection.
class TTaskCollectionObject final : public TObject<IRegisteredTaskCollection> {
public:
    explicit TTaskCollectionObject(std::vector<TTask> Tasks) : TObject(L"IRegisteredTaskCollection", L""), FTasks(std::move(Tasks)) {}
    HRESULT STDMETHODCALLTYPE get_Count(LONG* Count) override
    {
        CALL(L"get_Count");
        *Count = static_cast<LONG>(FTasks.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Item(VARIANT Index, IRegisteredTask** Task) override
    {
        CALL(L"get_Item", VariantText(Index));
        // The index must be a VT_I4 exactly; the type is tested first because lVal means nothing
        // in a variant of another type.
        if (Index.vt != VT_I4 || Index.lVal < 1 || Index.lVal > static_cast<LONG>(FTasks.size())) return E_INVALIDARG;
        return Give(new TRegisteredTaskObject(FTasks[static_cast<size_t>(Index.lVal - 1)]), Task);
    }
    UNUSED(get__NewEnum, IUnknown**)

private:
    std::vector<TTask> FTasks;
};

// 0x80070002, the Win32 "file not found" as an HRESULT. Clients can take it as "no such task" and
// tell it from a real failure.
constexpr HRESULT NoSuchTask = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

class TFolderObject final : public TObject<ITaskFolder> {
public:
    TFolderObject() : TObject(L"ITaskFolder", L"") {}
    HRESULT STDMETHODCALLTYPE GetTask(BSTR Path, IRegisteredTask** Task) override
    {
        CALL(L"GetTask", Quoted(Path));
        // Found points into the scheduler's vector; the task object below takes a copy, so it
        // outlives a later change of that vector. Names must match exactly, case included.
        const TTask* Found = TheScheduler.Find(Path ? Path : L"");
        if (!Found) return NoSuchTask;
        return Give(new TRegisteredTaskObject(*Found), Task);
    }
    HRESULT STDMETHODCALLTYPE GetTasks(LONG Flags, IRegisteredTaskCollection** Tasks) override
    {
        CALL(L"GetTasks", std::to_wstring(Flags));
        std::vector<TTask> Listed;
        // The bit that Windows calls TASK_ENUM_HIDDEN. With one plain and one hidden task, flags
        // of 0 list one and flags of 1 list both.
        constexpr LONG WithHidden = 1;
        for (const TTask& Task : TheScheduler.Tasks)
            if (!Task.Hidden || (Flags & WithHidden)) Listed.push_back(Task);
        return Give(new TTaskCollectionObject(std::move(Listed)), Tasks);
    }
    HRESULT STDMETHODCALLTYPE DeleteTask(BSTR Name, LONG Flags) override
    {
        CALL(L"DeleteTask", Arguments(Quoted(Name), std::to_wstring(Flags)));
        auto& Tasks = TheScheduler.Tasks;
        const auto Found = std::find_if(Tasks.begin(), Tasks.end(), [&](const TTask& Task) { return Task.Name == (Name ? Name : L""); });
        // Deleting a missing task is an error that the client sees, not a silent success.
        if (Found == Tasks.end()) return NoSuchTask;
        Tasks.erase(Found);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RegisterTaskDefinition(BSTR Path, ITaskDefinition* Definition, LONG Flags, VARIANT UserId, VARIANT Password,
                                                     TASK_LOGON_TYPE LogonType, VARIANT Sddl, IRegisteredTask** Task) override
    {
        CALL(L"RegisterTaskDefinition", Arguments(Quoted(Path), Definition ? L"definition" : L"nil", std::to_wstring(Flags), VariantText(UserId),
                                                  VariantText(Password), std::to_wstring(LogonType), VariantText(Sddl)));
        if (!Definition) return E_POINTER;
        // The definition is copied, so edits the client makes to its own object afterwards don't
        // reach the registered task. The cast relies on the definition coming from this
        // scheduler's NewTask or get_Definition; an ITaskDefinition of another kind would be
        // undefined behaviour.
        TTask Registered{Path ? Path : L"", false, std::make_shared<TDefinition>(*static_cast<TDefinitionObject*>(Definition)->Data())};
        auto& Tasks = TheScheduler.Tasks;
        // A task of the same name is replaced whatever the flags say; they are only logged. The
        // new one goes to the end, so registering A again in the list A, B leaves B, A.
        std::erase_if(Tasks, [&](const TTask& Old) { return Old.Name == Registered.Name; });
        Tasks.push_back(Registered);
        return Give(new TRegisteredTaskObject(Registered), Task);
    }
    UNUSED(get_Name, BSTR*)
    UNUSED(get_Path, BSTR*)
    UNUSED(GetFolder, BSTR, ITaskFolder**)
    UNUSED(GetFolders, LONG, ITaskFolderCollection**)
    UNUSED(CreateFolder, BSTR, VARIANT, ITaskFolder**)
    UNUSED(DeleteFolder, BSTR, LONG)
    UNUSED(RegisterTask, BSTR, BSTR, LONG, VARIANT, VARIANT, TASK_LOGON_TYPE, VARIANT, IRegisteredTask**)
    UNUSED(GetSecurityDescriptor, LONG, BSTR*)
    UNUSED(SetSecurityDescriptor, BSTR, LONG)
};

class TServiceObject final : public TObject<ITaskService> {
public:
    TServiceObject() : TObject(L"ITaskService", L"") {}
    HRESULT STDMETHODCALLTYPE Connect(VARIANT Server, VARIANT User, VARIANT Domain, VARIANT Password) override
    {
        // Changes no state, so the folder can be had without it; whether and when the client
        // connected shows in the log alone.
        return Call(L"Connect", Arguments(VariantText(Server), VariantText(User), VariantText(Domain), VariantText(Password)));
    }
    HRESULT STDMETHODCALLTYPE GetFolder(BSTR Path, ITaskFolder** Folder) override
    {
        CALL(L"GetFolder", Quoted(Path));
        // Only the root folder exists here.
        if (!Path || std::wstring(Path) != L"\\") return NoSuchTask;
        return Give(new TFolderObject(), Folder);
    }
    HRESULT STDMETHODCALLTYPE NewTask(DWORD Flags, ITaskDefinition** Definition) override
    {
        CALL(L"NewTask", std::to_wstring(Flags));
        // A new definition has no label, so its records read "ITaskDefinition.get_Actions" without
        // brackets, apart from those of a definition read from a registered task.
        return Give(new TDefinitionObject(std::make_shared<TDefinition>(), L""), Definition);
    }
    UNUSED(GetRunningTasks, LONG, IRunningTaskCollection**)
    UNUSED(get_Connected, VARIANT_BOOL*)
    UNUSED(get_TargetServer, BSTR*)
    UNUSED(get_ConnectedUser, BSTR*)
    UNUSED(get_ConnectedDomain, BSTR*)
    UNUSED(get_HighestVersion, DWORD*)

protected:
    bool Answers(REFIID Id) override { return IsEqualIID(Id, TaskSchd::IID_ITaskService); }
};

#undef CALL
#undef UNUSED

// Stands where CoCreateInstanceEx is called: only the Task Scheduler class, in process.
HRESULT WINAPI CreateStandIn(REFCLSID Class, IUnknown* Outer, DWORD Context, COSERVERINFO* Server, DWORD Count, MULTI_QI* Results)
{
    // Count is tested before Results[0] is read, and the && stops at the first part that is false,
    // so an empty result array isn't touched.
    const bool Expected = IsEqualCLSID(Class, TaskSchd::CLSID_TaskScheduler) && !Outer && (Context & CLSCTX_INPROC_SERVER) && !Server &&
                          Count == 1 && IsEqualIID(*Results[0].pIID, IID_IUnknown);
    TheScheduler.Calls.push_back(Expected ? L"CoCreateInstanceEx" : L"unexpected CoCreateInstanceEx");
    // Here the pattern must be the whole name, not a part of the record, and the failure's status
    // is returned without a look at Throws. It comes before the test of Expected, so an injected
    // failure also answers an unexpected request.
    for (const TFailure& Failure : TheScheduler.Failures)
        if (Failure.Pattern == L"CoCreateInstanceEx") return Failure.Status;
    if (!Expected) return REGDB_E_CLASSNOTREG;
    // The reference from NewService passes to the caller, who releases it.
    Results[0].pItf = NewService();
    Results[0].hr = S_OK;
    return S_OK;
}

} // namespace

// Sets up a task as if it had been there before the client ran: nothing is logged and no failure
// applies. A task of the same name isn't replaced, and Find then gives the one added first.
void TScheduler::AddTask(const std::wstring& Name, std::vector<TAction> Actions, std::vector<TTrigger> Triggers, bool Hidden)
{
    Tasks.push_back({Name, Hidden, std::make_shared<TDefinition>(TDefinition{std::move(Actions), std::move(Triggers)})});
}

// The pointer is good only until Tasks next changes, since adding or erasing may move the
// elements.
const TTask* TScheduler::Find(const std::wstring& Name) const
{
    const auto Found = std::find_if(Tasks.begin(), Tasks.end(), [&](const TTask& Task) { return Task.Name == Name; });
    return Found == Tasks.end() ? nullptr : &*Found;
}

std::vector<std::wstring> TScheduler::TaskNames() const
{
    std::vector<std::wstring> Names;
    for (const TTask& Task : Tasks) Names.push_back(Task.Name);
    return Names;
}

// Keeps the order of the calls. The prefix is plain text: "IRegisteredTask" also finds the records
// of IRegisteredTaskCollection, while "IRegisteredTask[" finds just those of tasks with a name.
std::vector<std::wstring> TScheduler::CallsOf(const std::wstring& Prefix) const
{
    std::vector<std::wstring> Result;
    for (const std::wstring& Call : Calls)
        if (Call.starts_with(Prefix)) Result.push_back(Call);
    return Result;
}

TScheduler& Scheduler() { return TheScheduler; }

IUnknown* NewService()
{
    auto* Service = new TServiceObject();
    IUnknown* Result = nullptr;
    // The query takes a second reference and the Release below drops the constructor's, so the
    // count goes from 1 to 2 and back to 1, which belongs to the caller.
    Service->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&Result));
    Service->Release();
    return Result;
}

// Starts a test with no tasks, records or failures from the one before. LiveObjects isn't reset,
// because an object still alive will lower it when it goes; a test should compare it with its
// value at the start.
void Install()
{
    TheScheduler.Tasks.clear();
    TheScheduler.Calls.clear();
    TheScheduler.Failures.clear();
    TaskSchd::CoCreateInstanceExCall = &CreateStandIn;
}

// Only the function pointer goes back; tasks and records stay readable until the next Install.
void Remove() { TaskSchd::CoCreateInstanceExCall = &CoCreateInstanceEx; }

} // namespace StandIn
