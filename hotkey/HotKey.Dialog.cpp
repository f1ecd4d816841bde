#include "HotKey.Dialog.h"

#include <commctrl.h>

#include <algorithm>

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

enum TRowControl { rcLabel, rcKey, rcWin, rcOff, rcState };
// "Managed by your organisation": the state line of a row that a policy holds, and of one whose
// combination Windows refused.
constexpr UINT ManagedText = 416, ManagedRefusedText = 417;
enum TColumn { lcSwitch, lcHotKey };
// The widest combination a hotkey can have, for the hotkey column's width.
const THotKeyValue WidestHotKey = THotKeyValue::Create(MOD_SHIFT | MOD_CONTROL | MOD_ALT | MOD_WIN, VK_NEXT);

struct TDialogState {
    std::vector<THotKeyRow> Rows;
    const THotKeyDialog::TApply& Apply;
    POINT Anchor;
    int Dpi = USER_DEFAULT_SCREEN_DPI; // what it is laid out at: its monitor's, enlarged by the text size
    int TextScale = 100;
    TGdiObject Font; // the dialog's font at its resolution, where that is not the system's
    Accessibility::TAnnotations Annotations;
    // Each row's combination as the user has set it so far, and the row the editor shows.
    std::vector<THotKeyValue> Chosen;
    int Current = 0;
    // While the program itself fills the list, its notifications are not the user's.
    bool Filling = false;
};

HWND List(HWND Dialog) { return GetDlgItem(Dialog, IDC_LIST); }

int Scaled(int Pixels, int Dpi) { return MulDiv(Pixels, Dpi, USER_DEFAULT_SCREEN_DPI); }

int TextWidth(HWND Dialog, const std::wstring& Text)
{
    return static_cast<int>(SendMessageW(List(Dialog), LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(Text.c_str())));
}

int ColumnMargin(const TDialogState& State) { return Scaled(14, State.Dpi); }

// As wide as the widest combination or its heading.
int HotKeyColumnWidth(HWND Dialog, const TDialogState& State)
{
    return std::max(TextWidth(Dialog, TLang::GetString(420)), TextWidth(Dialog, WidestHotKey.ToString())) + ColumnMargin(State);
}

// The switches' column takes what the hotkey column leaves, so that no scroll bar is needed across.
void SizeColumns(HWND Dialog, const TDialogState& State)
{
    const int HotKeyWidth = HotKeyColumnWidth(Dialog, State), Margin = ColumnMargin(State);
    RECT Client{};
    GetClientRect(List(Dialog), &Client);
    SendMessageW(List(Dialog), LVM_SETCOLUMNWIDTH, lcHotKey, HotKeyWidth);
    SendMessageW(List(Dialog), LVM_SETCOLUMNWIDTH, lcSwitch, std::max<int>(Client.right - HotKeyWidth, Margin));
}

