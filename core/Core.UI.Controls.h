#pragma once
// The form base and the extended controls of the flyout: panels with an edge line, check boxes
// with a padded caption that size themselves, and a static text that works as a hyperlink.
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
