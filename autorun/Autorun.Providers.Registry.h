#pragma once
// Autostart through the Run key: a string value that makes Windows start the program at logon.
#include "Autorun.h"

// The write of the Run value; tests replace it to refuse the write.
using TRegSetValue = LSTATUS(WINAPI*)(HKEY Key, LPCWSTR Name, DWORD Reserved, DWORD Type, const BYTE* Data, DWORD Size);
inline TRegSetValue RunValueWriteCall = &RegSetValueExW;

class TRegistryProvider final : public IAutorunProvider {
public:
    bool Autorun(const TAutorunOptions& Options) override;
    bool DeleteAutorun(const TAutorunOptions& Options) override;
    bool IsAutorun(const TAutorunOptions& Options) override;
    bool IsAvalible() override { return true; }

private:
    static bool WriteValue(const TAutorunOptions& Options);
    static bool DeleteValues(const TAutorunOptions& Options);
    static bool FindValue(const TAutorunOptions& Options);
};

// Whether Run-key data starts the program: its path, quoted or (as older entries hold it) not,
// with nothing after it; the letters A to Z compare without regard to case.
bool RunValueStartsProgram(const std::wstring& Data, const std::wstring& FileName);
