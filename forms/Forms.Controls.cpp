#include "Forms.Controls.h"

#include <algorithm>
#include <utility>

#include "Core.Handles.h"
#include "Core.Timeline.h"
#include "Forms.Application.h"

TControl::TControl(TControl* AParent) : FParent(AParent)
{
    if (FParent) {
        FParent->FControls.push_back(this);
        FFont = FParent->FFont;
        FColor = FParent->FColor;
        FParentColor = true;
    }
    FFont.SetOnChange([this] { FontChanged(); });
}

TControl::~TControl()
{
    if (FMouseTracked == this) FMouseTracked = nullptr;
    DestroyHandle();
    if (FParent) std::erase(FParent->FControls, this);
}

void TControl::CreateControl(TCreateParams Params)
{
    FWaitingParams = std::move(Params);
    if (FParent && FChildWindowsWait)
        SetHandleWaits(true);
    else
        MakeWindow(false);
}

void TControl::MakeWindow(bool Late)
{
    SetHandleWaits(false);
    TCreateParams Params = std::move(FWaitingParams);
    Params.Parent = FParent ? FParent->Handle() : nullptr;
    if (FParent) Params.Style |= WS_CHILD;
    if (FVisible && FParent) Params.Style |= WS_VISIBLE;
    if (!FEnabled) Params.Style |= WS_DISABLED;
    if (!FWaitingText.empty()) Params.Caption = std::move(FWaitingText);
    FWaitingText.clear();
    CreateHandle(Params);
    MoveWindow(Handle(), Left(), Top(), Width(), Height(), FALSE);
    SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(FFont.Handle()), FALSE);
    // One made with its parent had been told of the parent's keyboard cues since (hidden focus
    // rectangles, say).
    if (Late) {
        // One flag at a time, as the form tells its own.
        for (const WORD Flag : {WORD{UISF_HIDEFOCUS}, WORD{UISF_HIDEACCEL}})
            if (Root().FHiddenCues & Flag) SendMessageW(Handle(), WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, Flag), 0);
    }
    WindowMade();
    for (const auto& Action : std::exchange(FWindowActions, {})) Action(Handle());
}

namespace {

// Windows being made: a window asked for meanwhile (by a parent told of its new child) waits
// for its turn, so that the order of the design stays.
bool MakingWindows = false;

} // namespace

void TControl::MakeWaitingWindows()
{
    if (MakingWindows) return;
    const TFlagScope Making(MakingWindows);
    Root().MakeTreeWindows();
}

TControl& TControl::Root() noexcept
{
    TControl* Control = this;
    while (Control->FParent) Control = Control->FParent;
    return *Control;
}

void TControl::MakeTreeWindows()
{
    if (HandleWaits()) MakeWindow(true);
    for (TControl* Child : FControls) Child->MakeTreeWindows();
}

// A window refused here is reported as an error in a message handler would be; the control goes
// on without it, as every call on a missing window does nothing.
void TControl::HandleNeeded() noexcept
{
    try {
        MakeWaitingWindows();
    } catch (...) {
        TApplication::HandleException();
    }
}

void TControl::WithWindow(std::function<void(HWND)> Action)
{
    if (HandleWaits())
        FWindowActions.push_back(std::move(Action));
    else
        Action(Handle());
}

TControl* TControl::FromHandle(HWND Wnd) noexcept
{
    return dynamic_cast<TControl*>(TWindow::FromHandle(Wnd));
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    const RECT New{ALeft, ATop, ALeft + AWidth, ATop + AHeight};
    if (EqualRect(&New, &FBounds)) return;
    const RECT Old = FBounds;
    const bool Resizing = New.right - New.left != Width() || New.bottom - New.top != Height();
    FBounds = New;
    if (HandleAllocated()) {
        // Windows may give a top-level window less than it asks for; FBounds then takes what it got.
        const TFlagScope Placing(FPlacing);
        SetWindowPos(Handle(), nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE | (Resizing ? 0 : SWP_NOSIZE));
    }
    // Laid out again only for a size that really changed: a window held at the size Windows
    // allows would otherwise ask for its wanted size again and again without end.
    if (Width() != Old.right - Old.left || Height() != Old.bottom - Old.top) Realign();
    ParentChanged();
}

