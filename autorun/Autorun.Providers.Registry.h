#pragma once
// Autostart through the Run key: a string value that makes Windows start the program at logon.
#include "Autorun.h"

class TRegistryProvider final : public IAutorunProvider {
public:
    bool Autorun(const TAutorunOptions& Options) override;
    bool DeleteAutorun(const TAutorunOptions& Options) override;
    bool IsAutorun(const TAutorunOptions& Options) override;
    bool IsAvalible() override { return true; }
};

// Whether Run-key data starts the program: its path, quoted or (as older entries hold it) not,
// with nothing after it; the letters A to Z compare without regard to case.
bool RunValueStartsProgram(const std::wstring& Data, const std::wstring& FileName);
