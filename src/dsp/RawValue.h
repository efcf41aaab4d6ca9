#pragma once

namespace movanta
{
// Raw parameter values are limited to [0, 1] wherever they are used, by the engine and by the
// texts alike; NaN (which only a damaged state could carry) counts as 0.
inline float clampUnit (float rawValue) noexcept
{
    if (! (rawValue > 0.0f))
        return 0.0f;
    return rawValue > 1.0f ? 1.0f : rawValue;
}
} // namespace movanta
