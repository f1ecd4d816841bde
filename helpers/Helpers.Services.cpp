/*
 * Opens the service control manager, then the service, with only the rights a state query needs; a
 * failure at any step gives 0.
 */
#include "Helpers.Services.h"

#include "Core.Handles.h"

namespace Helpers {

DWORD GetServiceState(const std::wstring& MachineName, const std::wstring& ServiceName)
{
    TServiceHandle Manager(OpenSCManagerW(MachineName.empty() ? nullptr : MachineName.c_str(), nullptr, SC_MANAGER_CONNECT));
    if (!Manager) return 0;
    TServiceHandle Service(OpenServiceW(Manager.Get(), ServiceName.c_str(), SERVICE_QUERY_STATUS));
    if (!Service) return 0;
    SERVICE_STATUS Status{};
    return QueryServiceStatus(Service.Get(), &Status) ? Status.dwCurrentState : 0;
}

bool IsServiceRunning(const std::wstring& MachineName, const std::wstring& ServiceName)
{
    // An unknown state, 0, counts as not running.
    return GetServiceState(MachineName, ServiceName) == SERVICE_RUNNING;
}

} // namespace Helpers
