#pragma once
// Hides the red frame that Skype draws around a shared screen: while switched on, a thread timer
// looks for the frame's window every four seconds and hides it, and reports whether one exists,
// which says that Skype is sharing the screen.
#include <windows.h>

#include <functional>

#include "Forms.Classes.h"

using TSkypeStateEvent = std::function<void(TObject* Sender, bool Value)>;

// The timer calls, replaceable so that tests can see which timer is made and make it fail.
// SetCoalescableTimer exists from Windows 8 on only, so it is looked up, and only there.
using TSetCoalescableTimer = UINT_PTR(WINAPI*)(HWND, UINT_PTR, UINT, TIMERPROC, ULONG);
struct TSkypeTimerCalls {
    UINT_PTR(WINAPI* SetTimer)(HWND, UINT_PTR, UINT, TIMERPROC);
    TSetCoalescableTimer (*FindSetCoalescableTimer)();
    BOOL(WINAPI* KillTimer)(HWND, UINT_PTR);
};
extern TSkypeTimerCalls SkypeTimerCalls;
extern const TSkypeTimerCalls SystemSkypeTimerCalls;

class TSkypeBorder {
public:
    TSkypeBorder() = delete;

    static constexpr UINT Interval = 4000;
    static constexpr ULONG Tolerance = 1000;
    static constexpr UINT_PTR EventId = 2048;

    // Module finalisation: stops a timer that still runs, telling nobody.
    static void Finalize() noexcept;

    static bool Enabled() noexcept { return FEnabled; }
    static void SetEnabled(bool Value);
    static bool Sharing() noexcept { return FSharing; }
    static UINT_PTR TimerId() noexcept { return FTimerId; }

    static void SetOnEnabledChange(TSkypeStateEvent Value);
    static void SetOnSharingChange(TSkypeStateEvent Value);

    static void CALLBACK TimerProc(HWND, UINT, UINT_PTR, DWORD) noexcept;

private:
    static void SetSharing(bool Value);

    static inline bool FEnabled = false;
    static inline bool FSharing = false;
    static inline UINT_PTR FTimerId = 0;
    static inline TSkypeStateEvent FOnEnabledChange;
    static inline TSkypeStateEvent FOnSharingChange;
};
