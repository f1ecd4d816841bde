#include "MainUnit.h"

#include "Core.Language.h"

TSolvaneForm::TSolvaneForm() : TForm(L"TSolvaneForm") { SetCaption(TLang::GetValues(1)); }
