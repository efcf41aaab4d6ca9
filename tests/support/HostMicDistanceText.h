#pragma once

// The closest distance as a host shows it: the parameter's own text has no unit choice, so it is
// always in feet, the default units.
#include "text/ValueText.h"

#include <string>

namespace movanta::test
{
inline std::string hostMicDistanceText (float raw) { return movanta::text::micDistanceText (raw, 0); }
} // namespace movanta::test
