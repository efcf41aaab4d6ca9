#include "PassLog.h"

#include <cmath>

namespace movanta::render
{
PassLog::PassLog (double rate) : sampleRate (rate) {}

void PassLog::add (const std::vector<dsp::PassStart>& starts)
{
    passStarts.insert (passStarts.end(), starts.begin(), starts.end());
}

std::vector<PassLabel> PassLog::labels (std::int64_t outputLength, double sourceSampleRate) const
{
    const double sourceRate = sourceSampleRate > 0.0 ? sourceSampleRate : sampleRate;
    std::vector<PassLabel> result;
    for (size_t i = 0; i < passStarts.size(); ++i)
    {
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
        label.closestHidden = label.closest.arrivalClockSeconds < label.start.lateBranchAloneFromClockSeconds;
        const auto end = i + 1 < passStarts.size() ? passStarts[i + 1].sample : outputLength;
        label.heard = label.arrivalSample >= label.start.sample && label.arrivalSample < end && ! label.closestHidden;
        result.push_back (label);
    }
    return result;
}
} // namespace movanta::render
