#include "Autorun.StartupApproved.h"

#include <array>

namespace StartupApproved {

namespace {

constexpr DWORD SwitchSize = 12;

} // namespace

bool IsDisabled(HKEY Root, const std::wstring& Name)
{
    std::array<BYTE, SwitchSize> Data{};
    DWORD Type = REG_NONE, Size = SwitchSize;
    if (RegGetValueW(Root, Key, Name.c_str(), RRF_RT_ANY, &Type, Data.data(), &Size) != ERROR_SUCCESS) return false;
    return Type == REG_BINARY && Size == SwitchSize && (Data[0] & 1) != 0;
}

bool MarkEnabled(HKEY Root, const std::wstring& Name)
{
    const std::array<BYTE, SwitchSize> Enabled{2};
    return RegSetKeyValueW(Root, Key, Name.c_str(), REG_BINARY, Enabled.data(), SwitchSize) == ERROR_SUCCESS;
}

bool Remove(HKEY Root, const std::wstring& Name)
{
    const LSTATUS Status = RegDeleteKeyValueW(Root, Key, Name.c_str());
    return Status == ERROR_SUCCESS || Status == ERROR_FILE_NOT_FOUND;
}

} // namespace StartupApproved
