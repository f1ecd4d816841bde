/*
 * Declares the COM interfaces, values and identifiers for building and registering a logon task,
 * with a small layer that turns failing statuses into exceptions. The path starts at
 * CoTaskScheduler, which yields an ITaskService; once connected, that gives folders and empty task
 * definitions. A definition is filled through its parts (triggers, actions, settings, principal)
 * and handed to a folder, which stores it as a registered task. Collections create their members
 * as base interfaces, so the derived ones are reached by QueryInterface with the identifiers near
 * the end.
 */
#pragma once
// The Task Scheduler 2.0 interfaces, declared here because the cross compiler's headers lack some
// of them (ILogonTrigger among others). Every slot stands in the order of the Windows SDK, also the
// ones this program never calls, so that the tables match the system's objects.
#include <windows.h>
#include <oaidl.h>

#include <string>

#include "Core.Handles.h"

// These enumerations name just a few of the system's values. The numbers cross into the system's
// objects as they stand, so they must equal those of the Windows SDK, and the type int fixes their
// size.
enum TASK_ACTION_TYPE : int { TASK_ACTION_EXEC = 0 };
enum TASK_TRIGGER_TYPE2 : int { TASK_TRIGGER_LOGON = 9 };
enum TASK_INSTANCES_POLICY : int { TASK_INSTANCES_IGNORE_NEW = 2 };
enum TASK_LOGON_TYPE : int { TASK_LOGON_INTERACTIVE_TOKEN = 3 };
enum TASK_RUNLEVEL_TYPE : int { TASK_RUNLEVEL_LUA = 0, TASK_RUNLEVEL_HIGHEST = 1 };
// The value joins two flags, create (2) and update (4): registering under a name already taken
// replaces that task instead of failing.
enum TASK_CREATION : int { TASK_CREATE_OR_UPDATE = 6 };
enum TASK_STATE : int;
enum TASK_COMPATIBILITY : int;

// The slots below need only pointers to these. Some, such as IIdleSettings and IRunningTask, get
// no body in this header, so their pointers can be passed on but no method can be called through
// them.
struct IRunningTask;
struct IRunningTaskCollection;
struct ITaskFolderCollection;
struct IRepetitionPattern;
struct IIdleSettings;
struct INetworkSettings;
struct ITaskFolder;
struct ITaskDefinition;
struct IRegisteredTask;
struct IRegisteredTaskCollection;
struct IRegistrationInfo;
struct ITriggerCollection;
struct ITaskSettings;
struct IPrincipal;
struct IActionCollection;

// Makes one entry of a virtual table: the calling convention has to be the system's, and the
// variadic part lets a method have several parameters or, as with Clear, none.
#define TASKSCHD_SLOT(Name, ...) virtual HRESULT STDMETHODCALLTYPE Name(__VA_ARGS__) = 0

// IDispatch brings seven slots (three of IUnknown, four of its own), so GetFolder is slot 7
// counted from zero. A line inserted, removed or moved would make the calls after it reach the
// wrong method.
struct ITaskService : IDispatch {
    TASKSCHD_SLOT(GetFolder, BSTR Path, ITaskFolder** Folder);
    TASKSCHD_SLOT(GetRunningTasks, LONG Flags, IRunningTaskCollection** RunningTasks);
    TASKSCHD_SLOT(NewTask, DWORD Flags, ITaskDefinition** Definition);
    // Has to succeed before the service can be used for tasks. Four empty variants mean the local
    // machine and the caller's own account.
    TASKSCHD_SLOT(Connect, VARIANT ServerName, VARIANT User, VARIANT Domain, VARIANT Password);
    TASKSCHD_SLOT(get_Connected, VARIANT_BOOL* Connected);
    TASKSCHD_SLOT(get_TargetServer, BSTR* Server);
    TASKSCHD_SLOT(get_ConnectedUser, BSTR* User);
    TASKSCHD_SLOT(get_ConnectedDomain, BSTR* Domain);
    TASKSCHD_SLOT(get_HighestVersion, DWORD* Version);
};

