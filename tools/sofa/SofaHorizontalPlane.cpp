#include "SofaHorizontalPlane.h"

#include <mysofa.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

namespace movanta::sofa
{
namespace
{
struct HrtfDeleter
{
    void operator() (MYSOFA_HRTF* hrtf) const { mysofa_free (hrtf); }
};

std::string attribute (MYSOFA_ATTRIBUTE* attributes, const char* name)
{
    const char* value = mysofa_getAttribute (attributes, const_cast<char*> (name));
    return value != nullptr ? value : "";
}
constexpr double minimumRate = 8000.0;
constexpr double maximumRate = 384000.0;

// A response that is not a number would make every sample the head renders one; an ear whose
// responses are all silent would turn into a flat response and sound like no head at all.
void refuseUnusableResponses (const std::string& path, const std::vector<float>& responses, const char* ear)
{
    if (! std::all_of (responses.begin(), responses.end(), [] (float value) { return std::isfinite (value); }))
        throw SofaError (path + " has a " + ear + "-ear response value that is not a finite number (NaN or infinity)");
    if (std::all_of (responses.begin(), responses.end(), [] (float value) { return value == 0.0f; }))
        throw SofaError (path + " has only silent " + ear + "-ear responses in the horizontal plane");
}
} // namespace

dsp::HorizontalHrirs readHorizontalPlane (const std::string& path)
{
    int error = MYSOFA_OK;
    std::unique_ptr<MYSOFA_HRTF, HrtfDeleter> hrtf (mysofa_load (path.c_str(), &error));
    if (hrtf == nullptr || error != MYSOFA_OK)
        throw SofaError (path + " is not a SOFA file (libmysofa could not read it, error " + std::to_string (error)
                         + ")");

    const auto convention = attribute (hrtf->attributes, "SOFAConventions");
    if (convention != "SimpleFreeFieldHRIR")
        throw SofaError (path + " holds "
                         + (convention.empty() ? std::string ("no SOFA convention") : "'" + convention + "'")
                         + ", not head-related impulse responses (SimpleFreeFieldHRIR)");
    if (hrtf->R != 2)
        throw SofaError (path + " has " + std::to_string (hrtf->R) + " receivers, not two ears");
    if (const int check = mysofa_check (hrtf.get()); check != MYSOFA_OK)
        throw SofaError (path + " is not a valid SimpleFreeFieldHRIR file (libmysofa's check failed, error "
                         + std::to_string (check) + ")");
    if (hrtf->DataSamplingRate.elements < 1 || ! (hrtf->DataSamplingRate.values[0] > 0.0f))
        throw SofaError (path + " gives no sample rate");
    // The product's own range of rates: a rate outside it is a mistake in the file, and a huge one
    // would make the filters' preparation take minutes and gigabytes.
    const double rate = hrtf->DataSamplingRate.values[0];
    if (! (rate >= minimumRate && rate <= maximumRate))
        throw SofaError (path + " gives a sample rate of " + std::to_string (rate)
                         + " Hz, outside the 8 to 384 kHz this product works at");
    // A delay stated apart from the responses (responses aligned at their start) carries the
    // interaural time difference, which the responses themselves would then lack.
    for (unsigned i = 0; i + 1 < hrtf->DataDelay.elements; i += 2)
        if (hrtf->DataDelay.values[i] != hrtf->DataDelay.values[i + 1])
            throw SofaError (path
                             + " states the ears' delays apart from the responses (Data.Delay differs between "
                               "the ears); only files whose responses hold their own timing can be used");

    mysofa_tospherical (hrtf.get());
    const unsigned length = hrtf->N;

    // Azimuth in hundredths of a degree (the microphone stage's sense) -> the measurement to use.
    std::map<long, unsigned> plane;
    for (unsigned m = 0; m < hrtf->M; ++m)
    {
        const float* position = hrtf->SourcePosition.values + 3 * m;
        if (std::abs (position[1]) > 0.5f)
            continue;
        double angle = -static_cast<double> (position[0]);
        angle -= 360.0 * std::floor ((angle + 180.0) / 360.0);
        if (angle <= -180.0)
            angle += 360.0;
        const long key = std::lround (angle * 100.0);
        const auto found = plane.find (key);
        if (found == plane.end() || hrtf->SourcePosition.values[3 * found->second + 2] < position[2])
            plane[key] = m;
    }

    dsp::HorizontalHrirs set;
    set.sampleRate = hrtf->DataSamplingRate.values[0];
    set.length = static_cast<int> (length);
    for (const auto& [key, measurement] : plane)
    {
        set.azimuthDegrees.push_back (static_cast<double> (key) / 100.0);
        const float* left = hrtf->DataIR.values + static_cast<size_t> (measurement) * 2 * length;
        set.left.insert (set.left.end(), left, left + length);
        set.right.insert (set.right.end(), left + length, left + 2 * length);
    }

    refuseUnusableResponses (path, set.left, "left");
    refuseUnusableResponses (path, set.right, "right");

    double widestGap = 0.0;
    for (size_t d = 0; d < set.azimuthDegrees.size(); ++d)
    {
        const double next = d + 1 < set.azimuthDegrees.size() ? set.azimuthDegrees[d + 1]
                                                              : set.azimuthDegrees.front() + 360.0;
        widestGap = std::max (widestGap, next - set.azimuthDegrees[d]);
    }
    if (set.azimuthDegrees.size() < 4 || widestGap > 90.0)
        throw SofaError (path + " has no horizontal plane round the head: " + std::to_string (set.azimuthDegrees.size())
                         + " directions at elevation 0"
                         + (set.azimuthDegrees.empty()
                                ? std::string()
                                : ", up to " + std::to_string (std::lround (widestGap)) + " degrees apart")
                         + " (at least 4, no more than 90 degrees apart, are needed)");
    return set;
}
} // namespace movanta::sofa