// Wider than designed where a caption needs it: the list, and with it the dialog, grows by what
// is missing; the controls that end at the right edge widen, OK and Cancel move along.
void FitListToCaptions(HWND Dialog, const TDialogState& State)
{
    int Widest = TextWidth(Dialog, TLang::GetString(419));
    for (const THotKeyRow& Row : State.Rows) Widest = std::max(Widest, TextWidth(Dialog, Row.Caption));
    const int CheckBox = GetSystemMetrics(SM_CXSMICON) + Scaled(8, State.Dpi);
    const int Needed = Widest + CheckBox + ColumnMargin(State) + HotKeyColumnWidth(Dialog, State) + GetSystemMetrics(SM_CXVSCROLL) +
                       2 * GetSystemMetrics(SM_CXEDGE);
    RECT ListRect{};
    GetWindowRect(List(Dialog), &ListRect);
    const int Missing = Needed - (ListRect.right - ListRect.left);
    if (Missing <= 0) return;
    RECT Client{};
    GetClientRect(Dialog, &Client);
    // What ends within the dialog's own margin of its right edge ends at it.
    RECT Edge{0, 0, 10, 0};
    MapDialogRect(Dialog, &Edge);
    for (HWND Child = GetWindow(Dialog, GW_CHILD); Child; Child = GetWindow(Child, GW_HWNDNEXT)) {
        RECT Place{};
        GetWindowRect(Child, &Place);
        MapWindowPoints(nullptr, Dialog, reinterpret_cast<POINT*>(&Place), 2);
        // OK and Cancel keep to the right edge together.
        const bool Button = GetDlgCtrlID(Child) == IDOK || GetDlgCtrlID(Child) == IDCANCEL;
        if (!Button && Client.right - Place.right > Edge.right) continue;
        if (Button)
            SetWindowPos(Child, nullptr, Place.left + Missing, Place.top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
        else
            SetWindowPos(Child, nullptr, 0, 0, Place.right - Place.left + Missing, Place.bottom - Place.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }
    RECT Window{};
    GetWindowRect(Dialog, &Window);
    // Grown past its monitor's work area, it moves back into it.
    MONITORINFO Monitor{};
    Monitor.cbSize = sizeof(Monitor);
    const int Width = Window.right - Window.left + Missing;
    int Left = Window.left;
    if (GetMonitorInfoW(MonitorFromRect(&Window, MONITOR_DEFAULTTONEAREST), &Monitor))
        Left = std::max<int>(Monitor.rcWork.left, std::min<int>(Left, Monitor.rcWork.right - Width));
    SetWindowPos(Dialog, nullptr, Left, Window.top, Width, Window.bottom - Window.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The list at the dialog's resolution: as wide as its captions need, its columns filling it.
// Fonts do not grow exactly with the resolution, so the room is measured again at each.
void LayOutList(HWND Dialog, const TDialogState& State)
{
    FitListToCaptions(Dialog, State);
    SizeColumns(Dialog, State);
}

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
    LayOutList(Dialog, State);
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
    LayOutList(Dialog, State);
}

void SetText(HWND Dialog, int Id, UINT Text) { SetDlgItemTextW(Dialog, Id, TLang::GetValues(Text).c_str()); }

std::wstring ItemText(HWND Dialog, int Id)
{
    wchar_t Text[256] = {};
    GetDlgItemTextW(Dialog, Id, Text, static_cast<int>(std::size(Text)));
    return Text;
}

// The state line, which a screen reader also reads as the description of the hotkey's field.
void SetStateLine(HWND Dialog, TDialogState& State, const std::wstring& Text)
{
    SetDlgItemTextW(Dialog, IDC_ROW_STATE, Text.c_str());
    State.Annotations.SetDescription(GetDlgItem(Dialog, IDC_ROW_KEY), Text);
}

// The hotkey's boxes carry the switch in their names, since every switch's read alike: "Show
// wallpaper: with the Win key".
void NameRow(HWND Dialog, TDialogState& State)
{
    const std::wstring Switch = Accessibility::NameFromText(State.Rows[State.Current].Caption);
    State.Annotations.SetName(GetDlgItem(Dialog, IDC_ROW_KEY), Switch);
    for (const int Id : {IDC_ROW_WIN, IDC_ROW_OFF})
        State.Annotations.SetName(GetDlgItem(Dialog, Id), Switch + L": " + Accessibility::NameFromText(ItemText(Dialog, Id)));
}

bool IsChecked(HWND Dialog, int Id) { return IsDlgButtonChecked(Dialog, Id) == BST_CHECKED; }

// Shows a hotkey in the editor: the combination, the Win key, switched off or not; a row that a
// policy holds is greyed whole. Not off with no combination: waiting for the user's keys.
void ShowRow(HWND Dialog, const TDialogState& State, THotKeyValue Value, bool Off)
{
    const bool Managed = State.Rows[State.Current].Managed;
    SendDlgItemMessageW(Dialog, IDC_ROW_KEY, HKM_SETHOTKEY, THotKeyDialog::ToControl(Value), 0);
    CheckDlgButton(Dialog, IDC_ROW_WIN, !Off && (Value.fuModifiers & MOD_WIN) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(Dialog, IDC_ROW_OFF, Off ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(GetDlgItem(Dialog, IDC_ROW_KEY), !Off && !Managed);
    EnableWindow(GetDlgItem(Dialog, IDC_ROW_WIN), !Off && !Managed);
    EnableWindow(GetDlgItem(Dialog, IDC_ROW_OFF), !Managed);
}

// What the state line says of the hotkey in force; an edited row says nothing until applied.
void ShowState(HWND Dialog, TDialogState& State)
{
    const THotKeyRow& Current = State.Rows[State.Current];
    const bool Edited = State.Chosen[State.Current] != Current.Value;
    const bool Refused = !Current.Value.IsEmpty() && !Current.Registered;
    const UINT Text = Current.Managed ? (Refused ? ManagedRefusedText : ManagedText) : Current.Value.IsEmpty() ? 408 : Refused ? 407 : 406;
    SetStateLine(Dialog, State, Edited ? std::wstring() : TLang::GetString(Text));
}

THotKeyValue ReadRow(HWND Dialog)
{
    if (IsChecked(Dialog, IDC_ROW_OFF)) return THotKeyValue::Empty();
    const auto Control = static_cast<WORD>(SendDlgItemMessageW(Dialog, IDC_ROW_KEY, HKM_GETHOTKEY, 0, 0));
    return THotKeyDialog::FromControl(Control, IsChecked(Dialog, IDC_ROW_WIN));
}

void SetItemText(HWND Dialog, int Row, int Column, const std::wstring& Text)
{
    LVITEMW Item{};
    Item.iSubItem = Column;
    Item.pszText = const_cast<wchar_t*>(Text.c_str());
    SendMessageW(List(Dialog), LVM_SETITEMTEXTW, Row, reinterpret_cast<LPARAM>(&Item));
}

void ShowHotKeyInList(HWND Dialog, const TDialogState& State, int Row)
{
    const THotKeyValue Value = State.Chosen[Row];
    SetItemText(Dialog, Row, lcHotKey, Value.IsEmpty() ? std::wstring() : Value.ToString());
}

bool ItemChecked(HWND Dialog, int Row)
{
    const auto Image = static_cast<UINT>(SendMessageW(List(Dialog), LVM_GETITEMSTATE, Row, LVIS_STATEIMAGEMASK));
    return (Image >> 12) == 2;
}

void CheckItem(HWND Dialog, TDialogState& State, int Row, bool Checked)
{
    LVITEMW Item{};
    Item.stateMask = LVIS_STATEIMAGEMASK;
    Item.state = INDEXTOSTATEIMAGEMASK(Checked ? 2 : 1);
    const TFlagScope Filling(State.Filling);
    SendMessageW(List(Dialog), LVM_SETITEMSTATE, Row, reinterpret_cast<LPARAM>(&Item));
}

// The editor shows the row: what the user set for it so far, or what is in force.
void ShowCurrent(HWND Dialog, TDialogState& State)
{
    ShowRow(Dialog, State, State.Chosen[State.Current], State.Chosen[State.Current].IsEmpty());
    ShowState(Dialog, State);
    NameRow(Dialog, State);
}

void Select(HWND Dialog, TDialogState& State, int Row)
{
    LVITEMW Item{};
    Item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    Item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(List(Dialog), LVM_SETITEMSTATE, Row, reinterpret_cast<LPARAM>(&Item));
    // Scrolled to only when out of sight: Wine's list loses its painting when asked to scroll to a
    // row in sight.
    RECT Shown{}, Client{};
    Shown.left = LVIR_BOUNDS;
    SendMessageW(List(Dialog), LVM_GETITEMRECT, Row, reinterpret_cast<LPARAM>(&Shown));
    GetClientRect(List(Dialog), &Client);
    if (Shown.top < Client.top || Shown.bottom > Client.bottom) SendMessageW(List(Dialog), LVM_ENSUREVISIBLE, Row, FALSE);
    State.Current = Row;
    ShowCurrent(Dialog, State);
}

void FillList(HWND Dialog, TDialogState& State)
{
    const HWND Control = List(Dialog);
    SendMessageW(Control, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP,
                 LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
    for (const auto& [Column, Text] : {std::pair{lcSwitch, 419u}, std::pair{lcHotKey, 420u}}) {
        const std::wstring Heading = TLang::GetString(Text);
        LVCOLUMNW Header{};
        Header.mask = LVCF_TEXT | LVCF_SUBITEM;
        Header.pszText = const_cast<wchar_t*>(Heading.c_str());
        Header.iSubItem = Column;
        SendMessageW(Control, LVM_INSERTCOLUMNW, Column, reinterpret_cast<LPARAM>(&Header));
    }
    const TFlagScope Filling(State.Filling);
    for (int Row = 0; Row < static_cast<int>(State.Rows.size()); ++Row) {
        LVITEMW Item{};
        Item.mask = LVIF_TEXT;
        Item.iItem = Row;
        Item.pszText = const_cast<wchar_t*>(State.Rows[Row].Caption.c_str());
        SendMessageW(Control, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&Item));
        CheckItem(Dialog, State, Row, State.Rows[Row].Shown);
        ShowHotKeyInList(Dialog, State, Row);
    }
}

void InitDialog(HWND Dialog, TDialogState& State)
{
    SetWindowTextW(Dialog, TLang::GetString(401).c_str());
    const std::pair<int, UINT> Texts[] = {{IDC_LIST_LABEL, 418}, {IDC_ROW_LABEL, 421}, {IDC_ROW_WIN, 404}, {IDC_ROW_OFF, 405},
                                          {IDOK, 409},           {IDCANCEL, 410},      {IDC_DEFAULT, 411}};
    for (const auto& [Id, Text] : Texts) SetText(Dialog, Id, Text);
    FillList(Dialog, State);
    if (!State.Rows.empty()) Select(Dialog, State, 0);
}

// Room for every text: the state line says in turn everything it can say, for the dialog to grow
// around the widest, then what it says now.
void FitTexts(HWND Dialog, TDialogState& State)
{
    FitListToCaptions(Dialog, State);
    for (const UINT Text : {406u, 407u, 408u, 412u, 413u, ManagedText, ManagedRefusedText}) {
        SetDlgItemTextW(Dialog, IDC_ROW_STATE, TLang::GetString(Text).c_str());
        Dialogs::GrowToTexts(Dialog);
    }
    if (!State.Rows.empty()) ShowState(Dialog, State);
}

// Keeps the dialog open on the row, its state line saying why.
void RefuseRow(HWND Dialog, TDialogState& State, int Row, UINT Reason)
{
    Select(Dialog, State, Row);
    SetStateLine(Dialog, State, TLang::GetString(Reason));
    MessageBeep(MB_ICONWARNING);
    SendMessageW(Dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(Dialog, IDC_ROW_KEY)), TRUE);
}

// OK: a hotkey that no row may have is refused before anything is registered; one that Windows
// refuses leaves the hotkeys in force as they were. True when the dialog may close.
bool Accept(HWND Dialog, TDialogState& State)
{
    if (State.Rows.empty()) return true;
    State.Chosen[State.Current] = ReadRow(Dialog);
    std::vector<THotKeyValue> InForce;
    std::vector<bool> Editable, Shown;
    for (int Row = 0; Row < static_cast<int>(State.Rows.size()); ++Row) {
        InForce.push_back(State.Rows[Row].Value);
        Editable.push_back(!State.Rows[Row].Managed);
        Shown.push_back(ItemChecked(Dialog, Row));
    }
    const auto Refusals = HotKeyRules::Check(State.Chosen, InForce);
    for (int Row = 0; Row < static_cast<int>(Refusals.size()); ++Row) {
        if (Refusals[Row] == HotKeyRules::hrNone) continue;
        RefuseRow(Dialog, State, Row, Refusals[Row] == HotKeyRules::hrNeedsModifier ? 412 : 413);
        return false;
    }
    const int Refused = State.Apply ? State.Apply(State.Chosen, Editable, Shown) : -1;
    if (Refused < 0) return true;
    RefuseRow(Dialog, State, Refused, 407);
    return false;
}

// Default: the design's hotkeys and rows, where no policy holds the hotkey.
void PutDefaults(HWND Dialog, TDialogState& State)
{
    for (int Row = 0; Row < static_cast<int>(State.Rows.size()); ++Row) {
        CheckItem(Dialog, State, Row, State.Rows[Row].ShownByDefault);
        if (State.Rows[Row].Managed) continue;
        State.Chosen[Row] = State.Rows[Row].Default;
        ShowHotKeyInList(Dialog, State, Row);
    }
    ShowCurrent(Dialog, State);
}

// The user changed the editor: the row's choice, its column in the list and its state line follow.
void RowEdited(HWND Dialog, TDialogState& State, int Id)
{
    // The off box greys the combination; unticked, the one in force or the design's comes back,
    // or, for a switch without either, an empty field for the user's keys.
    if (Id == IDC_ROW_OFF) {
        const THotKeyRow& Current = State.Rows[State.Current];
        const bool Off = IsChecked(Dialog, Id);
        ShowRow(Dialog, State, Off ? THotKeyValue::Empty() : Current.Value.IsEmpty() ? Current.Default : Current.Value, Off);
    }
    State.Chosen[State.Current] = ReadRow(Dialog);
    ShowHotKeyInList(Dialog, State, State.Current);
    ShowState(Dialog, State);
}

// Another row selected in the list: the editor shows it. Only a notification that can be read:
// any process can send one.
void ListChanged(HWND Dialog, TDialogState& State, const NMLISTVIEW& Change)
{
    if (State.Filling || !(Change.uChanged & LVIF_STATE) || !(Change.uNewState & LVIS_SELECTED) || (Change.uOldState & LVIS_SELECTED)) return;
    if (Change.iItem < 0 || Change.iItem >= static_cast<int>(State.Rows.size()) || Change.iItem == State.Current) return;
    // What the user set in the row left behind is kept for OK.
    State.Chosen[State.Current] = ReadRow(Dialog);
    ShowHotKeyInList(Dialog, State, State.Current);
    State.Current = Change.iItem;
    ShowCurrent(Dialog, State);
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
        LayOutList(Dialog, Opening);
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
        // Only a notification that can be read: any process can post one.
        const auto* Header = reinterpret_cast<const NMHDR*>(lParam);
        if (ReadableBytes(Header) < sizeof(NMHDR)) return FALSE;
        if (State && Header->idFrom == IDC_LIST && Header->code == static_cast<UINT>(LVN_ITEMCHANGED) && ReadableBytes(Header) >= sizeof(NMLISTVIEW))
            ListChanged(Dialog, *State, *reinterpret_cast<const NMLISTVIEW*>(lParam));
        // A greyed box's caption in the grey text colour, where the system's would be too pale.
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
        } else if (State && !State->Rows.empty() && Id == IDC_DEFAULT) {
            PutDefaults(Dialog, *State);
        } else if (State && !State->Rows.empty() && Id >= IDC_ROW_KEY && Id <= IDC_ROW_OFF) {
            RowEdited(Dialog, *State, Id);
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

void THotKeyDialog::Update(const std::vector<THotKeyRow>& Rows)
{
    auto* State = FWindow ? reinterpret_cast<TDialogState*>(GetWindowLongPtrW(FWindow, DWLP_USER)) : nullptr;
    // The rows are the switches of this Windows, which do not change while it runs.
    if (!State || Rows.size() != State->Rows.size() || Rows.empty()) return;
    // Greying the focused control takes the focus away: what had it is known before.
    const HWND Focus = GetFocus();
    State->Chosen[State->Current] = ReadRow(FWindow);
    for (int Row = 0; Row < static_cast<int>(Rows.size()); ++Row) {
        const bool Edited = State->Chosen[Row] != State->Rows[Row].Value;
        if (!Rows[Row].Managed && !State->Rows[Row].Managed && Edited) continue;
        // The ticks stay the user's: the list holds them, not the rows.
        State->Rows[Row] = Rows[Row];
        State->Chosen[Row] = Rows[Row].Value;
        ShowHotKeyInList(FWindow, *State, Row);
    }
    ShowCurrent(FWindow, *State);
    // On to the next control that Tab reaches, as the dialog manager would move.
    if (Focus && IsChild(FWindow, Focus) && !IsWindowEnabled(Focus))
        if (HWND Next = GetNextDlgTabItem(FWindow, Focus, FALSE)) SendMessageW(FWindow, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Next), TRUE);
}

bool THotKeyDialog::Execute(HWND Owner, POINT Anchor, const std::vector<THotKeyRow>& Rows, const TApply& Apply)
{
    // The tray menu stays usable while the dialog is open: asked again, the open one comes forward.
    if (FOpen) {
        if (FWindow) SetForegroundWindow(FWindow);
        return false;
    }
    const TFlagScope Opened(FOpen);
    TDialogState State{Rows, Apply, Anchor, USER_DEFAULT_SCREEN_DPI, 100, TGdiObject(), {}, {}, 0, false};
    for (const THotKeyRow& Row : Rows) State.Chosen.push_back(Row.Value);
    // The hotkey control and the list are common controls whose classes are registered on request.
    // comctl32 is no known DLL: bound from the system folder (the manifest still gives version 6).
    const INITCOMMONCONTROLSEX Classes{sizeof(INITCOMMONCONTROLSEX), ICC_HOTKEY_CLASS | ICC_LISTVIEW_CLASSES};
    if (const auto Init = SystemProc<decltype(&InitCommonControlsEx)>(L"comctl32.dll", "InitCommonControlsEx")) Init(&Classes);
    const INT_PTR Result = DialogBoxParamW(GetModuleHandleW(nullptr), L"HOTKEYS", Owner, &DialogProc, reinterpret_cast<LPARAM>(&State));
    FWindow = nullptr;
    return Result == IDOK;
}
