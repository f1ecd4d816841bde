#include "Main.Script.h"

#include "Autorun.h"
#include "Core.Handles.h"
#include "Forms.Window.h"
#include "HotKey.Settings.h"
#include "Main.Managed.h"

namespace Script {

namespace {

// WM_COPYDATA's kind of a request: "SWCH".
constexpr ULONG_PTR RequestKind = 0x53574348;
// The name, a zero, the value and a zero: no request of ours is longer.
constexpr DWORD LargestRequest = 64 * sizeof(wchar_t);
constexpr UINT AnswerTimeout = 10000;
// The frame switch is the program's own setting: without a running copy, the stored one.
constexpr const wchar_t* FrameValue = L"SkypeCorners";

bool StoredFrame() noexcept { return ReadDwordValue(HKEY_CURRENT_USER, HotKeySettings::Key, FrameValue).value_or(1) != 0; }

void StoreFrame(bool On) noexcept
{
    const DWORD Value = On ? 1 : 0;
    RegSetKeyValueW(HKEY_CURRENT_USER, HotKeySettings::Key, FrameValue, REG_DWORD, &Value, sizeof(Value));
}

// No copy runs: the switch is changed here, as the running copy would change it.
DWORD Perform(const TRequest& Request)
{
    const Switches::TSwitchInfo& Info = *Request.Switch;
    const Policies::TSwitchPolicy Policy = Policies::Read().Switches[Info.Switch];
    if (Policy.Removed || Policy.Locked) return soHeldByPolicy;
    if (Info.Switch == Policies::psSharingFrame) {
        StoreFrame(Resolve(Request.Wanted, StoredFrame()));
        return soDone;
    }
    if (!Info.Available() || !Info.Effective()) return soNotOnThisSystem;
    // The user's own choice from now on, as a click in the flyout is.
    TManagedSettings::ForgetOwn(TManagedSettings::OwnState(Info.Switch));
    Info.Write(Resolve(Request.Wanted, Info.Read()));
    return soDone;
}

DWORD HandOver(HWND Form, std::wstring_view Name, std::wstring_view Value)
{
    std::wstring Data(Name);
    Data += L'\0';
    Data += Value;
    Data += L'\0';
    COPYDATASTRUCT Request{RequestKind, static_cast<DWORD>(Data.size() * sizeof(wchar_t)), Data.data()};
    DWORD_PTR Answer = soNoAnswer;
    if (!SendMessageTimeoutW(Form, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&Request), SMTO_ABORTIFHUNG, AnswerTimeout, &Answer))
        return soNoAnswer;
    return static_cast<DWORD>(Answer);
}

} // namespace

std::variant<TRequest, DWORD> Parse(std::wstring_view Name, std::wstring_view Value)
{
    const Switches::TSwitchInfo* Info = Switches::Find(Name);
    if (!Info) return DWORD{soUnknown};
    const std::pair<const wchar_t*, TWanted> Values[] = {{L"on", swOn}, {L"off", swOff}, {L"toggle", swToggle}};
    for (const auto& [Text, Kind] : Values)
        if (SameIgnoringAsciiCase(std::wstring(Value), Text)) return TRequest{Info, Kind};
    return DWORD{soUnknown};
}

bool Resolve(TWanted Wanted, bool Now) noexcept { return Wanted == swToggle ? !Now : Wanted == swOn; }

std::optional<DWORD> RunSwitchCommand(const std::vector<std::wstring>& Parameters)
{
    if (Parameters.empty() || Parameters.front() != SwitchParameter) return std::nullopt;
    if (Parameters.size() != 3) return soUnknown;
    const auto Request = Parse(Parameters[1], Parameters[2]);
    if (const DWORD* Refused = std::get_if<DWORD>(&Request)) return *Refused;
    if (HWND Form = FindWindowW(L"TSolvaneForm", nullptr)) return HandOver(Form, Parameters[1], Parameters[2]);
    return Perform(std::get<TRequest>(Request));
}

bool IsRequest(UINT Msg, LPARAM lParam) noexcept
{
    const auto* Data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    return Msg == WM_COPYDATA && ReadableBytes(Data) >= sizeof(COPYDATASTRUCT) && Data->dwData == RequestKind;
}

std::variant<TRequest, DWORD> ReadRequest(LPARAM lParam) noexcept
{
    const auto& Data = *reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (Data.cbData == 0 || Data.cbData > LargestRequest || Data.cbData % sizeof(wchar_t) != 0 || ReadableBytes(Data.lpData) < Data.cbData)
        return DWORD{soUnknown};
    const std::wstring_view Text(static_cast<const wchar_t*>(Data.lpData), Data.cbData / sizeof(wchar_t));
    // Exactly a name and a value, each ended by a zero.
    const size_t First = Text.find(L'\0');
    if (First == std::wstring_view::npos || Text.back() != L'\0' || Text.find(L'\0', First + 1) != Text.size() - 1) return DWORD{soUnknown};
    return Parse(Text.substr(0, First), Text.substr(First + 1, Text.size() - First - 2));
}

} // namespace Script
