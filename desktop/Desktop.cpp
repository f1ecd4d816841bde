/*
 * Keeps four system switches in static caches and tells subscribers when they change. A write goes
 * to the system and leaves a successful new value out of the cache; the WM_SETTINGCHANGE broadcast
 * then reaches WndProc, which reads the switch again and calls its subscriber. Initialize must run
 * first, since it fills the caches and creates the window that receives the broadcast.
 */
#include "Desktop.h"

std::unique_ptr<TUtilityWindow> TSolvane::FWindow;
TSolvane::TSwitch TSolvane::FDisableOverlappedContent{SPI_GETDISABLEOVERLAPPEDCONTENT, SPI_SETDISABLEOVERLAPPEDCONTENT};
TSolvane::TSwitch TSolvane::FClientAreaAnimation{SPI_GETCLIENTAREAANIMATION, SPI_SETCLIENTAREAANIMATION};
TSolvane::TSwitch TSolvane::FUIEffects{SPI_GETUIEFFECTS, SPI_SETUIEFFECTS};
TSolvane::TSwitch TSolvane::FListboxSmoothScrolling{SPI_GETLISTBOXSMOOTHSCROLLING, SPI_SETLISTBOXSMOOTHSCROLLING};

void TSolvane::Initialize()
{
    // Refresh calls no subscriber, so these first reads are silent; a handler learns the state
    // when it subscribes.
    Refresh(FDisableOverlappedContent);
    Refresh(FClientAreaAnimation);
    Refresh(FUIEffects);
    Refresh(FListboxSmoothScrolling);
    FWindow = std::make_unique<TUtilityWindow>(&TSolvane::WndProc);
}

// Without the window no broadcast arrives, so the cached values stay readable but are no longer
// refreshed.
void TSolvane::Finalize() noexcept { FWindow.reset(); }

bool TSolvane::GetSystemSwitch(UINT ReadAction, bool& Value) noexcept
{
    // The system writes a whole BOOL, which is larger than a bool, so Value cannot be passed to it
    // directly.
    BOOL Data = FALSE;
    const bool Success = SystemParametersInfoCall(ReadAction, 0, &Data, 0) != FALSE;
    Value = Data != FALSE;
    return Success;
}

bool TSolvane::SetSystemSwitch(UINT WriteAction, bool Value) noexcept
{
    // These set actions take the new value in the pointer argument itself, not behind it.
    PVOID Data = reinterpret_cast<PVOID>(static_cast<UINT_PTR>(Value ? 1 : 0));
    return SystemParametersInfoCall(WriteAction, 0, Data, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) != FALSE;
}

// The cache is not set to the new value here: the system's broadcast brings it back.
bool TSolvane::Write(TSwitch& Switch, bool Value) noexcept
{
    // A value equal to the cached one makes no system call and so causes no broadcast. With true
    // cached, writing false calls the system; if that is refused, both Available and Value end up
    // false.
    const bool Success = Value == Switch.Value || SetSystemSwitch(Switch.WriteAction, Value);
    Switch.Available = Success;
    if (!Success) Switch.Value = false;
    return Success;
}

void TSolvane::SetDisableOverlappedContent(bool Value) noexcept { Write(FDisableOverlappedContent, Value); }

void TSolvane::SetClientAreaAnimation(bool Value) noexcept { Write(FClientAreaAnimation, Value); }

void TSolvane::SetUIEffects(bool Value) noexcept { Write(FUIEffects, Value); }

// The list-box switch tells its subscriber of a refused write at once, since no broadcast follows.
void TSolvane::SetListboxSmoothScrolling(bool Value)
{
    if (!Write(FListboxSmoothScrolling, Value)) Notify(FListboxSmoothScrolling);
}

void TSolvane::Refresh(TSwitch& Switch) noexcept
{
    bool Value = false;
    Switch.Available = GetSystemSwitch(Switch.ReadAction, Value);
    // Keeps the rule that an unavailable switch reads as false.
    Switch.Value = Switch.Available && Value;
}

void TSolvane::Notify(const TSwitch& Switch)
{
    // Calling an empty std::function would throw, hence the test. The sender is null because
    // TSolvane has no instances.
    if (Switch.OnChange) Switch.OnChange(nullptr, Switch.Available, Switch.Value);
}

void TSolvane::Subscribe(TSwitch& Switch, TSwitchChangeEvent Value)
{
    // Stored before notifying, so the new handler receives the current state at once; an empty one
    // ends the subscription.
    Switch.OnChange = std::move(Value);
    Notify(Switch);
}

void TSolvane::SetOnDisableOverlappedContent(TSwitchChangeEvent Value) { Subscribe(FDisableOverlappedContent, std::move(Value)); }

void TSolvane::SetOnClientAreaAnimation(TSwitchChangeEvent Value) { Subscribe(FClientAreaAnimation, std::move(Value)); }

void TSolvane::SetOnUIEffects(TSwitchChangeEvent Value) { Subscribe(FUIEffects, std::move(Value)); }

void TSolvane::SetOnListboxSmoothScrolling(TSwitchChangeEvent Value) { Subscribe(FListboxSmoothScrolling, std::move(Value)); }

LRESULT TSolvane::WndProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (Msg != WM_SETTINGCHANGE) return DefWindowProcW(Wnd, Msg, wParam, lParam);

    auto RefreshAndNotify = [](TSwitch& Switch) {
        Refresh(Switch);
        Notify(Switch);
    };
    // For a change made through SystemParametersInfo, wParam holds the set action, so the cases
    // name the write actions.
    switch (static_cast<UINT>(wParam)) {
    case SPI_SETLISTBOXSMOOTHSCROLLING: RefreshAndNotify(FListboxSmoothScrolling); break;
    case SPI_SETUIEFFECTS:
        // Turning the master switch of effects can change list-box smooth scrolling with it.
        RefreshAndNotify(FUIEffects);
        RefreshAndNotify(FListboxSmoothScrolling);
        break;
    case SPI_SETDISABLEOVERLAPPEDCONTENT: RefreshAndNotify(FDisableOverlappedContent); break;
    case SPI_SETCLIENTAREAANIMATION: RefreshAndNotify(FClientAreaAnimation); break;
    // Other settings touch no cache here, among them the effects TVisualEffects writes, which are
    // read afresh when asked.
    default: return 1;
    }
    return 0;
}
