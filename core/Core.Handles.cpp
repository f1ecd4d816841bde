#include "Core.Handles.h"

void TKernelHandleTraits::Close(HANDLE Handle) noexcept { CloseHandle(Handle); }
