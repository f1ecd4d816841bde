#include "MainUnit.h"

#include "Core.Language.h"

TSolvaneForm::TSolvaneForm() : TForm(L"TSolvaneForm", 257, 249) { SetCaption(TLang::GetValues(1)); }
