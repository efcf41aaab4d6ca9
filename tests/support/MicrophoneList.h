#pragma once

// The microphone list as a user sees it on a stereo bus, in the order of the saved setting's index
// (0 to 12): the window's selector, the host's text and the command line's summary name the entries
// so. The list is the contract with saved sessions (an index stored in a session must keep its
// meaning), so the tests that state it hold this one copy of it.
namespace movanta::test
{
inline constexpr const char* microphoneListOnAStereoBus[] = {
    "Omni",
    "Cardioid",
    "Figure-8",
    "Stereo (XY)",
    "Mid-Side",
    "Stereo (ORTF)",
    "Stereo (AB 1 ft)",
    "5.1 (ORTF fallback)",
    "7.1 (ORTF fallback)",
    "FOA (ORTF fallback)",
    "SOA (ORTF fallback)",
    "TOA (ORTF fallback)",
    "Binaural (headphones)",
};
} // namespace movanta::test
