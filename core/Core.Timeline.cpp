/*
 * Collects time stamps in a fixed array and writes them out at the end. Start decides through
 * Keeping whether marks are kept, Mark stores raw ticks, and Finish turns them into milliseconds.
 */
#include "Core.Timeline.h"

#include <windows.h>

#include <array>
#include <cstdio>

namespace Timeline {

namespace {

struct TMark {
    const char* What;
    LONGLONG Ticks;
};

constexpr size_t Capacity = 1000;
bool Keeping = false;
wchar_t File[MAX_PATH] = {};
std::array<TMark, Capacity> Marks;
size_t Count = 0;

} // namespace

void Start() noexcept
{
    const DWORD Length = GetEnvironmentVariableW(L"SOLVANE_TIMELINE", File, MAX_PATH);
    // The call returns 0 for a missing variable and the size it needs for a path that does not
    // fit; both leave marking off.
    Keeping = Length > 0 && Length < MAX_PATH;
    Mark("entry");
}

void Mark(const char* What) noexcept
{
    if (!Keeping || Count == Capacity) return;
    LARGE_INTEGER Now;
    QueryPerformanceCounter(&Now);
    Marks[Count++] = {What, Now.QuadPart};
}

void Finish() noexcept
{
    if (!Keeping) return;
    // Cleared first, so a second Finish writes nothing.
    Keeping = false;
    FILE* Out = _wfopen(File, L"w");
    if (!Out) return;
    LARGE_INTEGER Frequency;
    QueryPerformanceFrequency(&Frequency);
    // At 10,000,000 ticks a second, a mark at 25,000,000 is written as 2500.000.
    for (size_t I = 0; I < Count; ++I)
        std::fprintf(Out, "%s %.3f\n", Marks[I].What, 1000.0 * static_cast<double>(Marks[I].Ticks) / static_cast<double>(Frequency.QuadPart));
    std::fclose(Out);
}

} // namespace Timeline
