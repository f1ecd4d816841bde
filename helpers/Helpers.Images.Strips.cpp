/*
 * Keeps a map from resource name to decoded strip: Decoded looks there first and calls Decode only
 * for a name it has not kept. The map owns the bitmaps, and callers get plain pointers that they
 * must not dispose of. Forget empties the map, which ends every pointer handed out before.
 */
#include "Helpers.Images.Strips.h"

#include <shlwapi.h>

#include <map>

#include "Core.Handles.h"
#include "Helpers.Images.Generator.h"

namespace Images::Strips {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

std::map<std::wstring, TGpBitmap> FKept;

TGpBitmap Decode(const std::wstring& ResName)
{
    const std::string Name(ResName.begin(), ResName.end());
    HMODULE Module = GetModuleHandleW(nullptr);
    HRSRC Info = FindResourceW(Module, ResName.c_str(), MAKEINTRESOURCEW(10)); // RT_RCDATA
    if (!Info) throw EImageError("no picture strip named " + Name);
    HGLOBAL Data = LoadResource(Module, Info);
    const void* Bytes = Data ? LockResource(Data) : nullptr;
    if (!Bytes) throw EImageError("the picture strip could not be loaded");
    const TComPtr<IStream> Stream(SHCreateMemStream(static_cast<const BYTE*>(Bytes), SizeofResource(Module, Info)));
    if (!Stream) throw EImageError("no memory for the picture strip");
    GpBitmap* Strip = nullptr;
    // Without embedded colour management: the frames are copied pixel for pixel.
    if (GdipCreateBitmapFromStream(Stream.Get(), &Strip) != Ok) throw EImageError("reading the strip " + Name + " failed");
    return TGpBitmap(Strip);
}

} // namespace

GpBitmap* Decoded(const std::wstring& ResName)
{
    if (const auto Found = FKept.find(ResName); Found != FKept.end()) return Found->second.get();
    // Decode throws before anything is stored, so a failed name is tried again next time. Later
    // insertions do not move the kept entries.
    return FKept.emplace(ResName, Decode(ResName)).first->second.get();
}

void Forget() noexcept { FKept.clear(); }

} // namespace Images::Strips
