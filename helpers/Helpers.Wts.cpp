#include "Helpers.Wts.h"

#include "Core.Libraries.h"

namespace Helpers {

std::wstring QuerySessionString(HANDLE Server, DWORD SessionId, WTS_INFO_CLASS InfoClass)
{
    // wtsapi32 is no known DLL: bound from the system folder, never imported.
    static const auto Query = SystemProc<decltype(&WTSQuerySessionInformationW)>(L"wtsapi32.dll", "WTSQuerySessionInformationW");
    static const auto Free = SystemProc<decltype(&WTSFreeMemory)>(L"wtsapi32.dll", "WTSFreeMemory");
    LPWSTR Buffer = nullptr;
    DWORD Bytes = 0;
    if (!Query || !Free || !Query(Server, SessionId, InfoClass, &Buffer, &Bytes)) return {};
    // The byte count includes the terminating NUL, which the result leaves out.
    std::wstring Result(Buffer, Bytes >= sizeof(wchar_t) ? Bytes / sizeof(wchar_t) - 1 : 0);
    Free(Buffer);
    return Result;
}

std::wstring GetSessionUserName(DWORD SessionId)
{
    return QuerySessionString(WTS_CURRENT_SERVER_HANDLE, SessionId, WTSUserName);
}

std::wstring GetSessionDomainName(DWORD SessionId)
{
    return QuerySessionString(WTS_CURRENT_SERVER_HANDLE, SessionId, WTSDomainName);
}

std::wstring GetCurrentSessionUserName() { return GetSessionUserName(WTS_CURRENT_SESSION); }

std::wstring GetCurrentSessionDomainName() { return GetSessionDomainName(WTS_CURRENT_SESSION); }

} // namespace Helpers
