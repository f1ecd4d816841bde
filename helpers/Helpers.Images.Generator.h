#pragma once
// Composes pictures from strips of square frames stored as PNG resources, with GDI+.
#include <windows.h>
#include <objidl.h>

#include <gdiplus.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Images {

// GDI+ for the whole process: started and shut down in the module order of the entry.
void StartupGdiplus();
void ShutdownGdiplus() noexcept;

// A failing image step: a missing strip or a GDI+ call that reported a failure.
class EImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TGpImageDeleter {
    void operator()(Gdiplus::GpImage* Image) const noexcept;
};
using TGpBitmap = std::unique_ptr<Gdiplus::GpBitmap, TGpImageDeleter>;

using TIconIndexes = std::vector<int>;

// The frames of the strip ResName laid over each other in the order given; negative numbers
// are skipped. The result has the size of one frame.
TGpBitmap GenerateImage(const std::wstring& ResName, const TIconIndexes& Indexes);
// An icon from a 32-bit bitmap, which stays the caller's; null when Windows refuses.
HICON BitmapToIcon(HBITMAP Bitmap) noexcept;

} // namespace Images
