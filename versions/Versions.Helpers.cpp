/*
 * Answers which Windows is running by having the system compare version numbers, and remembers the
 * answers of the named tests. Those go through Cached, which computes on the first call and then
 * returns the stored value, while the general form and the build test ask the system on each call.
 * InitializeVersionHelpers empties the cache, so the named tests ask again.
 */
#include "Versions.Helpers.h"

namespace Versions {

namespace {

struct TCachedAnswer {
    bool Value = false;
    // Tells a stored false from a question not yet asked.
    bool Known = false;
};

// vpCount sizes the cache, so it has to stay last.
enum TPredicate { vpVista, vp7, vp8, vp10, vp64Bit, vpCount };

TCachedAnswer Cache[vpCount];

template <class TCompute>
bool Cached(TPredicate Predicate, TCompute Compute)
{
    TCachedAnswer& Entry = Cache[Predicate];
    if (!Entry.Known) Entry = {Compute(), true};
    return Entry.Value;
}

bool NativeProcessorIs64Bit()
{
    SYSTEM_INFO Info{};
    // The native form reports the real processor even to a 32-bit process under WOW64.
    GetNativeSystemInfo(&Info);
    return Info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
           Info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64;
}

} // namespace

void InitializeVersionHelpers() noexcept
{
    for (TCachedAnswer& Entry : Cache) Entry = {};
}

namespace {

// The answer is only true to the real version because the manifest lists Windows 10 as supported.
// The last part is the service pack or, from Windows 10 on, the build: each compared at least.
bool IsAtLeast(WORD Major, WORD Minor, DWORD Last, DWORD LastType)
{
    OSVERSIONINFOEXW Info{};
    Info.dwOSVersionInfoSize = sizeof(Info);
    Info.dwMajorVersion = Major;
    Info.dwMinorVersion = Minor;
    if (LastType == VER_BUILDNUMBER)
        Info.dwBuildNumber = Last;
    else
        Info.wServicePackMajor = static_cast<WORD>(Last);
    // The major version decides before the minor: 10.0 passes a test for 6.1, although its minor 0
    // is below 1.
    DWORDLONG Mask = 0;
    Mask = VerSetConditionMask(Mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
    Mask = VerSetConditionMask(Mask, VER_MINORVERSION, VER_GREATER_EQUAL);
    Mask = VerSetConditionMask(Mask, LastType, VER_GREATER_EQUAL);
    return VerifyVersionInfoCall(&Info, VER_MAJORVERSION | VER_MINORVERSION | LastType, Mask) != FALSE;
}

} // namespace

bool IsWindowsVersionOrGreater(WORD Major, WORD Minor, WORD ServicePackMajor)
{
    return IsAtLeast(Major, Minor, ServicePackMajor, VER_SERVICEPACKMAJOR);
}

bool IsWindows10BuildOrGreater(DWORD Build) { return IsAtLeast(10, 0, Build, VER_BUILDNUMBER); }

bool IsWindowsVistaOrGreater()
{
    return Cached(vpVista, [] { return IsWindowsVersionOrGreater(6, 0, 0); });
}

bool IsWindows7OrGreater()
{
    return Cached(vp7, [] { return IsWindowsVersionOrGreater(6, 1, 0); });
}

bool IsWindows8OrGreater()
{
    return Cached(vp8, [] { return IsWindowsVersionOrGreater(6, 2, 0); });
}

bool IsWindows10OrGreater()
{
    return Cached(vp10, [] { return IsWindowsVersionOrGreater(10, 0, 0); });
}

bool IsWindows64Bit() { return Cached(vp64Bit, NativeProcessorIs64Bit); }

} // namespace Versions
