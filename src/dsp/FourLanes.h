#pragma once

namespace movanta::dsp
{
// Four floats that GCC and Clang keep in one SIMD register and multiply and add lane by lane (their
// vector extension): the binaural filters run four responses over one pass of their taps.
using FourLanes = float __attribute__ ((vector_size (16)));
} // namespace movanta::dsp
