// The state pictures: which strip and frames each state takes, the composition checked pixel by
// pixel against the strips in the resources, the style setting, errors and GDI objects.
// SOLVANE_TEST_WINDOWS names the Windows that Wine reports to this run.
#include <gtest/gtest.h>

#include <shlwapi.h>

#include <cmath>
#include <string>

#include "Desktop.Icons.h"
#include "TestSupport.h"

using namespace Gdiplus::DllExports;
using Gdiplus::ARGB;

namespace {

bool Windows10() { return TestEnvironment("SOLVANE_TEST_WINDOWS", "win10") == "win10"; }

class Icons : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Images::StartupGdiplus(); }
    static void TearDownTestSuite() { Images::ShutdownGdiplus(); }
    void SetUp() override { TIconHelper::InitializeModule(); }
};

TEST_F(Icons, EachLookLaysItsFramesInItsOwnOrder)
{
    struct TCase {
        TIconStyle Style;
        TIconParams Params;
        Images::TIconIndexes Frames;
    };
    const TCase Cases[] = {
        {isOld, {false, false}, {0}},        {isOld, {true, false}, {0, 1}},        {isOld, {false, true}, {0, 3, 2}},
        {isOld, {true, true}, {0, 3, 1, 2}}, {isWin8, {false, false}, {0}},         {isWin8, {true, false}, {0, 1}},
        {isWin8, {false, true}, {0, 2, 3}},  {isWin8, {true, true}, {0, 1, 2, 3}},  {isWin10, {false, false}, {0}},
        {isWin10, {true, false}, {0, 1}},    {isWin10, {false, true}, {0, 2, 3}},   {isWin10, {true, true}, {0, 1, 2, 3}},
    };
    for (const TCase& Case : Cases) {
        TIconHelper::SetIconStyle(Case.Style);
        EXPECT_EQ(TIconHelper::GetIconIndexes(Case.Params), Case.Frames)
            << Case.Style << " " << Case.Params.OverlappedContent << Case.Params.SkypeSharing;
    }
}

SIZE BitmapSize(HBITMAP Bitmap)
{
    BITMAP Info{};
    GetObjectW(Bitmap, sizeof(Info), &Info);
    return {Info.bmWidth, Info.bmHeight};
}

SIZE IconSize(HICON Icon)
{
    ICONINFO Info{};
    GetIconInfo(Icon, &Info);
    const SIZE Size = BitmapSize(Info.hbmColor ? Info.hbmColor : Info.hbmMask);
    DeleteObject(Info.hbmMask);
    if (Info.hbmColor) DeleteObject(Info.hbmColor);
    return Size;
}

TEST_F(Icons, TheResolutionChoosesTheSize)
{
    struct TCase {
        int Dpi, Icon, Image;
    };
    const TCase Cases[] = {{96, 16, 32},  {97, 20, 44},  {120, 20, 44}, {121, 24, 44}, {144, 24, 44},
                           {145, 32, 44}, {192, 32, 44}, {0, 16, 32},   {-40, 16, 32}};
    for (TIconStyle Style : {isOld, isWin8, isWin10}) {
        TIconHelper::SetIconStyle(Style);
        const std::wstring Prefix = Style == isOld ? L"Old" : Style == isWin8 ? L"Win8" : L"Win10";
        for (const TCase& Case : Cases) {
            EXPECT_EQ(TIconHelper::GetIconListName(Case.Dpi), Prefix + L"IconList" + std::to_wstring(Case.Icon));
            EXPECT_EQ(TIconHelper::GetImageListName(Case.Dpi), Prefix + L"ImageList" + std::to_wstring(Case.Image));
            HICON Icon = TIconHelper::GetIcon({true, true}, Case.Dpi);
            EXPECT_EQ(IconSize(Icon).cx, Case.Icon) << Case.Dpi;
            DestroyIcon(Icon);
            HBITMAP Image = TIconHelper::GetImage({true, false}, Case.Dpi);
            EXPECT_EQ(BitmapSize(Image).cx, Case.Image) << Case.Dpi;
            EXPECT_EQ(BitmapSize(Image).cy, Case.Image) << Case.Dpi;
            DeleteObject(Image);
        }
    }
}

// The strip as the resource holds it, read with GDI+ on its own.
class TStrip {
public:
    explicit TStrip(const std::wstring& Name)
    {
        HMODULE Module = GetModuleHandleW(nullptr);
        HRSRC Info = FindResourceW(Module, Name.c_str(), MAKEINTRESOURCEW(10));
        const void* Bytes = LockResource(LoadResource(Module, Info));
        IStream* Stream = SHCreateMemStream(static_cast<const BYTE*>(Bytes), SizeofResource(Module, Info));
        GdipCreateBitmapFromStream(Stream, &FBitmap);
        Stream->Release();
        UINT H = 0;
        GdipGetImageHeight(FBitmap, &H);
        Height = static_cast<int>(H);
    }
    ~TStrip() { GdipDisposeImage(FBitmap); }
    ARGB At(int X, int Y) const
    {
        ARGB Pixel = 0;
        GdipBitmapGetPixel(FBitmap, X, Y, &Pixel);
        return Pixel;
    }
    int Height = 0;

private:
    Gdiplus::GpBitmap* FBitmap = nullptr;
};

struct TColor {
    double A, R, G, B;
};

