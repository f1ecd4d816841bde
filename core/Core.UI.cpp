#include "Core.UI.h"

// Defined out of line so that the interface has one home for its vtable.
ILocker::~ILocker() = default;
