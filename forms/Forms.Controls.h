#pragma once
// Controls with a place in a parent: bounds, alignment to the top or the whole client area with
// margins, padding inside containers, sizing to their content, fonts and colours, and scaling
// when the resolution changes. Every control is a real window.
#include <windows.h>

#include <vector>

#include "Forms.Classes.h"
#include "Forms.Graphics.h"
#include "Forms.Window.h"

enum TAlign { alNone, alTop, alClient };

struct TSpacing {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TSpacing&) const = default;
};

class TControl : public TWindow {
public:
    ~TControl() override;

    TControl* Parent() const noexcept { return FParent; }
    const std::vector<TControl*>& Controls() const noexcept { return FControls; }

    int Left() const noexcept { return FBounds.left; }
    int Top() const noexcept { return FBounds.top; }
    int Width() const noexcept { return FBounds.right - FBounds.left; }
    int Height() const noexcept { return FBounds.bottom - FBounds.top; }
    RECT BoundsRect() const noexcept { return FBounds; }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    void SetWidth(int Value) { SetBounds(Left(), Top(), Value, Height()); }
    void SetHeight(int Value) { SetBounds(Left(), Top(), Width(), Value); }

    TAlign Align() const noexcept { return FAlign; }
    void SetAlign(TAlign Value);
    const TSpacing& Margins() const noexcept { return FMargins; }
    void SetMargins(const TSpacing& Value);
    const TSpacing& Padding() const noexcept { return FPadding; }
    void SetPadding(const TSpacing& Value);
    int MinHeight() const noexcept { return FMinHeight; }
    void SetMinHeight(int Value);

    bool AutoSize() const noexcept { return FAutoSize; }
    virtual void SetAutoSize(bool Value);
    // While on, the children made from now on keep their windows until the first need: their form
    // showing, a call that needs a child's window, or MakeWaitingWindows. A program whose start
    // shows nothing of a form but its tray icon spares that work until then.
    static void SetChildWindowsWait(bool Value) noexcept { FChildWindowsWait = Value; }
    // Makes every window of this control's tree that still waits, in the order of the design (the
    // order of the keyboard and of drawing); raises EWindowError when Windows refuses one.
    void MakeWaitingWindows();
    // Runs Action on this control's window now, or when a window that waits is made.
    void WithWindow(std::function<void(HWND)> Action);

    bool Visible() const noexcept { return FVisible; }
    void SetVisible(bool Value);
    bool Enabled() const noexcept;
    void SetEnabled(bool Value);

    TFont& Font() noexcept { return FFont; }
    // A child shows its parent's colour, and follows it, until it is given a colour of its own.
    TColor Color() const noexcept { return FColor; }
    void SetColor(TColor Value);
    // The brush of Color, for painting and for the children that ask their parent for one.
    HBRUSH ColorBrush();

    std::wstring Text() const;
    void SetText(const std::wstring& Value);

    void SetOnClick(TNotifyEvent Value) { FOnClick = std::move(Value); }
    void SetOnMouseEnter(TNotifyEvent Value) { FOnMouseEnter = std::move(Value); }
    void SetOnMouseLeave(TNotifyEvent Value) { FOnMouseLeave = std::move(Value); }

    // Lays out the aligned children, then sizes this control to them when it sizes itself.
    void Realign();
    // Holds the layout of this control and everything in it; the last release lays the whole
    // tree out once.
    void DisableAlign() noexcept { ++FAlignDisabled; }
    void EnableAlign();
    // Asks for this control's own size again (its text or font changed).
    void AdjustSize();
    // Multiplies every design value by New / Old, children included.
    virtual void ScaleForPPI(int New, int Old);
    void Invalidate() noexcept;
    bool Focused() const noexcept { return HandleAllocated() && GetFocus() == Handle(); }
    void SetFocus() noexcept { ::SetFocus(Handle()); }
    virtual void Click();

protected:
    explicit TControl(TControl* AParent);
    // Creates the window as a child of the parent (or top-level without one) at the bounds;
    // raises EWindowError when Windows refuses. A child made while child windows wait only keeps
    // the parameters.
    void CreateControl(TCreateParams Params);
    // The window was just made: descendants give it what they kept while it waited.
    virtual void WindowMade() {}
    void HandleNeeded() noexcept override;

    // The size this control wants, given proposals; false keeps the current size. Containers
    // want the height of their aligned children.
    virtual bool CanAutoSize(int& NewWidth, int& NewHeight);
    // The area the children are laid out in, and how to give it a new size.
    virtual RECT ClientRect() const;
    virtual void SetClientSize(int ClientWidth, int ClientHeight);
    // Places the aligned children inside the area (the client area less the padding).
    virtual void AlignControls(RECT Area);
    // Controls that draw themselves say so; WM_PAINT and WM_PRINTCLIENT then come to Paint, and
    // the background is left to it.
    virtual bool PaintsItself() const noexcept { return false; }
    virtual void Paint(HDC DC);
    // A child's place, size or alignment changed; aligned children and sizes to fit depend on it.
    virtual void ChildChanged(TControl* Child);
    // Changes the flag alone, for descendants that apply the new size their own way.
    void SetAutoSizeFlag(bool Value) noexcept { FAutoSize = Value; }
    virtual void FontChanged();
    virtual void TextChanged();
    virtual void MouseEnter();
    virtual void MouseLeave();
    // A notification this control sent to its parent (WM_COMMAND), handed back to it.
    virtual void Command(WORD Code);

    LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

public:
    // The control that owns a window of this program, or null.
    static TControl* FromHandle(HWND Wnd) noexcept;
    // A window hidden under the mouse gets no WM_MOUSELEAVE from every system (Wine goes on
    // polling for it); its form hiding ends the tracking of whichever of its controls has the mouse.
    static void EndMouseTracking(HWND Form) noexcept;

private:
    // Late: made after the form, when it had waited.
    void MakeWindow(bool Late);
    void MakeTreeWindows();
    // The form this control is in (itself for a form).
    TControl& Root() noexcept;
    void ParentChanged();
    void ShowColor(TColor Value);
    bool AlignHeld() const noexcept;
    void RealignTree();

    TControl* FParent;
    std::vector<TControl*> FControls;
    RECT FBounds{};
    TAlign FAlign = alNone;
    TSpacing FMargins;
    TSpacing FPadding;
    int FMinHeight = 0;
    bool FAutoSize = false;
    bool FVisible = true;
    int FAlignDisabled = 0;
    bool FAligning = false;
    bool FPlacing = false;
    bool FAdjusting = false;
    bool FMouseInside = false;
    // The one control whose mouse leaving is tracked: Windows tracks one window per thread.
    static inline TControl* FMouseTracked = nullptr;
    static inline bool FChildWindowsWait = false;
    // Kept while the window waits: how to make it, and what it shows then.
    TCreateParams FWaitingParams;
    std::wstring FWaitingText;
    bool FEnabled = true;
    // The keyboard cues this window was told to hide (UISF_HIDEFOCUS, UISF_HIDEACCEL); a child made
    // late is told its form's.
    WORD FHiddenCues = 0;
    std::vector<std::function<void(HWND)>> FWindowActions;
    TFont FFont;
    TColor FColor = clBtnFace;
    bool FParentColor = false;
    TGdiObject FBrush;
    TNotifyEvent FOnClick;
    TNotifyEvent FOnMouseEnter;
    TNotifyEvent FOnMouseLeave;
};
