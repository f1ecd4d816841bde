#pragma once
// One icon in the notification area: registered with the shell, put back after Explorer restarts,
// its callback messages turned into events, and its rectangle on the screen found.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "Forms.Classes.h"
#include "Forms.Menus.h"
#include "Forms.Window.h"
#include "Tray.Keyboard.h"

// The shell call behind every change; tests replace it to see the records sent.
using TShellNotifyIcon = BOOL(WINAPI*)(DWORD Message, PNOTIFYICONDATAW Data);
inline TShellNotifyIcon ShellNotifyIconCall = &Shell_NotifyIconW;

using TTrayPopupMenuEvent = std::function<void(TObject* Sender, TShiftState Shift)>;

class TTrayIcon final : public TObject {
public:
    static constexpr UINT CallbackMessage = WM_USER + 1;

    explicit TTrayIcon(TObject* AOwner);
    ~TTrayIcon() override;

    HWND Handle() const noexcept { return FWindow.Handle(); }
    const NOTIFYICONDATAW& NotifyIconData() const noexcept { return FNotifyIconData; }

    HICON Icon() const noexcept { return FNotifyIconData.hIcon; }
    // Takes ownership: the icon it replaces is destroyed.
    void SetIcon(HICON Value);

    // Changes made while a hold lasts reach the notification area as one record when the last
    // hold ends: a new picture and a new tip are one redraw there, not two.
    class THold {
    public:
        explicit THold(TTrayIcon& Icon) noexcept;
        ~THold();
        THold(const THold&) = delete;
        THold& operator=(const THold&) = delete;

    private:
        TTrayIcon& FIcon;
    };
    UINT ID() const noexcept { return FID; }
    void SetID(UINT Value);
    const std::wstring& Hint() const noexcept { return FHint; }
    void SetHint(const std::wstring& Value);
    const std::wstring& BalloonHint() const noexcept { return FBalloonHint; }
    void SetBalloonHint(const std::wstring& Value);
    const std::wstring& BalloonTitle() const noexcept { return FBalloonTitle; }
    void SetBalloonTitle(const std::wstring& Value);
    TPopupMenu* PopupMenu() const noexcept { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value) noexcept;
    bool Visible() const noexcept { return FVisible; }
    void SetVisible(bool Value);

    void SetOnClick(TNotifyEvent Value) { FOnClick = std::move(Value); }
    // Enter or Space on the icon; without a handler they are a click.
    void SetOnKeySelect(TNotifyEvent Value) { FOnKeySelect = std::move(Value); }
    // The pointer over the icon, as the shell reports it before any click (moves, and the
    // version-4 pop-up notice).
    void SetOnPointerOver(TNotifyEvent Value) { FOnPointerOver = std::move(Value); }
    void SetOnBalloonClick(TNotifyEvent Value) { FOnBalloonClick = std::move(Value); }
    void SetOnPopupMenu(TTrayPopupMenuEvent Value) { FOnPopupMenu = std::move(Value); }

    // The icon's rectangle on the screen, or (0, 0, 0, 0) when it cannot be found.
    RECT GetIconRect() const;

    // Gives the keyboard focus to the icon in the notification area.
    void SetFucus();
    // Shows BalloonTitle and BalloonHint as a balloon with the given NIIF_* flags.
    void ShowBalloonHint(DWORD InfoFlags);

    using TIsWow64Process = BOOL(WINAPI*)(HANDLE Process, PBOOL Wow64Process);

private:
    LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam);
    void HandleCallback(WORD Event, WPARAM wParam);
    void Click();
    void Send(DWORD Message);
    void Modify();
    void Add();
    void PopupAt(int X, int Y, bool FromKeyboard = false);
    void PopupAtCursor();
    bool IsProcess64Bit(HANDLE Process) const;
    bool GetIconRectFromToolbar(HWND Toolbar, RECT& Result) const;

    // Declared in the order the constructor's steps fill them.
    bool IsShellWindows7;
    bool IsWin64;
    TIsWow64Process FuncIsWow64Process;
    TObject* FOwner;
    bool FVisible = false;
    bool FIsClicked = false;
    int FHolds = 0;
    bool FHeldChange = false;
    TUtilityWindow FWindow;
    UINT WM_TASKBARCREATED;
    NOTIFYICONDATAW FNotifyIconData{};
    std::wstring FHint;
    UINT FID = 0;
    TPopupMenu* FPopupMenu = nullptr;
    TNotifyEvent FOnClick;
    TNotifyEvent FOnKeySelect;
    TNotifyEvent FOnPointerOver;
    TNotifyEvent FOnBalloonClick;
    TrayKeyboard::TMenuSource FMenuSource;
    TTrayPopupMenuEvent FOnPopupMenu;
    std::wstring FBalloonHint;
    std::wstring FBalloonTitle;
};
