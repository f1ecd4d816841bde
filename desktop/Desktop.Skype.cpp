#include "Desktop.Skype.h"

#include "Core.Libraries.h"
#include "Forms.Application.h"
#include "Versions.Helpers.h"

namespace {

// user32 stays loaded for the life of the process, so the address outlives this reference.
TSetCoalescableTimer FindSetCoalescableTimer()
{
    TLibrary User = LoadSystemLibrary(L"user32.dll");
    return FindProc<TSetCoalescableTimer>(User.Get(), "SetCoalescableTimer");
}

} // namespace

const TSkypeTimerCalls SystemSkypeTimerCalls{&::SetTimer, &FindSetCoalescableTimer, &::KillTimer};
TSkypeTimerCalls SkypeTimerCalls = SystemSkypeTimerCalls;

void TSkypeBorder::Finalize() noexcept
{
    if (FEnabled) SkypeTimerCalls.KillTimer(nullptr, FTimerId);
    FEnabled = false;
    FSharing = false;
    FTimerId = 0;
    FOnEnabledChange = nullptr;
    FOnSharingChange = nullptr;
}

void TSkypeBorder::SetEnabled(bool Value)
{
    if (Value == FEnabled) return;
    if (Value) {
        // From Windows 8 on the system may delay a tick by up to a second to coalesce timers.
        TSetCoalescableTimer Coalescable = Versions::IsWindows8OrGreater() ? SkypeTimerCalls.FindSetCoalescableTimer() : nullptr;
        FTimerId = Coalescable ? Coalescable(nullptr, EventId, Interval, &TimerProc, Tolerance)
                               : SkypeTimerCalls.SetTimer(nullptr, EventId, Interval, &TimerProc);
        FEnabled = FTimerId != 0;
    } else {
        FEnabled = !SkypeTimerCalls.KillTimer(nullptr, FTimerId);
        // Reported off at once, even though the frame may still be there.
        FSharing = false;
        if (FOnSharingChange) FOnSharingChange(nullptr, false);
    }
    if (FOnEnabledChange) FOnEnabledChange(nullptr, FEnabled);
}

void TSkypeBorder::SetOnEnabledChange(TSkypeStateEvent Value)
{
    FOnEnabledChange = std::move(Value);
    if (FOnEnabledChange) FOnEnabledChange(nullptr, FEnabled);
}

void TSkypeBorder::SetOnSharingChange(TSkypeStateEvent Value)
{
    FOnSharingChange = std::move(Value);
    if (FOnSharingChange) FOnSharingChange(nullptr, FSharing);
}

void TSkypeBorder::SetSharing(bool Value)
{
    if (Value == FSharing) return;
    FSharing = Value;
    if (FOnSharingChange) FOnSharingChange(nullptr, Value);
}

// The frame's window is known by its class and its empty (not missing) title alone.
// A thread timer's procedure is called by DispatchMessage, outside every window procedure: errors
// of the subscribers stop here.
void CALLBACK TSkypeBorder::TimerProc(HWND, UINT, UINT_PTR, DWORD) noexcept
{
    HWND Frame = FindWindowW(L"TSimpleSelection", L"");
    if (Frame && IsWindowVisible(Frame)) ShowWindow(Frame, SW_HIDE);
    try {
        SetSharing(Frame != nullptr);
    } catch (...) {
        TApplication::HandleException();
    }
}
