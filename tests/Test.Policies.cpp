// The organisation's policies as the program reads them: every value of the templates, the
// machine's winning over the user's, and malformed values counted as not set. The hives are
// stand-in keys, except in the one test that reads where Group Policy writes.
#include <gtest/gtest.h>

#include <string>

#include "Core.Handles.h"
#include "Core.Policies.h"
#include "TestSupport.h"

namespace {

// The key lies under HKEY_CURRENT_USER, which a user may write without elevation. Its subkeys
// Machine and User play the two hives.
constexpr const wchar_t* StandIn = L"Software\\SolvaneTest\\Policies";

// Both keys are in the current user's hive, so which one wins depends only on the position in
// which Read passes them: Machine first, User second. Each test starts with both empty.
class PolicyValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The result is ignored because the key is normally absent. Values left by a run that
        // broke off would otherwise be read as policies.
        RegDeleteTreeW(HKEY_CURRENT_USER, StandIn);
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(StandIn) + L"\\Machine").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  Machine.Receive(), nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(StandIn) + L"\\User").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  User.Receive(), nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // Both handles are closed before the tree is deleted: Windows keeps a deleted key until
        // its last handle closes, and creating it again in the next SetUp could fail until then.
        Machine.Reset();
        User.Reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, StandIn);
    }
    // A failed ASSERT_EQ returns from this helper only; the calling test is marked as failed but
    // runs on.
    static void Set(const TRegKey& Key, const wchar_t* Name, DWORD Value)
    {
        ASSERT_EQ(RegSetValueExW(Key.Get(), Name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&Value), sizeof(Value)), ERROR_SUCCESS);
    }
    Policies::TPolicies Read() const { return Policies::Read(Machine.Get(), User.Get()); }

    TRegKey Machine, User;
};

// The modifiers go in the high word and the virtual key in the low one. Shifting binds tighter
// than the bitwise or, so this is 0x000A0078: Control 2 and Win 8 give 0xA, and F9 is 0x78.
constexpr DWORD CtrlWinF9 = (MOD_CONTROL | MOD_WIN) << 16 | VK_F9;

TEST_F(PolicyValues, NothingSetIsNoPolicy)
{
    EXPECT_EQ(Read(), Policies::TPolicies{});
    // Null keys for both hives count as hives without values.
    EXPECT_EQ(Policies::Read(nullptr, nullptr), Policies::TPolicies{});
}

// Each value the templates may write, alone, is a policy; its lowest and highest number differ.
TEST_F(PolicyValues, EveryValueOfTheTemplatesIsRead)
{
    for (const Policies::TValueRule& Rule : Policies::Rules()) {
        const std::string Name(Rule.Name, Rule.Name + wcslen(Rule.Name));
        // A hot key needs fitting modifiers as well as a number in range, so a combination known
        // to be proper stands in for the rule's upper bound.
        const DWORD Highest = Rule.Kind == Policies::pvHotKey ? CtrlWinF9 : Rule.High;
        // A state's lock means nothing without the state: the state is set with it.
        const std::wstring Lock = Rule.Name;
        const bool IsLock = Lock.ends_with(L"Locked");
        // Six is the length of "Locked": AnimationsLocked gives AnimationsAtSessionStart. For
        // other names the result is meaningless and is not used.
        const std::wstring State = Lock.substr(0, Lock.size() - 6) + L"AtSessionStart";
        if (IsLock) Set(User, State.c_str(), 1);
        Set(User, Rule.Name, Rule.Low);
        const Policies::TPolicies AtLow = Read();
        Set(User, Rule.Name, Highest);
        const Policies::TPolicies AtHigh = Read();
        EXPECT_NE(AtLow, AtHigh) << Name;
        // For a lock this check would prove nothing, as the state set beside it already makes the
        // result differ from no policy.
        if (!IsLock && !std::wstring(Rule.Name).ends_with(L"Available")) EXPECT_NE(AtLow, Policies::TPolicies{}) << Name;
        // The hive is emptied again so that the next rule is read alone; the last read of the turn
        // confirms it.
        RegDeleteValueW(User.Get(), Rule.Name);
        if (IsLock) RegDeleteValueW(User.Get(), State.c_str());
        EXPECT_EQ(Read(), Policies::TPolicies{}) << Name;
    }
}

