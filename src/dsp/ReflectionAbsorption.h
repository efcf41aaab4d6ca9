#pragma once

#include "dsp/AbsorptionFit.h"
#include "dsp/AbsorptionRefit.h"
#include "dsp/BiquadCascade.h"

#include <array>

namespace movanta::dsp
{
// When the air filter's banks are refitted and cross-faded: a refit every 4096 samples, the new
// bank unheard for 1024 samples while its states settle, then faded in over 1024.
inline constexpr int absorptionRebuildInterval = 4096;
inline constexpr int absorptionSettleSamples = 1024;
inline constexpr int absorptionFadeSamples = 1024;
static_assert (AbsorptionRefit::readyWithinSamples <= absorptionSettleSamples);

// The direct sound's air filter run over the ground's reflection as a sound of its own, for the
// outputs that place the two apart (Ambisonics, where the reflection comes from below): the playing
// banks' coefficients, taken whenever a refit is ready, with states of its own, and the same fade.
// The reflection's longer path has its own extra air loss in the ground's filter already.
class ReflectionAbsorption
{
public:
    void reset() noexcept
    {
        banks = {};
        sections = {};
    }

    // Bank `index` (0 for A, 1 for B) of the direct filter is refitted: its coefficients, cleared states.
    void takeCoefficients (int index, const AbsorptionBank& bank, int sectionCount) noexcept
    {
        auto& mine = banks[static_cast<std::size_t> (index)];
        mine = bank;
        for (auto& section : mine)
            section.z1 = section.z2 = 0.0;
        sections[static_cast<std::size_t> (index)] = sectionCount;
    }

    // One sample, with the direct filter's state before its own sample: the playing bank, and from
    // the moment the refitted bank runs beside it, that one too, faded in as the direct one is.
    float process (float input, int playingIndex, int crossfadePosition, bool refittedBankRuns) noexcept
    {
        auto& playing = banks[static_cast<std::size_t> (playingIndex)];
        const int playingSections = sections[static_cast<std::size_t> (playingIndex)];
        if (crossfadePosition < 0 || ! refittedBankRuns)
            return processCascade (playing.data(), playingSections, input);

        auto& refitted = banks[static_cast<std::size_t> (1 - playingIndex)];
        float oldOutput = 0.0f, newOutput = 0.0f;
        processCascadePair (playing.data(), playingSections, refitted.data(),
                            sections[static_cast<std::size_t> (1 - playingIndex)], input, oldOutput, newOutput);
        if (crossfadePosition < absorptionSettleSamples)
            return oldOutput;
        const float fade = static_cast<float> (crossfadePosition - absorptionSettleSamples)
                           / static_cast<float> (absorptionFadeSamples);
        return oldOutput * (1.0f - fade) + fade * newOutput;
    }

private:
    std::array<AbsorptionBank, 2> banks {};
    std::array<int, 2> sections {};
};
} // namespace movanta::dsp
