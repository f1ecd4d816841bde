// The state pictures: which strip and frames each state takes, the composition checked pixel by
// pixel against the strips in the resources, the style setting, errors and GDI objects.
// SOLVANE_TEST_WINDOWS names the Windows that Wine reports to this run.
#include <gtest/gtest.h>

#include <shlwapi.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Desktop.Icons.h"
#include "TestSupport.h"

using namespace Gdiplus::DllExports;
using Gdiplus::ARGB;

namespace {

// Selects which default style the style test expects. A value other than "win10" makes that test
// expect isWin8.
bool Windows10() { return TestEnvironment("SOLVANE_TEST_WINDOWS", "win10") == "win10"; }

// GDI+ runs for the whole suite because the tests call the flat Gdip functions directly, and the
// bitmaps they hold must be gone before the shutdown; all of them are locals of a test.
// InitializeModule runs before each test because most tests leave a style set behind them, while
// the style test expects to start from isWin8.
class Icons : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Images::StartupGdiplus(); }
    static void TearDownTestSuite() { Images::ShutdownGdiplus(); }
    void SetUp() override { TIconHelper::InitializeModule(); }
};

// The order of the indexes matters as much as the set, since later frames are painted over earlier
// ones. With both flags set, isOld gives 0, 3, 1, 2, so frame 1 lies between the two sharing
// frames, while the other styles give 0, 1, 2, 3. Sharing alone also differs: 3 then 2 for isOld,
// 2 then 3 otherwise.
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
    // Info starts zeroed, so a handle that GetObjectW rejects yields a size of 0 by 0, which fails
    // the size checks of the callers.
    GetObjectW(Bitmap, sizeof(Info), &Info);
    return {Info.bmWidth, Info.bmHeight};
}