struct ITaskFolder : IDispatch {
    TASKSCHD_SLOT(get_Name, BSTR* Name);
    TASKSCHD_SLOT(get_Path, BSTR* Path);
    TASKSCHD_SLOT(GetFolder, BSTR Path, ITaskFolder** Folder);
    TASKSCHD_SLOT(GetFolders, LONG Flags, ITaskFolderCollection** Folders);
    TASKSCHD_SLOT(CreateFolder, BSTR SubFolderName, VARIANT Sddl, ITaskFolder** Folder);
    TASKSCHD_SLOT(DeleteFolder, BSTR SubFolderName, LONG Flags);
    TASKSCHD_SLOT(GetTask, BSTR Path, IRegisteredTask** Task);
    TASKSCHD_SLOT(GetTasks, LONG Flags, IRegisteredTaskCollection** Tasks);
    TASKSCHD_SLOT(DeleteTask, BSTR Name, LONG Flags);
    TASKSCHD_SLOT(RegisterTask, BSTR Path, BSTR XmlText, LONG Flags, VARIANT UserId, VARIANT Password, TASK_LOGON_TYPE LogonType,
                  VARIANT Sddl, IRegisteredTask** Task);
    // Flags is a LONG, so a TASK_CREATION value is passed as its number. With
    // TASK_LOGON_INTERACTIVE_TOKEN no password is needed, and the task runs only while its user is
    // logged on.
    TASKSCHD_SLOT(RegisterTaskDefinition, BSTR Path, ITaskDefinition* Definition, LONG Flags, VARIANT UserId, VARIANT Password,
                  TASK_LOGON_TYPE LogonType, VARIANT Sddl, IRegisteredTask** Task);
    TASKSCHD_SLOT(GetSecurityDescriptor, LONG SecurityInformation, BSTR* Sddl);
    TASKSCHD_SLOT(SetSecurityDescriptor, BSTR Sddl, LONG Flags);
};

struct IRegisteredTask : IDispatch {
    TASKSCHD_SLOT(get_Name, BSTR* Name);
    TASKSCHD_SLOT(get_Path, BSTR* Path);
    TASKSCHD_SLOT(get_State, TASK_STATE* State);
    TASKSCHD_SLOT(get_Enabled, VARIANT_BOOL* Enabled);
    TASKSCHD_SLOT(put_Enabled, VARIANT_BOOL Enabled);
    TASKSCHD_SLOT(Run, VARIANT Params, IRunningTask** RunningTask);
    TASKSCHD_SLOT(RunEx, VARIANT Params, LONG Flags, LONG SessionId, BSTR User, IRunningTask** RunningTask);
    TASKSCHD_SLOT(GetInstances, LONG Flags, IRunningTaskCollection** RunningTasks);
    TASKSCHD_SLOT(get_LastRunTime, DATE* LastRunTime);
    TASKSCHD_SLOT(get_LastTaskResult, LONG* LastTaskResult);
    TASKSCHD_SLOT(get_NumberOfMissedRuns, LONG* NumberOfMissedRuns);
    TASKSCHD_SLOT(get_NextRunTime, DATE* NextRunTime);
    TASKSCHD_SLOT(get_Definition, ITaskDefinition** Definition);
    TASKSCHD_SLOT(get_Xml, BSTR* Xml);
    TASKSCHD_SLOT(GetSecurityDescriptor, LONG SecurityInformation, BSTR* Sddl);
    TASKSCHD_SLOT(SetSecurityDescriptor, BSTR Sddl, LONG Flags);
    TASKSCHD_SLOT(Stop, LONG Flags);
    TASKSCHD_SLOT(GetRunTimes, const LPSYSTEMTIME Start, const LPSYSTEMTIME End, DWORD* Count, LPSYSTEMTIME* RunTimes);
};

