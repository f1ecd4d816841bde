#include "Autorun.Providers.Registry.h"

#include <optional>

#include "Autorun.StartupApproved.h"
#include "Core.Handles.h"

namespace {

constexpr const wchar_t* RunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

TRegKey OpenFull(HKEY Root, bool Create)
{
    HKEY Key = nullptr;
    const LSTATUS Status = Create ? RegCreateKeyExW(Root, RunKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &Key, nullptr)
                                  : RegOpenKeyExW(Root, RunKey, 0, KEY_ALL_ACCESS, &Key);
    return TRegKey(Status == ERROR_SUCCESS ? Key : nullptr);
}

// Read-only, asking for less each time access is refused.
TRegKey OpenRead(HKEY Root)
{
    for (REGSAM Access : {REGSAM{KEY_READ}, REGSAM{0x20009}, REGSAM{KEY_QUERY_VALUE}}) {
        HKEY Key = nullptr;
        if (RegOpenKeyExW(Root, RunKey, 0, Access, &Key) == ERROR_SUCCESS) return TRegKey(Key);
    }
    return {};
}

bool ValueExists(const TRegKey& Key, const std::wstring& Name)
{
    return RegQueryValueExW(Key.Get(), Name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// The data of a string value as stored; nothing for any other type or a failed read.
std::optional<std::wstring> ReadString(const TRegKey& Key, const std::wstring& Name)
{
    DWORD Type = 0, Size = 0;
    if (RegQueryValueExW(Key.Get(), Name.c_str(), nullptr, &Type, nullptr, &Size) != ERROR_SUCCESS) return std::nullopt;
    if (Type != REG_SZ && Type != REG_EXPAND_SZ) return std::nullopt;
    std::wstring Data(Size / sizeof(wchar_t) + 1, L'\0');
    Size = static_cast<DWORD>(Data.size() * sizeof(wchar_t));
    if (RegQueryValueExW(Key.Get(), Name.c_str(), nullptr, &Type, reinterpret_cast<BYTE*>(Data.data()), &Size) != ERROR_SUCCESS)
        return std::nullopt;
    Data.resize(wcsnlen(Data.c_str(), Size / sizeof(wchar_t)));
    return Data;
}

} // namespace

bool RunValueStartsProgram(const std::wstring& Data, const std::wstring& FileName)
{
    const std::wstring Path = ExpandUNCFileName(FileName);
    const bool Quoted = Data.size() >= 2 && Data.front() == L'"' && Data.back() == L'"';
    const std::wstring Stored = Quoted ? Data.substr(1, Data.size() - 2) : Data;
    // A bare path followed by arguments does not count: only the whole data is compared.
    return !Stored.empty() && SameIgnoringAsciiCase(ExpandUNCFileName(Stored), Path);
}

// Written quoted: an unquoted path with spaces would let Windows start another program placed
// at a shorter path. A refused write is a failure even when an older value stays behind.
bool TRegistryProvider::WriteValue(const TAutorunOptions& Options)
{
    const HKEY Root = Options.AllUser ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    const TRegKey Key = OpenFull(Root, true);
    if (!Key) return false;
    const std::wstring Data = L"\"" + ExpandUNCFileName(Options.FileName) + L"\"";
    const LSTATUS Written = RunValueWriteCall(Key.Get(), Options.Name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(Data.c_str()),
                                              static_cast<DWORD>((Data.size() + 1) * sizeof(wchar_t)));
    // Enabled in Windows' own switch too, as Task Manager does: a switch the user once turned off
    // would keep Windows from starting the program.
    return Written == ERROR_SUCCESS && ValueExists(Key, Options.Name) && StartupApproved::MarkEnabled(Root, Options.Name);
}

// Both roots are cleared, unless the options keep to their own; the removal succeeds only when
// every value that was there is gone.
bool TRegistryProvider::DeleteValues(const TAutorunOptions& Options)
{
    const bool ClearUser = !Options.OwnRootOnly || !Options.AllUser, ClearMachine = !Options.OwnRootOnly || Options.AllUser;
    bool Result = !ClearUser;
    if (const TRegKey User = ClearUser ? OpenFull(HKEY_CURRENT_USER, false) : TRegKey()) {
        Result = !ValueExists(User, Options.Name) || RegDeleteValueW(User.Get(), Options.Name.c_str()) == ERROR_SUCCESS;
    }
    bool MachineHasIt = false;
    if (const TRegKey Machine = ClearMachine ? OpenRead(HKEY_LOCAL_MACHINE) : TRegKey()) MachineHasIt = ValueExists(Machine, Options.Name);
    if (MachineHasIt) {
        // Without administrative rights this fails, which sends the manager to the elevated copy.
        const TRegKey Machine = OpenFull(HKEY_LOCAL_MACHINE, false);
        Result = Machine && RegDeleteValueW(Machine.Get(), Options.Name.c_str()) == ERROR_SUCCESS && Result;
    }
    // Windows' switches go with the values. One left over starts nothing, so it decides nothing.
    if (ClearUser) StartupApproved::Remove(HKEY_CURRENT_USER, Options.Name);
    if (MachineHasIt) StartupApproved::Remove(HKEY_LOCAL_MACHINE, Options.Name);
    return Result;
}

bool TRegistryProvider::FindValue(const TAutorunOptions& Options)
{
    for (HKEY Root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        const TRegKey Key = OpenRead(Root);
        if (!Key || !ValueExists(Key, Options.Name)) continue;
        const std::optional<std::wstring> Data = ReadString(Key, Options.Name);
        if (!Data) return false; // a value of another type ends the question
        // Windows starts it only while its own switch for the entry does not say disabled.
        if (RunValueStartsProgram(*Data, Options.FileName) && !StartupApproved::IsDisabled(Root, Options.Name)) return true;
    }
    return false;
}

bool TRegistryProvider::Autorun(const TAutorunOptions& Options)
{
    return HasNames(Options) && FalseOnFailure([&] { return WriteValue(Options); });
}

bool TRegistryProvider::DeleteAutorun(const TAutorunOptions& Options)
{
    return HasNames(Options) && FalseOnFailure([&] { return DeleteValues(Options); });
}

bool TRegistryProvider::IsAutorun(const TAutorunOptions& Options)
{
    return HasNames(Options) && FalseOnFailure([&] { return FindValue(Options); });
}
