#pragma once
// One switch changed from a script: "-Switch <Name> on|off|toggle" on the program's command line
// changes the switch and ends. A running copy is handed the request, so that its icon, flyout and
// stored choices follow; without one, the process changes the switch itself. Either way the
// organisation's policies and the system decide first, and the exit code says how it went.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Desktop.Switches.h"

namespace Script {

// The exit codes, apart from the program's others (1 to 3 and 217).
enum TOutcome : DWORD {
    soDone = 0,
    soUnknown = 10,          // no such switch or value, or a request that is not one
    soHeldByPolicy = 11,     // the organisation holds the switch or took it away
    soNotOnThisSystem = 12,  // this Windows has no such setting, or it has no effect now
    soNoAnswer = 13,         // the running copy did not answer
};

enum TWanted { swOn, swOff, swToggle };
struct TRequest {
    const Switches::TSwitchInfo* Switch;
    TWanted Wanted;
};

constexpr const wchar_t* SwitchParameter = L"-Switch";

// The state a request asks for, given the switch's state now.
bool Resolve(TWanted Wanted, bool Now) noexcept;

// A name and a value as a request, or soUnknown.
std::variant<TRequest, DWORD> Parse(std::wstring_view Name, std::wstring_view Value);

// The outcome of "-Switch" among the parameters; nothing when there is none.
std::optional<DWORD> RunSwitchCommand(const std::vector<std::wstring>& Parameters);

// The running copy's side. Whether the message carries a request (any program may send one); and
// the request read from it, or soUnknown for one malformed or oversized.
bool IsRequest(UINT Msg, LPARAM lParam) noexcept;
std::variant<TRequest, DWORD> ReadRequest(LPARAM lParam) noexcept;

} // namespace Script