struct IRegisteredTaskCollection : IDispatch {
    TASKSCHD_SLOT(get_Count, LONG* Count);
    // Indexes start at 1 and come as a VARIANT here, while the action and trigger collections take
    // a plain LONG.
    TASKSCHD_SLOT(get_Item, VARIANT Index, IRegisteredTask** Task);
    TASKSCHD_SLOT(get__NewEnum, IUnknown** Enum);
};

// The getters of parts hand out a reference that the caller must release. What is set through such
// a part changes this definition, without a put call afterwards, but the scheduler stores nothing
// until the definition is registered.
struct ITaskDefinition : IDispatch {
    TASKSCHD_SLOT(get_RegistrationInfo, IRegistrationInfo** Info);
    TASKSCHD_SLOT(put_RegistrationInfo, IRegistrationInfo* Info);
    TASKSCHD_SLOT(get_Triggers, ITriggerCollection** Triggers);
    TASKSCHD_SLOT(put_Triggers, ITriggerCollection* Triggers);
    TASKSCHD_SLOT(get_Settings, ITaskSettings** Settings);
    TASKSCHD_SLOT(put_Settings, ITaskSettings* Settings);
    TASKSCHD_SLOT(get_Data, BSTR* Data);
    TASKSCHD_SLOT(put_Data, BSTR Data);
    TASKSCHD_SLOT(get_Principal, IPrincipal** Principal);
    TASKSCHD_SLOT(put_Principal, IPrincipal* Principal);
    TASKSCHD_SLOT(get_Actions, IActionCollection** Actions);
    TASKSCHD_SLOT(put_Actions, IActionCollection* Actions);
    TASKSCHD_SLOT(get_XmlText, BSTR* Xml);
    TASKSCHD_SLOT(put_XmlText, BSTR Xml);
};

struct IRegistrationInfo : IDispatch {
    TASKSCHD_SLOT(get_Description, BSTR* Description);
    TASKSCHD_SLOT(put_Description, BSTR Description);
    TASKSCHD_SLOT(get_Author, BSTR* Author);
    TASKSCHD_SLOT(put_Author, BSTR Author);
    TASKSCHD_SLOT(get_Version, BSTR* Version);
    TASKSCHD_SLOT(put_Version, BSTR Version);
    TASKSCHD_SLOT(get_Date, BSTR* Date);
    TASKSCHD_SLOT(put_Date, BSTR Date);
    TASKSCHD_SLOT(get_Documentation, BSTR* Documentation);
    TASKSCHD_SLOT(put_Documentation, BSTR Documentation);
    TASKSCHD_SLOT(get_XmlText, BSTR* Xml);
    TASKSCHD_SLOT(put_XmlText, BSTR Xml);
    TASKSCHD_SLOT(get_URI, BSTR* Uri);
    TASKSCHD_SLOT(put_URI, BSTR Uri);
    TASKSCHD_SLOT(get_SecurityDescriptor, VARIANT* Sddl);
    TASKSCHD_SLOT(put_SecurityDescriptor, VARIANT Sddl);
    TASKSCHD_SLOT(get_Source, BSTR* Source);
    TASKSCHD_SLOT(put_Source, BSTR Source);
};

struct IAction : IDispatch {
    TASKSCHD_SLOT(get_Id, BSTR* Id);
    TASKSCHD_SLOT(put_Id, BSTR Id);
    TASKSCHD_SLOT(get_Type, TASK_ACTION_TYPE* Type);
};

// Its slots follow those of IAction, so get_Path is slot 10: seven of IDispatch, then three.
// ILogonTrigger extends ITrigger in the same way, its get_Delay being slot 20 (7 + 13).
struct IExecAction : IAction {
    TASKSCHD_SLOT(get_Path, BSTR* Path);
    TASKSCHD_SLOT(put_Path, BSTR Path);
    TASKSCHD_SLOT(get_Arguments, BSTR* Arguments);
    TASKSCHD_SLOT(put_Arguments, BSTR Arguments);
    TASKSCHD_SLOT(get_WorkingDirectory, BSTR* Directory);
    TASKSCHD_SLOT(put_WorkingDirectory, BSTR Directory);
};

