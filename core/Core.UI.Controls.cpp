#include "Core.UI.Controls.h"

#include "Versions.Helpers.h"

TCompatibleForm::TCompatibleForm(const std::wstring& ClassName, int ClientWidth, int ClientHeight)
    : TForm(ClassName, ClientWidth, ClientHeight, WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW | WS_EX_TOPMOST)
{
    if (Versions::IsWindowsVistaOrGreater()) return;
    // The record as Windows XP knows it, without iPaddedBorderWidth.
    NONCLIENTMETRICSW Metrics{};
    Metrics.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, Metrics.cbSize, &Metrics, 0)) Font().Assign(Metrics.lfMessageFont);
}

void TCompatibleForm::AfterConstruction()
{
    TForm::AfterConstruction();
    FWindowCreated = true;
}
