#include "engine/json/Json.h"

// The mapper is header-only; this unit gives the library target a body and checks the header
// compiles on its own.
