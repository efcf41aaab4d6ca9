#pragma once

#include "dsp/HrirSet.h"

#include <stdexcept>
#include <string>

namespace movanta::sofa
{
// A SOFA file that cannot serve as a head: the message says why, naming the file.
struct SofaError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The horizontal plane of a SimpleFreeFieldHRIR SOFA file (AES69): every measurement at elevation 0
// (within half a degree), one per azimuth (the farthest where a direction was measured at several
// distances), as the microphone stage's angles. The plane must go round the head: at least four
// directions, none more than 90 degrees from the next.
dsp::HorizontalHrirs readHorizontalPlane (const std::string& path);
} // namespace movanta::sofa
