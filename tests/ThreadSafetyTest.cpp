// Runs the three kinds of thread a host uses against one instance at once, for a few seconds:
// processBlock on an audio thread, the editor's timer and control callbacks on the message thread,
// and state save/restore on a third. Nothing may crash or turn non-finite; built with
// ThreadSanitizer (MOVANTA_SANITIZER=thread) it must report no data race.
#include "EditorTestFixture.h"

#include <gtest/gtest.h>

#include <atomic>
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
        }
    });

    std::thread state ([&] {
        for (int i = 0; running; ++i)
        {
            const auto& block = i % 2 == 0 ? loopState : signalState;
            processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    // The message thread: timer ticks, clicks, selections and knob moves, as a user and the
    // editor's own timer would make them.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (3);
    for (int tick = 0; std::chrono::steady_clock::now() < end; ++tick)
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
                editor.micTypeBox.setSelectedItemIndex (tick % 12, juce::sendNotificationSync);
                break;
            case 5:
                editor.directionBox.setSelectedItemIndex (tick % 2, juce::sendNotificationSync);
                break;
            case 6:
                editor.sourceSpeedSlider.setValue ((tick % 100) / 100.0);
                break;
            default:
                editor.signalButton.onClick();
                break;
        }
        editor.unitsBox.setSelectedItemIndex (tick % 2, juce::sendNotificationSync);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    running = false;
    audio.join();
    state.join();
    EXPECT_TRUE (outputFinite);
}
