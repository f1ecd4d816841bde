#pragma once
// The user and domain of a terminal-services session.
#include <windows.h>
#include <wtsapi32.h>

#include <string>

namespace Helpers {

std::wstring QuerySessionString(HANDLE Server, DWORD SessionId, WTS_INFO_CLASS InfoClass);
std::wstring GetSessionUserName(DWORD SessionId);
std::wstring GetSessionDomainName(DWORD SessionId);
std::wstring GetCurrentSessionUserName();
std::wstring GetCurrentSessionDomainName();

} // namespace Helpers
