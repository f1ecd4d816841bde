#include "Autorun.Manager.h"

#include <shellapi.h>

#include <algorithm>

#include "Core.Handles.h"
#include "Core.Language.h"
#include "Forms.Application.h"
#include "Forms.Forms.h"

std::unique_ptr<TAutorunManager> AutorunManager;

void TAutorunModule::InitializeModule() { AutorunManager = std::make_unique<TAutorunManager>(); }

void TAutorunModule::FinalizeModule() noexcept { AutorunManager.reset(); }

void TAutorunManager::AddProvider(TAutorunProvider Provider, bool Active, bool Default)
{
    FProviders.push_back(std::move(Provider));
    const int Index = static_cast<int>(FProviders.size()) - 1;
    if (Active) FActiveProviderIndex = Index;
    if (Default) FDefaultProviderIndex = Index;
}

void TAutorunManager::RemoveProvider(const TAutorunProvider& Provider)
{
    const auto Found = std::find(FProviders.begin(), FProviders.end(), Provider);
    if (Found == FProviders.end()) return;
    const int Index = static_cast<int>(Found - FProviders.begin());
    FProviders.erase(Found);
    for (int* Kept : {&FActiveProviderIndex, &FDefaultProviderIndex}) {
        if (*Kept == Index)
            *Kept = -1;
        else if (*Kept > Index)
            --*Kept;
    }
}

bool TAutorunManager::TryProvider(int Index)
{
    return Index >= 0 && FProviders[static_cast<size_t>(Index)]->IsAvalible();
}

// Entries any provider left are removed first; a refusal of the active provider is final.
bool TAutorunManager::Autorun()
{
    DeleteAutorun();
    if (TryProvider(FActiveProviderIndex)) return FProviders[static_cast<size_t>(FActiveProviderIndex)]->Autorun(FOptions);
    if (TryProvider(FDefaultProviderIndex)) return FProviders[static_cast<size_t>(FDefaultProviderIndex)]->Autorun(FOptions);
    return false;
}

// Every available provider is asked, also after one has failed.
bool TAutorunManager::DeleteAutorun()
{
    bool Result = true;
    for (const auto& Provider : FProviders)
        if (Provider->IsAvalible()) Result = Provider->DeleteAutorun(FOptions) && Result;
    return Result;
}

bool TAutorunManager::IsAutorun()
{
    bool Result = false;
    for (const auto& Provider : FProviders)
        if (Provider->IsAvalible() && !Result) Result = Provider->IsAutorun(FOptions);
    return Result;
}

void TAutorunManager::SetOnAutorun(TEventAutorunChange Value)
{
    FOnAutorun = std::move(Value);
    if (FOnAutorun) FOnAutorun(this, IsAutorun());
}

void TAutorunManager::ShowMessage(UINT TextId, UINT Icon)
{
    TForm* Owner = TApplication::MainForm();
    AutorunMessageBoxCall(Owner ? Owner->Handle() : nullptr, TLang::GetValues(TextId).c_str(), TLang::GetValues(1).c_str(),
                          MB_OK | Icon);
}

// Enabling without elevation: the task of highest privileges is what needed the rights.
bool TAutorunManager::EnableWithoutHighestRunLevel()
{
    const bool Remembered = FOptions.HighestRunLevel;
    FOptions.HighestRunLevel = false;
    const bool Result = Autorun();
    FOptions.HighestRunLevel = Remembered;
    ShowMessage(Result ? 500 : 503, Result ? MB_ICONWARNING : MB_ICONERROR);
    return Result;
}

bool TAutorunManager::SetAutorunEx(bool Enable)
{
    // The wait for the elevated copy handles messages: a second request meanwhile starts nothing.
    if (FSwitching) return false;
    const TFlagScope Switching(FSwitching);
    bool Result = Enable ? Autorun() : DeleteAutorun();
    const UINT Succeeded = Enable ? 501 : 502, Failed = Enable ? 503 : 504;
    if (Result) {
        ShowMessage(Succeeded, MB_ICONINFORMATION);
    } else {
        const std::wstring File = ExpandUNCFileName(FOptions.FileName);
        const std::wstring& Switch = TaskNames[Enable ? 0 : 1];
        SHELLEXECUTEINFOW Execute{};
        Execute.cbSize = sizeof(Execute);
        // The shell's own error box stays away: the outcome is told once, below.
        Execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
        Execute.lpVerb = L"runas";
        Execute.lpFile = File.c_str();
        Execute.lpParameters = Switch.c_str();
        Execute.nShow = SW_HIDE;
        if (ShellExecuteExW(&Execute) && Execute.hProcess) {
            // The copy runs only its task, for as long as the user takes at the prompt or the copy
            // takes; the tray icon and the flyout keep answering meanwhile.
            TKernelHandle Process(Execute.hProcess);
            TApplication::WaitProcessingMessages(Process.Get());
            DWORD Code = 0;
            if (GetExitCodeProcess(Process.Get(), &Code)) {
                Result = Code == 0;
                ShowMessage(Result ? Succeeded : Failed, Result ? MB_ICONINFORMATION : MB_ICONERROR);
            } else if (IsAutorun() == Enable) {
                Result = true;
                ShowMessage(Succeeded, MB_ICONINFORMATION);
            } else if (Enable) {
                Result = EnableWithoutHighestRunLevel();
            } else {
                Result = false;
                ShowMessage(Failed, MB_ICONERROR);
            }
        } else if (Enable) {
            // Elevation declined or impossible.
            Result = EnableWithoutHighestRunLevel();
        } else {
            Result = false;
            ShowMessage(Failed, MB_ICONERROR);
        }
    }
    if (FOnAutorun) FOnAutorun(this, Result == Enable);
    return Result;
}
