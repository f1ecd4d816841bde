#pragma once
// Start-up work that the tray icon's first frame does not need. It waits until the message queue
// has been emptied and then a moment more, in which the thread waits for input (a program counts
// as started then), and is then done once, on this thread; or on the spot, when the user needs
// it sooner.
#include <windows.h>

#include <functional>
#include <vector>

class TDeferredWork {
public:
    // The moment after the queue was first emptied.
    static constexpr UINT DelayMs = 100;

    TDeferredWork() = default;
    // Work not yet done is dropped: what it would have served is going.
    ~TDeferredWork();
    TDeferredWork(const TDeferredWork&) = delete;
    TDeferredWork& operator=(const TDeferredWork&) = delete;

    void Add(std::function<void()> Work);
    // Does the work still waiting, in the order it was added.
    void RunNow();

private:
    bool StartTimer(UINT Elapse);
    void StopTimer() noexcept;
    void TimerFired();
    static void CALLBACK Fire(HWND, UINT, UINT_PTR Timer, DWORD) noexcept;

    std::vector<std::function<void()>> FWork;
    UINT_PTR FTimer = 0;
    bool FIdleSeen = false;
};
