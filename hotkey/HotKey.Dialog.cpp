#include "HotKey.Dialog.h"

#include <commctrl.h>

#include "Core.Accessibility.h"
#include "Core.Handles.h"
#include "Core.Language.h"
#include "Core.Libraries.h"
#include "Desktop.Theme.h"
#include "Forms.Application.h"
#include "Forms.Dialogs.h"
#include "Forms.Window.h"
#include "HotKey.Rules.h"
#include "HotKeys.h"
#include "Tray.Notify.Look.h"

namespace {

constexpr int RowIds[] = {IDC_BACKGROUND_LABEL, IDC_ANIMATION_LABEL};
enum TRowControl { rcLabel, rcKey, rcWin, rcOff, rcState };
// "Managed by your organisation": the state line of a row that a policy holds, and of one whose
// combination Windows refused.
constexpr UINT ManagedText = 416, ManagedRefusedText = 417;

struct TDialogState {
    std::array<THotKeyRow, 2> Rows;
    const THotKeyDialog::TApply& Apply;
    POINT Anchor;
    int Dpi = USER_DEFAULT_SCREEN_DPI; // what it is laid out at: its monitor's, enlarged by the text size
    int TextScale = 100;
    TGdiObject Font; // the dialog's font at its resolution, where that is not the system's
    Accessibility::TAnnotations Annotations;
};

// Windows moved the dialog to a monitor of another resolution; numbers that no monitor has, or
// a rectangle that cannot be read, change nothing.
void DpiChanged(HWND Dialog, TDialogState& State, WPARAM wParam, LPARAM lParam)
{
    const int To = HIWORD(wParam);
    const auto* Suggested = reinterpret_cast<const RECT*>(lParam);
    if (To < USER_DEFAULT_SCREEN_DPI || To > USER_DEFAULT_SCREEN_DPI * 5 || ReadableBytes(Suggested) < sizeof(RECT)) return;
    MONITORINFO Monitor{};
    Monitor.cbSize = sizeof(Monitor);
    const int Scaled = GetMonitorInfoW(MonitorFromRect(Suggested, MONITOR_DEFAULTTONEAREST), &Monitor)
                           ? Dialogs::TextResolution(Dialog, State.Dpi, To, State.TextScale, Monitor.rcWork)
                           : To;
    Dialogs::Scale(Dialog, State.Dpi, Scaled, State.Font);
    State.Dpi = Scaled;
    SetWindowPos(Dialog, nullptr, Suggested->left, Suggested->top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
}

// Windows' text size changed while the dialog is open: laid out anew around its centre.
void TextScaleChanged(HWND Dialog, TDialogState& State)
{
    const int Scale = TSystemTheme::ReadTextScale();
    if (Scale == State.TextScale) return;
    State.TextScale = Scale;
    RECT Window{};
    GetWindowRect(Dialog, &Window);
    const POINT Centre{(Window.left + Window.right) / 2, (Window.top + Window.bottom) / 2};
    State.Dpi = Dialogs::PlaceOnMonitorAt(Dialog, Centre, State.Font, Scale, State.Dpi);
}

void SetText(HWND Dialog, int Id, UINT Text) { SetDlgItemTextW(Dialog, Id, TLang::GetValues(Text).c_str()); }

std::wstring ItemText(HWND Dialog, int Id)
{
    wchar_t Text[256] = {};
    GetDlgItemTextW(Dialog, Id, Text, static_cast<int>(std::size(Text)));
    return Text;
}

// A row's state line, which a screen reader also reads as the description of the row's field.
void SetStateLine(HWND Dialog, TDialogState& State, int Row, const std::wstring& Text)
{
    SetDlgItemTextW(Dialog, RowIds[Row] + rcState, Text.c_str());
    State.Annotations.SetDescription(GetDlgItem(Dialog, RowIds[Row] + rcKey), Text);
}

// The row's boxes carry their row in their names, since two of each read alike: "Show or hide
// the wallpaper: with the Win key".
void NameRow(HWND Dialog, TDialogState& State, int Row)
{
    std::wstring Label = Accessibility::NameFromText(ItemText(Dialog, RowIds[Row] + rcLabel));
    while (!Label.empty() && (Label.back() == L':' || Label.back() == L' ')) Label.pop_back();
    State.Annotations.SetName(GetDlgItem(Dialog, RowIds[Row] + rcKey), Label);
    for (const int Box : {rcWin, rcOff}) {
        const int Id = RowIds[Row] + Box;
        State.Annotations.SetName(GetDlgItem(Dialog, Id), Label + L": " + Accessibility::NameFromText(ItemText(Dialog, Id)));
    }
}

bool IsChecked(HWND Dialog, int Id) { return IsDlgButtonChecked(Dialog, Id) == BST_CHECKED; }

// Shows a hotkey in its row: the combination, the Win key, switched off or not; a row that a
// policy holds is greyed whole.
void ShowRow(HWND Dialog, const TDialogState& State, int Row, THotKeyValue Value)
{
    const int First = RowIds[Row];
    const bool Off = Value.IsEmpty(), Managed = State.Rows[Row].Managed;
    SendDlgItemMessageW(Dialog, First + rcKey, HKM_SETHOTKEY, THotKeyDialog::ToControl(Value), 0);
    CheckDlgButton(Dialog, First + rcWin, !Off && (Value.fuModifiers & MOD_WIN) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(Dialog, First + rcOff, Off ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(GetDlgItem(Dialog, First + rcKey), !Off && !Managed);
    EnableWindow(GetDlgItem(Dialog, First + rcWin), !Off && !Managed);
    EnableWindow(GetDlgItem(Dialog, First + rcOff), !Managed);
}

// What the state line says of the hotkey in force; an edited row says nothing until applied.
void ShowState(HWND Dialog, TDialogState& State, int Row, bool Edited)
{
    const THotKeyRow& Current = State.Rows[Row];
    const bool Refused = !Current.Value.IsEmpty() && !Current.Registered;
    const UINT Text = Current.Managed ? (Refused ? ManagedRefusedText : ManagedText) : Current.Value.IsEmpty() ? 408 : Refused ? 407 : 406;
    SetStateLine(Dialog, State, Row, Edited ? std::wstring() : TLang::GetString(Text));
}

THotKeyValue ReadRow(HWND Dialog, int Row)
{
    const int First = RowIds[Row];
    if (IsChecked(Dialog, First + rcOff)) return THotKeyValue::Empty();
    const auto Control = static_cast<WORD>(SendDlgItemMessageW(Dialog, First + rcKey, HKM_GETHOTKEY, 0, 0));
    return THotKeyDialog::FromControl(Control, IsChecked(Dialog, First + rcWin));
}

void InitDialog(HWND Dialog, TDialogState& State)
{
    SetWindowTextW(Dialog, TLang::GetString(401).c_str());
    const std::pair<int, UINT> Texts[] = {{IDC_BACKGROUND_LABEL, 402}, {IDC_ANIMATION_LABEL, 403}, {IDC_BACKGROUND_WIN, 404},
                                          {IDC_ANIMATION_WIN, 404},    {IDC_BACKGROUND_OFF, 405},   {IDC_ANIMATION_OFF, 405},
                                          {IDOK, 409},                 {IDCANCEL, 410},             {IDC_DEFAULT, 411}};
    for (const auto& [Id, Text] : Texts) SetText(Dialog, Id, Text);
    for (int Row = 0; Row < 2; ++Row) {
        ShowRow(Dialog, State, Row, State.Rows[Row].Value);
        ShowState(Dialog, State, Row, false);
        NameRow(Dialog, State, Row);
    }
}

// Room for every text: each state line says in turn everything it can say, for the dialog to grow
// around the widest, then what it says now.
void FitTexts(HWND Dialog, TDialogState& State)
{
    for (const UINT Text : {406u, 407u, 408u, 412u, 413u, ManagedText, ManagedRefusedText}) {
        for (int Row = 0; Row < 2; ++Row) SetDlgItemTextW(Dialog, RowIds[Row] + rcState, TLang::GetString(Text).c_str());
        Dialogs::GrowToTexts(Dialog);
    }
    for (int Row = 0; Row < 2; ++Row) ShowState(Dialog, State, Row, false);
}

// Keeps the dialog open on the row, its state line saying why.
void RefuseRow(HWND Dialog, TDialogState& State, int Row, UINT Reason)
{
    SetStateLine(Dialog, State, Row, TLang::GetString(Reason));
    MessageBeep(MB_ICONWARNING);
    SendMessageW(Dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(Dialog, RowIds[Row] + rcKey)), TRUE);
}

// OK: a pair that no hotkey may have is refused before anything is registered; one that Windows
// refuses leaves the hotkeys in force as they were. True when the dialog may close.
bool Accept(HWND Dialog, TDialogState& State)
{
    std::array<THotKeyValue, 2> Chosen;
    for (int Row = 0; Row < 2; ++Row) Chosen[Row] = ReadRow(Dialog, Row);
    const auto Refusals = HotKeyRules::Check(Chosen, {State.Rows[0].Value, State.Rows[1].Value});
    for (int Row = 0; Row < 2; ++Row) {
        if (Refusals[Row] == HotKeyRules::hrNone) continue;
        RefuseRow(Dialog, State, Row, Refusals[Row] == HotKeyRules::hrNeedsModifier ? 412 : 413);
        return false;
    }
    const std::array<bool, 2> Editable{!State.Rows[0].Managed, !State.Rows[1].Managed};
    const int Refused = State.Apply ? State.Apply(Chosen, Editable) : -1;
    if (Refused < 0) return true;
    RefuseRow(Dialog, State, Refused, 407);
    return false;
}

// Which row a control belongs to, or -1.
int RowOf(int Id)
{
    for (int Row = 0; Row < 2; ++Row)
        if (Id >= RowIds[Row] && Id <= RowIds[Row] + rcState) return Row;
    return -1;
}

bool IsGreyedCheckBox(HWND Control)
{
    wchar_t Class[16] = {};
    if (!GetClassNameW(Control, Class, 16) || _wcsicmp(Class, L"Button") != 0) return false;
    const LONG_PTR Kind = GetWindowLongPtrW(Control, GWL_STYLE) & BS_TYPEMASK;
    return (Kind == BS_CHECKBOX || Kind == BS_AUTOCHECKBOX) && !IsWindowEnabled(Control);
}

} // namespace

// No error may leave through user32, which the 32-bit build cannot unwind through, nor leave
// the owner disabled: it is reported, and the dialog goes on.
INT_PTR CALLBACK THotKeyDialog::DialogProc(HWND Dialog, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    try {
        return HandleMessage(Dialog, Msg, wParam, lParam);
    } catch (...) {
        TApplication::HandleException();
        return Msg == WM_INITDIALOG ? TRUE : FALSE;
    }
}

INT_PTR THotKeyDialog::HandleMessage(HWND Dialog, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    auto* State = reinterpret_cast<TDialogState*>(GetWindowLongPtrW(Dialog, DWLP_USER));
    switch (Msg) {
    case WM_INITDIALOG: {
        FWindow = Dialog;
        SetWindowLongPtrW(Dialog, DWLP_USER, lParam);
        auto& Opening = *reinterpret_cast<TDialogState*>(lParam);
        InitDialog(Dialog, Opening);
        FitTexts(Dialog, Opening);
        Opening.TextScale = TSystemTheme::ReadTextScale();
        Opening.Dpi = Dialogs::PlaceOnMonitorAt(Dialog, Opening.Anchor, Opening.Font, Opening.TextScale);
        return TRUE;
    }
    case WM_SETTINGCHANGE:
        if (State && TSystemTheme::IsLookMessage(Msg, wParam, lParam)) TextScaleChanged(Dialog, *State);
        return FALSE;
    case WM_SYSCOLORCHANGE:
        ForwardColourChange(Dialog);
        return FALSE;
    case WM_DPICHANGED:
        if (State) DpiChanged(Dialog, *State, wParam, lParam);
        return TRUE;
    case WM_NOTIFY: {
        // A greyed box's caption in the grey text colour, where the system's would be too pale.
        // Only a notification that can be read: any process can post one.
        const auto* Draw = reinterpret_cast<const NMCUSTOMDRAW*>(lParam);
        if (ReadableBytes(Draw) < sizeof(NMCUSTOMDRAW) || Draw->hdr.code != static_cast<UINT>(NM_CUSTOMDRAW) ||
            !IsGreyedCheckBox(Draw->hdr.hwndFrom))
            return FALSE;
        SetWindowLongPtrW(Dialog, DWLP_MSGRESULT, Tray::Notify::Look::PaintCheckBox(*Draw, Tray::Notify::Look::DesignColors(), clBtnFace));
        return TRUE;
    }
    case WM_COMMAND: {
        const int Id = LOWORD(wParam);
        if (Id == IDOK) {
            if (Accept(Dialog, *State)) EndDialog(Dialog, IDOK);
        } else if (Id == IDCANCEL) {
            EndDialog(Dialog, IDCANCEL);
        } else if (Id == IDC_DEFAULT) {
            for (int Row = 0; Row < 2; ++Row) {
                if (State->Rows[Row].Managed) continue;
                ShowRow(Dialog, *State, Row, State->Rows[Row].Default);
                ShowState(Dialog, *State, Row, State->Rows[Row].Default != State->Rows[Row].Value);
            }
        } else if (const int Row = RowOf(Id); Row >= 0) {
            // The off box greys the combination; any change hides the line about the one in force.
            if (Id == RowIds[Row] + rcOff) {
                const THotKeyRow& Current = State->Rows[Row];
                ShowRow(Dialog, *State, Row, IsChecked(Dialog, Id) ? THotKeyValue::Empty() : Current.Value.IsEmpty() ? Current.Default : Current.Value);
            }
            ShowState(Dialog, *State, Row, ReadRow(Dialog, Row) != State->Rows[Row].Value);
        }
        return TRUE;
    }
    default: return FALSE;
    }
}

THotKeyValue THotKeyDialog::FromControl(WORD Control, bool Win) noexcept
{
    const BYTE Flags = HIBYTE(Control);
    WORD Modifiers = 0;
    if (Flags & HOTKEYF_ALT) Modifiers |= MOD_ALT;
    if (Flags & HOTKEYF_CONTROL) Modifiers |= MOD_CONTROL;
    if (Flags & HOTKEYF_SHIFT) Modifiers |= MOD_SHIFT;
    if (Win) Modifiers |= MOD_WIN;
    // Without a key there is no combination, whatever modifiers are held.
    if (!LOBYTE(Control)) return THotKeyValue::Empty();
    return THotKeyValue::Create(Modifiers, LOBYTE(Control));
}

WORD THotKeyDialog::ToControl(THotKeyValue Value) noexcept
{
    BYTE Flags = 0;
    if (Value.fuModifiers & MOD_ALT) Flags |= HOTKEYF_ALT;
    if (Value.fuModifiers & MOD_CONTROL) Flags |= HOTKEYF_CONTROL;
    if (Value.fuModifiers & MOD_SHIFT) Flags |= HOTKEYF_SHIFT;
    if (HotKeyRules::IsExtendedKey(Value.uVirtKey)) Flags |= HOTKEYF_EXT;
    return MAKEWORD(static_cast<BYTE>(Value.uVirtKey), Flags);
}

void THotKeyDialog::Update(const std::array<THotKeyRow, 2>& Rows)
{
    auto* State = FWindow ? reinterpret_cast<TDialogState*>(GetWindowLongPtrW(FWindow, DWLP_USER)) : nullptr;
    if (!State) return;
    // Greying the focused control takes the focus away: what had it is known before.
    const HWND Focus = GetFocus();
    for (int Row = 0; Row < 2; ++Row) {
        const bool Edited = ReadRow(FWindow, Row) != State->Rows[Row].Value;
        if (!Rows[Row].Managed && !State->Rows[Row].Managed && Edited) continue;
        State->Rows[Row] = Rows[Row];
        ShowRow(FWindow, *State, Row, Rows[Row].Value);
        ShowState(FWindow, *State, Row, false);
    }
    // On to the next control that Tab reaches, as the dialog manager would move.
    if (Focus && IsChild(FWindow, Focus) && !IsWindowEnabled(Focus))
        if (HWND Next = GetNextDlgTabItem(FWindow, Focus, FALSE)) SendMessageW(FWindow, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Next), TRUE);
}

bool THotKeyDialog::Execute(HWND Owner, POINT Anchor, const std::array<THotKeyRow, 2>& Rows, const TApply& Apply)
{
    // The tray menu stays usable while the dialog is open: asked again, the open one comes forward.
    if (FOpen) {
        if (FWindow) SetForegroundWindow(FWindow);
        return false;
    }
    const TFlagScope Opened(FOpen);
    TDialogState State{Rows, Apply, Anchor, USER_DEFAULT_SCREEN_DPI, 100, TGdiObject(), {}};
    // The hotkey control is a common control whose class is registered on request. comctl32 is no
    // known DLL: bound from the system folder (the manifest still gives version 6).
    const INITCOMMONCONTROLSEX Classes{sizeof(INITCOMMONCONTROLSEX), ICC_HOTKEY_CLASS};
    if (const auto Init = SystemProc<decltype(&InitCommonControlsEx)>(L"comctl32.dll", "InitCommonControlsEx")) Init(&Classes);
    const INT_PTR Result = DialogBoxParamW(GetModuleHandleW(nullptr), L"HOTKEYS", Owner, &DialogProc, reinterpret_cast<LPARAM>(&State));
    FWindow = nullptr;
    return Result == IDOK;
}
