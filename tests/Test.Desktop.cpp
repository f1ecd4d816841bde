// The desktop switches against the real system parameters and their broadcast. The suite puts
// every parameter back as it found it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Desktop.VisualEffects.h"
#include "Desktop.h"
#include "TestSupport.h"

namespace {

// Each row pairs the read and write actions of one system parameter with the TSolvane functions
// that should mirror it, so a test can loop over the switches and compare the mirrored value with
// a direct read.
struct TSwitchAccess {
    const char* Name;
    UINT ReadAction;
    UINT WriteAction;
    bool (*Value)();
    bool (*Available)();
    void (*Set)(bool);
    void (*Subscribe)(TSwitchChangeEvent);
};

// Order matters in two places: the test with the child process picks index 1, and the suite saves
// and restores the original values by position.
const TSwitchAccess Switches[] = {
    {"DisableOverlappedContent", SPI_GETDISABLEOVERLAPPEDCONTENT, SPI_SETDISABLEOVERLAPPEDCONTENT,
     TSolvane::DisableOverlappedContent, TSolvane::DisableOverlappedContentAvailable,
     TSolvane::SetDisableOverlappedContent, TSolvane::SetOnDisableOverlappedContent},
    {"ClientAreaAnimation", SPI_GETCLIENTAREAANIMATION, SPI_SETCLIENTAREAANIMATION, TSolvane::ClientAreaAnimation,
     TSolvane::ClientAreaAnimationAvailable, TSolvane::SetClientAreaAnimation, TSolvane::SetOnClientAreaAnimation},
    {"UIEffects", SPI_GETUIEFFECTS, SPI_SETUIEFFECTS, TSolvane::UIEffects, TSolvane::UIEffectsAvailable,
     TSolvane::SetUIEffects, TSolvane::SetOnUIEffects},
    {"ListboxSmoothScrolling", SPI_GETLISTBOXSMOOTHSCROLLING, SPI_SETLISTBOXSMOOTHSCROLLING,
     TSolvane::ListboxSmoothScrolling, TSolvane::ListboxSmoothScrollingAvailable,
     TSolvane::SetListboxSmoothScrolling, TSolvane::SetOnListboxSmoothScrolling},
};

// One notification as the subscriber received it. The defaulted comparison lets a test compare
// whole vectors, which checks the number and order of notifications along with their contents.
struct TCall {
    std::string Switch;
    bool Available;
    bool Value;
    bool operator==(const TCall&) const = default;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// TCall; failures then print like UIEffects(1, 0) instead of raw bytes.
void PrintTo(const TCall& Call, std::ostream* Out)
{
    *Out << Call.Switch << "(" << Call.Available << ", " << Call.Value << ")";
}

// Asks Windows directly and not through SystemParametersInfoCall, so a test's own look at the
// system never shows up in the spy's counts.
bool ReadSystem(UINT ReadAction)
{
    BOOL Value = FALSE;
    SystemParametersInfoW(ReadAction, 0, &Value, 0);
    return Value != FALSE;
}

// Without SPIF_SENDCHANGE: the system changes, nobody is told.
void WriteSystemQuietly(UINT WriteAction, bool Value)
{
    // These actions take the boolean in the pointer argument itself, not in memory it points to,
    // hence the cast of the value to PVOID.
    SystemParametersInfoW(WriteAction, 0, reinterpret_cast<PVOID>(static_cast<UINT_PTR>(Value)), 0);
}

// Counts every system call the switches make and can refuse the writes.
struct TSystemSpy {
    static inline int Reads = 0;
    static inline int Writes = 0;
    static inline bool RefuseWrites = false;

    static BOOL WINAPI Call(UINT Action, UINT Param, PVOID Data, UINT WinIni)
    {
        // A write is recognised by its nonzero WinIni flags, not by its action. A write passed
        // with 0 would be counted as a read and would get through even while writes are refused.
        const bool Write = WinIni != 0;
        (Write ? Writes : Reads)++;
        if (Write && RefuseWrites) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        return SystemParametersInfoW(Action, Param, Data, WinIni);
    }
};

class DesktopSwitches : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The originals are read before the switches start, so they show the system as the suite
        // found it.
        for (const auto& Switch : Switches) Original.push_back(ReadSystem(Switch.ReadAction));
        TSolvane::Initialize();
    }

