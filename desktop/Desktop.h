/*
 * Gives the program static access to the switches, with no object to create. Getters only look at
 * the cache, while setters go to the system, whose broadcast returns through a hidden window's
 * procedure to update the cache and call the subscriber. Initialize and Finalize bound the time in
 * which that return path works.
 */
#pragma once
// The four desktop switches: cached copies of Boolean system parameters, written on request and
// refreshed from the system's WM_SETTINGCHANGE broadcast, whoever made the change.
#include <windows.h>

#include <functional>
#include <memory>

#include "Forms.Classes.h"
#include "Forms.Window.h"

using TSwitchChangeEvent = std::function<void(TObject* Sender, bool Available, bool Value)>;

// The one system call behind every switch; tests replace it to make the system refuse.
using TSystemParametersInfo = BOOL(WINAPI*)(UINT Action, UINT Param, PVOID Data, UINT WinIni);
// Being inline, this is one pointer shared by all source files: a single assignment redirects
// TSolvane and TVisualEffects alike.
inline TSystemParametersInfo SystemParametersInfoCall = &SystemParametersInfoW;

class TSolvane {
public:
    TSolvane() = delete;

    static void Initialize();
    static void Finalize() noexcept;

    // False can mean either off or unavailable; the matching Available getter distinguishes them.
    // Before Initialize, both give false.
    static bool DisableOverlappedContent() noexcept { return FDisableOverlappedContent.Value; }
    static bool ClientAreaAnimation() noexcept { return FClientAreaAnimation.Value; }
    static bool UIEffects() noexcept { return FUIEffects.Value; }
    static bool ListboxSmoothScrolling() noexcept { return FListboxSmoothScrolling.Value; }

    static bool DisableOverlappedContentAvailable() noexcept { return FDisableOverlappedContent.Available; }
    static bool ClientAreaAnimationAvailable() noexcept { return FClientAreaAnimation.Available; }
    static bool UIEffectsAvailable() noexcept { return FUIEffects.Available; }
    static bool ListboxSmoothScrollingAvailable() noexcept { return FListboxSmoothScrolling.Available; }

    static void SetDisableOverlappedContent(bool Value) noexcept;
    static void SetClientAreaAnimation(bool Value) noexcept;
    static void SetUIEffects(bool Value) noexcept;
    // Not noexcept, unlike the other setters: a refused write calls the subscriber, which may
    // throw.
    static void SetListboxSmoothScrolling(bool Value);

    // Each switch holds one handler, so a second subscription replaces the first.
    static void SetOnDisableOverlappedContent(TSwitchChangeEvent Value);
    static void SetOnClientAreaAnimation(TSwitchChangeEvent Value);
    static void SetOnUIEffects(TSwitchChangeEvent Value);
    static void SetOnListboxSmoothScrolling(TSwitchChangeEvent Value);

    static HWND WindowHandle() noexcept { return FWindow ? FWindow->Handle() : nullptr; }

private:
    // Initialised as an aggregate from its first two fields, so the read action must stay ahead of
    // the write action.
    struct TSwitch {
        UINT ReadAction;
        UINT WriteAction;
        // Never left true while Available is false.
        bool Value = false;
        bool Available = false;
        TSwitchChangeEvent OnChange = nullptr;
    };

    static bool GetSystemSwitch(UINT ReadAction, bool& Value) noexcept;
    static bool SetSystemSwitch(UINT WriteAction, bool Value) noexcept;
    // True also when the value was already the cached one and nothing was written.
    static bool Write(TSwitch& Switch, bool Value) noexcept;
    static void Refresh(TSwitch& Switch) noexcept;
    static void Notify(const TSwitch& Switch);
    static void Subscribe(TSwitch& Switch, TSwitchChangeEvent Value);
    static LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam);

    // Null before Initialize and after Finalize, which WindowHandle passes on as a null handle.
    static std::unique_ptr<TUtilityWindow> FWindow;
    static TSwitch FDisableOverlappedContent;
    static TSwitch FClientAreaAnimation;
    static TSwitch FUIEffects;
    static TSwitch FListboxSmoothScrolling;
};
