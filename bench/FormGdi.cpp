// The live GDI objects of the main form, counted inside its process (Wine's GetGuiResources
// always answers 0): after start-up, after the first click on a check box, and again after
// TOGGLES switch toggles with their icon rebuilds and as many changes of the icon style; with
// the bytes in use in the process's heaps at the first and the last of these moments, which
// tell a leak from the allocator's and the system's own growth seen from outside.
//   form_gdi.exe [TOGGLES]   prints "gdi_objects_start N", "gdi_objects_first_click N",
//                            "gdi_objects_after N", "heap_kb_first_click N", "heap_kb_after N"
// Then THEME_FLIPS changes of the taskbar's and the apps' shade, each announced the way Windows
// announces it: "theme_flip_ms" is the mean time from the announcement to the tray icon's new
// picture; "gdi_objects_first_theme_flips" is the count after the first two (the first dark look
// makes its brushes once), "gdi_objects_after_theme_flips" the count afterwards, which must not move.
//   form_gdi.exe [TOGGLES [THEME_FLIPS]]
// The first click on any check box, also one whose switch changes no picture, makes Wine create
// twelve objects that it keeps for the process: five brushes in system colours and the bitmaps of
// a small and a large icon (rebuilding the pictures alone adds none). From then on the count
// must not move.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "Core.Timeline.h"
#include "MainUnit.h"
#include "Tray.Icon.h"
#include "TestSupport.h"

namespace {

double HeapKilobytesInUse()
{
    HANDLE Heaps[64];
    const DWORD Count = std::min<DWORD>(GetProcessHeaps(64, Heaps), 64);
    double Bytes = 0;
    for (DWORD I = 0; I < Count; ++I) {
        if (!HeapLock(Heaps[I])) continue;
        PROCESS_HEAP_ENTRY Entry{};
        while (HeapWalk(Heaps[I], &Entry))
            if (Entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) Bytes += Entry.cbData;
        HeapUnlock(Heaps[I]);
    }
    return Bytes / 1024;
}

// When the tray icon last got a new picture.
LARGE_INTEGER PictureChanged{};
BOOL WINAPI StampPicture(DWORD Message, PNOTIFYICONDATAW Data)
{
    if (Message == NIM_MODIFY && (Data->uFlags & NIF_ICON)) QueryPerformanceCounter(&PictureChanged);
    return Shell_NotifyIconW(Message, Data);
}

// The mean milliseconds from the announcement of a new shade to the new tray picture.
double FlipThemes(int Flips)
{
    const TPersonalizeValues Restored;
    LARGE_INTEGER Frequency, Start;
    QueryPerformanceFrequency(&Frequency);
    double Total = 0;
    ShellNotifyIconCall = &StampPicture;
    // The first flips leave their steps in the timeline (SOLVANE_TIMELINE), for the benchmark.
    constexpr int TimedFlips = 20;
    Timeline::Start();
    for (int I = 0; I < Flips; ++I) {
        TPersonalizeValues::Write(L"SystemUsesLightTheme", I % 2 ? 0 : 1);
        TPersonalizeValues::Write(L"AppsUseLightTheme", I % 2 ? 1 : 0);
        if (I == TimedFlips) Timeline::Finish();
        Timeline::Mark("broadcast");
        QueryPerformanceCounter(&Start);
        PictureChanged = Start;
        BroadcastSettingChange(0, L"ImmersiveColorSet");
        Total += static_cast<double>(PictureChanged.QuadPart - Start.QuadPart) * 1000 / static_cast<double>(Frequency.QuadPart);
        if (I % 100 == 0) PumpMessages();
        if (I == 1) std::printf("gdi_objects_first_theme_flips %d\n", CountGdiObjects());
    }
    Timeline::Finish();
    ShellNotifyIconCall = &Shell_NotifyIconW;
    BroadcastSettingChange(0, L"ImmersiveColorSet");
    return Flips ? Total / Flips : 0;
}

} // namespace

int wmain(int Count, wchar_t** Arguments)
{
    const int Toggles = Count > 1 ? _wtoi(Arguments[1]) : 10000;
    const int ThemeFlips = Count > 2 ? _wtoi(Arguments[2]) : 1000;
    const TProgramModules Modules;
    {
        auto Form = NewForm<TSolvaneForm>();
        PumpMessages();
        std::printf("gdi_objects_start %d\n", CountGdiObjects());
        TMenuItem* Styles[] = {&Form->TrayMenuIconStyleOld, &Form->TrayMenuIconStyleWin8, &Form->TrayMenuIconStyleWin10};
        auto Toggle = [&](int I) {
            // The system's broadcast of the change reaches this thread's own window at once.
            SendMessageW(Form->CheckBoxBackground.Handle(), BM_CLICK, 0, 0);
            Styles[I % 3]->Click();
        };
        Toggle(0);
        PumpMessages();
        std::printf("gdi_objects_first_click %d\nheap_kb_first_click %.1f\n", CountGdiObjects(), HeapKilobytesInUse());
        for (int I = 1; I < Toggles; ++I) {
            Toggle(I);
            if (I % 100 == 0) PumpMessages();
        }
        PumpMessages();
        std::printf("heap_kb_after %.1f\n", HeapKilobytesInUse());
        std::printf("gdi_objects_after %d\ngdi_toggles %d\n", CountGdiObjects(), Toggles);
        const double FlipMs = FlipThemes(ThemeFlips);
        PumpMessages();
        std::printf("theme_flip_ms %.2f\ntheme_flips %d\ngdi_objects_after_theme_flips %d\n", FlipMs, ThemeFlips, CountGdiObjects());
    }
    return 0;
}