    static void TearDownTestSuite()
    {
        // The switches are shut down before the originals are written back, in the order in which
        // they were saved. This write is stored and broadcast, so the other programs hear of the
        // restored values too.
        TSolvane::Finalize();
        for (size_t I = 0; I < std::size(Switches); ++I) {
            SystemParametersInfoW(Switches[I].WriteAction, 0, reinterpret_cast<PVOID>(static_cast<UINT_PTR>(Original[I])),
                                  SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
        }
    }

    void SetUp() override
    {
        // The spy goes in after Initialize has run for the suite, so the reads at start-up are not
        // counted and each test begins at zero.
        SystemParametersInfoCall = &TSystemSpy::Call;
        TSystemSpy::Reads = TSystemSpy::Writes = 0;
        TSystemSpy::RefuseWrites = false;
    }

    void TearDown() override
    {
        // The handlers hold a pointer to this fixture, which is destroyed after the test. They
        // must go first, also because the broadcasts below would call them.
        for (const auto& Switch : Switches) Switch.Subscribe(nullptr);
        // The real function has to be back before the broadcasts, or the caches would be refreshed
        // through the spy or a read that fails.
        SystemParametersInfoCall = &SystemParametersInfoW;
        // Brings every cache back in line with the system after a refused write.
        for (const auto& Switch : Switches) Broadcast(Switch.WriteAction);
    }

    static LRESULT Broadcast(UINT Action)
    {
        // SendMessageW returns when the window has dealt with the message, so a test can check the
        // answer and the recorded calls at once, without pumping messages.
        return SendMessageW(TSolvane::WindowHandle(), WM_SETTINGCHANGE, Action, reinterpret_cast<LPARAM>(L""));
    }

    void Record(const TSwitchAccess& Switch)
    {
        // Subscribing reports the current state at once, so this call already adds one entry to
        // Calls.
        Switch.Subscribe([this, Name = std::string(Switch.Name)](TObject* Sender, bool Available, bool Value) {
            EXPECT_EQ(Sender, nullptr);
            Calls.push_back({Name, Available, Value});
        });
    }

    void RecordAll()
    {
        for (const auto& Switch : Switches) Record(Switch);
        // Drops the entries that subscribing itself produced; what a test finds later was caused
        // by its own steps.
        Calls.clear();
    }

    static inline std::vector<bool> Original;
    std::vector<TCall> Calls;
};

TEST_F(DesktopSwitches, StartUpReadsTheSystemAndNewSubscribersHearTheCurrentState)
{
    for (const auto& Switch : Switches) {
        SCOPED_TRACE(Switch.Name);
        EXPECT_TRUE(Switch.Available());
        EXPECT_EQ(Switch.Value(), ReadSystem(Switch.ReadAction));
        Calls.clear();
        Record(Switch);
        EXPECT_EQ(Calls, (std::vector<TCall>{{Switch.Name, true, Switch.Value()}}));
    }
    EXPECT_EQ(TSystemSpy::Reads, 0) << "subscribing must not ask the system";
}

TEST_F(DesktopSwitches, TheWindowIsHiddenAndTopLevelSoBroadcastsReachIt)
{
    HWND Window = TSolvane::WindowHandle();
    ASSERT_NE(Window, nullptr);
    EXPECT_FALSE(IsWindowVisible(Window));
    // A message-only window would have another parent here, and Windows does not deliver
    // broadcasts to such windows.
    EXPECT_EQ(GetAncestor(Window, GA_PARENT), GetDesktopWindow());
}

TEST_F(DesktopSwitches, AWriteComesBackThroughTheSystemBroadcast)
{
    for (const auto& Switch : Switches) {
        SCOPED_TRACE(Switch.Name);
        const bool Before = Switch.Value();
        RecordAll();
        Switch.Set(!Before);
        // The broadcast may arrive after Set has returned, so the result is waited for.
        ASSERT_TRUE(WaitUntil([&] { return !Calls.empty(); }));
        // Just the first entry is compared: a UIEffects broadcast also notifies the list-box
        // switch, which adds a second one.
        EXPECT_EQ(Calls.front(), (TCall{Switch.Name, true, !Before}));
        EXPECT_EQ(ReadSystem(Switch.ReadAction), !Before);
        EXPECT_EQ(Switch.Value(), !Before);

        Calls.clear();
        Switch.Set(Before);
        ASSERT_TRUE(WaitUntil([&] { return !Calls.empty(); }));
        EXPECT_EQ(Switch.Value(), Before);
    }
}

// Wine keeps a copy of the system parameters in each process, so there a change made elsewhere
// reads back unchanged until the process restarts; Windows reads the new value. Either way the
// subscriber must hear of it, with what a fresh read of the system gives.
TEST_F(DesktopSwitches, AChangeMadeByAnotherProcessReachesTheSubscriber)
{
    const auto& Switch = Switches[1]; // window animations
    const bool Before = Switch.Value();
    // The second pass writes the old value back, so both directions are tested and the parameter
    // ends as it began.
    for (bool Value : {!Before, Before}) {
        RecordAll();
        // The child gets the action number and the value as text; to_wstring turns the bool into 1
        // or 0.
        auto Writer = TChildProcess::Start(BesideTestExe(L"switch_writer.exe"),
                                           std::to_wstring(Switch.WriteAction) + L" " + std::to_wstring(Value));
        ASSERT_EQ(Writer.WaitForExit(), 0u);
        ASSERT_TRUE(WaitUntil([&] { return !Calls.empty(); }));
        EXPECT_EQ(Calls, (std::vector<TCall>{{Switch.Name, true, ReadSystem(Switch.ReadAction)}}));
    }
}

TEST_F(DesktopSwitches, AUIEffectsBroadcastRefreshesUIEffectsThenListboxScrolling)
{
    const bool Effects = ReadSystem(SPI_GETUIEFFECTS);
    const bool Smooth = ReadSystem(SPI_GETLISTBOXSMOOTHSCROLLING);
    // Changed behind the cache's back, so only a fresh read can report the new values.
    WriteSystemQuietly(SPI_SETLISTBOXSMOOTHSCROLLING, !Smooth);
    RecordAll();
    EXPECT_EQ(Broadcast(SPI_SETUIEFFECTS), 0);
    // If smooth scrolling was on, the second entry must say off: the cache still held on, so the
    // new value can come from nothing but a read made during the broadcast.
    EXPECT_EQ(Calls, (std::vector<TCall>{{"UIEffects", true, Effects}, {"ListboxSmoothScrolling", true, !Smooth}}));
    // Put back quietly as well; the broadcasts in TearDown bring the cache into line again.
    WriteSystemQuietly(SPI_SETLISTBOXSMOOTHSCROLLING, Smooth);
}

TEST_F(DesktopSwitches, AWatchedBroadcastNotifiesEvenWhenNothingChanged)
{
    RecordAll();
    EXPECT_EQ(Broadcast(SPI_SETCLIENTAREAANIMATION), 0);
    EXPECT_EQ(Broadcast(SPI_SETCLIENTAREAANIMATION), 0);
    const TCall Same{"ClientAreaAnimation", true, TSolvane::ClientAreaAnimation()};
    EXPECT_EQ(Calls, (std::vector<TCall>{Same, Same}));
}

TEST_F(DesktopSwitches, UnwatchedBroadcastsAreAnsweredWithOneAndNotifyNobody)
{
    RecordAll();
    // The read action of a watched parameter is among these, as a broadcast carries the write
    // action and nothing else may match.
    for (WPARAM Action : {WPARAM{0}, WPARAM{SPI_SETDESKWALLPAPER}, WPARAM{SPI_GETCLIENTAREAANIMATION},
                          WPARAM{SPI_SETNONCLIENTMETRICS}}) {
        EXPECT_EQ(SendMessageW(TSolvane::WindowHandle(), WM_SETTINGCHANGE, Action, 0), 1) << Action;
    }
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(TSystemSpy::Reads, 0);
}

TEST_F(DesktopSwitches, WritingTheCurrentValueMakesNoSystemCall)
{
    RecordAll();
    for (const auto& Switch : Switches) Switch.Set(Switch.Value());
    // Gives a broadcast that was sent by mistake the chance to arrive before the checks.
    PumpMessages();
    EXPECT_EQ(TSystemSpy::Writes, 0);
    EXPECT_TRUE(Calls.empty());
    for (const auto& Switch : Switches) EXPECT_TRUE(Switch.Available()) << Switch.Name;
}

TEST_F(DesktopSwitches, ARefusedWriteLeavesTheSwitchUnavailableAndOff)
{
    for (const auto& Switch : Switches) {
        SCOPED_TRACE(Switch.Name);
        TSystemSpy::RefuseWrites = true;
        RecordAll();
        const bool Before = Switch.Value();
        Switch.Set(!Before);
        PumpMessages();
        // The cached value goes off whatever it was. With Before true, Set(false) is refused,
        // Value() gives false, and the system still reads true.
        EXPECT_FALSE(Switch.Available());
        EXPECT_FALSE(Switch.Value());
        EXPECT_EQ(ReadSystem(Switch.ReadAction), Before) << "the system must be untouched";
        // Only the list-box switch speaks up at once; the others wait for the next broadcast.
        const bool Listbox = Switch.WriteAction == SPI_SETLISTBOXSMOOTHSCROLLING;
        EXPECT_EQ(Calls, (Listbox ? std::vector<TCall>{{Switch.Name, false, false}} : std::vector<TCall>{}));

        TSystemSpy::RefuseWrites = false;
        // The broadcast makes the switch read the system again, which ends the unavailable state
        // and brings the old value back.
        Broadcast(Switch.WriteAction);
        EXPECT_TRUE(Switch.Available());
        EXPECT_EQ(Switch.Value(), Before);
    }
}

BOOL WINAPI FailingRead(UINT, UINT, PVOID Data, UINT)
{
    *static_cast<BOOL*>(Data) = TRUE; // whatever the buffer holds must not count
    return FALSE;
}

TEST_F(DesktopSwitches, AFailedReadReportsUnavailableAndOff)
{
    SystemParametersInfoCall = &FailingRead;
    RecordAll();
    // One parameter is announced, so one switch reads and fails. TearDown puts the real function
    // back and broadcasts again, which makes the switch available for the next test.
    Broadcast(SPI_SETDISABLEOVERLAPPEDCONTENT);
    EXPECT_EQ(Calls, (std::vector<TCall>{{"DisableOverlappedContent", false, false}}));
    EXPECT_FALSE(TSolvane::DisableOverlappedContentAvailable());
}

} // namespace

