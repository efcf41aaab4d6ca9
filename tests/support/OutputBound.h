#pragma once

// The largest output magnitude the engine may produce from full-scale input at any setting, which
// the fuzz and host tests hold it to: two summed full-scale channels (2), the cubic read's
// overshoot on noise (at most 1.25), +20 dB of output gain (10), and headroom for the
// air-absorption cascade's transient overshoot (2).
namespace movanta::test
{
inline constexpr float outputBound = 2.0f * 1.25f * 10.0f * 2.0f;
} // namespace movanta::test
