// Plays the elevated copy of the program: ends with the code in SOLVANE_TEST_EXIT_CODE and
// appends the switch it was started with to the file named in SOLVANE_TEST_SWITCH_LOG, so that a
// test sees both sides of the round trip. With SOLVANE_TEST_WAIT_EVENT it ends only once that
// named event is set (or after a minute), as a copy held at its prompt would.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

std::wstring Environment(const wchar_t* Name)
{
    wchar_t Value[MAX_PATH] = {};
    const DWORD Length = GetEnvironmentVariableW(Name, Value, MAX_PATH);
    return Length && Length < MAX_PATH ? Value : L"";
}

} // namespace

int wmain(int Count, wchar_t** Arguments)
{
    if (const std::wstring Log = Environment(L"SOLVANE_TEST_SWITCH_LOG"); !Log.empty()) {
        const HANDLE File = CreateFileW(Log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
        if (File != INVALID_HANDLE_VALUE) {
            const std::wstring Line = std::wstring(Count > 1 ? Arguments[1] : L"") + L"\n";
            DWORD Written = 0;
            WriteFile(File, Line.data(), static_cast<DWORD>(Line.size() * sizeof(wchar_t)), &Written, nullptr);
            CloseHandle(File);
        }
    }
    if (const std::wstring Event = Environment(L"SOLVANE_TEST_WAIT_EVENT"); !Event.empty()) {
        if (const HANDLE Released = OpenEventW(SYNCHRONIZE, FALSE, Event.c_str())) {
            WaitForSingleObject(Released, 60000);
            CloseHandle(Released);
        }
    }
    return static_cast<int>(std::wcstoul(Environment(L"SOLVANE_TEST_EXIT_CODE").c_str(), nullptr, 10));
}
