#pragma once
// Colours and fonts. Colours are RGB values or, with the top bit set, a system colour index,
// as the form library stores them, so a control follows the theme's colours when they change.
#include <windows.h>

#include <functional>
#include <string>

#include "Core.Handles.h"

using TColor = DWORD;

constexpr TColor SystemColor(int Index) { return 0x80000000u | static_cast<TColor>(Index); }
constexpr TColor clWindow = SystemColor(COLOR_WINDOW);
constexpr TColor clWindowText = SystemColor(COLOR_WINDOWTEXT);
constexpr TColor clBtnFace = SystemColor(COLOR_BTNFACE);
constexpr TColor clMenu = SystemColor(COLOR_MENU);
constexpr TColor clGrayText = SystemColor(COLOR_GRAYTEXT);
constexpr TColor clHotLight = SystemColor(COLOR_HOTLIGHT);
constexpr TColor clGray = RGB(0x80, 0x80, 0x80);
constexpr TColor clSilver = RGB(0xC0, 0xC0, 0xC0);

COLORREF ColorToRGB(TColor Color) noexcept;

using TGdiObject = TUniqueHandle<TCloseTraits<HGDIOBJ, &DeleteObject>>;

constexpr unsigned fsBold = 1, fsItalic = 2, fsUnderline = 4;

// A font description with the GDI font made from it on demand. Height is in pixels at the
// owner's resolution, negative for the character height as the form library keeps it.
class TFont {
public:
    TFont() = default;
    TFont(std::wstring Name, int Height, TColor Color = clWindowText, BYTE Charset = DEFAULT_CHARSET);
    TFont(const TFont& Other);
    TFont& operator=(const TFont& Other);

    const std::wstring& Name() const noexcept { return FName; }
    int Height() const noexcept { return FHeight; }
    void SetHeight(int Value);
    TColor Color() const noexcept { return FColor; }
    void SetColor(TColor Value);
    unsigned Style() const noexcept { return FStyle; }
    void SetStyle(unsigned Value);
    BYTE Charset() const noexcept { return FCharset; }

    // Takes a GDI font as it is (the system message font on old Windows, say).
    void Assign(const LOGFONTW& Font);
    HFONT Handle() const;

    // Called after every change.
    void SetOnChange(std::function<void()> Value) { FOnChange = std::move(Value); }

    bool operator==(const TFont& Other) const noexcept;

private:
    void Changed();

    std::wstring FName = L"Segoe UI";
    int FHeight = -12;
    TColor FColor = clWindowText;
    unsigned FStyle = 0;
    BYTE FCharset = DEFAULT_CHARSET;
    mutable TGdiObject FHandle;
    std::function<void()> FOnChange;
};
