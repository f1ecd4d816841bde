#include "Core.Startup.h"

void TMutexLocker::Init(const std::wstring& Name, bool Locked)
{
    FMutexName = Name;
    FMutexHandle.Reset();
    FMutexLocked = false;
    FAlreadyExists = false;
    if (Locked) Lock();
}

bool TMutexLocker::Lock() noexcept
{
    // A second instance gets a handle to the existing mutex too: callers decide on AlreadyExists.
    FMutexHandle.Reset(CreateMutexW(nullptr, TRUE, FMutexName.c_str()));
    FAlreadyExists = GetLastError() == ERROR_ALREADY_EXISTS;
    FMutexLocked = static_cast<bool>(FMutexHandle);
    return FMutexLocked;
}

void TMutexLocker::Unlock() noexcept
{
    // Closing without releasing: the mutex ends with its last handle.
    FMutexHandle.Reset();
    FMutexLocked = false;
    FAlreadyExists = false;
}
