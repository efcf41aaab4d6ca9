#pragma once

namespace movanta::test
{
// The rate the processor and host tests run at unless a test says otherwise.
inline constexpr double rate = 48000.0;
} // namespace movanta::test
