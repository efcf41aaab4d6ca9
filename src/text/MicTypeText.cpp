/*
 * Names the microphone list entries. It asks the dsp layer which format an entry has and which
 * format it renders on the given bus, then joins the short format names into one text.
 */
#include "text/MicTypeText.h"

namespace movanta::text
{
std::string outputFormatName (dsp::OutputFormat format)
{
    using dsp::OutputFormat;
    switch (format)
    {
        case OutputFormat::surround51:
            return "5.1";
        case OutputFormat::surround71:
            return "7.1";
        case OutputFormat::ambisonic1:
            return "FOA";
        case OutputFormat::ambisonic2:
            return "SOA";
        case OutputFormat::ambisonic3:
            return "TOA";
        case OutputFormat::stereo:
            // Stereo breaks out of the switch, and so does any value that is not one of the listed
            // enumerators; both end at "Stereo".
            break;
    }
    return "Stereo";
}

std::string micTypeText (int micType, dsp::OutputFormat busFormat)
{
    static const char* const stereoEntries[] = { "Omni",     "Cardioid",      "Figure-8",        "Stereo (XY)",
                                                 "Mid-Side", "Stereo (ORTF)", "Stereo (AB 1 ft)" };
    // Index 12 is checked before the format lookup, so its name never depends on the bus.
    if (micType == 12)
        return "Binaural (headphones)";
    const auto own = dsp::entryFormat (micType);
    if (own == dsp::OutputFormat::stereo)
        return micType >= 0 && micType < 7 ? stereoEntries[micType] : "";

    const auto name = outputFormatName (own);
    const auto rendered = dsp::renderedFormat (micType, busFormat);
    // A stereo rendering is named as the ORTF fallback before any check of whether the rendered
    // format matches the entry's own.
    if (rendered == dsp::OutputFormat::stereo)
        return name + " (ORTF fallback)";
    return rendered == own ? name : name + " (as " + outputFormatName (rendered) + ")";
}
} // namespace movanta::text
