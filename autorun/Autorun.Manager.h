#pragma once
// The one autorun manager: writes the autostart entry through the chosen provider, asks and
// clears all of them, and repeats a change that needs administrative rights in an elevated copy
// of the program, reporting the outcome in a message box.
#include <functional>
#include <vector>

#include "Autorun.h"
#include "Forms.Classes.h"

using TEventAutorunChange = std::function<void(TObject* Sender, bool Autorun)>;

// The outcome messages go through this call (default: MessageBoxW) so that tests can read them.
using TAutorunMessageBox = int(WINAPI*)(HWND Owner, LPCWSTR Text, LPCWSTR Caption, UINT Type);
inline TAutorunMessageBox AutorunMessageBoxCall = &MessageBoxW;

class TAutorunManager final : public TObject {
public:
    TAutorunManager() = default;

    TAutorunOptions& Options() noexcept { return FOptions; }

    void AddProvider(TAutorunProvider Provider, bool Active, bool Default);
    // Keeps both indices on the providers they named, or -1 when theirs is removed.
    void RemoveProvider(const TAutorunProvider& Provider);
    int ActiveProviderIndex() const noexcept { return FActiveProviderIndex; }
    int DefaultProviderIndex() const noexcept { return FDefaultProviderIndex; }

    bool Autorun();
    bool DeleteAutorun();
    bool IsAutorun();
    // The switch of the menu: in process first, then elevated, with the outcome shown. A call
    // made while one runs (from a message handled during its wait) does nothing and is False.
    bool SetAutorunEx(bool Enable);
    bool Switching() const noexcept { return FSwitching; }

    void SetOnAutorun(TEventAutorunChange Value);

private:
    bool TryProvider(int Index);
    bool EnableWithoutHighestRunLevel();
    void ShowMessage(UINT TextId, UINT Icon);

    TAutorunOptions FOptions;
    TEventAutorunChange FOnAutorun;
    std::vector<TAutorunProvider> FProviders;
    int FDefaultProviderIndex = -1;
    int FActiveProviderIndex = -1;
    bool FSwitching = false;
};

// The global manager, made in the module order of the entry and kept to the end of the process.
class TAutorunModule {
public:
    TAutorunModule() = delete;
    static void InitializeModule();
    static void FinalizeModule() noexcept;
};
extern std::unique_ptr<TAutorunManager> AutorunManager;
