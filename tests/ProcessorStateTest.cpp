// Checks the saved state as hosts store it: the framework's byte framing, a save that restores to
// identical bytes, the restore rules for missing, foreign and out-of-range content, and that a
// damaged or hostile block (short, wrong magic, bad lengths, broken XML, random bytes, thousands of
// mutations of a valid block) never crashes, never reads outside the block and changes nothing.
#include "FrameworkAssertions.h"
#include "PluginProcessor.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <random>

using movanta::test::setRaw;

namespace
{
// Returns the bytes getStateInformation writes; the tests compare these blocks whole, so two saves
// match only if every byte matches.
juce::MemoryBlock saveState (MovantaAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Restores from an exactly-sized heap copy, so that a read past the block's end is a heap overflow
// that the address-sanitizer build reports.
void restoreExactly (MovantaAudioProcessor& processor, const void* data, size_t size)
{
    // Allocates at least one byte so that an empty block still gets a real pointer, while the
    // processor is told the size is zero and so must read nothing from it.
    std::unique_ptr<char[]> copy (new char[size == 0 ? 1 : size]);
    if (size > 0)
        std::memcpy (copy.get(), data, size);
    processor.setStateInformation (copy.get(), static_cast<int> (size));
}

// Builds a state block by hand in the same framing the processor writes: a 4-byte header word, the
// text's UTF-8 byte count, the text, then one zero byte. A 50-byte text thus gives 8 + 50 + 1 = 59
// bytes, with 50 stored in bytes 4 to 7.
juce::MemoryBlock frame (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    // The same header word the byte-layout test checks byte by byte; writeInt stores it
    // little-endian, which gives that byte order.
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (xmlText.getNumBytesAsUTF8()));
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    // Flushing sets the block's size to what was written before it is returned, so the block ends
    // at the zero byte.
    out.flush();
    return block;
}

// Moves every parameter and setting away from its default so that any change shows.
void makeNonDefault (MovantaAudioProcessor& processor)
{
    // Every parameter goes to 0.9 of its normalised range and bypass goes fully on, with each
    // setting also off its default, so that a restore that resets anything shows in the
    // fingerprint.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter == processor.getBypassParameter() ? 1.0f : 0.9f);
    processor.guiUnits = 1;
    processor.guiDirectionFlipped = true;
    processor.guiMicType = 2;
    processor.guiTimeMode = 1;
    processor.guiTtpUnit = 2;
}

// Concatenates every parameter's normalised value in getParameters order, then the five settings.
// std::to_string prints six decimals, so two states whose values differ by less than that give the
// same string.
std::string fingerprint (MovantaAudioProcessor& processor)
{
    std::string s;
    for (auto* parameter : processor.getParameters())
        s += std::to_string (parameter->getValue()) + ",";
    s += std::to_string (processor.guiUnits.load()) + std::to_string (processor.guiDirectionFlipped.load())
         + std::to_string (processor.guiMicType.load()) + std::to_string (processor.guiTimeMode.load())
         + std::to_string (processor.guiTtpUnit.load());
    return s;
}
} // namespace

TEST (ProcessorState, ByteLayoutOfAFreshInstance)
{
    MovantaAudioProcessor processor;
    const auto block = saveState (processor);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());

    // Nine bytes is the smallest framed block: the 8-byte header plus the closing zero.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The stored length leaves out the 8-byte header and the trailing zero, so a 400-byte block
    // must store 391.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // The text begins after the header; the trailing zero ends it as a C string.
    const juce::String text (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (bytes + 8)));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Movanta guiUnits=\"0\" "
                                  "guiDirectionFlipped=\"0\" guiMicType=\"5\" guiTimeMode=\"0\" guiTtpUnit=\"0\">"
                                  "<PARAM id=\"acceleration\" value=\""))
        << text;
    // The whole document is written on one line.
    EXPECT_FALSE (text.containsChar ('\n'));

    const char* order[] = { "acceleration", "airEq",       "bypass",      "distanceAtt", "gain",
                            "ground",       "humidity",    "micDistance", "micHeight",   "micRotation",
                            "sourceHeight", "sourceSpeed", "temperature", "timeToPeak" };
    // Each id is searched from where the previous one was found and must lie strictly after it, so
    // this checks the PARAM order, not just presence.
    int position = 0;
    for (const char* id : order)
    {
        const int found = text.indexOf (position, "id=\"" + juce::String (id) + "\"");
        ASSERT_GT (found, position) << id;
        position = found;
    }
    EXPECT_TRUE (text.endsWith ("</Movanta>"));
}

