/*
 * Creates the Task Scheduler's service object, here or on a named machine, and returns it
 * unconnected: the caller still has to call Connect.
 */
#include "TaskSchd.h"

TComPtr<ITaskService> CoTaskScheduler::Create(const std::wstring& MachineName)
{
    COSERVERINFO Server{};
    Server.pwszName = const_cast<LPWSTR>(MachineName.c_str());
    const bool Local = MachineName.empty();
    // An empty name leaves Server unused and asks for local contexts; a name such as PC1 asks that
    // machine.
    MULTI_QI Query{&IID_IUnknown, nullptr, S_OK};
    TaskSchd::Check(TaskSchd::CoCreateInstanceExCall(TaskSchd::CLSID_TaskScheduler, nullptr,
                                                     Local ? CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER : CLSCTX_REMOTE_SERVER,
                                                     Local ? nullptr : &Server, 1, &Query));
    TComPtr<IUnknown> Object(Query.pItf);
    TaskSchd::Check(Query.hr);
    TComPtr<ITaskService> Service;
    TaskSchd::Check(Object.Get()->QueryInterface(TaskSchd::IID_ITaskService, reinterpret_cast<void**>(Service.Receive())));
    return Service;
}