struct IActionCollection : IDispatch {
    TASKSCHD_SLOT(get_Count, LONG* Count);
    TASKSCHD_SLOT(get_Item, LONG Index, IAction** Action);
    TASKSCHD_SLOT(get__NewEnum, IUnknown** Enum);
    TASKSCHD_SLOT(get_XmlText, BSTR* Xml);
    TASKSCHD_SLOT(put_XmlText, BSTR Xml);
    TASKSCHD_SLOT(Create, TASK_ACTION_TYPE Type, IAction** Action);
    TASKSCHD_SLOT(Remove, VARIANT Index);
    TASKSCHD_SLOT(Clear);
    TASKSCHD_SLOT(get_Context, BSTR* Context);
    TASKSCHD_SLOT(put_Context, BSTR Context);
};

struct ITrigger : IDispatch {
    TASKSCHD_SLOT(get_Type, TASK_TRIGGER_TYPE2* Type);
    TASKSCHD_SLOT(get_Id, BSTR* Id);
    TASKSCHD_SLOT(put_Id, BSTR Id);
    TASKSCHD_SLOT(get_Repetition, IRepetitionPattern** Repeat);
    TASKSCHD_SLOT(put_Repetition, IRepetitionPattern* Repeat);
    TASKSCHD_SLOT(get_ExecutionTimeLimit, BSTR* TimeLimit);
    TASKSCHD_SLOT(put_ExecutionTimeLimit, BSTR TimeLimit);
    TASKSCHD_SLOT(get_StartBoundary, BSTR* Start);
    TASKSCHD_SLOT(put_StartBoundary, BSTR Start);
    TASKSCHD_SLOT(get_EndBoundary, BSTR* End);
    TASKSCHD_SLOT(put_EndBoundary, BSTR End);
    TASKSCHD_SLOT(get_Enabled, VARIANT_BOOL* Enabled);
    TASKSCHD_SLOT(put_Enabled, VARIANT_BOOL Enabled);
};

struct ILogonTrigger : ITrigger {
    TASKSCHD_SLOT(get_Delay, BSTR* Delay);
    TASKSCHD_SLOT(put_Delay, BSTR Delay);
    TASKSCHD_SLOT(get_UserId, BSTR* User);
    // Without a user the trigger fires when any user logs on; with one, only at that user's logon.
    TASKSCHD_SLOT(put_UserId, BSTR User);
};

struct ITriggerCollection : IDispatch {
    TASKSCHD_SLOT(get_Count, LONG* Count);
    TASKSCHD_SLOT(get_Item, LONG Index, ITrigger** Trigger);
    TASKSCHD_SLOT(get__NewEnum, IUnknown** Enum);
    TASKSCHD_SLOT(Create, TASK_TRIGGER_TYPE2 Type, ITrigger** Trigger);
    TASKSCHD_SLOT(Remove, VARIANT Index);
    TASKSCHD_SLOT(Clear);
};