void TControl::ParentChanged()
{
    if (FParent) FParent->ChildChanged(this);
}

void TControl::ChildChanged(TControl* Child)
{
    if (Child->FAlign != alNone || FAutoSize) Realign();
}

void TControl::SetAlign(TAlign Value)
{
    if (Value == FAlign) return;
    FAlign = Value;
    ParentChanged();
}

void TControl::SetMargins(const TSpacing& Value)
{
    if (Value == FMargins) return;
    FMargins = Value;
    ParentChanged();
}

void TControl::SetPadding(const TSpacing& Value)
{
    if (Value == FPadding) return;
    FPadding = Value;
    Realign();
}

void TControl::SetMinHeight(int Value)
{
    FMinHeight = Value;
    AdjustSize();
}

void TControl::SetAutoSize(bool Value)
{
    if (Value == FAutoSize) return;
    FAutoSize = Value;
    if (Value) AdjustSize();
}

void TControl::SetVisible(bool Value)
{
    if (Value == FVisible) return;
    FVisible = Value;
    if (HandleAllocated()) ShowWindow(Handle(), Value ? SW_SHOWNA : SW_HIDE);
    ParentChanged();
}

bool TControl::Enabled() const noexcept { return HandleAllocated() ? IsWindowEnabled(Handle()) != FALSE : FEnabled; }

void TControl::SetEnabled(bool Value)
{
    FEnabled = Value;
    if (HandleAllocated()) EnableWindow(Handle(), Value);
}

void TControl::SetColor(TColor Value)
{
    FParentColor = false;
    ShowColor(Value);
}

void TControl::ShowColor(TColor Value)
{
    if (Value != FColor) {
        FColor = Value;
        FBrush.Reset();
        Invalidate();
    }
    for (TControl* Child : FControls)
        if (Child->FParentColor) Child->ShowColor(Value);
}

HBRUSH TControl::ColorBrush()
{
    if (FColor & 0x80000000u) return GetSysColorBrush(static_cast<int>(FColor & 0xFF));
    if (!FBrush) FBrush.Reset(CreateSolidBrush(FColor));
    return static_cast<HBRUSH>(FBrush.Get());
}

std::wstring TControl::Text() const
{
    if (!HandleAllocated()) return FWaitingText;
    std::wstring Result(static_cast<size_t>(GetWindowTextLengthW(Handle())) + 1, L'\0');
    Result.resize(static_cast<size_t>(GetWindowTextW(Handle(), Result.data(), static_cast<int>(Result.size()))));
    return Result;
}

void TControl::SetText(const std::wstring& Value)
{
    if (Value == Text()) return;
    if (HandleAllocated())
        SetWindowTextW(Handle(), Value.c_str());
    else
        FWaitingText = Value;
    TextChanged();
}

void TControl::Invalidate() noexcept
{
    if (HandleAllocated()) InvalidateRect(Handle(), nullptr, TRUE);
}

void TControl::Click()
{
    if (FOnClick) FOnClick(this);
}

RECT TControl::ClientRect() const { return {0, 0, Width(), Height()}; }

void TControl::SetClientSize(int ClientWidth, int ClientHeight) { SetBounds(Left(), Top(), ClientWidth, ClientHeight); }

void TControl::EnableAlign()
{
    if (FAlignDisabled > 0 && --FAlignDisabled == 0) RealignTree();
}

bool TControl::AlignHeld() const noexcept
{
    for (const TControl* Control = this; Control; Control = Control->FParent)
        if (Control->FAlignDisabled > 0) return true;
    return false;
}

