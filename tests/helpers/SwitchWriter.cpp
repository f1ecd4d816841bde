// Another process that changes a Boolean system parameter the way any program would:
//   switch_writer.exe ACTION VALUE   (ACTION a decimal SPI_SET* number, VALUE 0 or 1)
// Exits 0 when SystemParametersInfoW accepted the write.
#include <windows.h>

#include <cwchar>

int wmain(int Count, wchar_t** Arguments)
{
    if (Count != 3) return 2;
    const UINT Action = static_cast<UINT>(std::wcstoul(Arguments[1], nullptr, 10));
    const UINT_PTR Value = std::wcstoul(Arguments[2], nullptr, 10) != 0;
    return SystemParametersInfoW(Action, 0, reinterpret_cast<PVOID>(Value), SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) ? 0 : 1;
}
