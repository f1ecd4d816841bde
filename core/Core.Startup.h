/*
 * Keeps one named mutex in static state for the whole process. Init stores the name and has to
 * come before Lock, which creates the mutex under that name; Unlock gives it up and clears both
 * flags.
 */
#pragma once
// One instance per logon session, guarded by a named mutex without a namespace prefix.
#include <string>

#include "Core.Handles.h"

class TMutexLocker {
public:
    TMutexLocker() = delete;

    static void Init(const std::wstring& Name, bool Locked);
    static bool Lock() noexcept;
    static void Unlock() noexcept;

    static const std::wstring& MutexName() noexcept { return FMutexName; }
    static HANDLE MutexHandle() noexcept { return FMutexHandle.Get(); }
    // Says that a handle was obtained, not that this copy was the first.
    static bool MutexLocked() noexcept { return FMutexLocked; }
    static bool AlreadyExists() noexcept { return FAlreadyExists; }

private:
    static inline std::wstring FMutexName;
    static inline TKernelHandle FMutexHandle;
    static inline bool FMutexLocked = false;
    static inline bool FAlreadyExists = false;
};
