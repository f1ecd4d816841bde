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
    // Released first, so that a copy that waits for it goes on at once; without ownership this
    // fails and changes nothing. The mutex ends with its last handle.
    if (FMutexHandle) ReleaseMutex(FMutexHandle.Get());
    FMutexHandle.Reset();
    FMutexLocked = false;
    FAlreadyExists = false;
}
