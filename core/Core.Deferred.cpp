#include "Core.Deferred.h"

#include <map>

#include "Forms.Application.h"

namespace {

// A thread timer carries no data of its own: each one finds its owner here.
std::map<UINT_PTR, TDeferredWork*>& Owners()
{
    static std::map<UINT_PTR, TDeferredWork*> Map;
    return Map;
}

} // namespace

TDeferredWork::~TDeferredWork() { StopTimer(); }

void TDeferredWork::Add(std::function<void()> Work)
{
    FWork.push_back(std::move(Work));
    if (FTimer) return;
    FIdleSeen = false;
    // A timer's message comes only when the queue holds nothing else: at once when it has been
    // emptied. Without a timer the work cannot wait: it is done now.
    if (!StartTimer(0)) RunNow();
}

bool TDeferredWork::StartTimer(UINT Elapse)
{
    FTimer = SetTimer(nullptr, 0, Elapse, &Fire);
    if (FTimer) Owners()[FTimer] = this;
    return FTimer != 0;
}

void TDeferredWork::StopTimer() noexcept
{
    if (!FTimer) return;
    KillTimer(nullptr, FTimer);
    Owners().erase(FTimer);
    FTimer = 0;
}

void TDeferredWork::RunNow()
{
    StopTimer();
    // Taken out first: a work that needs another one runs it once, not again.
    std::vector<std::function<void()>> Work;
    Work.swap(FWork);
    for (auto& Step : Work) Step();
}

void TDeferredWork::TimerFired()
{
    StopTimer();
    if (FIdleSeen) {
        RunNow();
        return;
    }
    // The queue was empty: the thread now waits for input (what counts as started) before the
    // moment passes.
    FIdleSeen = true;
    if (!StartTimer(DelayMs)) RunNow();
}

void CALLBACK TDeferredWork::Fire(HWND, UINT, UINT_PTR Timer, DWORD) noexcept
{
    // A timer's message already queued stays when the timer is killed, and its number may by then
    // belong to another timer of this thread: such a message is left alone.
    const auto Found = Owners().find(Timer);
    if (Found == Owners().end()) return;
    // No error may leave through user32; it is reported as any in a message handler.
    try {
        Found->second->TimerFired();
    } catch (...) {
        TApplication::HandleException();
    }
}