struct ITaskSettings : IDispatch {
    TASKSCHD_SLOT(get_AllowDemandStart, VARIANT_BOOL* Allow);
    TASKSCHD_SLOT(put_AllowDemandStart, VARIANT_BOOL Allow);
    TASKSCHD_SLOT(get_RestartInterval, BSTR* Interval);
    // Works together with RestartCount: an interval of PT1M (one minute) and a count of 3 retry a
    // failed task up to three times, a minute apart.
    TASKSCHD_SLOT(put_RestartInterval, BSTR Interval);
    TASKSCHD_SLOT(get_RestartCount, int* Count);
    TASKSCHD_SLOT(put_RestartCount, int Count);
    TASKSCHD_SLOT(get_MultipleInstances, TASK_INSTANCES_POLICY* Policy);
    TASKSCHD_SLOT(put_MultipleInstances, TASK_INSTANCES_POLICY Policy);
    TASKSCHD_SLOT(get_StopIfGoingOnBatteries, VARIANT_BOOL* Stop);
    // True unless changed, as is DisallowStartIfOnBatteries, so a task that should start and stay
    // running on battery power needs both set to VARIANT_FALSE.
    TASKSCHD_SLOT(put_StopIfGoingOnBatteries, VARIANT_BOOL Stop);
    TASKSCHD_SLOT(get_DisallowStartIfOnBatteries, VARIANT_BOOL* Disallow);
    TASKSCHD_SLOT(put_DisallowStartIfOnBatteries, VARIANT_BOOL Disallow);
    TASKSCHD_SLOT(get_AllowHardTerminate, VARIANT_BOOL* Allow);
    TASKSCHD_SLOT(put_AllowHardTerminate, VARIANT_BOOL Allow);
    TASKSCHD_SLOT(get_StartWhenAvailable, VARIANT_BOOL* Start);
    TASKSCHD_SLOT(put_StartWhenAvailable, VARIANT_BOOL Start);
    TASKSCHD_SLOT(get_XmlText, BSTR* Xml);
    TASKSCHD_SLOT(put_XmlText, BSTR Xml);
    TASKSCHD_SLOT(get_RunOnlyIfNetworkAvailable, VARIANT_BOOL* Run);
    TASKSCHD_SLOT(put_RunOnlyIfNetworkAvailable, VARIANT_BOOL Run);
    TASKSCHD_SLOT(get_ExecutionTimeLimit, BSTR* Limit);
    // A new definition allows three days, after which the scheduler stops the program; PT0S lifts
    // the limit, which matters for a program that stays resident.
    TASKSCHD_SLOT(put_ExecutionTimeLimit, BSTR Limit);
    TASKSCHD_SLOT(get_Enabled, VARIANT_BOOL* Enabled);
    TASKSCHD_SLOT(put_Enabled, VARIANT_BOOL Enabled);
    TASKSCHD_SLOT(get_DeleteExpiredTaskAfter, BSTR* Delay);
    TASKSCHD_SLOT(put_DeleteExpiredTaskAfter, BSTR Delay);
    TASKSCHD_SLOT(get_Priority, int* Priority);
    // From 0, the highest, to 10, the lowest. TAutorunPriority counts over the same range:
    // apRealtime is 0, apNormal3 is 6 and apIdleThreadIdle is 10.
    TASKSCHD_SLOT(put_Priority, int Priority);
    TASKSCHD_SLOT(get_Compatibility, TASK_COMPATIBILITY* Level);
    TASKSCHD_SLOT(put_Compatibility, TASK_COMPATIBILITY Level);
    TASKSCHD_SLOT(get_Hidden, VARIANT_BOOL* Hidden);
    TASKSCHD_SLOT(put_Hidden, VARIANT_BOOL Hidden);
    TASKSCHD_SLOT(get_IdleSettings, IIdleSettings** Settings);
    TASKSCHD_SLOT(put_IdleSettings, IIdleSettings* Settings);
    TASKSCHD_SLOT(get_RunOnlyIfIdle, VARIANT_BOOL* Run);
    TASKSCHD_SLOT(put_RunOnlyIfIdle, VARIANT_BOOL Run);
    TASKSCHD_SLOT(get_WakeToRun, VARIANT_BOOL* Wake);
    TASKSCHD_SLOT(put_WakeToRun, VARIANT_BOOL Wake);
    TASKSCHD_SLOT(get_NetworkSettings, INetworkSettings** Settings);
    TASKSCHD_SLOT(put_NetworkSettings, INetworkSettings* Settings);
};