// GetIconInfo hands out new bitmaps that the caller must delete, otherwise each call would upset
// the GDI object counts in the tests below. An icon without a colour bitmap is measured by its
// mask, which is then twice as high as the icon, so only the width is reliable in that case.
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
    // The cases sit on both sides of each step: 96 still gives 16 but 97 already gives 20, 120
    // gives 20 and 121 gives 24, 144 gives 24 and 145 gives 32. Pictures have just two sizes, 32
    // up to 96 and 44 above. Zero and negative resolutions fall to the smallest size.
    const TCase Cases[] = {{96, 16, 32},  {97, 20, 44},  {120, 20, 44}, {121, 24, 44}, {144, 24, 44},
                           {145, 32, 44}, {192, 32, 44}, {0, 16, 32},   {-40, 16, 32}};
    for (TIconStyle Style : {isOld, isWin8, isWin10}) {
        TIconHelper::SetIconStyle(Style);
        const std::wstring Prefix = Style == isOld ? L"Old" : Style == isWin8 ? L"Win8" : L"Win10";
        for (const TCase& Case : Cases) {
            EXPECT_EQ(TIconHelper::GetIconListName(Case.Dpi), Prefix + L"IconList" + std::to_wstring(Case.Icon));
            EXPECT_EQ(TIconHelper::GetImageListName(Case.Dpi), Prefix + L"ImageList" + std::to_wstring(Case.Image));
            // The handles from GetIcon and GetImage belong to the caller, so each pass destroys
            // both.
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
        // The stream can be released right after the bitmap is created, because GDI+ keeps its own
        // reference to it for as long as the bitmap needs it.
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
    // Also the width of one frame, as frames are square and lie side by side: frame N starts at
    // column N * Height.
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
    // Alpha is scaled to 0..1 while the colours stay at 0..255. Shifts bind tighter than &, so
    // each channel is shifted first and masked afterwards. For example, 0x80000000 over opaque
    // white has A = 128/255 and Out = 1, and each channel becomes 255 * (127/255) = 127.
    const double A = (Top >> 24) / 255.0, R = (Top >> 16 & 0xFF), G = (Top >> 8 & 0xFF), B = (Top & 0xFF);
    const double Out = A + Under.A * (1 - A);
    // Two fully transparent pixels would otherwise divide by zero in Mix.
    if (Out <= 0) return {0, 0, 0, 0};
    auto Mix = [&](double Source, double Dest) { return (Source * A + Dest * Under.A * (1 - A)) / Out; };
    return {Out, Mix(R, Under.R), Mix(G, Under.G), Mix(B, Under.B)};
}

// GenerateImage is checked against a second composition, done here in floating point from the raw
// strip, for both shades of the icon and picture strips in each state.
TEST_F(Icons, APictureIsTheSourceOverCompositionOfItsFramesFromTheStrip)
{
    for (TIconStyle Style : {isOld, isWin8, isWin10}) {
        TIconHelper::SetIconStyle(Style);
        for (int Dpi : {96, 120, 144, 192}) {
            for (const std::wstring& Name : {TIconHelper::GetIconListName(Dpi), TIconHelper::GetImageListName(Dpi),
                                             TIconHelper::GetIconListName(Dpi, true), TIconHelper::GetImageListName(Dpi, true)}) {
                const TStrip Strip(Name);
                const int H = Strip.Height;
                for (TIconParams Params : {TIconParams{false, false}, TIconParams{true, false}, TIconParams{false, true},
                                           TIconParams{true, true}}) {
                    const Images::TIconIndexes Frames = TIconHelper::GetIconIndexes(Params);
                    const Images::TGpBitmap Picture = Images::GenerateImage(Name, Frames);
                    UINT Width = 0, Height = 0;
                    GdipGetImageWidth(Picture.get(), &Width);
                    GdipGetImageHeight(Picture.get(), &Height);
                    // These stop the test instead of merely failing, since the loops below read an
                    // H by H square from the picture.
                    ASSERT_EQ(static_cast<int>(Width), H);
                    ASSERT_EQ(static_cast<int>(Height), H);
                    int Mismatches = 0;
                    for (int Y = 0; Y < H; ++Y) {
                        for (int X = 0; X < H; ++X) {
                            TColor Expected{0, 0, 0, 0};
                            // Frames are laid from the bottom up, starting from full transparency.
                            // In a strip 16 high, column 5 of frame 2 is read at 2 * 16 + 5 = 37.
                            for (int Frame : Frames) Expected = Over(Expected, Strip.At(Frame * H + X, Y));
                            ARGB Got = 0;
                            GdipBitmapGetPixel(Picture.get(), X, Y, &Got);
                            const double A = (Got >> 24);
                            // Expected is unrounded while the picture holds 8-bit channels, so a
                            // small difference is allowed: 2 levels for alpha here, 3 for each
                            // colour below.
                            bool Same = std::abs(A - Expected.A * 255) <= 2;
                            // Colour only counts where the pixel is not transparent.
                            if (Same && Expected.A * 255 >= 8) {
                                // At very low alpha one level of rounding can shift the colour a
                                // long way without being visible, so below 8 of 255 only alpha is
                                // compared.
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

// The lowest contrast between the picture's outline, laid over the background, and the background.
// The outline is every mostly opaque pixel that touches a mostly transparent one or the edge.
double OutlineContrast(const Images::TGpBitmap& Picture, COLORREF Background)
{
    UINT Width = 0, Height = 0;
    GdipGetImageWidth(Picture.get(), &Width);
    GdipGetImageHeight(Picture.get(), &Height);
    const int W = static_cast<int>(Width), H = static_cast<int>(Height);
    auto Alpha = [&](int X, int Y) {
        // Outside the picture counts as transparent, which makes opaque pixels on the border part
        // of the outline. The 0u keeps both returns of the lambda at the same type.
        if (X < 0 || Y < 0 || X >= W || Y >= H) return 0u;
        ARGB Pixel = 0;
        GdipBitmapGetPixel(Picture.get(), X, Y, &Pixel);
        return static_cast<unsigned>(Pixel >> 24);
    };
    const TColor Under{1, double(GetRValue(Background)), double(GetGValue(Background)), double(GetBValue(Background))};
    const double BackgroundLuminance = Luminance(Under.R, Under.G, Under.B);
    // 21 is the highest possible contrast ratio, black against white, so the first outline pixel
    // can only keep or lower it.
    double Lowest = 21;
    int OutlinePixels = 0;
    for (int Y = 0; Y < H; ++Y) {
        for (int X = 0; X < W; ++X) {
            if (Alpha(X, Y) < 128) continue;
            // A pixel with four opaque direct neighbours is interior and skipped; diagonal
            // neighbours do not count.
            if (Alpha(X - 1, Y) >= 128 && Alpha(X + 1, Y) >= 128 && Alpha(X, Y - 1) >= 128 && Alpha(X, Y + 1) >= 128) continue;
            ARGB Pixel = 0;
            GdipBitmapGetPixel(Picture.get(), X, Y, &Pixel);
            const TColor Shown = Over(Under, Pixel);
            Lowest = std::min(Lowest, ContrastRatio(Luminance(Shown.R, Shown.G, Shown.B), BackgroundLuminance));
            ++OutlinePixels;
        }
    }
    // A picture with no outline returns 0, so an empty picture fails the 3:1 check instead of
    // passing with the starting value of 21.
    return OutlinePixels ? Lowest : 0;
}

// Every style, size and state stands out at 3:1 (the rule for graphics) from what it is shown on:
// tray icons from a dark (Windows 10, Windows 11) or a light taskbar, header pictures from a
// light or a dark flyout.
TEST_F(Icons, TheMonitorsOutlineStandsOutFromWhatThePictureIsShownOn)
{
    const COLORREF DarkTaskbars[] = {RGB(0x20, 0x20, 0x20), RGB(0x10, 0x10, 0x10)}, LightTaskbar[] = {RGB(0xF3, 0xF3, 0xF3)};
    const COLORREF LightFlyouts[] = {RGB(0xFF, 0xFF, 0xFF), RGB(0xF3, 0xF3, 0xF3)}, DarkFlyouts[] = {RGB(0x2B, 0x2B, 0x2B), RGB(0x20, 0x20, 0x20)};
    // Counterpart is passed on to the name functions and selects opposite shades: for icons true
    // means the strip for a light taskbar, for header pictures the one for a dark flyout. Count is
    // needed because Backgrounds is a bare pointer to arrays of different lengths.
    struct TShade {
        bool Icon, Counterpart;
        const COLORREF* Backgrounds;
        size_t Count;
    };
    const TShade Shades[] = {{true, false, DarkTaskbars, 2}, {true, true, LightTaskbar, 1}, {false, false, LightFlyouts, 2}, {false, true, DarkFlyouts, 2}};
    for (TIconStyle Style : {isOld, isWin8, isWin10}) {
        TIconHelper::SetIconStyle(Style);
        for (int Dpi : {96, 120, 144, 192}) {
            for (const TShade& Shade : Shades) {
                const std::wstring Name =
                    Shade.Icon ? TIconHelper::GetIconListName(Dpi, Shade.Counterpart) : TIconHelper::GetImageListName(Dpi, Shade.Counterpart);
                for (TIconParams Params : {TIconParams{false, false}, TIconParams{true, false}, TIconParams{false, true}, TIconParams{true, true}}) {
                    const Images::TGpBitmap Picture = Images::GenerateImage(Name, TIconHelper::GetIconIndexes(Params));
                    for (size_t N = 0; N < Shade.Count; ++N)
                        EXPECT_GE(OutlineContrast(Picture, Shade.Backgrounds[N]), 3.0)
                            << std::string(Name.begin(), Name.end()) << " state " << Params.OverlappedContent << Params.SkypeSharing
                            << " on #" << std::hex << Shade.Backgrounds[N];
                }
            }
        }
    }
}

TEST_F(Icons, TheTaskbarAndTheFlyoutChooseTheirShadeOfStrip)
{
    TIconHelper::SetIconStyle(isWin10);
    EXPECT_EQ(TIconHelper::GetIconListName(144, true), L"Win10IconList24OnLight");
    EXPECT_EQ(TIconHelper::GetImageListName(144, true), L"Win10ImageList44OnDark");
    // A dark taskbar's icon and a light taskbar's differ where the monitor is drawn.
    auto Corner = [](bool LightTaskbar) {
        // Only the third flag varies, so a difference in the sampled pixel comes from the taskbar
        // shade alone. At 96 the icon is 16 wide, which puts (0, 8) on its left edge.
        HICON Icon = TIconHelper::GetIcon({false, false, LightTaskbar, false}, 96);
        const COLORREF Pixel = IconPixel(Icon, 0, 8);
        DestroyIcon(Icon);
        return Pixel;
    };
    EXPECT_EQ(Corner(false), RGB(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(Corner(true), RGB(0x1A, 0x1A, 0x1A));
}

TEST_F(Icons, TheStyleStartsAsWindows8AndUnknownValuesStoreTheDefault)
{
    // The starting style is isWin8 even where DefaultIconStyle is isWin10; the default comes in
    // only when an unknown value is stored.
    EXPECT_EQ(TIconHelper::IconStyle(), isWin8);
    const TIconStyle Default = Windows10() ? isWin10 : isWin8;
    EXPECT_EQ(TIconHelper::DefaultIconStyle(), Default);
    for (BYTE Value : {0, 1, 2}) {
        TIconHelper::SetIconStyle(Value);
        EXPECT_EQ(TIconHelper::IconStyle(), Value);
    }
    // 3 is the first value past the known styles and 255 the largest a BYTE holds.
    for (BYTE Value : {3, 255}) {
        // isOld is never the default, so a call that simply ignored the unknown value would leave
        // isOld in place and be noticed.
        TIconHelper::SetIconStyle(isOld);
        TIconHelper::SetIconStyle(Value);
        EXPECT_EQ(TIconHelper::IconStyle(), Default) << static_cast<int>(Value);
    }
}

TEST_F(Icons, AMissingStripRaisesAndLeavesNothingBehind)
{
    const int Before = CountGdiObjects();
    EXPECT_THROW(Images::GenerateImage(L"NoSuchStrip16", {0, 1}), Images::EImageError);
    // Nothing is kept of it: the next use fails as well.
    EXPECT_THROW(Images::GenerateImage(L"NoSuchStrip16", {0, 1}), Images::EImageError);
    // The count was taken before the first attempt, so it covers both failures.
    EXPECT_EQ(CountGdiObjects(), Before);
}

TEST_F(Icons, BuildingAndDestroyingPicturesLeavesNoGdiObjects)
{
    // One of each first: GDI+ and GDI keep some objects of their own for the process.
    DestroyIcon(TIconHelper::GetIcon({true, true}, 96));
    DeleteObject(TIconHelper::GetImage({true, true}, 96));
    DestroyIcon(TIconHelper::GetImageAsIcon({true, true}, 96));
    // The baseline is taken after the warm-up, so objects kept for the process are not mistaken
    // for leaks.
    const int Before = CountGdiObjects();
    // I % 2 and I % 3 run through all four states every six passes, and the resolution sweeps 96
    // to 195, which reaches every icon and picture size. A leak of a single object per pass would
    // show up as 1000.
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
    // The icon takes the header picture's size, 44 at 120, and not the 20 that GetIcon gives
    // there. IconSize deletes the bitmaps it obtains, so measuring does not disturb the count
    // below.
    EXPECT_EQ(IconSize(Icon).cx, 44);
    DestroyIcon(Icon);
    EXPECT_EQ(CountGdiObjects(), Before);
}

} // namespace
