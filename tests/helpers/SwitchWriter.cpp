// Another process that reads or changes a Boolean system parameter the way any program would:
//   switch_writer.exe ACTION VALUE   (ACTION a decimal SPI_SET* number, VALUE 0 or 1)
//     exits 0 when SystemParametersInfoW accepted the write;
//   switch_writer.exe ACTION         (ACTION a decimal SPI_GET* number)
//     exits with the value read, 0 or 1, and 3 when the read failed. A new process reads what the
//     system holds now, whatever another process changed.
//   switch_writer.exe read ACTION...  (several SPI_GET* numbers)
//     exits with the values read as bits, the first action's the lowest; 0x40000000 when a read
//     failed. One process for many values: every process Wine starts is a chance to stall.
#include <windows.h>

#include <cwchar>

int wmain(int Count, wchar_t** Arguments)
{
    if (Count >= 3 && std::wcscmp(Arguments[1], L"read") == 0) {
        DWORD Bits = 0;
        for (int I = 2; I < Count; ++I) {
            BOOL Value = FALSE;
            if (!SystemParametersInfoW(static_cast<UINT>(std::wcstoul(Arguments[I], nullptr, 10)), 0, &Value, 0)) return 0x40000000;
            if (Value) Bits |= 1u << (I - 2);
        }
        return static_cast<int>(Bits);
    }
    if (Count != 2 && Count != 3) return 2;
    const UINT Action = static_cast<UINT>(std::wcstoul(Arguments[1], nullptr, 10));
    if (Count == 2) {
        BOOL Value = FALSE;
        return SystemParametersInfoW(Action, 0, &Value, 0) ? (Value ? 1 : 0) : 3;
    }
    const UINT_PTR Value = std::wcstoul(Arguments[2], nullptr, 10) != 0;
    return SystemParametersInfoW(Action, 0, reinterpret_cast<PVOID>(Value), SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) ? 0 : 1;
}
