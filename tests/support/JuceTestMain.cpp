// Test entry for every executable that uses the framework: starts the message manager (editors,
// timers and the VST3 host need it) and turns logged framework assertions into test failures, so a
// misuse of the framework fails the suite in optimised builds too. The host tests' framework always
// logs them (their own copy, or in test trees the plug-in's); the plug-in's code logs them in trees
// built with MOVANTA_LOG_FRAMEWORK_ASSERTIONS (the sanitizer trees), never in the binaries that ship.
#include "FrameworkAssertions.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace
{
class AssertionFailingLogger final : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        if (message.startsWith ("JUCE Assertion failure") && movanta::test::frameworkAssertionsAllowed == 0)
            ADD_FAILURE() << message;
    }
};
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    AssertionFailingLogger logger;
    juce::Logger::setCurrentLogger (&logger);
    const int result = RUN_ALL_TESTS();
    juce::Logger::setCurrentLogger (nullptr);
    return result;
}
