#pragma once

// A VST3 host's own process call on a hosted plug-in, for what the framework's VST3 hosting does not
// pass on: the parameter changes a plug-in reports from its process call (its output parameter
// changes, the way a VST3 plug-in tells its host of a change while blocks run). The framework's
// hosting hands those to the plug-in's own edit controller and never to the host's listeners, so a
// test that asks what a host hears while blocks run reads them here, as a host does. The host's
// switches and automation go in the same way, as input parameter changes at the block's start.
#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <deque>
#include <utility>
#include <vector>

namespace movanta::test
{
// The changes of one parameter in one block, as the host gives them or the plug-in reports them.
// It lives on the caller's stack for one call, so it counts no references.
class Vst3ValueQueue final : public Steinberg::Vst::IParamValueQueue
{
public:
    explicit Vst3ValueQueue (Steinberg::Vst::ParamID parameterId) : id (parameterId) {}

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return static_cast<Steinberg::int32> (points.size()); }

    Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                            Steinberg::Vst::ParamValue& value) override
    {
        if (index < 0 || index >= getPointCount())
            return Steinberg::kInvalidArgument;
        std::tie (sampleOffset, value) = points[static_cast<size_t> (index)];
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                            Steinberg::int32& index) override
    {
        index = getPointCount();
        points.emplace_back (sampleOffset, value);
        return Steinberg::kResultOk;
    }

private:
    Steinberg::Vst::ParamID id;
    std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> points;
};

class Vst3ChangeList final : public Steinberg::Vst::IParameterChanges
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::int32 PLUGIN_API getParameterCount() override { return static_cast<Steinberg::int32> (queues.size()); }

    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? &queues[static_cast<size_t> (index)] : nullptr;
    }

    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id,
                                                                   Steinberg::int32& index) override
    {
        for (index = 0; index < getParameterCount(); ++index)
            if (queues[static_cast<size_t> (index)].getParameterId() == id)
                return &queues[static_cast<size_t> (index)];
        return &queues.emplace_back (id); // a deque keeps the queues already handed out in place
    }

    // Every value in the list: for a plug-in's report, every change the host hears of.
    int pointCount()
    {
        int points = 0;
        for (auto& queue : queues)
            points += queue.getPointCount();
        return points;
    }

private:
    std::deque<Vst3ValueQueue> queues;
};

// The hosted parameter's VST3 ID, which a host's parameter changes name it by.
inline Steinberg::Vst::ParamID vst3ParameterId (juce::AudioProcessorParameter& parameter)
{
    const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter);
    jassert (hosted != nullptr);
    return static_cast<Steinberg::Vst::ParamID> (hosted->getParameterID().getLargeIntValue());
}

// Processes `buffer` in place (as the framework's hosting does) through the plug-in's own process
// call, with the host's changes `in`; the plug-in's reports are added to `out`. The plug-in must have
// been prepared (prepareToPlay), which sets it up, activates it and starts its processing. False if
// the plug-in is no VST3 or its process call fails.
inline bool processVst3Block (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer, Vst3ChangeList& in,
                              Vst3ChangeList& out)
{
    struct ComponentFinder final : juce::ExtensionsVisitor
    {
        Steinberg::Vst::IComponent* component = nullptr;
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
    } finder;
    plugin.getExtensions (finder);
    if (finder.component == nullptr)
        return false;

    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    if (finder.component->queryInterface (Steinberg::Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor))
            != Steinberg::kResultOk
        || processor == nullptr)
        return false;

    Steinberg::Vst::AudioBusBuffers bus {};
    bus.numChannels = buffer.getNumChannels();
    bus.channelBuffers32 = const_cast<float**> (buffer.getArrayOfWritePointers());
    Steinberg::Vst::ProcessData data {};
    data.processMode = Steinberg::Vst::kRealtime;
    data.symbolicSampleSize = Steinberg::Vst::kSample32;
    data.numSamples = buffer.getNumSamples();
    data.numInputs = 1;
    data.inputs = &bus;
    data.numOutputs = 1;
    data.outputs = &bus;
    data.inputParameterChanges = &in;
    data.outputParameterChanges = &out;
    const auto result = processor->process (data);
    processor->release();
    return result == Steinberg::kResultOk;
}
} // namespace movanta::test
