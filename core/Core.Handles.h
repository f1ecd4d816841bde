#pragma once
// Move-only owners for the Windows handles the program creates, so that a step that fails
// half way releases what the earlier steps acquired; the one strict reader of a stored number;
// and a flag held for the length of a scope.
#include <windows.h>
#include <oleauto.h>

#include <optional>
#include <utility>

template <class Traits>
class TUniqueHandle {
public:
    using HandleType = typename Traits::HandleType;

    TUniqueHandle() noexcept = default;
    explicit TUniqueHandle(HandleType Handle) noexcept : FHandle(Handle) {}
    ~TUniqueHandle() { Reset(); }

    TUniqueHandle(const TUniqueHandle&) = delete;
    TUniqueHandle& operator=(const TUniqueHandle&) = delete;
    TUniqueHandle(TUniqueHandle&& Other) noexcept : FHandle(Other.Release()) {}
    TUniqueHandle& operator=(TUniqueHandle&& Other) noexcept
    {
        if (this != &Other) Reset(Other.Release());
        return *this;
    }

    HandleType Get() const noexcept { return FHandle; }
    explicit operator bool() const noexcept { return FHandle != HandleType{}; }

    HandleType Release() noexcept { return std::exchange(FHandle, HandleType{}); }
    // For a call that hands out a new handle through a pointer: what was held is closed first.
    HandleType* Receive() noexcept
    {
        Reset();
        return &FHandle;
    }
    void Reset(HandleType Handle = HandleType{}) noexcept
    {
        if (HandleType Old = std::exchange(FHandle, Handle); Old != HandleType{}) Traits::Close(Old);
    }

private:
    HandleType FHandle{};
};

// Traits that close a handle with the system call that owns its kind.
template <class THandle, auto CloseFunction>
struct TCloseTraits {
    using HandleType = THandle;
    static void Close(THandle Handle) noexcept { CloseFunction(Handle); }
};

// Kernel objects (mutexes, processes, threads); null means none.
using TKernelHandle = TUniqueHandle<TCloseTraits<HANDLE, &CloseHandle>>;
// Service control manager and service handles.
using TServiceHandle = TUniqueHandle<TCloseTraits<SC_HANDLE, &CloseServiceHandle>>;
// Menus the program creates; destroying one takes its submenus along.
using TMenuHandle = TUniqueHandle<TCloseTraits<HMENU, &DestroyMenu>>;
// Registry keys.
using TRegKey = TUniqueHandle<TCloseTraits<HKEY, &RegCloseKey>>;

// A stored 32-bit number under the key (and subkey, or null for the key itself): only four bytes
// of REG_DWORD count; a missing value, text, binary data or a short or long number is none.
inline std::optional<DWORD> ReadDwordValue(HKEY Key, const wchar_t* SubKey, const wchar_t* Name) noexcept
{
    DWORD Value = 0, Size = sizeof(Value), Type = REG_NONE;
    if (RegGetValueW(Key, SubKey, Name, RRF_RT_ANY, &Type, &Value, &Size) != ERROR_SUCCESS) return std::nullopt;
    if (Type != REG_DWORD || Size != sizeof(Value)) return std::nullopt;
    return Value;
}
// COM interface pointers: the owner holds one reference.
template <class TInterface>
struct TReleaseTraits {
    using HandleType = TInterface*;
    static void Close(TInterface* Object) noexcept { Object->Release(); }
};
template <class TInterface>
using TComPtr = TUniqueHandle<TReleaseTraits<TInterface>>;
// Strings of COM calls.
using TBStr = TUniqueHandle<TCloseTraits<BSTR, &SysFreeString>>;

// Sets a flag for a scope and puts back what it was, also when the scope is left by an error.
class TFlagScope {
public:
    explicit TFlagScope(bool& Flag) noexcept : FFlag(Flag), FWas(Flag) { FFlag = true; }
    ~TFlagScope() { FFlag = FWas; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& FFlag;
    bool FWas;
};
