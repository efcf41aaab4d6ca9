// Runs the three kinds of thread a host uses against one instance at once: processBlock on an audio
// thread, the editor's timer and control callbacks on the message thread, and state save/restore on
// a third. Nothing may crash or turn non-finite; built with ThreadSanitizer
// (MOVANTA_SANITIZER=thread) it must report no data race. The threads overlap for a counted amount
// of work, not for a time: every thread goes on until each has done its share (blocks processed,
// states restored, ticks and clicks made, knob moves that reached the parameter), however fast or
// slow the machine or the sanitizer.
#include "EditorTestFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <thread>

using namespace movanta::test;

TEST (ThreadSafety, AudioEditorAndStateThreadsTogether)
{
    OpenEditor open;
    auto& processor = open.processor;
    auto& editor = *open;
    processor.prepareToPlay (48000.0, 256);

    juce::MemoryBlock loopState, signalState;
    processor.guiTimeMode = 1;
    processor.getStateInformation (loopState);
    processor.guiTimeMode = 0;
    processor.getStateInformation (signalState);

    std::atomic<bool> running { true };
    std::atomic<bool> outputFinite { true };
    std::atomic<long> audioBlocks { 0 }, stateRoundTrips { 0 };
    constexpr long blocksWanted = 4000, roundTripsWanted = 400, ticksWanted = 2000, knobMovesWanted = 100;

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int block = 0; running; ++block)
        {
            for (int i = 0; i < 256; ++i)
            {
                const float s = 0.4f * std::sin (0.03f * static_cast<float> (block * 256 + i));
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, s);
            }
            processor.processBlock (buffer, midi);
            for (int i = 0; i < 256; ++i)
                if (! std::isfinite (buffer.getSample (0, i)) || ! std::isfinite (buffer.getSample (1, i)))
                    outputFinite = false;
            ++audioBlocks;
        }
    });

    std::thread state ([&] {
        for (int i = 0; running; ++i)
        {
            const auto& block = i % 2 == 0 ? loopState : signalState;
            processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            ++stateRoundTrips;
        }
    });

    // The message thread: timer ticks, clicks, selections and knob moves, as a user and the
    // editor's own timer would make them. A knob move counts once the parameter holds its value
    // (a state restored at the same moment may overwrite it first). Only a hang stops the loop
    // before every share is done: a hundred times the ticks wanted.
    long knobMovesReached = 0;
    long tick = 0;
    const auto sharesDone = [&] {
        return tick >= ticksWanted && audioBlocks >= blocksWanted && stateRoundTrips >= roundTripsWanted
               && knobMovesReached >= knobMovesWanted;
    };
    for (; ! sharesDone() && tick < 100 * ticksWanted; ++tick)
    {
        editor.timerCallback();
        switch (tick % 8)
        {
            case 0:
                editor.loopButton.onClick();
                break;
            case 1:
                editor.nowButton.onClick();
                break;
            case 2:
                editor.resetButton.onClick();
                break;
            case 3:
                editor.ttpUnitButton.onClick();
                break;
            case 4:
                editor.micTypeBox.setSelectedItemIndex (static_cast<int> (tick % 12), juce::sendNotificationSync);
                break;
            case 5:
                editor.directionBox.setSelectedItemIndex (static_cast<int> (tick % 2), juce::sendNotificationSync);
                break;
            case 6:
            {
                const float value = static_cast<float> (tick % 100) / 100.0f;
                editor.sourceSpeedSlider.setValue (value, juce::sendNotificationSync);
                knobMovesReached += processor.sourceSpeedParam->load() == value ? 1 : 0;
                break;
            }
            default:
                editor.signalButton.onClick();
                break;
        }
        editor.unitsBox.setSelectedItemIndex (static_cast<int> (tick % 2), juce::sendNotificationSync);
    }

    running = false;
    audio.join();
    state.join();
    EXPECT_TRUE (outputFinite);
    EXPECT_GE (audioBlocks, blocksWanted);
    EXPECT_GE (stateRoundTrips, roundTripsWanted);
    EXPECT_GE (knobMovesReached, knobMovesWanted);
    std::cout << "[ measured ] " << audioBlocks << " blocks, " << stateRoundTrips << " state round trips, " << tick
              << " ticks, " << knobMovesReached << " knob moves reached the parameter\n";
}
