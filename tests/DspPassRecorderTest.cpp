// Checks the pass recorder that the engine publishes into for the renderer's labels and tracks:
// track points fall on the samples of the track rate whatever the block sizes (also for a rate that
// does not divide the sample rate, which must not drift), points where no pass ran are filled in as
// idle ones, and pass starts carry their sample in the whole output, not in their block. A track that
// drifts or skips rows puts every later label in a data set at the wrong time.
#include "dsp/PassRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using movanta::dsp::Emission;
using movanta::dsp::MotionConstants;
using movanta::dsp::PassRecorder;
using movanta::dsp::TrackPoint;

namespace
{
// Drives the recorder as the engine and the renderer do: blocks of the given sizes, the engine
// giving a point wherever one is due while a pass runs (from `passFrom` on).
std::vector<TrackPoint> recordedTrack (double sampleRate, double trackRate, const std::vector<int>& blockSizes,
                                       std::int64_t passFrom)
{
    PassRecorder recorder (4096, sampleRate, trackRate);
    std::vector<TrackPoint> track;
    std::int64_t blockStart = 0;
    for (const int size : blockSizes)
    {
        for (int i = 0; i < size; ++i)
            if (blockStart + i >= passFrom && recorder.trackPointDue (i))
                recorder.addTrackPoint (i, MotionConstants {}, 0.0, Emission {}, 0.0, 0.0);
        recorder.finishBlock (size);
        track.insert (track.end(), recorder.trackPoints().begin(), recorder.trackPoints().end());
        recorder.nextBlock();
        blockStart += size;
    }
    return track;
}
} // namespace

TEST (DspPassRecorder, TrackPointsFallOnTheTrackRateWithIdleOnesWhereNoPassRan)
{
    struct Case
    {
        double sampleRate;
        double trackRate;
        std::vector<int> blocks;
    };
    const Case cases[] = {
        { 16000.0, 100.0, { 512, 512, 512, 512, 512, 512, 512, 512 } },
        { 44100.0, 300.0, { 1, 4096, 17, 333, 4096, 4096, 100 } }, // 147 samples a point
        { 48000.0, 7.0, std::vector<int> (60, 4096) },             // 6857.14...: rounding must not drift
        { 8000.0, 1000.0, { 3, 5, 7, 11, 13, 4000 } },             // a point every 8 samples
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.trackRate);
        std::int64_t length = 0;
        for (const int size : c.blocks)
            length += size;
        const std::int64_t passFrom = length / 3;
        const auto track = recordedTrack (c.sampleRate, c.trackRate, c.blocks, passFrom);

        const auto expectedPoints = static_cast<size_t> (std::ceil ((length - 0.5) * c.trackRate / c.sampleRate));
        ASSERT_EQ (track.size(), expectedPoints);
        for (size_t k = 0; k < track.size(); ++k)
        {
            EXPECT_EQ (track[k].sample, std::llround (static_cast<double> (k) * c.sampleRate / c.trackRate));
            EXPECT_EQ (track[k].passRunning, track[k].sample >= passFrom) << k;
        }
    }
}

TEST (DspPassRecorder, PassStartsCarryTheirSampleInTheWholeOutput)
{
    PassRecorder recorder (512, 48000.0, 0.0);
    MotionConstants motion;
    motion.timeToPeak = 2.0;
    std::vector<std::int64_t> starts;
    for (int block = 0; block < 4; ++block)
    {
        if (block == 1 || block == 3)
            recorder.passStarted (100, 0.5, motion, block == 3);
        EXPECT_FALSE (recorder.trackPointDue (0)); // no track asked for
        recorder.finishBlock (512);
        for (const auto& start : recorder.passStarts())
            starts.push_back (start.sample);
        EXPECT_TRUE (recorder.trackPoints().empty());
        recorder.nextBlock();
    }
    EXPECT_EQ (starts, (std::vector<std::int64_t> { 612, 1636 }));
}