TEST_F(PolicyValues, EachValueIsTheMachinesWhereItHasOne)
{
    // Zero is a value that is set, so it must win over the user's 1 and not pass for a missing
    // one.
    Set(Machine, L"Autostart", 0);
    Set(User, L"Autostart", 1);
    Set(User, L"IconStyle", 2);
    Set(Machine, L"HotKeyBackground", 0);
    Set(User, L"HotKeyBackground", CtrlWinF9);
    Set(User, L"HotKeyAnimation", CtrlWinF9);
    Set(User, L"HotKeyDarkMode", CtrlWinF9);
    Set(Machine, L"WallpaperAvailable", 0);
    Set(User, L"WallpaperAvailable", 1);
    // The local variable hides the method of the same name from its own initialiser on, hence the
    // this->.
    const Policies::TPolicies Read = this->Read();
    EXPECT_EQ(Read.Autostart, false);
    EXPECT_EQ(Read.IconStyle, 2);
    EXPECT_EQ(Read.HotKeys[Policies::psWallpaper], 0u);
    EXPECT_EQ(Read.HotKeys[Policies::psAnimations], CtrlWinF9);
    EXPECT_EQ(Read.HotKeys[Policies::psDarkMode], CtrlWinF9);
    // No hive sets this hot key, so it stays empty, unlike the wallpaper's, which holds a 0.
    EXPECT_FALSE(Read.HotKeys[Policies::psDropShadow].has_value());
    EXPECT_TRUE(Read.Switches[Policies::psWallpaper].Removed);
    EXPECT_FALSE(Read.Switches[Policies::psAnimations].Removed);
}

// A state and its lock come from one hive: the one that sets the state.
TEST_F(PolicyValues, AStateAndItsLockComeFromTheHiveThatSetsTheState)
{
    struct TCase {
        // An empty optional means that the value is absent from that hive.
        std::optional<DWORD> MachineState, MachineLock, UserState, UserLock;
        Policies::TSwitchPolicy Expected;
    };
    // In Expected, the second member is the state and the third the lock. In the second row the
    // machine sets state 0 without a lock, so the user's lock of 1 is ignored and the result is
    // unlocked. In the fifth row both locks lack a state, and nothing is set.
    const TCase Cases[] = {
        {0, 1, 1, 0, {false, false, true}},
        {0, {}, 1, 1, {false, false, false}},
        {{}, 1, 1, {}, {false, true, false}},
        {{}, {}, 1, 1, {false, true, true}},
        {{}, 1, {}, 1, {false, {}, false}},
        {7, 1, 0, 1, {false, false, true}}, // the machine's state malformed: the user's pair
    };
    for (const TCase& Case : Cases) {
        for (const auto& [Key, Name, Value] : {std::tuple{&Machine, L"AnimationsAtSessionStart", Case.MachineState},
                                               std::tuple{&Machine, L"AnimationsLocked", Case.MachineLock},
                                               std::tuple{&User, L"AnimationsAtSessionStart", Case.UserState},
                                               std::tuple{&User, L"AnimationsLocked", Case.UserLock}}) {
            // Deleting first keeps a value of the previous case from lingering where this case has
            // none.
            RegDeleteValueW(Key->Get(), Name);
            if (Value) Set(*Key, Name, *Value);
        }
        EXPECT_EQ(Read().Switches[Policies::psAnimations], Case.Expected) << (&Case - Cases);
    }
}

