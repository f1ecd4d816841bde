#include "Helpers.Images.Strips.h"

#include <shlwapi.h>

#include <map>
#include <memory>

#include "Core.Handles.h"
#include "Helpers.Images.Generator.h"

namespace Images::Strips {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

struct TStreamDeleter {
    void operator()(IStream* Stream) const noexcept { Stream->Release(); }
};
using TStream = std::unique_ptr<IStream, TStreamDeleter>;

constexpr SIZE_T PreparingStack = 128 * 1024;

using TKeptStrips = std::map<std::wstring, TGpBitmap>;

// Only the main thread reads or changes the kept strips; the preparing thread fills FPrepared,
// which nobody reads before the thread has ended.
TKeptStrips FKept;
std::vector<std::wstring> FPreparing;
TKeptStrips FPrepared;
TKernelHandle FThread;

// Null when the strip is missing or cannot be read, with the step that failed.
TGpBitmap TryDecode(const std::wstring& ResName, const char*& Failure) noexcept
{
    HMODULE Module = GetModuleHandleW(nullptr);
    HRSRC Info = FindResourceW(Module, ResName.c_str(), MAKEINTRESOURCEW(10)); // RT_RCDATA
    if (!Info) return Failure = "no picture strip of that name", nullptr;
    HGLOBAL Data = LoadResource(Module, Info);
    const void* Bytes = Data ? LockResource(Data) : nullptr;
    if (!Bytes) return Failure = "the picture strip could not be loaded", nullptr;
    TStream Stream(SHCreateMemStream(static_cast<const BYTE*>(Bytes), SizeofResource(Module, Info)));
    if (!Stream) return Failure = "no memory for the picture strip", nullptr;
    GpBitmap* Strip = nullptr;
    // Without embedded colour management: the frames are copied pixel for pixel.
    if (GdipCreateBitmapFromStream(Stream.get(), &Strip) != Ok) return Failure = "reading the strip failed", nullptr;
    TGpBitmap Kept(Strip);
    // GDI+ on Windows decodes on the first use of the pixels: one pixel read makes that happen
    // here, on the thread that prepares the strip, and not in the first picture.
    ARGB Pixel = 0;
    if (GdipBitmapGetPixel(Strip, 0, 0, &Pixel) != Ok) return Failure = "decoding the strip failed", nullptr;
    return Kept;
}

DWORD WINAPI DecodePrepared(void*)
{
    for (const std::wstring& ResName : FPreparing) {
        const char* Failure = nullptr;
        if (TGpBitmap Strip = TryDecode(ResName, Failure)) FPrepared.try_emplace(ResName, std::move(Strip));
    }
    return 0;
}

void WaitForPreparation() noexcept
{
    if (!FThread) return;
    WaitForSingleObject(FThread.Get(), INFINITE);
    FThread.Reset();
    FKept.merge(FPrepared);
    FPrepared.clear();
    FPreparing.clear();
}

} // namespace

void Prepare(std::vector<std::wstring> ResNames)
{
    if (FThread) return;
    std::erase_if(ResNames, [](const std::wstring& ResName) { return FKept.contains(ResName); });
    if (ResNames.empty()) return;
    FPreparing = std::move(ResNames);
    // Without a thread the first use decodes the strip itself, as it would have anyway. A small
    // stack: Wine commits a thread's whole stack and keeps it after the thread has ended.
    FThread.Reset(CreateThread(nullptr, PreparingStack, &DecodePrepared, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
}

GpBitmap* Decoded(const std::wstring& ResName)
{
    WaitForPreparation();
    if (const auto Found = FKept.find(ResName); Found != FKept.end()) return Found->second.get();
    const char* Failure = nullptr;
    TGpBitmap Strip = TryDecode(ResName, Failure);
    if (!Strip) throw EImageError(std::string(Failure) + ": " + std::string(ResName.begin(), ResName.end()));
    return FKept.emplace(ResName, std::move(Strip)).first->second.get();
}

void Forget() noexcept
{
    WaitForPreparation();
    FKept.clear();
}

} // namespace Images::Strips
