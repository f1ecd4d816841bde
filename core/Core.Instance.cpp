#include "Core.Instance.h"

namespace Instance {

namespace {

constexpr const wchar_t* ClosingProperty = L"Solvane.Closing";
constexpr UINT AnswerWaitMs = 1000;

} // namespace

void MarkClosing(HWND MainWindow) noexcept
{
    if (MainWindow) SetPropW(MainWindow, ClosingProperty, reinterpret_cast<HANDLE>(1));
}

bool IsClosing(HWND MainWindow) noexcept
{
    if (!MainWindow) return false;
    if (GetPropW(MainWindow, ClosingProperty)) return true;
    DWORD_PTR Answer = 0;
    return !SendMessageTimeoutW(MainWindow, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, AnswerWaitMs, &Answer);
}

bool TakeOver(HANDLE Guard) noexcept
{
    // Abandoned means the closing copy ended without releasing it: the guard is ours all the same.
    const DWORD Wait = Guard ? WaitForSingleObject(Guard, HandoverWaitMs) : WAIT_FAILED;
    return Wait == WAIT_OBJECT_0 || Wait == WAIT_ABANDONED;
}

} // namespace Instance
