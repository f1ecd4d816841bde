#pragma once
// A window whose procedure is a member function: the object is stored with the window at
// WM_NCCREATE and every later message is forwarded to it. No exception crosses into Windows.
#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "Forms.Classes.h"

// Windows refused a window (the desktop heap is exhausted, or the session has no interactive
// desktop). Raised at once: a control without its window would be laid out and used as if it had one.
class EWindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How many bytes from Address on this process can read, up to the end of its memory region; 0 for
// memory it cannot read. Message parameters that carry pointers can be posted by any process with
// any value: they are read only within this.
size_t ReadableBytes(const void* Address) noexcept;
// Whether a message's text parameter (WM_SETTINGCHANGE's area, say) is Expected, with its end;
// read only where it can be.
bool MessageTextIs(LPARAM lParam, const wchar_t* Expected) noexcept;

// Tells every descendant of a top-level window that the system's colours changed. Windows tells
// top-level windows only, and the common controls keep the colours they last heard of for the
// whole process: a control opened later would paint in the old ones.
void ForwardColourChange(HWND TopLevel) noexcept;

// How every window is created; tests replace it to play a system that refuses one.
inline decltype(&CreateWindowExW) CreateWindowCall = &CreateWindowExW;

class TWindow : public TObject {
public:
    ~TWindow() override;

    // The window, made first where its making waits for the first need (see TControl).
    HWND Handle() const noexcept
    {
        if (!FHandle && FHandleWaits) const_cast<TWindow*>(this)->HandleNeeded();
        return FHandle;
    }
    // Whether the window exists, and the window or null, without making one that waits.
    bool HandleAllocated() const noexcept { return FHandle != nullptr; }
    HWND HandleIfMade() const noexcept { return FHandle; }
    // The object of a window this program made, or null for any other window: other windows
    // may keep anything in GWLP_USERDATA.
    static TWindow* FromHandle(HWND Wnd) noexcept;

protected:
    struct TCreateParams {
        std::wstring ClassName{};
        std::wstring Caption{};
        DWORD Style = 0;
        DWORD ExStyle = 0;
        HWND Parent = nullptr;
        // A class of Windows' own (BUTTON, STATIC): the window is subclassed after creation and
        // unhandled messages go to the class's procedure.
        bool SystemClass = false;
    };

    // Registers the class on first use and creates the window; raises EWindowError when Windows refuses.
    void CreateHandle(const TCreateParams& Params);
    void DestroyHandle() noexcept;
    // Marks the window as one whose making waits; HandleNeeded makes it on the first need.
    void SetHandleWaits(bool Value) noexcept { FHandleWaits = Value; }
    bool HandleWaits() const noexcept { return FHandleWaits; }
    virtual void HandleNeeded() noexcept {}

    virtual LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultHandler(UINT Msg, WPARAM wParam, LPARAM lParam) noexcept;

private:
    static LRESULT CALLBACK StaticWndProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam) noexcept;

    HWND FHandle = nullptr;
    bool FHandleWaits = false;
    WNDPROC FClassProc = nullptr;
};

// A hidden top-level window that hands its messages to a callback. Top-level rather than
// message-only, because message-only windows never see broadcasts such as WM_SETTINGCHANGE.
class TUtilityWindow final : public TWindow {
public:
    using THandler = std::function<LRESULT(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam)>;

    explicit TUtilityWindow(THandler Handler);
    ~TUtilityWindow() override;

protected:
    LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

private:
    THandler FHandler;
};
