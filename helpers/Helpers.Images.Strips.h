#pragma once
// The picture strips, decoded from their PNG resources once and kept for the process's later
// pictures: a change of shade or look composes from them again without decoding. The decoder's
// first use also loads and readies its codec (on Wine, the imaging component and its PNG
// decoder); a strip prepared on a thread of its own at start-up pays for that while the main
// thread builds the form.
#include <windows.h>
#include <objidl.h>

#include <gdiplus.h>

#include <string>
#include <vector>

namespace Images::Strips {

// Starts decoding the strips named on a second thread, unless one is decoding already; the next
// use of the strips waits for it. A strip that cannot be read there is left to the use that asks
// for it, which reports it.
void Prepare(std::vector<std::wstring> ResNames);
// The strip ResName decoded, owned by this module. EImageError when there is no such strip or
// GDI+ cannot read it.
Gdiplus::GpBitmap* Decoded(const std::wstring& ResName);
// Waits for a preparation still running and drops every kept strip: before GDI+ shuts down.
void Forget() noexcept;

} // namespace Images::Strips
