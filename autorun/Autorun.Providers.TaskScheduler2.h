#pragma once
// Autostart through a Task Scheduler 2.0 task in the root folder that starts the program at logon,
// optionally with the highest privileges.
#include "Autorun.h"

struct IRegisteredTask;

class TTaskScheduler2Provider final : public IAutorunProvider {
public:
    bool Autorun(const TAutorunOptions& Options) override;
    bool DeleteAutorun(const TAutorunOptions& Options) override;
    bool IsAutorun(const TAutorunOptions& Options) override;
    bool IsAvalible() override;

private:
    // Whether a registered task starts this program at the logon of any user or of the session's user.
    static bool IsOwnTask(IRegisteredTask* Task, const TAutorunOptions& Options, bool IgnorePath);
    static int GetTaskPriority(TAutorunPriority Priority) noexcept;
    static bool RegisterTask(const TAutorunOptions& Options);
    static bool FindTask(const TAutorunOptions& Options);
    static bool DeleteTasks(const TAutorunOptions& Options);
};
