#include "Desktop.Theme.h"

#include <cwchar>
#include <optional>
#include <vector>

#include "Core.Handles.h"
#include "Versions.Helpers.h"

namespace {

std::optional<DWORD> ReadPersonalizeValue(const wchar_t* Name) { return ReadDwordValue(HKEY_CURRENT_USER, TSystemTheme::PersonalizeKey, Name); }

bool IsHighContrastOn()
{
    HIGHCONTRASTW HighContrast{};
    HighContrast.cbSize = sizeof(HighContrast);
    return ThemeParametersInfoCall(SPI_GETHIGHCONTRAST, sizeof(HighContrast), &HighContrast, 0) &&
           (HighContrast.dwFlags & HCF_HIGHCONTRASTON);
}

} // namespace

void TSystemTheme::InitializeModule()
{
    FLook = Read();
    FWindow = std::make_unique<TUtilityWindow>(&TSystemTheme::WndProc);
}

void TSystemTheme::FinalizeModule() noexcept
{
    FWindow.reset();
    FSubscribers.clear();
}

TSystemLook TSystemTheme::Read()
{
    TSystemLook Look;
    if (Versions::IsWindows10BuildOrGreater(LightTaskbarBuild)) {
        Look.LightTaskbar = ReadPersonalizeValue(L"SystemUsesLightTheme").value_or(0) != 0;
        Look.LightApps = ReadPersonalizeValue(L"AppsUseLightTheme").value_or(1) != 0;
    }
    Look.HighContrast = IsHighContrastOn();
    Look.Windows11 = Versions::IsWindows10BuildOrGreater(Windows11Build);
    return Look;
}

void TSystemTheme::Refresh()
{
    const TSystemLook Now = Read();
    if (Now == FLook) return;
    FLook = Now;
    // A handler may subscribe or unsubscribe: the ones present now are told, each once.
    std::vector<int> Ids;
    for (const auto& [Id, Handler] : FSubscribers) Ids.push_back(Id);
    for (int Id : Ids) {
        const auto Found = FSubscribers.find(Id);
        if (Found != FSubscribers.end()) {
            const TLookChangeEvent Handler = Found->second;
            Handler(FLook);
        }
    }
}

bool TSystemTheme::IsLookMessage(UINT Msg, WPARAM wParam, LPARAM lParam) noexcept
{
    if (Msg == WM_SYSCOLORCHANGE) return true;
    if (Msg != WM_SETTINGCHANGE) return false;
    if (wParam == SPI_SETHIGHCONTRAST) return true;
    // Any process can post the message with any value: the text is read only where it can be.
    const auto* Text = reinterpret_cast<const wchar_t*>(lParam);
    static constexpr wchar_t ColorSet[] = L"ImmersiveColorSet";
    return ReadableBytes(Text) >= sizeof(ColorSet) && std::wmemcmp(Text, ColorSet, std::size(ColorSet)) == 0;
}

int TSystemTheme::Subscribe(TLookChangeEvent Handler)
{
    const int Id = FNextId++;
    FSubscribers.emplace(Id, std::move(Handler));
    return Id;
}

void TSystemTheme::Unsubscribe(int Id) noexcept { FSubscribers.erase(Id); }

LRESULT TSystemTheme::WndProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (IsLookMessage(Msg, wParam, lParam)) Refresh();
    return DefWindowProcW(Wnd, Msg, wParam, lParam);
}