// Straight-alpha source-over of one pixel onto another.
TColor Over(TColor Under, ARGB Top)
{
    const double A = (Top >> 24) / 255.0, R = (Top >> 16 & 0xFF), G = (Top >> 8 & 0xFF), B = (Top & 0xFF);
    const double Out = A + Under.A * (1 - A);
    if (Out <= 0) return {0, 0, 0, 0};
    auto Mix = [&](double Source, double Dest) { return (Source * A + Dest * Under.A * (1 - A)) / Out; };
    return {Out, Mix(R, Under.R), Mix(G, Under.G), Mix(B, Under.B)};
}

TEST_F(Icons, APictureIsTheSourceOverCompositionOfItsFramesFromTheStrip)
{
    for (TIconStyle Style : {isOld, isWin8, isWin10}) {
        TIconHelper::SetIconStyle(Style);
        for (int Dpi : {96, 120, 144, 192}) {
            for (const std::wstring& Name : {TIconHelper::GetIconListName(Dpi), TIconHelper::GetImageListName(Dpi)}) {
                const TStrip Strip(Name);
                const int H = Strip.Height;
                for (TIconParams Params : {TIconParams{false, false}, TIconParams{true, false}, TIconParams{false, true},
                                           TIconParams{true, true}}) {
                    const Images::TIconIndexes Frames = TIconHelper::GetIconIndexes(Params);
                    const Images::TGpBitmap Picture = Images::GenerateImage(Name, Frames);
                    UINT Width = 0, Height = 0;
                    GdipGetImageWidth(Picture.get(), &Width);
                    GdipGetImageHeight(Picture.get(), &Height);
                    ASSERT_EQ(static_cast<int>(Width), H);
                    ASSERT_EQ(static_cast<int>(Height), H);
                    int Mismatches = 0;
                    for (int Y = 0; Y < H; ++Y) {
                        for (int X = 0; X < H; ++X) {
                            TColor Expected{0, 0, 0, 0};
                            for (int Frame : Frames) Expected = Over(Expected, Strip.At(Frame * H + X, Y));
                            ARGB Got = 0;
                            GdipBitmapGetPixel(Picture.get(), X, Y, &Got);
                            const double A = (Got >> 24);
                            bool Same = std::abs(A - Expected.A * 255) <= 2;
                            // Colour only counts where the pixel is not transparent.
                            if (Same && Expected.A * 255 >= 8) {
                                Same = std::abs((Got >> 16 & 0xFF) - Expected.R) <= 3 && std::abs((Got >> 8 & 0xFF) - Expected.G) <= 3 &&
                                       std::abs((Got & 0xFF) - Expected.B) <= 3;
                            }
                            Mismatches += !Same;
                        }
                    }
                    EXPECT_EQ(Mismatches, 0) << std::string(Name.begin(), Name.end()) << " " << Params.OverlappedContent
                                             << Params.SkypeSharing;
                }
            }
        }
    }
}

TEST_F(Icons, TheStyleStartsAsWindows8AndUnknownValuesStoreTheDefault)
{
    EXPECT_EQ(TIconHelper::IconStyle(), isWin8);
    const TIconStyle Default = Windows10() ? isWin10 : isWin8;
    EXPECT_EQ(TIconHelper::DefaultIconStyle(), Default);
    for (BYTE Value : {0, 1, 2}) {
        TIconHelper::SetIconStyle(Value);
        EXPECT_EQ(TIconHelper::IconStyle(), Value);
    }
    for (BYTE Value : {3, 255}) {
        TIconHelper::SetIconStyle(isOld);
        TIconHelper::SetIconStyle(Value);
        EXPECT_EQ(TIconHelper::IconStyle(), Default) << static_cast<int>(Value);
    }
}

TEST_F(Icons, AMissingStripRaisesAndLeavesNothingBehind)
{
    const int Before = CountGdiObjects();
    EXPECT_THROW(Images::GenerateImage(L"NoSuchStrip16", {0, 1}), Images::EImageError);
    EXPECT_EQ(CountGdiObjects(), Before);
}

TEST_F(Icons, BuildingAndDestroyingPicturesLeavesNoGdiObjects)
{
    // One of each first: GDI+ and GDI keep some objects of their own for the process.
    DestroyIcon(TIconHelper::GetIcon({true, true}, 96));
    DeleteObject(TIconHelper::GetImage({true, true}, 96));
    DestroyIcon(TIconHelper::GetImageAsIcon({true, true}, 96));
    const int Before = CountGdiObjects();
    for (int I = 0; I < 1000; ++I) {
        DestroyIcon(TIconHelper::GetIcon({I % 2 == 0, I % 3 == 0}, 96 + I % 100));
        DeleteObject(TIconHelper::GetImage({I % 2 == 0, I % 3 == 0}, 96 + I % 100));
        DestroyIcon(TIconHelper::GetImageAsIcon({I % 2 == 0, I % 3 == 0}, 96 + I % 100));
    }
    EXPECT_EQ(CountGdiObjects(), Before);
}

TEST_F(Icons, TheHeaderPictureAsAnIconLeavesNoBitmapBehind)
{
    const int Before = CountGdiObjects();
    HICON Icon = TIconHelper::GetImageAsIcon({true, false}, 120);
    ASSERT_NE(Icon, nullptr);
    EXPECT_EQ(IconSize(Icon).cx, 44);
    DestroyIcon(Icon);
    EXPECT_EQ(CountGdiObjects(), Before);
}

} // namespace
