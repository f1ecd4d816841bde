#pragma once
// The state of a Windows service, asked of the service control manager.
#include <windows.h>

#include <string>

namespace Helpers {

// SERVICE_STOPPED (1) to SERVICE_PAUSED (7), or 0 when it cannot be learned. An empty machine
// name means this machine.
DWORD GetServiceState(const std::wstring& MachineName, const std::wstring& ServiceName);
bool IsServiceRunning(const std::wstring& MachineName, const std::wstring& ServiceName);

} // namespace Helpers
