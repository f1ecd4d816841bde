/*
 * Closes each kind of handle with its matching system call; that call's result is not passed on.
 */
#include "Core.Handles.h"

void TKernelHandleTraits::Close(HANDLE Handle) noexcept { CloseHandle(Handle); }

void TServiceHandleTraits::Close(SC_HANDLE Handle) noexcept { CloseServiceHandle(Handle); }

void TMenuHandleTraits::Close(HMENU Handle) noexcept { DestroyMenu(Handle); }

void TRegKeyTraits::Close(HKEY Handle) noexcept { RegCloseKey(Handle); }
