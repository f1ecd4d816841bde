#pragma once
// Start-up work that the first frame does not need. The tray icon shows first; the work is done
// once, on this thread, when its message queue has nothing else to do (a timer's message comes
// only then), or on the spot when the user needs it sooner.
#include <windows.h>

#include <functional>
#include <vector>

class TDeferredWork {
public:
    TDeferredWork() = default;
    // Work not yet done is dropped: what it would have served is going.
    ~TDeferredWork();
    TDeferredWork(const TDeferredWork&) = delete;
    TDeferredWork& operator=(const TDeferredWork&) = delete;

    void Add(std::function<void()> Work);
    // Does the work still waiting, in the order it was added.
    void RunNow();

private:
    static void CALLBACK Fire(HWND, UINT, UINT_PTR Timer, DWORD) noexcept;

    std::vector<std::function<void()>> FWork;
    UINT_PTR FTimer = 0;
};
