#pragma once
// The picture strips, decoded from their PNG resources once and kept for the process's later
// pictures: a change of shade or look composes from them again without decoding.
#include <windows.h>
#include <objidl.h>

#include <gdiplus.h>

#include <string>

namespace Images::Strips {

// The strip ResName decoded, owned by this module. EImageError when there is no such strip or
// GDI+ cannot read it.
Gdiplus::GpBitmap* Decoded(const std::wstring& ResName);
// Drops every kept strip: before GDI+ shuts down.
void Forget() noexcept;

} // namespace Images::Strips
