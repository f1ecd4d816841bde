#include "Desktop.Icons.h"

#include "Versions.Helpers.h"

using namespace Gdiplus::DllExports;

void TIconHelper::SetIconStyle(BYTE Value) noexcept
{
    FIconStyle = Value <= isWin10 ? static_cast<TIconStyle>(Value) : DefaultIconStyle();
}

TIconStyle TIconHelper::DefaultIconStyle() { return Versions::IsWindows10OrGreater() ? isWin10 : isWin8; }

std::wstring TIconHelper::StylePrefix()
{
    switch (FIconStyle) {
    case isWin8: return L"Win8";
    case isWin10: return L"Win10";
    default: return L"Old";
    }
}

// A resolution of 0 or below counts as 96.
std::wstring TIconHelper::GetIconListName(int Dpi, bool LightTaskbar)
{
    const int Size = Dpi <= 96 ? 16 : Dpi <= 120 ? 20 : Dpi <= 144 ? 24 : 32;
    return StylePrefix() + L"IconList" + std::to_wstring(Size) + (LightTaskbar ? L"OnLight" : L"");
}

std::wstring TIconHelper::GetImageListName(int Dpi, bool DarkFlyout)
{
    return StylePrefix() + L"ImageList" + (Dpi <= 96 ? L"32" : L"44") + (DarkFlyout ? L"OnDark" : L"");
}

// In the old look the red dot lies under the wallpaper and the red frame above it.
Images::TIconIndexes TIconHelper::GetIconIndexes(TIconParams IconParams)
{
    Images::TIconIndexes Frames{0};
    if (FIconStyle != isWin8 && FIconStyle != isWin10) {
        if (IconParams.SkypeSharing) Frames.push_back(3);
        if (IconParams.OverlappedContent) Frames.push_back(1);
        if (IconParams.SkypeSharing) Frames.push_back(2);
    } else {
        if (IconParams.OverlappedContent) Frames.push_back(1);
        if (IconParams.SkypeSharing) Frames.insert(Frames.end(), {2, 3});
    }
    return Frames;
}

HICON TIconHelper::GetIcon(TIconParams IconParams, int Dpi)
{
    const Images::TGpBitmap Picture = Images::GenerateImage(GetIconListName(Dpi, IconParams.LightTaskbar), GetIconIndexes(IconParams));
    HICON Icon = nullptr;
    if (GdipCreateHICONFromBitmap(Picture.get(), &Icon) != Gdiplus::Ok) throw Images::EImageError("making the tray icon failed");
    return Icon;
}

HBITMAP TIconHelper::GetImage(TIconParams IconParams, int Dpi)
{
    const Images::TGpBitmap Picture = Images::GenerateImage(GetImageListName(Dpi, IconParams.DarkFlyout), GetIconIndexes(IconParams));
    HBITMAP Bitmap = nullptr;
    // Transparent white behind the picture; on a dark flyout transparent black, so that no blend
    // of the bitmap can lighten the dark around the picture.
    if (GdipCreateHBITMAPFromBitmap(Picture.get(), &Bitmap, IconParams.DarkFlyout ? 0 : 0x00FFFFFF) != Gdiplus::Ok)
        throw Images::EImageError("making the header picture failed");
    return Bitmap;
}

HICON TIconHelper::GetImageAsIcon(TIconParams IconParams, int Dpi)
{
    HBITMAP Bitmap = GetImage(IconParams, Dpi);
    HICON Icon = Images::BitmapToIcon(Bitmap);
    DeleteObject(Bitmap);
    return Icon;
}
