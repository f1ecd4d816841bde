/*
 * Composes a square picture by drawing chosen frames of a decoded strip over each other, and turns
 * bitmaps into icons. GenerateImage borrows the strip from Strips::Decoded, which keeps it, and
 * hands the caller a new bitmap to own. A GDI+ call that fails there becomes an EImageError
 * through Check. StartupGdiplus must come before the first picture and ShutdownGdiplus after the
 * last.
 */
#include "Helpers.Images.Generator.h"

#include "Helpers.Images.Strips.h"

namespace Images {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

ULONG_PTR GdiplusToken = 0;

void Check(GpStatus Status, const char* Step)
{
    if (Status != Ok) throw EImageError(std::string(Step) + " failed with GDI+ status " + std::to_string(Status));
}

struct TGraphicsDeleter {
    void operator()(GpGraphics* Graphics) const noexcept { GdipDeleteGraphics(Graphics); }
};
using TGraphics = std::unique_ptr<GpGraphics, TGraphicsDeleter>;

} // namespace

void TGpImageDeleter::operator()(GpImage* Image) const noexcept { GdipDisposeImage(Image); }

void StartupGdiplus()
{
    GdiplusStartupInput Input;
    // A failed start leaves the token 0, which ShutdownGdiplus reads as nothing to shut down.
    if (GdiplusStartup(&GdiplusToken, &Input, nullptr) != Ok) GdiplusToken = 0;
}

void ShutdownGdiplus() noexcept
{
    // The kept strips are GDI+ images, so they are disposed of while GDI+ still runs.
    Strips::Forget();
    if (GdiplusToken) GdiplusShutdown(GdiplusToken);
    GdiplusToken = 0;
}

TGpBitmap GenerateImage(const std::wstring& ResName, const TIconIndexes& Indexes)
{
    GpBitmap* Strip = Strips::Decoded(ResName);
    UINT Height = 0;
    Check(GdipGetImageHeight(Strip, &Height), "reading the strip's height");
    // Frames are square, so the strip's height is also a frame's width: a strip of 64 by 16 holds
    // frames 0 to 3, and frame 2 is drawn at x = -32.
    const INT H = static_cast<INT>(Height);

    GpBitmap* Made = nullptr;
    Check(GdipCreateBitmapFromScan0(H, H, 0, PixelFormat32bppARGB, nullptr, &Made), "making the picture");
    TGpBitmap Picture(Made);
    // The strip's own resolution, so that drawing copies pixels without scaling.
    REAL DpiX = 96, DpiY = 96;
    Check(GdipGetImageHorizontalResolution(Strip, &DpiX), "reading the resolution");
    Check(GdipGetImageVerticalResolution(Strip, &DpiY), "reading the resolution");
    Check(GdipBitmapSetResolution(Picture.get(), DpiX, DpiY), "setting the resolution");

    GpGraphics* Opened = nullptr;
    Check(GdipGetImageGraphicsContext(Picture.get(), &Opened), "drawing");
    TGraphics Graphics(Opened);
    for (int Frame : Indexes) {
        // The whole strip, shifted so that this frame covers the picture; the rest falls outside.
        if (Frame >= 0) Check(GdipDrawImageI(Graphics.get(), Strip, -Frame * H, 0), "drawing a frame");
    }
    return Picture;
}

HICON BitmapToIcon(HBITMAP Bitmap) noexcept
{
    BITMAP Info{};
    GetObjectW(Bitmap, sizeof(Info), &Info);
    HDC Screen = GetDC(nullptr);
    HBITMAP Mask = CreateCompatibleBitmap(Screen, Info.bmWidth, Info.bmHeight);
    ReleaseDC(nullptr, Screen);
    ICONINFO Icon{TRUE, 0, 0, Mask, Bitmap};
    HICON Result = CreateIconIndirect(&Icon);
    // CreateIconIndirect copies both bitmaps, so the mask can go whether or not an icon was made.
    DeleteObject(Mask);
    return Result;
}

} // namespace Images
