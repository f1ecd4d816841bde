#pragma once
// An in-process Task Scheduler that implements the published Task Scheduler 2.0 interfaces the
// autostart provider uses. It keeps its tasks in memory, writes down every call with its
// arguments, fails any call on demand and counts its live objects. Installed, it is what the
// program's Task Scheduler creator hands out.
#include <windows.h>

#include <unknwn.h>

#include <memory>
#include <string>
#include <vector>

namespace StandIn {

struct TAction {
    int Type = 0; // 0: exec action, others (5: e-mail) have no path
    std::wstring Path;
};

struct TTrigger {
    int Type = 9; // 9: logon, 1: at a time
    std::wstring UserId;
};

struct TDefinition {
    std::vector<TAction> Actions;
    std::vector<TTrigger> Triggers;
};

struct TTask {
    std::wstring Name;
    bool Hidden = false;
    std::shared_ptr<TDefinition> Definition = std::make_shared<TDefinition>();
};

// A call answers Status when its record contains Pattern, e.g. "ITaskFolder.DeleteTask" or
// "IRegisteredTask[Solvane bob].get_Definition"; a success other than S_OK (S_FALSE) is
// answered without doing the work.
struct TFailure {
    std::wstring Pattern;
    HRESULT Status;
    // Raises std::bad_alloc instead of answering, as the provider's own code does out of memory.
    bool Throws = false;
};

struct TScheduler {
    std::vector<TTask> Tasks; // the root folder, in listing order
    std::vector<std::wstring> Calls;
    std::vector<TFailure> Failures;
    LONG LiveObjects = 0;

    void AddTask(const std::wstring& Name, std::vector<TAction> Actions, std::vector<TTrigger> Triggers, bool Hidden = false);
    const TTask* Find(const std::wstring& Name) const;
    std::vector<std::wstring> TaskNames() const;
    // The calls made whose records start with Prefix.
    std::vector<std::wstring> CallsOf(const std::wstring& Prefix) const;
};

// The one scheduler of the test process; Install routes the program's creator to it, Remove
// gives the creator back its real call.
TScheduler& Scheduler();
void Install();
void Remove();

// A new service object of the one scheduler, with one reference for the caller.
IUnknown* NewService();

} // namespace StandIn
