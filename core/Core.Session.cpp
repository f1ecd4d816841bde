#include "Core.Session.h"

#include "Core.Libraries.h"

namespace Session {

bool RegisterForRestart() noexcept
{
    TRegisterApplicationRestart Register = RegisterApplicationRestartCall;
    // Looked up at run time: kernel32 has it from Vista on only.
    if (!Register) Register = FindProc<TRegisterApplicationRestart>(GetModuleHandleW(L"kernel32.dll"), "RegisterApplicationRestart");
    return Register && SUCCEEDED(Register(L"", RESTART_NO_CRASH | RESTART_NO_HANG | RESTART_NO_REBOOT));
}

} // namespace Session
