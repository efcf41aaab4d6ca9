#pragma once

#include <vector>

// The plug-in's readouts, one record per processed block, and the moments of the pass found in them
// as the blocks go by: nothing is kept per block, so a render of any length needs the same memory.
namespace movanta::render
{
struct BlockReadouts
{
    double lastSampleSeconds = 0.0; // output time of the block's last sample
    double blockSeconds = 0.0;      // the block's length
    float motionTime = 0.0f;        // s, the pass clock at the last sample
    float timeToPeak = 0.0f;        // s
    float speedMph = 0.0f;
    float gainChangeDb = 0.0f;
    float pitchSemitones = 0.0f;
    float positionFt = 0.0f;
    float inputPeak = 0.0f; // linear
    float outputPeakL = 0.0f;
    float outputPeakR = 0.0f;
    float outputPeakLoudest = 0.0f;  // the loudest of all output channels
    float sourceAngleDegrees = 0.0f; // 0 ahead, positive to the right
    int motionState = 0;
};

struct PassTiming
{
    double passStartSeconds = -1.0; // output time at which the pass clock read 0; < 0 when none ran
    bool passStarted = false;
    std::vector<double> closestApproachSeconds; // output times at which the source passes the closest point
    // Signal passes that started and re-armed within one block: the readouts at the block's end
    // show no pass, but the block carries its sound.
    int passesWithinOneBlock = 0;
};

// True when the source passes the closest point during `block`, given the block before it (a
// default record before the first block).
bool passesClosestPoint (const BlockReadouts& previous, const BlockReadouts& block);

// The pass clock runs in step with the output while a pass runs, so the block in which it crosses
// the time to peak gives the moment of closest approach to the sample; Loop mode crosses it once a
// period. A Timecode pass that starts beyond its closest approach never crosses it.
class PassTracker
{
public:
    void add (const BlockReadouts& block);

    const PassTiming& timing() const { return passTiming; }

    // True when the source passed the closest point during the block added last.
    bool passedClosestPointInLastBlock() const { return crossedInLast; }

    const BlockReadouts& lastBlock() const { return previous; }

    // Largest output peak so far, linear.
    float outputPeak() const { return peak; }

private:
    PassTiming passTiming;
    BlockReadouts previous; // a default record before the first block
    bool crossedInLast = false;
    float peak = 0.0f;
};
} // namespace movanta::render
