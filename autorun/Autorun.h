#pragma once
// Starting with Windows: the options of the program's autostart entry, the contract of each
// mechanism that can hold one, and the two command-line switches of the elevated round trip.
#include <windows.h>

#include <array>
#include <memory>
#include <string>

enum TAutorunPriority : BYTE {
    apRealtime,
    apHigh,
    apAboveNormal1,
    apAboveNormal2,
    apNormal1,
    apNormal2,
    apNormal3,
    apBelowNormal1,
    apBelowNormal2,
    apIdleThreadLowest,
    apIdleThreadIdle
};

// Filled from the program's own version values and path when the manager is made.
class TAutorunOptions {
public:
    TAutorunOptions();

    std::wstring Name;
    std::wstring Description;
    std::wstring Author;
    std::wstring FileName;
    bool AllUser = false;
    // Only the Run entry of the root named here (the user's, or with AllUser the machine's) is
    // written or removed: an installer of one scope leaves the other scope's entry alone.
    bool OwnRootOnly = false;
    int RestartCount = 3;
    bool HighestRunLevel = false;
    TAutorunPriority Priority = apNormal3;
};

// A mechanism that can start the program with Windows. No failure escapes: it becomes False.
class IAutorunProvider {
public:
    virtual ~IAutorunProvider();
    virtual bool Autorun(const TAutorunOptions& Options) = 0;
    virtual bool DeleteAutorun(const TAutorunOptions& Options) = 0;
    virtual bool IsAutorun(const TAutorunOptions& Options) = 0;
    virtual bool IsAvalible() = 0;
};
using TAutorunProvider = std::shared_ptr<IAutorunProvider>;

// The switches of the elevated copy: switch autostart on, switch it off.
inline const std::array<std::wstring, 2> TaskNames{L"-Autorun", L"-DelAutorun"};
// Given beside either switch by a per-user installer or package manager: only the user's own
// entry changes, whatever rights the copy runs with.
inline const std::wstring CurrentUserSwitch = L"-CurrentUser";

// The full path of a file, and on a mapped network drive its UNC form.
std::wstring ExpandUNCFileName(const std::wstring& FileName);
// Paths in autostart entries compare ignoring the case of the letters A to Z only.
bool SameIgnoringAsciiCase(const std::wstring& A, const std::wstring& B);
// Without a name and a file there is no entry to write or find.
bool HasNames(const TAutorunOptions& Options);

// The boundary of a provider's operation: whatever fails on the way, a refused system call or
// memory, comes out as False.
template <class TOperation>
bool FalseOnFailure(TOperation Operation) noexcept
{
    try {
        return Operation();
    } catch (...) {
        return false;
    }
}
