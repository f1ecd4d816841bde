// The flyout's controls on real windows: the counted lock, check-box captions and sizes, the
// link's states, the panels' painting with and without the flyout theme, and a screenshot of a
// flyout that holds each of them.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <string>
#include <vector>

#include "Core.Accessibility.h"
#include "Core.Language.h"
#include "Core.UI.h"
#include "TestSupport.h"
#include "Tray.Notify.Controls.h"
#include "Tray.Notify.Look.h"
#include "Tray.Notify.Window.h"
#include "Versions.Helpers.h"

using namespace Core::UI::Controls;
using TFlyoutPanel = Tray::Notify::Controls::TPanel;
using TFlyoutText = Tray::Notify::Controls::TStaticText;

namespace {

// The argument of NewLocker decides whether the count starts with one lock held or with none.
TEST(Locker, CountsLocksAndIgnoresSurplusUnlocks)
{
    auto Locked = NewLocker(true);
    EXPECT_TRUE(Locked->IsLocked());
    Locked->Unlock();
    EXPECT_FALSE(Locked->IsLocked());

    auto Locker = NewLocker(false);
    EXPECT_FALSE(Locker->IsLocked());
    // If this took the count to -1, the Lock that follows would bring it to 0 and the locker would
    // report itself unlocked.
    Locker->Unlock();
    Locker->Lock();
    EXPECT_TRUE(Locker->IsLocked()) << "an unlock at zero must not go below it";
    Locker->Lock();
    Locker->Unlock();
    EXPECT_TRUE(Locker->IsLocked()) << "two locks need two unlocks";
    Locker->Unlock();
    EXPECT_FALSE(Locker->IsLocked());
}

class THost final : public TForm {
public:
    // A popup without border or caption, so the client area is the full 300 by 200 that the layout
    // tests reckon with.
    THost() : TForm(L"TControlsHost", 300, 200, WS_POPUP) { SetColor(clWindow); }
};

class FlyoutControls : public ::testing::Test {
protected:
    void SetUp() override { Host = NewForm<THost>(); }
    void TearDown() override
    {
        // Tests replace the theme's functions, wholly or in part, so the whole table is put back,
        // and before the form goes.
        FlyoutTheme = SystemFlyoutTheme;
        Host.reset();
    }
    std::unique_ptr<THost> Host;
};

TEST_F(FlyoutControls, ACheckBoxPadsItsCaptionWithOneSpaceOnEachSide)
{
    TCheckBox Box(Host.get());
    // Stored is the text the control really holds; Caption is what was given and must be handed
    // back unchanged.
    struct TCase {
        std::wstring Caption;
        std::wstring Stored;
    };
    Box.SetAdditionalSpace(true);
    // Spaces of the caption's own must survive: L" both " is stored with two on each side and
    // comes back with one. Reading it takes off exactly one space per side, where a trim would
    // lose the caller's. An empty caption is stored as two spaces.
    for (const TCase& Case : {TCase{L"X", L" X "}, TCase{L"  lead", L"   lead "}, TCase{L"trail ", L" trail  "},
                              TCase{L" both ", L"  both  "}, TCase{L"", L"  "}}) {
        Box.SetCaption(Case.Caption);
        EXPECT_EQ(Box.Text(), Case.Stored);
        EXPECT_EQ(Box.Caption(), Case.Caption);
    }
    Box.SetCaption(L"X");
    // Turning the padding off or on rewrites the text already there, with no new SetCaption.
    Box.SetAdditionalSpace(false);
    EXPECT_EQ(Box.Text(), L"X");
    EXPECT_EQ(Box.Caption(), L"X");
    Box.SetAdditionalSpace(true);
    EXPECT_EQ(Box.Text(), L" X ");
    Box.SetAdditionalSpace(true);
    EXPECT_EQ(Box.Text(), L" X ") << "setting it again changes nothing";
}

// Measures the string as it stands. An ampersand would be counted as a character, so callers pass
// the text without the accelerator mark. The old font is selected back before the DC is released.
SIZE TextExtent(HWND Window, HFONT Font, const std::wstring& Text)
{
    HDC DC = GetDC(Window);
    HGDIOBJ Old = SelectObject(DC, Font);
    SIZE Size{};
    GetTextExtentPoint32W(DC, Text.c_str(), static_cast<int>(Text.size()), &Size);
    SelectObject(DC, Old);
    ReleaseDC(Window, DC);
    return Size;
}

TEST_F(FlyoutControls, ACheckBoxSizesItselfToCaptionPaddingAndCheckMarkKeepingItsRightAndBottom)
{
    TCheckBox Box(Host.get());
    Box.SetBounds(10, 20, 300, 40);
    // The order is left, top, right, bottom: 2 and 3 go into the width, 1 and 4 into the height.
    Box.SetPadding({2, 1, 3, 4});
    Box.SetCaption(L"&Show wallpaper");
    Box.SetAdditionalSpace(true);
    Box.SetAutoSize(true);
    // The expected text has the padding spaces but not the ampersand, which marks the accelerator
    // and takes no room.
    const SIZE Text = TextExtent(Box.Handle(), Box.Font().Handle(), L" Show wallpaper ");
    // The gap between mark and caption: one average character of the font.
    HDC DC = GetDC(Box.Handle());
    HGDIOBJ Old = SelectObject(DC, Box.Font().Handle());
    TEXTMETRICW Metrics{};
    GetTextMetricsW(DC, &Metrics);
    SelectObject(DC, Old);
    ReleaseDC(Box.Handle(), DC);
    const int Gap = Metrics.tmAveCharWidth;
    ASSERT_GT(Gap, 2);
    const int Width = Text.cx + 2 + 3 + GetSystemMetrics(SM_CXMENUCHECK) + Gap;
    // The taller of the padded text and the check mark decides, so a small font cannot cut off the
    // mark.
    const int Height = std::max<int>(Text.cy + 1 + 4, GetSystemMetrics(SM_CYMENUCHECK));
    EXPECT_EQ(Box.Width(), Width);
    EXPECT_EQ(Box.Height(), Height);
    // The box began at 10 with a width of 300, so its right edge is 310; its bottom is 20 + 40 =
    // 60. Sizing moves the left and top edges instead.
    EXPECT_EQ(Box.Left() + Box.Width(), 310) << "right edge kept";
    EXPECT_EQ(Box.Top() + Box.Height(), 60) << "bottom edge kept";

    Box.SetCaption(L"&Show wallpaper, longer");
    // The 5 is the left and right padding, 2 + 3.
    EXPECT_EQ(Box.Width(), TextExtent(Box.Handle(), Box.Font().Handle(), L" Show wallpaper, longer ").cx + 5 +
                               GetSystemMetrics(SM_CXMENUCHECK) + Gap)
        << "a new caption sizes it again";
}

// A form holds its layout while it is built; the last release lays out every control in it, also
// inside a container whose own bounds did not change.
TEST_F(FlyoutControls, HeldAlignmentLeavesTheTreeAloneUntilTheLastReleaseLaysItAllOut)
{
    Core::UI::Controls::TPanel Panel(Host.get());
    Panel.SetAlign(alTop);
    Panel.SetHeight(120);
    TCheckBox First(&Panel), Second(&Panel);
    for (TCheckBox* Box : {&First, &Second}) {
        Box->SetAlign(alTop);
        Box->SetCaption(L"Box");
        Box->SetAutoSize(true);
    }
    // The panel stacks its children from the top, so the second box starts where the first ends.
    // This is the starting position that must hold while alignment is disabled.
    ASSERT_EQ(Second.Top(), First.Height());
    const RECT Placed = Second.BoundsRect();

    // Two holds, so that the first release can be shown to change nothing.
    Host->DisableAlign();
    Host->DisableAlign();
    // Either change would show at once without the hold: the margins would move both boxes, and
    // the longer caption would widen the second.
    First.SetMargins({5, 7, 0, 3});
    Second.SetCaption(L"A much longer caption");
    EXPECT_EQ(Second.BoundsRect(), Placed) << "nothing moves or sizes while the form holds its layout";
    EXPECT_EQ(First.Left(), 0);
    Host->EnableAlign();
    EXPECT_EQ(Second.BoundsRect(), Placed) << "one of two holds released";
    Host->EnableAlign();

    EXPECT_EQ(First.Left(), 5);
    EXPECT_EQ(First.Top(), 7);
    // The first box's top margin, its height and its bottom margin: with a height of 17 the second
    // box would start at 7 + 17 + 3 = 27.
    EXPECT_EQ(Second.Top(), 7 + First.Height() + 3);
    ASSERT_TRUE(Second.PreferredSize());
    EXPECT_EQ(Second.Width(), Second.PreferredSize()->cx) << "sized to its new caption";
    // The panel ends with the same bounds, so no resize of it can have prompted the new layout of
    // its children.
    EXPECT_EQ(Panel.BoundsRect(), (RECT{0, 0, 300, 120}));
}

TEST_F(FlyoutControls, ACheckBoxIsAtLeastAsTallAsTheCheckMark)
{
    TCheckBox Box(Host.get());
    // A negative height asks for a character height of 4 pixels, so the text is lower than the
    // mark and the lower limit decides.
    Box.Font().SetHeight(-4);
    Box.SetCaption(L"tiny");
    Box.SetAutoSize(true);
    EXPECT_EQ(Box.Height(), GetSystemMetrics(SM_CYMENUCHECK));
}

TEST_F(FlyoutControls, ACheckBoxSetFromCodeRaisesItsClickLikeTheUser)
{
    TCheckBox Box(Host.get());
    Box.SetBounds(0, 0, 100, 20);
    int Clicks = 0;
    Box.SetOnClick([&](TObject*) { ++Clicks; });
    Box.SetChecked(true);
    // The box is already checked, so this second call must not raise another click.
    Box.SetChecked(true);
    EXPECT_TRUE(Box.Checked());
    EXPECT_EQ(Clicks, 1);
    Host->Show();
    // The click from the user's side toggles the box off again, which makes the second click in
    // the count.
    SendMessageW(Box.Handle(), BM_CLICK, 0, 0);
    EXPECT_FALSE(Box.Checked());
    EXPECT_EQ(Clicks, 2);
}

TEST_F(FlyoutControls, TheLinkIsUnderlinedInTheLinkColourWhileHoveredOrFocused)
{
    TStaticText Link(Host.get());
    TCheckBox Other(Host.get());
    Link.SetText(L"&Personalization");
    Link.SetLinkMode(true);
    Host->Show();
    // A copy of the link's ordinary font, kept for comparison once the link has been hovered,
    // focused and disabled.
    const TFont Plain = Link.Font();

    EXPECT_EQ(Link.LinkFont().Style(), 0u);
    EXPECT_EQ(Link.LinkFont().Color(), clHotLight);
    // The message goes straight to the link, so the hover state is tested without moving the real
    // pointer.
    SendMessageW(Link.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    EXPECT_TRUE(Link.Hovered());
    EXPECT_EQ(Link.LinkFont().Style(), fsUnderline);
    SendMessageW(Link.Handle(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(Link.LinkFont().Style(), 0u);

    Link.SetFocus();
    EXPECT_TRUE(Link.HasFocus());
    EXPECT_EQ(Link.LinkFont().Style(), fsUnderline);
    Other.SetFocus();
    EXPECT_FALSE(Link.HasFocus());
    EXPECT_EQ(Link.LinkFont().Style(), 0u);

    Link.SetEnabled(false);
    Link.SetLinkMode(true);
    // The hover that underlined the enabled link must have no effect on the font now.
    SendMessageW(Link.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    EXPECT_TRUE(Link.LinkFont() == Plain) << "a disabled link draws plain";
}

// Hidden under the mouse, a form's control stops tracking it and shows as if the mouse had left:
// the hovered link is plain again, and nothing polls for the mouse any more (Wine does until it
// sees it leave, which it never does for a hidden window).
TEST_F(FlyoutControls, HidingTheFormUnderTheMouseEndsTheLinksHoverAndItsTracking)
{
    TStaticText Link(Host.get());
    Link.SetText(L"&Personalization");
    Link.SetLinkMode(true);
    Link.SetBounds(0, 0, 150, 20);
    // The form comes to the mouse rather than the mouse to the form: the mouse is the whole
    // display's, and other tests place it themselves.
    POINT Mouse{};
    GetCursorPos(&Mouse);
    // The form's corner goes 5 pixels up and left of the pointer. As the form has no border, the
    // pointer is then at (5, 5) in the link, the same point the message below names.
    Host->SetBounds(Mouse.x - 5, Mouse.y - 5, Host->Width(), Host->Height());
    Host->Show();
    SendMessageW(Link.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    ASSERT_TRUE(Link.Hovered());
    // TME_QUERY starts no tracking; it fills the structure with the tracking now in force, which
    // tells which window waits for the mouse to leave.
    TRACKMOUSEEVENT Before{sizeof(Before), TME_QUERY, nullptr, 0};
    ASSERT_TRUE(TrackMouseEvent(&Before));
    ASSERT_EQ(Before.hwndTrack, Link.Handle());
    // Without this the check after hiding would prove nothing, as it would also pass if tracking
    // had never begun.
    ASSERT_TRUE(Before.dwFlags & TME_LEAVE);

    Host->Hide();
    EXPECT_FALSE(Link.Hovered());
    EXPECT_EQ(Link.LinkFont().Style(), 0u);
    TRACKMOUSEEVENT After{sizeof(After), TME_QUERY, nullptr, 0};
    ASSERT_TRUE(TrackMouseEvent(&After));
    EXPECT_FALSE(After.dwFlags & TME_LEAVE) << "still tracking " << After.hwndTrack;
}

TEST_F(FlyoutControls, SpaceOnTheLinkClicksItOnceAndIsTaken)
{
    TStaticText Link(Host.get());
    int Clicks = 0;
    Link.SetOnClick([&](TObject*) { ++Clicks; });
    // With this answer the link asks the dialog manager to pass characters on to it, so Space
    // reaches WM_CHAR.
    EXPECT_EQ(SendMessageW(Link.Handle(), WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS, DLGC_WANTCHARS);
    // The answer 0 says that the link has used the key.
    EXPECT_EQ(SendMessageW(Link.Handle(), WM_CHAR, L' ', 0), 0);
    EXPECT_EQ(Clicks, 1);
    SendMessageW(Link.Handle(), WM_CHAR, L'x', 0);
    EXPECT_EQ(Clicks, 1);
}

// Enter reaches a link through the dialog manager and opens it, as Space does; a plain text
// leaves Enter to the dialog.
TEST_F(FlyoutControls, EnterAndSpaceOpenALinkOnceThroughTheDialogManager)
{
    // Clicks is how often the link must open. The last two rows are the counter-examples: Enter on
    // plain text, and Tab on a link, which belongs to the dialog's navigation.
    const struct {
        bool LinkMode;
        UINT Message;
        WPARAM Key;
        int Clicks;
    } Cases[] = {{true, WM_KEYDOWN, VK_RETURN, 1}, {true, WM_CHAR, L' ', 1}, {false, WM_KEYDOWN, VK_RETURN, 0}, {true, WM_KEYDOWN, VK_TAB, 0}};
    for (const auto& Case : Cases) {
        // Each case gets its own link and counter, so focus or clicks from one row cannot reach
        // the next.
        TStaticText Link(Host.get());
        Link.SetText(L"&Personalization");
        Link.SetLinkMode(Case.LinkMode);
        int Clicks = 0;
        Link.SetOnClick([&](TObject*) { ++Clicks; });
        MSG Key{Link.Handle(), Case.Message, Case.Key, 0, 0, {}};
        // The message is built by hand and given to the dialog manager as a message loop would do,
        // so the link's answer about the keys it wants takes part.
        IsDialogMessageW(Host->Handle(), &Key);
        EXPECT_EQ(Clicks, Case.Clicks) << "link " << Case.LinkMode << ", message " << Case.Message << ", key " << Case.Key;
    }
}

// What a screen reader learns of the link, through oleacc as it asks.
TEST_F(FlyoutControls, TheLinkSaysItIsALinkAndOpensAsItsDefaultAction)
{
    // The object travels marshalled, in an apartment, as in the program, which starts OLE.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    // Undoes OleInitialize on every way out, including a failed ASSERT. It is declared before the
    // link, so the link is destroyed first, while OLE is still running.
    struct TOle {
        ~TOle() { OleUninitialize(); }
    } Ole;
    InitializeLanguage();
    TStaticText Link(Host.get());
    Link.SetText(L"&Personalization");
    Link.SetLinkMode(true);
    int Clicks = 0;
    Link.SetOnClick([&](TObject*) { ++Clicks; });
    IAccessible* Object = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(Link.Handle(), OBJID_CLIENT, Accessibility::AccessibleInterface, reinterpret_cast<void**>(&Object)), S_OK);
    // The standard way to ask about the object itself and not about one of its children.
    VARIANT Self{};
    Self.vt = VT_I4;
    Self.lVal = CHILDID_SELF;
    VARIANT Role{}, State{};
    ASSERT_EQ(Object->get_accRole(Self, &Role), S_OK);
    EXPECT_EQ(Role.lVal, ROLE_SYSTEM_LINK);
    ASSERT_EQ(Object->get_accState(Self, &State), S_OK);
    // Other state bits may be set as well; just these two are required.
    EXPECT_EQ(State.lVal & (STATE_SYSTEM_LINKED | STATE_SYSTEM_FOCUSABLE), STATE_SYSTEM_LINKED | STATE_SYSTEM_FOCUSABLE);
    BSTR Name = nullptr, Action = nullptr;
    ASSERT_EQ(Object->get_accName(Self, &Name), S_OK);
    // The accelerator's ampersand must not reach the reader.
    EXPECT_STREQ(Name, L"Personalization");
    ASSERT_EQ(Object->get_accDefaultAction(Self, &Action), S_OK);
    EXPECT_STREQ(Action, L"Open");
    // Strings returned by the interface belong to the caller, who has to free them.
    SysFreeString(Name);
    SysFreeString(Action);
    long Left = 0, Top = 0, Width = 0, Height = 0;
    EXPECT_EQ(Object->accLocation(&Left, &Top, &Width, &Height, Self), S_OK) << "where it is, from its window";
    EXPECT_EQ(Width, Link.Width());
    EXPECT_EQ(Object->accDoDefaultAction(Self), S_OK);
    EXPECT_EQ(Clicks, 1);
    Link.SetEnabled(false);
    EXPECT_NE(Object->accDoDefaultAction(Self), S_OK) << "a greyed link does not open";
    EXPECT_EQ(Clicks, 1);
    Object->Release();

    Link.SetLinkMode(false);
    // The object is fetched afresh after the link mode is switched off, and this new reference is
    // released at the end.
    ASSERT_EQ(AccessibleObjectFromWindow(Link.Handle(), OBJID_CLIENT, Accessibility::AccessibleInterface, reinterpret_cast<void**>(&Object)), S_OK);
    VARIANT PlainRole{};
    Object->get_accRole(Self, &PlainRole);
    EXPECT_NE(PlainRole.lVal, ROLE_SYSTEM_LINK) << "plain text is no link";
    Object->Release();
}

TEST_F(FlyoutControls, TheLinkFollowsTheKeyboardCues)
{
    TStaticText Link(Host.get());
    Host->Show();
    struct TCase {
        WORD Action, Flags;
        bool HideFocus;
    };
    // The rows build on each other, since one link goes through them all. Row six must leave the
    // state of row five, and clearing the accelerator flag in row seven must also leave the focus
    // rectangle hidden, until row eight clears it.
    const TCase Cases[] = {
        {UIS_SET, UISF_HIDEFOCUS, true},         {UIS_CLEAR, UISF_HIDEFOCUS, false},
        {UIS_SET, UISF_HIDEFOCUS, true},         {UIS_INITIALIZE, UISF_HIDEFOCUS, false},
        {UIS_SET, UISF_HIDEFOCUS, true},         {UIS_SET, UISF_HIDEFOCUS | UISF_HIDEACCEL, true}, // no exact match: unchanged
        {UIS_CLEAR, UISF_HIDEACCEL, true},       {UIS_CLEAR, UISF_HIDEFOCUS, false},
    };
    for (const TCase& Case : Cases) {
        // The action goes in the low word and the flags in the high word.
        SendMessageW(Link.Handle(), WM_UPDATEUISTATE, MAKEWPARAM(Case.Action, Case.Flags), 0);
        EXPECT_EQ(Link.HideFocus(), Case.HideFocus) << Case.Action << "/" << Case.Flags;
    }
    Link.SetFocus();
    ASSERT_TRUE(Link.HasFocus());
    // Clearing the active flag makes the link stop showing itself as focused, though nothing here
    // moves the keyboard focus.
    SendMessageW(Link.Handle(), WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_ACTIVE), 0);
    EXPECT_FALSE(Link.HasFocus());
}

// The windows in the order Windows keeps them (the order of the keyboard and of drawing).
std::vector<HWND> ChildWindows(HWND Parent)
{
    // Lists direct children only, from the top of the Z order down, so the boxes inside a panel
    // need a call of their own.
    std::vector<HWND> Result;
    for (HWND Child = GetWindow(Parent, GW_CHILD); Child; Child = GetWindow(Child, GW_HWNDNEXT)) Result.push_back(Child);
    return Result;
}

// Children made while their windows wait keep what they are given meanwhile. The first need of
// any window (the form showing, or a call on one child) makes them all, in the order they were
// made, each with its text, check, place, font, state (a greyed link in its greyed colour) and
// keyboard cues, and runs what waited for its window.
TEST_F(FlyoutControls, ChildWindowsThatWaitAreMadeAtTheFirstNeedInOrderWithWhatTheyWereGiven)
{
    // Each pass takes one of the two ways in which a waiting window can be needed.
    for (const bool ByShowing : {true, false}) {
        SCOPED_TRACE(ByShowing ? "the form shows" : "a call needs the last child's window");
        // The setting is static and not tied to a form, so it is on just while the four controls
        // are constructed and turned off straight after.
        TControl::SetChildWindowsWait(true);
        TPanel Panel(Host.get());
        TCheckBox Box(&Panel);
        TLabel Label(&Panel);
        TStaticText Link(Host.get());
        TControl::SetChildWindowsWait(false);
        Panel.SetBounds(10, 20, 200, 100);
        Box.SetBounds(5, 6, 120, 20);
        Box.SetCaption(L"Box");
        Box.SetChecked(true);
        Label.SetText(L"Label");
        Label.SetEnabled(false);
        Label.SetVisible(false);
        Link.SetText(L"Link");
        Link.SetLinkMode(true);
        Link.SetEnabled(false);
        Box.Font().SetHeight(-20);
        HWND ActedOn = nullptr;
        // With no window yet, the action has to be kept; ActedOn shows later that it ran, and with
        // which window.
        Box.WithWindow([&](HWND Window) { ActedOn = Window; });
        // Told to the form alone, before its children have windows (the flyout's start).
        SendMessageW(Host->Handle(), WM_UPDATEUISTATE, MAKEWPARAM(ByShowing ? UIS_SET : UIS_CLEAR, UISF_HIDEFOCUS), 0);

        EXPECT_TRUE(ChildWindows(Host->Handle()).empty());
        for (const TControl* Control : {static_cast<TControl*>(&Panel), static_cast<TControl*>(&Box), static_cast<TControl*>(&Label), static_cast<TControl*>(&Link)})
            EXPECT_FALSE(Control->HandleAllocated());
        EXPECT_TRUE(Box.Checked());
        EXPECT_EQ(Box.Caption(), L"Box");
        EXPECT_FALSE(Label.Enabled());
        EXPECT_EQ(ActedOn, nullptr) << "nothing to act on yet";

        if (ByShowing)
            Host->Show();
        else
            ASSERT_NE(Link.Handle(), nullptr);

        // The form has two direct children; the box and the label belong to the panel and are
        // checked in the next line.
        EXPECT_EQ(ChildWindows(Host->Handle()), (std::vector<HWND>{Panel.Handle(), Link.Handle()}));
        EXPECT_EQ(ChildWindows(Panel.Handle()), (std::vector<HWND>{Box.Handle(), Label.Handle()}));
        EXPECT_EQ(SendMessageW(Box.Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(WindowText(Box.Handle()), L"Box");
        EXPECT_EQ(WindowText(Label.Handle()), L"Label");
        EXPECT_EQ(WindowText(Link.Handle()), L"Link");
        EXPECT_FALSE(IsWindowEnabled(Label.Handle()));
        // The style bit is read, since IsWindowVisible also depends on the parents, and in the
        // second pass the form is never shown.
        EXPECT_FALSE(GetWindowLongPtrW(Label.Handle(), GWL_STYLE) & WS_VISIBLE);
        EXPECT_TRUE(GetWindowLongPtrW(Box.Handle(), GWL_STYLE) & WS_VISIBLE);
        RECT Placed{};
        GetWindowRect(Box.Handle(), &Placed);
        // GetWindowRect gives screen coordinates. Mapping both corners into the panel makes them
        // comparable with the bounds given before the window existed.
        MapWindowPoints(nullptr, Panel.Handle(), reinterpret_cast<POINT*>(&Placed), 2);
        EXPECT_EQ(Placed.left, 5);
        EXPECT_EQ(Placed.top, 6);
        EXPECT_EQ(Placed.right - Placed.left, 120);
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(Box.Handle(), WM_GETFONT, 0, 0)), Box.Font().Handle());
        EXPECT_EQ(ActedOn, Box.Handle());
        EXPECT_EQ(Link.HideFocus(), ByShowing) << "the form's hidden focus rectangles";
        EXPECT_EQ(Link.LinkFont().Color(), Link.Font().Color()) << "a greyed link is drawn in its font's colour";
        // Both passes share the form, so it is hidden again before the second one starts.
        Host->Hide();
    }
}

// Renders the panel into memory and reads the pixels back.
class TRendered {
public:
    explicit TRendered(TControl& Control) : FWidth(Control.Width()), FHeight(Control.Height())
    {
        BITMAPINFO Info{};
        // The negative height puts the top row first in memory, and 32 bits a pixel leave no
        // padding between rows. At relies on both when it computes Y * FWidth + X.
        Info.bmiHeader = {sizeof(BITMAPINFOHEADER), FWidth, -FHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* Bits = nullptr;
        FBitmap.Reset(CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0));
        FPixels = static_cast<const DWORD*>(Bits);
        HDC DC = CreateCompatibleDC(nullptr);
        HGDIOBJ Old = SelectObject(DC, FBitmap.Get());
        // The control paints into the given DC, so the form need not be on the screen.
        SendMessageW(Control.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(DC), PRF_CLIENT);
        // GDI may hold drawing back in a batch; it must be finished before the pixels are read
        // straight from memory.
        GdiFlush();
        SelectObject(DC, Old);
        DeleteDC(DC);
    }
    // The point must lie inside the control, as the index is not checked. A pixel is stored as
    // 0x00RRGGBB while COLORREF has red lowest, so the parts are swapped: 0x00C80A14 becomes
    // RGB(200, 10, 20).
    COLORREF At(int X, int Y) const
    {
        const DWORD P = FPixels[Y * FWidth + X];
        return RGB((P >> 16) & 0xFF, (P >> 8) & 0xFF, P & 0xFF);
    }

private:
    int FWidth, FHeight;
    // Owns the memory FPixels points into, so the pixels can be read as long as this object lives.
    TGdiObject FBitmap;
    const DWORD* FPixels = nullptr;
};

// Put in place of the theme's Enabled to send the panels down the path without a theme.
bool ThemeOff() { return false; }

// A form's members are made before the form is given its colour: a child made then still shows
// the colour its parent is given later, until it is given one of its own.
TEST_F(FlyoutControls, AChildShowsItsParentsColourUntilItHasItsOwn)
{
    TFlyoutPanel Panel(Host.get());
    TCheckBox Box(&Panel);
    TFlyoutPanel Own(Host.get());
    TCheckBox InOwn(&Own);
    Own.SetColor(clMenu);
    // The colour is given after all four controls exist, so the panel and its box can show it only
    // by asking upwards. Own has had its colour since before and must keep it.
    Host->SetColor(RGB(1, 2, 3));
    EXPECT_EQ(Panel.Color(), RGB(1, 2, 3));
    EXPECT_EQ(Box.Color(), RGB(1, 2, 3)) << "through its parent";
    EXPECT_EQ(Own.Color(), clMenu);
    EXPECT_EQ(InOwn.Color(), clMenu) << "its parent's own colour";
    // From here the box no longer follows its parent, so the form's next colour reaches the panel
    // and stops there.
    Box.SetColor(clBtnFace);
    Host->SetColor(clWindow);
    EXPECT_EQ(Panel.Color(), clWindow);
    EXPECT_EQ(Box.Color(), clBtnFace);
}

TEST_F(FlyoutControls, WithoutTheFlyoutThemeAPanelDrawsItsShapeLineInShapeColor)
{
    FlyoutTheme.Enabled = &ThemeOff;
    TFlyoutPanel Panel(Host.get());
    Panel.SetBounds(0, 0, 40, 30);
    Panel.SetColor(RGB(255, 255, 255));
    Panel.SetShapeColor(RGB(200, 10, 20));
    Panel.SetStyle(Tray::Notify::Controls::tfpsHeader);
    struct TCase {
        TPanelShape Shape;
        // For each shape a point on the line, its neighbour one pixel inside, and a corner beside
        // the line's far end. Together they show a line one pixel thick at the right edge of the
        // panel.
        POINT OnLine, OffLine, PastEnd;
    };
    // The panel is 40 by 30, so the last column is 39 and the last row 29.
    const TCase Cases[] = {{psTopLine, {20, 0}, {20, 1}, {39, 1}},
                           {psBottomLine, {20, 29}, {20, 28}, {39, 28}},
                           {psLeftLine, {0, 15}, {1, 15}, {1, 29}},
                           {psRightLine, {39, 15}, {38, 15}, {38, 29}}};
    for (const TCase& Case : Cases) {
        Panel.SetShape(Case.Shape);
        TRendered Image(Panel);
        EXPECT_EQ(Image.At(Case.OnLine.x, Case.OnLine.y), RGB(200, 10, 20)) << Case.Shape;
        EXPECT_EQ(Image.At(Case.OffLine.x, Case.OffLine.y), RGB(255, 255, 255)) << Case.Shape;
        EXPECT_EQ(Image.At(Case.PastEnd.x, Case.PastEnd.y), RGB(255, 255, 255)) << Case.Shape;
    }
    Panel.SetShape(psNone);
    TRendered Plain(Panel);
    // The corner where the left and the bottom line would meet, so a leftover of either would
    // show.
    EXPECT_EQ(Plain.At(0, 29), RGB(255, 255, 255));
}

// A theme that has the flyout class, drawing nothing and recording what it was asked for.
struct TThemeSpy {
    // The theme's table holds plain functions without an object, so the spy keeps its state in
    // statics. Tests must set or clear it themselves.
    static inline std::vector<TThemedFlyOut> Drawn;
    static inline bool DrawSucceeds = true;
    static bool Enabled() { return true; }
    static bool Draw(HWND, HDC, TThemedFlyOut Element, const RECT&)
    {
        Drawn.push_back(Element);
        return DrawSucceeds;
    }
    static bool Height(HWND, HDC, TThemedFlyOut, int& Value)
    {
        Value = 2;
        return true;
    }
    static bool Color(HWND, TThemedFlyOut Element, int, COLORREF& Value)
    {
        // Two different colours, so a test can tell whether the hover element or another one was
        // asked for.
        Value = Element == tfFlyOutLinkHover ? RGB(1, 2, 3) : RGB(4, 5, 6);
        return true;
    }
};

TEST_F(FlyoutControls, WithTheFlyoutThemeEachPanelStyleDrawsItsElements)
{
    using namespace Tray::Notify::Controls;
    FlyoutTheme = {&TThemeSpy::Enabled, &TThemeSpy::Draw, &TThemeSpy::Height, &TThemeSpy::Color};
    TFlyoutPanel Panel(Host.get());
    Panel.SetBounds(0, 0, 40, 30);
    Panel.SetColor(RGB(255, 255, 255));
    Panel.SetShape(psBottomLine);
    Panel.SetShapeColor(RGB(200, 10, 20));
    struct TCase {
        TFlyOutPanelStyle Style;
        bool DrawSucceeds;
        std::vector<TThemedFlyOut> Drawn;
        // Whether the line in the shape colour is still expected at the bottom edge.
        bool Line;
    };
    // The line gives way when the theme has drawn the panel and comes back when drawing fails. The
    // body asks for the window and then the divider, but if the window fails it does not go on to
    // the divider. The default style asks the theme for nothing.
    const TCase Cases[] = {
        {tfpsDefault, true, {}, true},
        {tfpsHeader, true, {tfFlyOutWindow}, false},
        {tfpsHeader, false, {tfFlyOutWindow}, true},
        {tfpsBody, true, {tfFlyOutWindow, tfFlyOutDivider}, false},
        {tfpsBody, false, {tfFlyOutWindow}, true},
        {tfpsLinkArea, true, {tfFlyOutLinkArea}, false}, // Windows 7 and later: no divider
        {tfpsLinkArea, false, {tfFlyOutLinkArea}, true},
    };
    for (const TCase& Case : Cases) {
        TThemeSpy::DrawSucceeds = Case.DrawSucceeds;
        Panel.SetStyle(Case.Style);
        // Cleared after the style is set, so just the elements asked for by this one rendering are
        // compared.
        TThemeSpy::Drawn.clear();
        TRendered Image(Panel);
        EXPECT_EQ(TThemeSpy::Drawn, Case.Drawn) << Case.Style << (Case.DrawSucceeds ? "" : ", drawing fails");
        EXPECT_EQ(Image.At(20, 29) == RGB(200, 10, 20), Case.Line) << Case.Style;
    }
    Panel.SetStyle(tfpsBrightness);
    TRendered Bright(Panel);
    // Set to RGB(200, 10, 20) above, the shape colour has been replaced by the one the theme gave.
    EXPECT_EQ(Panel.ShapeColor(), RGB(4, 5, 6)) << "the divider's edge colour";
    EXPECT_EQ(Bright.At(20, 29), RGB(4, 5, 6));
}

TEST_F(FlyoutControls, TheFlyoutLinkTakesItsColoursFromTheThemeOrTheHotLightColour)
{
    TFlyoutText Link(Host.get());
    Link.SetLinkMode(true);
    EXPECT_EQ(Link.LinkFont().Color(), clHotLight) << "Wine's theme has no flyout class";
    FlyoutTheme = {&TThemeSpy::Enabled, &TThemeSpy::Draw, &TThemeSpy::Height, &TThemeSpy::Color};
    Link.SetLinkMode(true);
    EXPECT_EQ(Link.LinkFont().Color(), RGB(4, 5, 6));
    SendMessageW(Link.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    // The spy has this colour for the hover element alone, so the link must have changed the
    // element it asks for.
    EXPECT_EQ(Link.LinkFont().Color(), RGB(1, 2, 3));
}

// A flyout that holds each control, laid out as the program's own.
class TSampleFlyout final : public TTrayNotifyWindow {
public:
    // The controls are members with initialisers, so they all exist, each under its parent, before
    // this body gives them their looks and places.
    TSampleFlyout() : TTrayNotifyWindow(L"TSampleFlyout", 257, 249)
    {
        using namespace Tray::Notify::Controls;
        SetColor(clWindow);
        PanelTop.SetAlign(alTop);
        PanelTop.SetHeight(48);
        PanelTop.SetShape(psBottomLine);
        PanelTop.SetStyle(tfpsHeader);
        Icon.SetBounds(10, 6, 36, 36);
        Icon.SetPicture(IconPicture(36));
        AppName.SetBounds(51, 8, 191, 20);
        AppName.SetText(L"Solvane");
        AppInfo.SetBounds(51, 25, 190, 20);
        AppInfo.Font().SetColor(Tray::Notify::Look::LightTertiary);
        AppInfo.SetText(L"Version 2.0.0.0 (sample)");

        PanelConfig.SetAlign(alTop);
        PanelConfig.SetPadding({4, 5, 4, 12});
        PanelConfig.SetShape(psBottomLine);
        PanelConfig.SetStyle(tfpsBody);
        LabelConfig.SetAlign(alTop);
        LabelConfig.SetHeight(20);
        LabelConfig.SetMargins({12, 0, 12, 2});
        LabelConfig.Font().SetColor(clGrayText);
        LabelConfig.SetText(L"Settings:");
        // The ampersands mark accelerators and should not be seen as characters in the screenshot.
        const wchar_t* Captions[] = {L"Disable Skype's red &border", L"&Show wallpaper", L"&Enable animations"};
        for (int I = 0; I < 3; ++I) {
            Boxes[I].SetAlign(alTop);
            Boxes[I].SetBounds(0, 0, 217, 17);
            Boxes[I].SetMargins({16, 4, 16, 4});
            Boxes[I].SetCaption(Captions[I]);
            Boxes[I].SetAutoSize(true);
            Boxes[I].SetAdditionalSpace(true);
        }
        Boxes[1].SetChecked(true);
        PanelConfig.SetAutoSize(true);

        PanelBottom.SetAlign(alTop);
        PanelBottom.SetColor(clMenu);
        PanelBottom.SetStyle(tfpsLinkArea);
        Grid.SetAlign(alTop);
        Grid.SetColor(clMenu);
        Grid.SetHeight(43);
        Link.SetMargins({19, 14, 19, 8});
        Link.SetShowAccelChar(false);
        Link.SetText(L"&Personalization");
        Link.SetLinkMode(true);
        // The auto-sized panel may not shrink below the 43 pixels that the grid is also given.
        PanelBottom.SetMinHeight(43);
        PanelBottom.SetAutoSize(true);
    }
    void UpdateIcons() override {}

    // Draws the executable's own icon into a new bitmap, which the caller then owns.
    static TGdiObject IconPicture(int Size)
    {
        BITMAPINFO Info{};
        Info.bmiHeader = {sizeof(BITMAPINFOHEADER), Size, -Size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* Bits = nullptr;
        TGdiObject Bitmap(CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0));
        HDC DC = CreateCompatibleDC(nullptr);
        HGDIOBJ Old = SelectObject(DC, Bitmap.Get());
        HICON Icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, Size, Size, 0));
        DrawIconEx(DC, 0, 0, Icon, Size, Size, 0, nullptr, DI_NORMAL);
        // The icon was loaded without sharing, so it has to be destroyed here once it is drawn.
        DestroyIcon(Icon);
        // The bitmap has to be out of this DC before it is returned, as a bitmap can be selected
        // into one DC at a time.
        SelectObject(DC, Old);
        DeleteDC(DC);
        return Bitmap;
    }

    // The order of these members matters: a parent must come before the controls built on it, and
    // the three panels stack from the top in this order.
    TFlyoutPanel PanelTop{this};
    TImage Icon{&PanelTop};
    TLabel AppName{&PanelTop};
    TLabel AppInfo{&PanelTop};
    TFlyoutPanel PanelConfig{this};
    TLabel LabelConfig{&PanelConfig, true};
    TCheckBox Boxes[3]{TCheckBox{&PanelConfig}, TCheckBox{&PanelConfig}, TCheckBox{&PanelConfig}};
    TFlyoutPanel PanelBottom{this};
    TGridPanel Grid{&PanelBottom};
    TFlyoutText Link{&Grid};
};

// Reports success without touching the notification area, so the flyout runs without leaving an
// icon there.
BOOL WINAPI IgnoreShell(DWORD, PNOTIFYICONDATAW) { return TRUE; }

TEST(FlyoutScreenshot, AFlyoutWithEachControlIsLaidOutAndPhotographed)
{
    ShellNotifyIconCall = &IgnoreShell;
    auto Flyout = NewForm<TSampleFlyout>();
    ShowWindow(Flyout->Handle(), SW_RESTORE);
    ASSERT_TRUE(WaitUntil([&] { return Flyout->Showing(); }));
    UpdateWindow(Flyout->Handle());
    // Makes the form and all its children paint now, so the screenshot does not catch half-drawn
    // controls.
    RedrawWindow(Flyout->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);

    // The panels stack, and the form and the auto-sized panels fit their content.
    const auto& F = *Flyout;
    EXPECT_EQ(F.PanelConfig.Top(), F.PanelTop.Height());
    EXPECT_EQ(F.PanelBottom.Top(), F.PanelConfig.Top() + F.PanelConfig.Height());
    const TCheckBox& Last = F.Boxes[2];
    // The last box's bottom margin, 4, and the panel's bottom padding, 12.
    EXPECT_EQ(F.PanelConfig.Height(), Last.Top() + Last.Height() + 4 + 12);
    EXPECT_EQ(F.LabelConfig.Top(), 5);
    // Panel padding 5, label height 20, the label's bottom margin 2 and the box's top margin 4
    // make 31: neighbouring margins add up and do not overlap.
    EXPECT_EQ(F.Boxes[0].Top(), 5 + 20 + 2 + 4);
    EXPECT_EQ(F.Boxes[0].Left(), 4 + 16);
    EXPECT_EQ(F.PanelBottom.Height(), 43);
    RECT Client;
    GetClientRect(F.Handle(), &Client);
    EXPECT_EQ(Client.bottom, F.PanelBottom.Top() + F.PanelBottom.Height());
    // The link is centred in its cell, inside its margins.
    EXPECT_GT(F.Link.Width(), 0);
    // The 38 is both side margins, 19 each. In a grid 257 wide, a link 99 wide would start at 19 +
    // (257 - 38 - 99) / 2 = 79.
    EXPECT_EQ(F.Link.Left(), 19 + (F.Grid.Width() - 38 - F.Link.Width()) / 2);
    // The 22 is the top margin 14 and the bottom margin 8. A link 15 high would start at 14 + (43
    // - 22 - 15) / 2 = 17.
    EXPECT_EQ(F.Link.Top(), 14 + (43 - 22 - F.Link.Height()) / 2);

    const std::wstring Path = BesideTestExe(L"screenshots\\flyout-controls.png");
    // Removed first, so that the checks below cannot pass on a picture from an earlier run.
    DeleteFileW(Path.c_str());
    ASSERT_TRUE(SaveWindowScreenshot(Flyout->Handle(), Path));
    WIN32_FILE_ATTRIBUTE_DATA File{};
    ASSERT_TRUE(GetFileAttributesExW(Path.c_str(), GetFileExInfoStandard, &File));
    EXPECT_GT(File.nFileSizeLow, 1000u);
    std::printf("screenshot: %ls\n", Path.c_str());
    Flyout.reset();
    ShellNotifyIconCall = &Shell_NotifyIconW;
}

// Run once more with Wine reporting Windows XP to this executable.
TEST_F(FlyoutControls, BeforeVistaThePanelStyleIsIgnoredAndFormsTakeTheMessageFont)
{
    // The environment variable says which Windows this run pretends to be; without it the newer
    // behaviour is expected. The next line makes sure the program sees the same version before
    // anything is concluded from it.
    const bool Vista = TestEnvironment("SOLVANE_TEST_WINDOWS", "win10") != "winxp";
    ASSERT_EQ(Versions::IsWindowsVistaOrGreater(), Vista);
    TFlyoutPanel Panel(Host.get());
    Panel.SetStyle(Tray::Notify::Controls::tfpsBody);
    EXPECT_EQ(Panel.Style(), Vista ? Tray::Notify::Controls::tfpsBody : Tray::Notify::Controls::tfpsDefault);

    auto Flyout = NewForm<TSampleFlyout>();
    NONCLIENTMETRICSW Metrics{};
    // Windows XP does not know the last field, added in Vista, and refuses the larger size.
    // Stopping before it works on both.
    Metrics.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, Metrics.cbSize, &Metrics, 0));
    EXPECT_EQ(Flyout->Font().Name(), Vista ? std::wstring(L"Segoe UI") : std::wstring(Metrics.lfMessageFont.lfFaceName));
}

} // namespace
