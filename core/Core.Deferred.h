#pragma once
// Start-up work that the tray icon's first frame does not need. It waits until the message queue
// has been idle (the program counts as started then) and a moment has passed, and is then done
// once, on this thread; or on the spot, when the user needs it sooner.
#include <windows.h>

#include <functional>
#include <vector>

class TDeferredWork {
public:
    // The moment after the start: long enough for the first wait for input to come first, even in
    // an emulated 32-bit process.
    static constexpr UINT DelayMs = 100;

    TDeferredWork() = default;
    // Work not yet done is dropped: what it would have served is going.
    ~TDeferredWork();
    TDeferredWork(const TDeferredWork&) = delete;
    TDeferredWork& operator=(const TDeferredWork&) = delete;

    void Add(std::function<void()> Work);
    // Does the work still waiting, in the order it was added.
    void RunNow();
    bool Waiting() const noexcept { return !FWork.empty(); }

private:
    static void CALLBACK Fire(HWND, UINT, UINT_PTR Timer, DWORD) noexcept;

    std::vector<std::function<void()>> FWork;
    UINT_PTR FTimer = 0;
};