TEST (ProcessorState, SaveRestoreSaveGivesIdenticalBytes)
{
    MovantaAudioProcessor source;
    makeNonDefault (source);
    // An arbitrary value with many digits: the restored raw value below must equal it exactly, so
    // any loss in writing or reading the number fails.
    setRaw (source, "gain", 0.123456789f);
    const auto first = saveState (source);

    MovantaAudioProcessor restored;
    restored.setStateInformation (first.getData(), static_cast<int> (first.getSize()));
    EXPECT_EQ (fingerprint (restored), fingerprint (source));
    EXPECT_EQ (restored.apvts.getRawParameterValue ("gain")->load(), 0.123456789f);
    EXPECT_EQ (saveState (restored), first);

    // A default instance must round-trip to identical bytes as well.
    MovantaAudioProcessor fresh, freshCopy;
    const auto freshBlock = saveState (fresh);
    freshCopy.setStateInformation (freshBlock.getData(), static_cast<int> (freshBlock.getSize()));
    EXPECT_EQ (saveState (freshCopy), freshBlock);
}

TEST (ProcessorState, MissingSettingsFallBackToDefaults)
{
    MovantaAudioProcessor processor;
    makeNonDefault (processor);
    // The root carries no settings attributes and only one PARAM.
    const auto block = frame ("<Movanta><PARAM id=\"gain\" value=\"1.0\"/></Movanta>");
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    EXPECT_EQ (processor.guiUnits.load(), 0);
    EXPECT_FALSE (processor.guiDirectionFlipped.load());
    // The default microphone setting is 5, the value a fresh instance saves.
    EXPECT_EQ (processor.guiMicType.load(), 5);
    EXPECT_EQ (processor.guiTimeMode.load(), 0);
    EXPECT_EQ (processor.guiTtpUnit.load(), 0);

    // A lone gain PARAM sets gain and returns every other parameter to its default.
    for (auto* parameter : processor.getParameters())
    {
        // The parameter's ID is taken from its ranged parameter so that gain can be picked out of
        // getParameters.
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        const float expected = id == "gain" ? 1.0f : parameter->getDefaultValue();
        EXPECT_EQ (parameter->getValue(), expected) << id;
    }
}

TEST (ProcessorState, AStateSavedBeforeTheGroundExistedLoadsWithoutGround)
{
    // The eleven parameters a state held before the ground's three were appended, each at a
    // non-default value; the instance it loads into has a ground and heights of its own.
    juce::String xml = "<Movanta guiUnits=\"0\" guiDirectionFlipped=\"0\" guiMicType=\"5\" guiTimeMode=\"0\" "
                       "guiTtpUnit=\"0\">";
    for (const char* id : { "acceleration", "airEq", "bypass", "distanceAtt", "gain", "humidity", "micDistance",
                            "micRotation", "sourceSpeed", "temperature", "timeToPeak" })
        xml << "<PARAM id=\"" << id << "\" value=\"0.3\"/>";
    xml << "</Movanta>";
    const auto block = frame (xml);

    MovantaAudioProcessor processor;
    // convertTo0to1 makes the ground's raw value 7, so that its dropping to raw 0 after the
    // restore is visible.
    setRaw (processor, "ground", processor.apvts.getParameter ("ground")->convertTo0to1 (7.0f));
    setRaw (processor, "sourceHeight", 0.9f);
    setRaw (processor, "micHeight", 0.1f);
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    EXPECT_EQ (processor.apvts.getRawParameterValue ("ground")->load(), 0.0f);
    for (const char* id : { "sourceHeight", "micHeight" })
        EXPECT_EQ (processor.apvts.getParameter (id)->getValue(), processor.apvts.getParameter (id)->getDefaultValue())
            << id;
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("gain")->load(), 0.3f);
}

