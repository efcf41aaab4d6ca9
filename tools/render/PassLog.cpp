#include "PassLog.h"

#include <cmath>

namespace movanta::render
{
PassLog::PassLog (double rate) : sampleRate (rate) {}

void PassLog::add (const std::vector<dsp::PassStart>& starts)
{
    passStarts.insert (passStarts.end(), starts.begin(), starts.end());
}

std::vector<PassLabel> PassLog::labels (std::int64_t outputLength, double sourceSampleRate,
                                        double sourceLengthSeconds) const
{
    const double sourceRate = sourceSampleRate > 0.0 ? sourceSampleRate : sampleRate;
    std::vector<PassLabel> result;
    for (size_t i = 0; i < passStarts.size(); ++i)
    {
        // A pass that starts on the file's last sample holds none of its sound: a Loop wraps there
        // when the file holds exactly its passes, its first pass being one sample shorter.
        if (i > 0 && passStarts[i].sample >= outputLength - 1)
            break;
        PassLabel label;
        label.number = static_cast<int> (i) + 1;
        label.start = passStarts[i];
        label.closest = dsp::closestApproachOf (label.start.motion);
        label.startSeconds = static_cast<double> (label.start.sample) / sampleRate;
        label.emissionSeconds = dsp::outputSecondsAt (label.start, label.closest.emissionClockSeconds, sampleRate);
        label.arrivalSeconds = dsp::outputSecondsAt (label.start, label.closest.arrivalClockSeconds, sampleRate);
        label.emissionSample = std::llround (label.emissionSeconds * sourceRate);
        label.arrivalSample = std::llround (label.arrivalSeconds * sampleRate);
        label.lateBranchAloneFromSeconds = dsp::outputSecondsAt (
            label.start, label.start.lateBranchAloneFromClockSeconds, sampleRate);
        label.closestHidden = label.closest.arrivalClockSeconds < label.start.lateBranchFadeInFromClockSeconds;
        const auto end = i + 1 < passStarts.size() ? passStarts[i + 1].sample : outputLength;
        // The source sounds from the first output sample for as long as it lasts: a closest approach
        // emitted outside that carries silence.
        const bool emitted = label.emissionSeconds >= 0.0 && label.emissionSeconds < sourceLengthSeconds;
        label.heard = label.arrivalSample >= label.start.sample && label.arrivalSample < end && ! label.closestHidden
                      && emitted;
        result.push_back (label);
    }
    return result;
}
} // namespace movanta::render
