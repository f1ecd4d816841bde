/*
 * Keeps a cached copy of the system's look and tells subscribers when it really changes. Windows'
 * broadcasts reach the hidden window's WndProc, IsLookMessage picks out those that matter, and
 * Refresh reads everything again and compares it with the cache. InitializeModule has to run
 * before messages can arrive.
 */
#include "Desktop.Theme.h"

#include <optional>
#include <vector>

#include "Core.Handles.h"
#include "Core.Timeline.h"
#include "Versions.Helpers.h"

namespace {

std::optional<DWORD> ReadPersonalizeValue(const wchar_t* Name) { return ReadDwordValue(HKEY_CURRENT_USER, TSystemTheme::PersonalizeKey, Name); }

bool IsHighContrastOn()
{
    HIGHCONTRASTW HighContrast{};
    // SystemParametersInfo needs the structure's size filled in beforehand; a failed call counts
    // as high contrast off.
    HighContrast.cbSize = sizeof(HighContrast);
    return ThemeParametersInfoCall(SPI_GETHIGHCONTRAST, sizeof(HighContrast), &HighContrast, 0) &&
           (HighContrast.dwFlags & HCF_HIGHCONTRASTON);
}

} // namespace

void TSystemTheme::InitializeModule()
{
    // Read before the window exists, so the first message is compared with a real look, not with
    // the defaults.
    FLook = Read();
    FWindow = std::make_unique<TUtilityWindow>(&TSystemTheme::WndProc);
}

void TSystemTheme::FinalizeModule() noexcept
{
    // The window goes first, so that no message can start a Refresh while the subscribers are
    // cleared.
    FWindow.reset();
    FSubscribers.clear();
}

// Windows' own slider gives 100 to 225; anything else stored there is no text size.
int TSystemTheme::ReadTextScale()
{
    const auto Stored = ReadDwordValue(HKEY_CURRENT_USER, AccessibilityKey, L"TextScaleFactor");
    // Compared while still unsigned, so a huge value cannot turn negative: 225 is kept, 99 and 226
    // both give 100.
    return Stored && *Stored >= 100 && *Stored <= LargestTextScale ? static_cast<int>(*Stored) : 100;
}

TSystemLook TSystemTheme::Read()
{
    TSystemLook Look;
    if (Versions::IsWindows10BuildOrGreater(LightTaskbarBuild)) {
        // A missing value means a dark taskbar here but light apps below, the same as the defaults
        // that older builds keep.
        Look.LightTaskbar = ReadPersonalizeValue(L"SystemUsesLightTheme").value_or(0) != 0;
        Look.LightApps = ReadPersonalizeValue(L"AppsUseLightTheme").value_or(1) != 0;
    }
    Look.HighContrast = IsHighContrastOn();
    Look.Windows11 = Versions::IsWindows10BuildOrGreater(Windows11Build);
    Look.TextScale = ReadTextScale();
    return Look;
}

void TSystemTheme::Refresh()
{
    const TSystemLook Now = Read();
    // One change can bring several messages; those that find the look unchanged end here.
    if (Now == FLook) return;
    FLook = Now;
    // A handler may subscribe or unsubscribe: the ones present now are told, each once.
    std::vector<int> Ids;
    for (const auto& [Id, Handler] : FSubscribers) Ids.push_back(Id);
    for (int Id : Ids) {
        // Looked up again because an earlier handler may have removed this one.
        const auto Found = FSubscribers.find(Id);
        if (Found != FSubscribers.end()) {
            // A copy, since a handler that unsubscribes itself would otherwise destroy the
            // function while it runs.
            const TLookChangeEvent Handler = Found->second;
            Handler(FLook);
        }
    }
}

bool TSystemTheme::IsLookMessage(UINT Msg, WPARAM wParam, LPARAM lParam) noexcept
{
    if (Msg == WM_SYSCOLORCHANGE) return true;
    if (Msg != WM_SETTINGCHANGE) return false;
    if (wParam == SPI_SETHIGHCONTRAST || wParam == SPI_SETNONCLIENTMETRICS) return true;
    // Any process can post the message with any value: the text is read only where it can be.
    return MessageTextIs(lParam, L"ImmersiveColorSet") || MessageTextIs(lParam, L"WindowMetrics");
}

int TSystemTheme::Subscribe(TLookChangeEvent Handler)
{
    // Numbers rise and are not handed out again after Unsubscribe, so an old number cannot remove
    // a newer subscriber.
    const int Id = FNextId++;
    FSubscribers.emplace(Id, std::move(Handler));
    return Id;
}

void TSystemTheme::Unsubscribe(int Id) noexcept { FSubscribers.erase(Id); }

LRESULT TSystemTheme::WndProc(HWND Wnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (IsLookMessage(Msg, wParam, lParam)) {
        Timeline::Mark("look message");
        Refresh();
    }
    return DefWindowProcW(Wnd, Msg, wParam, lParam);
}