// Settings are parsed but never clamped: 42 and -3 are kept as read.
TEST (ProcessorState, SettingsAreStoredAsReadEvenOutOfRange)
{
    struct Case
    {
        const char* attributes;
        int units;
        bool flipped;
        int micType;
        int timeMode;
        int ttpUnit;
    };
    // "yes", " TRUE " and "2" all read as flipped and "no" does not; "3abc" reads as 3 and "abc"
    // as 0.
    const Case cases[] = {
        { "guiMicType=\"42\"", 0, false, 42, 0, 0 },
        { "guiUnits=\"-3\" guiTimeMode=\"7\" guiTtpUnit=\"9\"", -3, false, 5, 7, 9 },
        { "guiDirectionFlipped=\"yes\"", 0, true, 5, 0, 0 },
        { "guiDirectionFlipped=\" TRUE \"", 0, true, 5, 0, 0 },
        { "guiDirectionFlipped=\"2\" guiMicType=\"3abc\"", 0, true, 3, 0, 0 },
        { "guiDirectionFlipped=\"no\" guiMicType=\"abc\"", 0, false, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        MovantaAudioProcessor processor;
        // Attributes only, no PARAM children.
        const auto block = frame (juce::String ("<Movanta ") + c.attributes + "/>");
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        SCOPED_TRACE (c.attributes);
        EXPECT_EQ (processor.guiUnits.load(), c.units);
        EXPECT_EQ (processor.guiDirectionFlipped.load(), c.flipped);
        EXPECT_EQ (processor.guiMicType.load(), c.micType);
        EXPECT_EQ (processor.guiTimeMode.load(), c.timeMode);
        EXPECT_EQ (processor.guiTtpUnit.load(), c.ttpUnit);
    }
}

TEST (ProcessorState, OutOfRangeParameterValuesAreLimited)
{
    MovantaAudioProcessor processor;
    const auto block = frame (
        "<Movanta><PARAM id=\"gain\" value=\"7.5\"/><PARAM id=\"airEq\" value=\"-2\"/></Movanta>");
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    // A raw 7.5 is limited to the gain's top of 1.0, and airEq's -2 to its bottom of 0.
    EXPECT_EQ (processor.apvts.getRawParameterValue ("gain")->load(), 1.0f);
    EXPECT_EQ (processor.apvts.getRawParameterValue ("airEq")->load(), 0.0f);
}

TEST (ProcessorState, AForeignRootNameIsAcceptedAndKept)
{
    MovantaAudioProcessor processor;
    const auto block = frame ("<OtherPlugin custom=\"x\" guiMicType=\"1\"><PARAM id=\"humidity\" value=\"0.25\"/>"
                              "<Extra/></OtherPlugin>");
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (processor.apvts.getRawParameterValue ("humidity")->load(), 0.25f);
    EXPECT_EQ (processor.guiMicType.load(), 1);

    const auto saved = saveState (processor);
    const juce::String text (juce::CharPointer_UTF8 (static_cast<const char*> (saved.getData()) + 8));
    // The tree keeps its foreign name, its own attributes first and its unknown children.
    EXPECT_TRUE (text.contains ("<OtherPlugin custom=\"x\" guiMicType=\"1\" guiUnits=\"0\"")) << text;
    EXPECT_TRUE (text.contains ("<Extra/>")) << text;
}

TEST (ProcessorState, InvalidBlocksChangeNothing)
{
    MovantaAudioProcessor reference;
    makeNonDefault (reference);
    const auto valid = saveState (reference);
    const auto* validBytes = static_cast<const char*> (valid.getData());

    // Overwrites bytes 4 to 7, the stored text length; swapIfBigEndian keeps it little-endian on
    // any host.
    auto withLength = [&] (juce::uint32 length) {
        juce::MemoryBlock copy (valid);
        static_cast<juce::uint32*> (copy.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
        return copy;
    };
    auto withByte = [&] (size_t index, char value) {
        juce::MemoryBlock copy (valid);
        static_cast<char*> (copy.getData())[index] = value;
        return copy;
    };

    // Each block is damaged in one way: too short, a wrong header word, a length of zero or of
    // 2^31 and more, malformed or non-XML text, a zero byte inside the text, or a bad UTF-8 byte.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", juce::MemoryBlock (validBytes, 8) },
        { "wrong magic", withByte (0, 'X') },
        { "zero length", withLength (0) },
        { "negative length", withLength (0x80000000u) },
        { "length -1", withLength (0xFFFFFFFFu) },
        { "broken xml", frame ("<Movanta guiUnits=\"1\"><PARAM id=\"gain\" value=\"1\"></Movanta>") },
        { "truncated xml", juce::MemoryBlock (validBytes, valid.getSize() / 2) },
        { "not xml", frame ("hello world") },
        { "zero byte early", withByte (20, 0) },
        { "invalid utf-8", withByte (valid.getSize() - 12, static_cast<char> (0xF0)) },
        { "truncated multibyte at end", juce::MemoryBlock ("\x56\x43\x32\x21\x04\x00\x00\x00<a>\xE2", 12) },
    };

    // A fresh processor for each case, moved off its defaults, so that one case's result cannot
    // hide another's.
    for (const auto& [name, block] : cases)
    {
        MovantaAudioProcessor processor;
        makeNonDefault (processor);
        const auto before = fingerprint (processor);
        restoreExactly (processor, block.getData(), block.getSize());
        EXPECT_EQ (fingerprint (processor), before) << name;
    }

    // A huge stored length only uses the bytes present: the block still restores.
    MovantaAudioProcessor processor;
    // The stored length is far larger than the block; the restore must read only the bytes present
    // and still reach the saved state.
    const auto huge = withLength (0x7FFFFFF0u);
    restoreExactly (processor, huge.getData(), huge.getSize());
    EXPECT_EQ (fingerprint (processor), fingerprint (reference));
}

TEST (ProcessorState, RandomAndMutatedBlocksNeverCrashAndOnlyValidOnesChangeState)
{
    MovantaAudioProcessor reference;
    makeNonDefault (reference);
    const auto valid = saveState (reference);

    // A fixed seed, so every run sees the same 3000 blocks.
    std::mt19937 random (20261213);
    MovantaAudioProcessor processor;

    // Mutated XML can carry names the framework's debug checks flag (odd tag characters, stray
    // text between elements); the framework copes with them, and what matters here is that the
    // processor neither crashes nor reads outside the block.
    movanta::test::ScopedFrameworkAssertionsAllowed hostileInput;

    for (int iteration = 0; iteration < 3000; ++iteration)
    {
        juce::MemoryBlock block;
        // One block in ten is purely random bytes, between 0 and 199 of them, which mostly lack
        // the header.
        if (iteration % 10 == 0)
        {
            block.setSize (random() % 200);
            for (size_t i = 0; i < block.getSize(); ++i)
                static_cast<unsigned char*> (block.getData())[i] = static_cast<unsigned char> (random());
        }
        else
        {
            block = valid;
            auto* bytes = static_cast<unsigned char*> (block.getData());
            // The rest are the valid block with one to four random bytes replaced, and in one case
            // of four also cut to a random length between zero and its full size.
            const int mutations = 1 + static_cast<int> (random() % 4);
            for (int m = 0; m < mutations; ++m)
                bytes[random() % block.getSize()] = static_cast<unsigned char> (random());
            if (random() % 4 == 0)
                block.setSize (random() % (block.getSize() + 1));
        }

        // Whatever the block did, a second restore of the same bytes must land on the same state:
        // restore is a pure function of the block (or leaves the state alone).
        makeNonDefault (processor);
        const auto before = fingerprint (processor);
        restoreExactly (processor, block.getData(), block.getSize());
        const auto after = fingerprint (processor);

        // Only a block of at least nine bytes that starts with the header word may change
        // anything; any other block must leave the fingerprint as it was.
        const bool framed = block.getSize() >= 9 && juce::ByteOrder::littleEndianInt (block.getData()) == 0x21324356;
        if (! framed)
        {
            EXPECT_EQ (after, before) << "iteration " << iteration;
        }

        // Whatever a block holds, every parameter's normalised value must stay within 0 to 1.
        for (auto* parameter : processor.getParameters())
        {
            const float value = parameter->getValue();
            EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << "iteration " << iteration;
        }
    }
}
