/*
 * Reads, writes and deletes the switch that belongs to a Run value. Each operation picks the key
 * for the root and the program's bitness, opens it with just the access it needs, and closes it on
 * return.
 */
#include "Autorun.StartupApproved.h"

#include <array>

#include "Core.Handles.h"
#include "Versions.Helpers.h"

namespace StartupApproved {

namespace {

constexpr DWORD SwitchSize = 12;

struct TSwitchKey {
    const wchar_t* Path;
    REGSAM View;
};

// HKCU's Run is one key for both kinds of program; HKLM's is not.
TSwitchKey SwitchKeyOf(HKEY Root)
{
    // Four-byte pointers on 64-bit Windows mean a 32-bit program: HKLM then leads to Run32 in the
    // 64-bit view, HKCU still to Run.
    const bool Wow64 = sizeof(void*) == 4 && Versions::IsWindows64Bit();
    if (Root == HKEY_LOCAL_MACHINE && Wow64) return {Key32, KEY_WOW64_64KEY};
    return {Key, 0};
}

TRegKey OpenSwitches(HKEY Root, REGSAM Access, bool Create)
{
    const TSwitchKey Where = SwitchKeyOf(Root);
    HKEY Opened = nullptr;
    const LSTATUS Status = Create ? RegCreateKeyExW(Root, Where.Path, 0, nullptr, REG_OPTION_NON_VOLATILE, Access | Where.View, nullptr, &Opened, nullptr)
                                  : RegOpenKeyExW(Root, Where.Path, 0, Access | Where.View, &Opened);
    return TRegKey(Status == ERROR_SUCCESS ? Opened : nullptr);
}

} // namespace

bool IsDisabled(HKEY Root, const std::wstring& Name)
{
    const TRegKey Switches = OpenSwitches(Root, KEY_QUERY_VALUE, false);
    std::array<BYTE, SwitchSize> Data{};
    DWORD Type = REG_NONE, Size = SwitchSize;
    // Data longer than the buffer makes the read fail, so it counts as not disabled.
    if (!Switches || RegGetValueW(Switches.Get(), nullptr, Name.c_str(), RRF_RT_ANY, &Type, Data.data(), &Size) != ERROR_SUCCESS) return false;
    // A first byte of 3 gives 1, disabled; 2 gives 0, enabled.
    return Type == REG_BINARY && Size == SwitchSize && (Data[0] & 1) != 0;
}

bool MarkEnabled(HKEY Root, const std::wstring& Name)
{
    const TRegKey Switches = OpenSwitches(Root, KEY_SET_VALUE, true);
    // Aggregate initialisation zeroes the remaining eleven bytes.
    const std::array<BYTE, SwitchSize> Enabled{2};
    return Switches && RegSetValueExW(Switches.Get(), Name.c_str(), 0, REG_BINARY, Enabled.data(), SwitchSize) == ERROR_SUCCESS;
}

bool Remove(HKEY Root, const std::wstring& Name)
{
    const TRegKey Switches = OpenSwitches(Root, KEY_SET_VALUE, false);
    const LSTATUS Status = Switches ? RegDeleteValueW(Switches.Get(), Name.c_str()) : ERROR_FILE_NOT_FOUND;
    return Status == ERROR_SUCCESS || Status == ERROR_FILE_NOT_FOUND;
}

} // namespace StartupApproved
