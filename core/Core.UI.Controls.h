#pragma once
// The form base and the extended controls of the flyout: panels with an edge line, check boxes
// with a padded caption that size themselves, and a static text that works as a hyperlink.
#include <optional>

#include "Forms.Forms.h"

// A form that takes the system message font on systems older than Vista (whose fonts differ
// from the design's) and records that its creation step has run.
class TCompatibleForm : public TForm {
public:
    bool WindowCreated() const noexcept { return FWindowCreated; }
    void AfterConstruction() override;

protected:
    TCompatibleForm(const std::wstring& ClassName, int ClientWidth, int ClientHeight);

private:
    bool FWindowCreated = false;
};

#include "Forms.StdCtrls.h"

namespace Core::UI::Controls {

enum TPanelShape { psNone, psTopLine, psBottomLine, psLeftLine, psRightLine };

// A panel that can draw one edge line.
class TPanel : public TCustomPanel {
public:
    explicit TPanel(TControl* AParent) : TCustomPanel(AParent) {}

    TPanelShape Shape() const noexcept { return FShape; }
    void SetShape(TPanelShape Value);
    TColor ShapeColor() const noexcept { return FShapeColor; }
    void SetShapeColor(TColor Value);

protected:
    void Paint(HDC DC) override;
    // The panel's own painting with its edge line, for descendants that fall back to it.
    void PaintShape(HDC DC);

private:
    TPanelShape FShape = psNone;
    TColor FShapeColor = clSilver;
};

// A check box whose caption has a space on either side while AdditionalSpace is on, and which
// sizes itself to its caption and check mark.
// Room between a check box's mark and its caption: one average character of the caption's font
// (selected into the DC), so that it grows with the font and the resolution, as the system's own
// placement of the caption does.
int CheckBoxCaptionGap(HDC DC) noexcept;

class TCheckBox : public TButtonCheckBox {
public:
    explicit TCheckBox(TControl* AParent) : TButtonCheckBox(AParent) {}

    bool AdditionalSpace() const noexcept { return FAdditionalSpace; }
    void SetAdditionalSpace(bool Value);
    std::wstring Caption() const;
    void SetCaption(const std::wstring& Value);
    // Keeps the right and bottom edges where they are when the new size applies.
    void SetAutoSize(bool Value) override;
    // The size that shows the check mark, the gap after it and the whole caption; nothing where
    // the text cannot be measured.
    std::optional<SIZE> PreferredSize();

protected:
    bool CanAutoSize(int& NewWidth, int& NewHeight) override;

private:
    bool FAdditionalSpace = false;
};

// A static text that works as a hyperlink in link mode: drawn in the link colour, underlined
// while hovered or focused, with a focus rectangle while focused and keyboard cues are shown.
class TStaticText : public TCustomStaticText {
public:
    explicit TStaticText(TControl* AParent);

    bool LinkMode() const noexcept { return FLinkMode; }
    void SetLinkMode(bool Value);
    // The font the text is drawn with.
    const TFont& LinkFont() const noexcept { return FLinkFont; }
    bool Hovered() const noexcept { return FMouseHovered; }
    bool HasFocus() const noexcept { return FFocused; }
    bool HideFocus() const noexcept { return FHideFocus; }

protected:
    virtual TColor GetLinkColor(bool Hot);
    // Takes the link colour and underline anew, for a colour that changed.
    void RefreshLinkFont();
    void FontChanged() override;
    // A window made greyed is told so by no WM_ENABLE.
    void WindowMade() override { RefreshLinkFont(); }
    void MouseEnter() override;
    void MouseLeave() override;
    LRESULT WndProc(UINT Msg, WPARAM wParam, LPARAM lParam) override;

private:
    bool PaintsItself() const noexcept override { return true; }
    void Paint(HDC DC) override;
    void UpdateLinkFont(bool Hot);

    TFont FLinkFont;
    bool FMouseHovered = false;
    bool FFocused = false;
    bool FHideFocus = false;
    bool FLinkMode = false;
};

} // namespace Core::UI::Controls
