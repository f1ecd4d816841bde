#pragma once
// Move-only owners for the Windows handles the program creates, so that a step that fails
// half way releases what the earlier steps acquired.
#include <windows.h>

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
    void Reset(HandleType Handle = HandleType{}) noexcept
    {
        if (HandleType Old = std::exchange(FHandle, Handle); Old != HandleType{}) Traits::Close(Old);
    }

private:
    HandleType FHandle{};
};

// Kernel objects (mutexes, processes, threads): closed with CloseHandle; null means none.
struct TKernelHandleTraits {
    using HandleType = HANDLE;
    static void Close(HANDLE Handle) noexcept;
};
using TKernelHandle = TUniqueHandle<TKernelHandleTraits>;

// Service control manager and service handles: closed with CloseServiceHandle.
struct TServiceHandleTraits {
    using HandleType = SC_HANDLE;
    static void Close(SC_HANDLE Handle) noexcept;
};
using TServiceHandle = TUniqueHandle<TServiceHandleTraits>;

// Menus the program creates: destroyed with DestroyMenu, which takes their submenus along.
struct TMenuHandleTraits {
    using HandleType = HMENU;
    static void Close(HMENU Handle) noexcept;
};
using TMenuHandle = TUniqueHandle<TMenuHandleTraits>;

// Registry keys: closed with RegCloseKey.
struct TRegKeyTraits {
    using HandleType = HKEY;
    static void Close(HKEY Handle) noexcept;
};
using TRegKey = TUniqueHandle<TRegKeyTraits>;
