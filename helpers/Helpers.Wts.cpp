#include "Helpers.Wts.h"

namespace Helpers {

std::wstring QuerySessionString(HANDLE Server, DWORD SessionId, WTS_INFO_CLASS InfoClass)
{
    LPWSTR Buffer = nullptr;
    DWORD Bytes = 0;
    if (!WTSQuerySessionInformationW(Server, SessionId, InfoClass, &Buffer, &Bytes)) return {};
    // The byte count includes the terminating NUL, which the result leaves out.
    std::wstring Result(Buffer, Bytes >= sizeof(wchar_t) ? Bytes / sizeof(wchar_t) - 1 : 0);
    WTSFreeMemory(Buffer);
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
