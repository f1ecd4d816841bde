#include "Forms.Classes.h"

// Defined out of line so that the class has one home for its vtable.
TObject::~TObject() = default;