// Nothing malformed is obeyed, not even in part; the user's proper value then holds.
TEST_F(PolicyValues, AMalformedValueIsNotSet)
{
    struct TCase {
        const wchar_t* Name;
        DWORD Malformed, Proper;
    };
    // Autostart's 2 and IconStyle's 3 are one above the highest values that other tests here see
    // accepted, 1 and 2.
    const TCase Cases[] = {
        {L"Autostart", 2, 1},
        {L"IconStyle", 3, 1},
        {L"HotKeyBackground", VK_F9, CtrlWinF9},                                 // no modifier
        {L"HotKeyBackground", MOD_SHIFT << 16 | VK_F9, CtrlWinF9},               // Shift alone
        {L"HotKeyBackground", (MOD_CONTROL | MOD_NOREPEAT) << 16 | VK_F9, CtrlWinF9}, // a modifier of another kind
        {L"HotKeyBackground", MOD_CONTROL << 16 | 0x1FF, CtrlWinF9},             // beyond the keyboard's keys
    };
    for (const TCase& Case : Cases) {
        Set(Machine, Case.Name, Case.Malformed);
        EXPECT_EQ(Read(), Policies::TPolicies{}) << Case.Malformed;
        // The malformed value is still in the machine's key here, so this shows that it does not
        // block the user's.
        Set(User, Case.Name, Case.Proper);
        EXPECT_NE(Read(), Policies::TPolicies{}) << Case.Malformed;
        RegDeleteValueW(Machine.Get(), Case.Name);
        RegDeleteValueW(User.Get(), Case.Name);
    }
    // On a little-endian machine the first four bytes read as 1, a proper IconStyle, so a reader
    // that ignored type and size would accept the QWORD. The text is four bytes with its
    // terminator, as long as a DWORD, so its size alone would not give it away.
    const DWORD Wide[2] = {1, 0};
    const wchar_t Text[] = L"1";
    ASSERT_EQ(RegSetValueExW(Machine.Get(), L"Autostart", 0, REG_SZ, reinterpret_cast<const BYTE*>(Text), sizeof(Text)), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(User.Get(), L"IconStyle", 0, REG_QWORD, reinterpret_cast<const BYTE*>(Wide), sizeof(Wide)), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(User.Get(), L"WallpaperAvailable", 0, REG_BINARY, reinterpret_cast<const BYTE*>(Wide), 1), ERROR_SUCCESS);
    EXPECT_EQ(Read(), Policies::TPolicies{});
}

// Where Group Policy writes: the 64-bit view of both hives, read by both builds.
TEST(Policies, AreReadFromBothHivesWhereGroupPolicyWritesThem)
{
    const TPolicyHives Hives;
    TPolicyHives::Set(HKEY_LOCAL_MACHINE, L"IconStyle", 0);
    TPolicyHives::Set(HKEY_CURRENT_USER, L"IconStyle", 2);
    TPolicyHives::Set(HKEY_CURRENT_USER, L"Autostart", 1);
    const Policies::TPolicies Read = Policies::Read();
    // The result is already held in Read, so the hives can be cleared before the checks; the last
    // one then reads again and must find nothing.
    TPolicyHives::Clear();
    EXPECT_EQ(Read.IconStyle, 0);
    EXPECT_EQ(Read.Autostart, true);
    EXPECT_EQ(Policies::Read(), Policies::TPolicies{});
}

TEST(Policies, TheBroadcastOfAPolicyChangeIsKnown)
{
    EXPECT_TRUE(Policies::IsChangeMessage(WM_SETTINGCHANGE, reinterpret_cast<LPARAM>(L"Policy")));
    EXPECT_FALSE(Policies::IsChangeMessage(WM_SETTINGCHANGE, reinterpret_cast<LPARAM>(L"ImmersiveColorSet")));
    EXPECT_FALSE(Policies::IsChangeMessage(WM_SETTINGCHANGE, 0));
    // On Windows 7 is no readable address, so following it as a string would fault; the call must
    // return false instead.
    EXPECT_FALSE(Policies::IsChangeMessage(WM_SETTINGCHANGE, 7)) << "a number where a sender put none";
    // The text alone is not enough: the message must be WM_SETTINGCHANGE too.
    EXPECT_FALSE(Policies::IsChangeMessage(WM_SYSCOLORCHANGE, reinterpret_cast<LPARAM>(L"Policy")));
}

} // namespace
