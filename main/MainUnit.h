#pragma once
// The main form. Its window class name is how a second instance finds the first.
#include "Forms.Forms.h"

class TSolvaneForm final : public TForm {
public:
    TSolvaneForm();
};