// Children first, since a container sizes itself to them; the changes they report back are taken
// in by this control's one realignment at the end.
void TControl::RealignTree()
{
    if (AlignHeld()) return;
    FAligning = true;
    for (TControl* Child : FControls) Child->RealignTree();
    FAligning = false;
    Realign();
}

void TControl::Realign()
{
    if (FAligning || AlignHeld()) return;
    FAligning = true;
    RECT Area = ClientRect();
    Area.left += FPadding.Left;
    Area.top += FPadding.Top;
    Area.right -= FPadding.Right;
    Area.bottom -= FPadding.Bottom;
    AlignControls(Area);
    FAligning = false;
    AdjustSize();
}

void TControl::AlignControls(RECT Area)
{
    for (TControl* Child : FControls) {
        if (!Child->FVisible || Child->FAlign != alTop) continue;
        const TSpacing& M = Child->FMargins;
        int Width = Area.right - Area.left - M.Left - M.Right, Height = Child->Height();
        // A control that sizes itself to its content would answer the full width with its own at
        // once; asking first moves its window once instead of twice.
        if (Child->FAutoSize && Child->FControls.empty()) Child->CanAutoSize(Width, Height);
        Child->SetBounds(Area.left + M.Left, Area.top + M.Top, Width, Height);
        Area.top += M.Top + Child->Height() + M.Bottom;
    }
    for (TControl* Child : FControls) {
        if (!Child->FVisible || Child->FAlign != alClient) continue;
        const TSpacing& M = Child->FMargins;
        Child->SetBounds(Area.left + M.Left, Area.top + M.Top, std::max(0L, Area.right - Area.left - M.Left - M.Right),
                         std::max(0L, Area.bottom - Area.top - M.Top - M.Bottom));
    }
}

bool TControl::CanAutoSize(int& NewWidth, int& NewHeight)
{
    if (FControls.empty()) return false;
    int Bottom = FPadding.Top;
    for (TControl* Child : FControls) {
        if (!Child->FVisible || Child->FAlign == alClient) continue;
        const int ChildBottom = Child->Top() + Child->Height() + Child->FMargins.Bottom;
        Bottom = std::max(Bottom, ChildBottom);
    }
    const RECT Client = ClientRect();
    NewWidth = Client.right - Client.left;
    NewHeight = std::max(Bottom + FPadding.Bottom, FMinHeight);
    return true;
}

void TControl::AdjustSize()
{
    // While alignment is held here or above, the children are not in their places yet; the size
    // follows when it is released.
    if (!FAutoSize || FAligning || FAdjusting || AlignHeld()) return;
    const RECT Client = ClientRect();
    int NewWidth = Client.right - Client.left;
    int NewHeight = Client.bottom - Client.top;
    if (!CanAutoSize(NewWidth, NewHeight)) return;
    // The new size lays the children out again, and they answer with the size they want. Where
    // Windows cannot give a window what it asks for (larger than the screen), that answer can
    // differ each time: the size is asked for once here, never again from inside.
    const TFlagScope Adjusting(FAdjusting);
    SetClientSize(NewWidth, NewHeight);
}

void TControl::ScaleForPPI(int New, int Old)
{
    if (New == Old || Old <= 0) return;
    auto Scale = [&](int Value) { return MulDiv(Value, New, Old); };
    DisableAlign();
    for (TSpacing* Spacing : {&FMargins, &FPadding})
        *Spacing = {Scale(Spacing->Left), Scale(Spacing->Top), Scale(Spacing->Right), Scale(Spacing->Bottom)};
    FMinHeight = Scale(FMinHeight);
    FFont.SetHeight(Scale(FFont.Height()));
    for (TControl* Child : FControls) Child->ScaleForPPI(New, Old);
    SetBounds(Scale(Left()), Scale(Top()), Scale(Width()), Scale(Height()));
    EnableAlign();
}

