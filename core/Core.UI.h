#pragma once
// A counted lock of one thread: while the program pushes a system state into a control it holds
// the lock, and the control's click handler, seeing it locked, knows the click was not the user's.
#include <memory>

class ILocker {
public:
    virtual ~ILocker();
    virtual bool IsLocked() const noexcept = 0;
    virtual void Lock() noexcept = 0;
    virtual void Unlock() noexcept = 0;
};

class TLocker final : public ILocker {
public:
    explicit TLocker(bool Locked) noexcept : FLockCount(Locked ? 1 : 0) {}

    bool IsLocked() const noexcept override { return FLockCount > 0; }
    void Lock() noexcept override { ++FLockCount; }
    // Surplus unlocks are ignored: the count never goes below zero.
    void Unlock() noexcept override
    {
        if (FLockCount > 0) --FLockCount;
    }

private:
    int FLockCount;
};

// Lives as long as a reference to it exists.
inline std::shared_ptr<ILocker> NewLocker(bool Locked) { return std::make_shared<TLocker>(Locked); }
