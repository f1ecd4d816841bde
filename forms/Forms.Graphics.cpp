/*
 * Resolves stored colours to RGB and keeps a font description whose GDI font is made when first
 * asked for. A change to the description ends in Changed, which drops the GDI font and then calls
 * the change handler, so the next Handle call makes a font from the new values.
 */
#include "Forms.Graphics.h"

COLORREF ColorToRGB(TColor Color) noexcept
{
    // The low byte is the index given to GetSysColor: clBtnFace is 0x8000000F, so index 15 is
    // looked up.
    return (Color & 0x80000000u) ? GetSysColor(static_cast<int>(Color & 0xFF)) : Color;
}

TFont::TFont(std::wstring Name, int Height, TColor Color, BYTE Charset)
    : FName(std::move(Name)), FHeight(Height), FColor(Color), FCharset(Charset)
{
}

// A copy describes the same font but makes its own handle and has no change handler.
TFont::TFont(const TFont& Other)
    : FName(Other.FName), FHeight(Other.FHeight), FColor(Other.FColor), FStyle(Other.FStyle), FCharset(Other.FCharset)
{
}

TFont& TFont::operator=(const TFont& Other)
{
    // Neither the handle nor the change handler is compared or copied, so assigning an equal font
    // keeps the handle and raises no change.
    if (this == &Other || *this == Other) return *this;
    FName = Other.FName;
    FHeight = Other.FHeight;
    FColor = Other.FColor;
    FStyle = Other.FStyle;
    FCharset = Other.FCharset;
    Changed();
    return *this;
}

bool TFont::operator==(const TFont& Other) const noexcept
{
    return FName == Other.FName && FHeight == Other.FHeight && FColor == Other.FColor && FStyle == Other.FStyle &&
           FCharset == Other.FCharset;
}

void TFont::SetHeight(int Value)
{
    if (Value == FHeight) return;
    FHeight = Value;
    Changed();
}

void TFont::SetColor(TColor Value)
{
    if (Value == FColor) return;
    FColor = Value;
    Changed();
}

void TFont::SetStyle(unsigned Value)
{
    if (Value == FStyle) return;
    FStyle = Value;
    Changed();
}

void TFont::Assign(const LOGFONTW& Font)
{
    FName = Font.lfFaceName;
    FHeight = Font.lfHeight;
    // Weight is reduced to bold or not: 600 is below FW_BOLD (700), so Handle would make that font
    // with FW_NORMAL.
    FStyle = (Font.lfWeight >= FW_BOLD ? fsBold : 0) | (Font.lfItalic ? fsItalic : 0) | (Font.lfUnderline ? fsUnderline : 0);
    FCharset = Font.lfCharSet;
    Changed();
}

void TFont::Changed()
{
    FHandle.Reset();
    if (FOnChange) FOnChange();
}

HFONT TFont::Handle() const
{
    if (!FHandle) {
        LOGFONTW Font{};
        Font.lfHeight = FHeight;
        Font.lfWeight = (FStyle & fsBold) ? FW_BOLD : FW_NORMAL;
        Font.lfItalic = (FStyle & fsItalic) != 0;
        Font.lfUnderline = (FStyle & fsUnderline) != 0;
        Font.lfCharSet = FCharset;
        Font.lfQuality = DEFAULT_QUALITY;
        // At most 31 characters are copied; the zeroed structure supplies the terminator.
        FName.copy(Font.lfFaceName, LF_FACESIZE - 1);
        FHandle.Reset(CreateFontIndirectW(&Font));
    }
    return static_cast<HFONT>(FHandle.Get());
}