namespace {

// The animation of windows when minimising and maximising travels in a structure both ways; Wine
// keeps no value of it, so the calls are read here through the program's seam.
struct TAnimationCall {
    UINT Action, Param;
    UINT Size;
    // Recorded after the exchange: for a write this is the value sent, for a read the value handed
    // back.
    int MinAnimate;
    UINT WinIni;
};
std::vector<TAnimationCall> AnimationCalls;
// Stands in for the value the system would keep, so that a read returns what the last write sent.
int AnimationHeld = 0;

BOOL WINAPI RecordAnimation(UINT Action, UINT Param, PVOID Data, UINT WinIni)
{
    if (Action != SPI_GETANIMATION && Action != SPI_SETANIMATION) return SystemParametersInfoW(Action, Param, Data, WinIni);
    auto* Info = static_cast<ANIMATIONINFO*>(Data);
    if (Action == SPI_SETANIMATION)
        AnimationHeld = Info->iMinAnimate;
    else
        Info->iMinAnimate = AnimationHeld;
    AnimationCalls.push_back({Action, Param, Info->cbSize, Info->iMinAnimate, WinIni});
    return TRUE;
}

TEST(VisualEffects, TheMinimiseAnimationTravelsInItsStructureWrittenAndAnnounced)
{
    SystemParametersInfoCall = &RecordAnimation;
    AnimationCalls.clear();
    TVisualEffects::Set(veMinimizeAnimation, true);
    EXPECT_TRUE(TVisualEffects::Get(veMinimizeAnimation));
    TVisualEffects::Set(veMinimizeAnimation, false);
    EXPECT_FALSE(TVisualEffects::Get(veMinimizeAnimation));
    // Restored before the first ASSERT, which would leave the test on failure and pass the
    // recording function on to later tests. No fixture does it here.
    SystemParametersInfoCall = &SystemParametersInfoW;
    constexpr UINT Size = sizeof(ANIMATIONINFO), Announced = SPIF_UPDATEINIFILE | SPIF_SENDCHANGE;
    ASSERT_EQ(AnimationCalls.size(), 4u);
    // The structure's size travels twice, as Param and in cbSize. Writes carry the flags to store
    // and announce the change, while reads carry 0.
    const TAnimationCall Expected[] = {{SPI_SETANIMATION, Size, Size, 1, Announced}, {SPI_GETANIMATION, Size, Size, 1, 0},
                                       {SPI_SETANIMATION, Size, Size, 0, Announced}, {SPI_GETANIMATION, Size, Size, 0, 0}};
    for (size_t I = 0; I < AnimationCalls.size(); ++I) {
        EXPECT_EQ(AnimationCalls[I].Action, Expected[I].Action) << I;
        EXPECT_EQ(AnimationCalls[I].Param, Expected[I].Param) << I;
        EXPECT_EQ(AnimationCalls[I].Size, Expected[I].Size) << I;
        EXPECT_EQ(AnimationCalls[I].MinAnimate, Expected[I].MinAnimate) << I;
        EXPECT_EQ(AnimationCalls[I].WinIni, Expected[I].WinIni) << I;
    }
}

} // namespace