struct IPrincipal : IDispatch {
    TASKSCHD_SLOT(get_Id, BSTR* Id);
    TASKSCHD_SLOT(put_Id, BSTR Id);
    TASKSCHD_SLOT(get_DisplayName, BSTR* Name);
    TASKSCHD_SLOT(put_DisplayName, BSTR Name);
    TASKSCHD_SLOT(get_UserId, BSTR* User);
    TASKSCHD_SLOT(put_UserId, BSTR User);
    TASKSCHD_SLOT(get_LogonType, TASK_LOGON_TYPE* Logon);
    TASKSCHD_SLOT(put_LogonType, TASK_LOGON_TYPE Logon);
    TASKSCHD_SLOT(get_GroupId, BSTR* Group);
    TASKSCHD_SLOT(put_GroupId, BSTR Group);
    TASKSCHD_SLOT(get_RunLevel, TASK_RUNLEVEL_TYPE* Level);
    // TASK_RUNLEVEL_HIGHEST runs the task with the account's full rights, so an administrator's
    // program starts elevated without a prompt.
    TASKSCHD_SLOT(put_RunLevel, TASK_RUNLEVEL_TYPE Level);
};

#undef TASKSCHD_SLOT

namespace TaskSchd {

inline constexpr CLSID CLSID_TaskScheduler{0x0F87369F, 0xA4E5, 0x4CFC, {0xBD, 0x3E, 0x73, 0xE6, 0x15, 0x45, 0x72, 0xDD}};
inline constexpr IID IID_ITaskService{0x2FABA4C7, 0x4DA9, 0x4013, {0x96, 0x97, 0x20, 0xCC, 0x3F, 0xD4, 0x0F, 0x85}};
inline constexpr IID IID_IExecAction{0x4C3D624D, 0xFD6B, 0x49A3, {0xB9, 0xB7, 0x09, 0xCB, 0x3C, 0xD3, 0xF0, 0x47}};
inline constexpr IID IID_ILogonTrigger{0x72DADE38, 0xFAE4, 0x4B3E, {0xBA, 0xF4, 0x5D, 0x00, 0x9A, 0xF0, 0x2B, 0x1C}};

// A failing status of any Task Scheduler call; the provider's operations turn it into False.
class ETaskSchedulerError {
public:
    // Has no standard base class, so a handler for std::exception does not see it; FalseOnFailure
    // does, through its catch-all.
    explicit ETaskSchedulerError(HRESULT Status) noexcept : FStatus(Status) {}
    HRESULT Status() const noexcept { return FStatus; }

private:
    HRESULT FStatus;
};

// Every status is checked the moment it is returned.
inline void Check(HRESULT Status)
{
    // FAILED is true for negative values only: E_ACCESSDENIED (0x80070005) throws, while S_OK (0)
    // and S_FALSE (1) both pass. A caller that must tell these two apart has to look at the status
    // itself.
    if (FAILED(Status)) throw ETaskSchedulerError(Status);
}

// The object creation behind the creator; tests hand out their own Task Scheduler through it.
using TCoCreateInstanceEx = HRESULT(WINAPI*)(REFCLSID Class, IUnknown* Outer, DWORD Context, COSERVERINFO* Server, DWORD Count,
                                             MULTI_QI* Results);
// One pointer for the whole program, read anew by each Create, so a replacement has to be set
// before that call. It needs the same signature and the WINAPI convention.
inline TCoCreateInstanceEx CoCreateInstanceExCall = &CoCreateInstanceEx;

} // namespace TaskSchd

// Only a holder for Create, never an object. The calling thread must have COM initialised
// beforehand, as Create does not do it; a failing status leaves as ETaskSchedulerError.
class CoTaskScheduler {
public:
    CoTaskScheduler() = delete;
    // The local Task Scheduler for an empty machine name, else the one of that machine.
    static TComPtr<ITaskService> Create(const std::wstring& MachineName);
};