void TControl::FontChanged()
{
    if (HandleAllocated()) SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(FFont.Handle()), TRUE);
    AdjustSize();
}

void TControl::TextChanged() { AdjustSize(); }

void TControl::MouseEnter()
{
    if (FOnMouseEnter) FOnMouseEnter(this);
}

void TControl::EndMouseTracking(HWND Form) noexcept
{
    TControl* Tracked = FMouseTracked;
    if (!Tracked || GetAncestor(Tracked->Handle(), GA_ROOT) != Form) return;
    TRACKMOUSEEVENT Track{sizeof(Track), TME_CANCEL | TME_LEAVE, Tracked->Handle(), 0};
    TrackMouseEvent(&Track);
    FMouseTracked = nullptr;
    Tracked->FMouseInside = false;
    Tracked->MouseLeave();
}

void TControl::MouseLeave()
{
    if (FOnMouseLeave) FOnMouseLeave(this);
}

void TControl::Command(WORD) {}

void TControl::Paint(HDC) {}

LRESULT TControl::WndProc(UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (PaintsItself()) {
        switch (Msg) {
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT Ps;
            HDC DC = BeginPaint(Handle(), &Ps);
            Paint(DC);
            EndPaint(Handle(), &Ps);
            Timeline::Mark("control painted");
            return 0;
        }
        case WM_PRINTCLIENT: Paint(reinterpret_cast<HDC>(wParam)); return 0;
        default: break;
        }
    }
    switch (Msg) {
    case WM_COMMAND:
        if (TControl* Child = FromHandle(reinterpret_cast<HWND>(lParam))) {
            Child->Command(HIWORD(wParam));
            return 0;
        }
        break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // Children draw their text in their font's colour on their own background colour.
        if (TControl* Child = FromHandle(reinterpret_cast<HWND>(lParam))) {
            HDC DC = reinterpret_cast<HDC>(wParam);
            SetTextColor(DC, ColorToRGB(Child->FFont.Color()));
            SetBkColor(DC, ColorToRGB(Child->FColor));
            return reinterpret_cast<LRESULT>(Child->ColorBrush());
        }
        break;
    case WM_MOUSEMOVE:
        if (!FMouseInside) {
            // Tracking this window ends the tracking of the one before, which has left then.
            if (FMouseTracked && FMouseTracked != this) {
                FMouseTracked->FMouseInside = false;
                FMouseTracked->MouseLeave();
            }
            FMouseInside = true;
            FMouseTracked = this;
            TRACKMOUSEEVENT Track{sizeof(Track), TME_LEAVE, Handle(), 0};
            TrackMouseEvent(&Track);
            MouseEnter();
        }
        break;
    case WM_WINDOWPOSCHANGED:
        // A top-level window is also moved and sized by Windows and the user.
        if (!FParent) {
            RECT Window;
            GetWindowRect(Handle(), &Window);
            const bool Resized = Window.right - Window.left != Width() || Window.bottom - Window.top != Height();
            FBounds = Window;
            // Inside SetBounds the layout follows there, once.
            if (Resized && !FPlacing) Realign();
        }
        break;
    case WM_UPDATEUISTATE:
        // Kept by hand: not every system answers WM_QUERYUISTATE with what it was told.
        if (LOWORD(wParam) == UIS_SET) FHiddenCues |= HIWORD(wParam);
        else if (LOWORD(wParam) == UIS_CLEAR || LOWORD(wParam) == UIS_INITIALIZE) FHiddenCues &= static_cast<WORD>(~HIWORD(wParam));
        break;
    case WM_MOUSELEAVE:
        if (FMouseTracked == this) FMouseTracked = nullptr;
        // Told already when another control took the tracking over.
        if (!FMouseInside) break;
        FMouseInside = false;
        MouseLeave();
        break;
    default: break;
    }
    return TWindow::WndProc(Msg, wParam, lParam);
}
