// movanta-render: renders a pass offline through the plug-in's own processor.
#include "CommandLine.h"
#include "RenderError.h"
#include "RenderSession.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    using namespace movanta::render;

    const auto commandLine = parseCommandLine (std::vector<std::string> (argv + 1, argv + argc));
    if (commandLine.helpRequested)
    {
        std::cout << helpText();
        return 0;
    }
    if (! commandLine.error.empty())
    {
        std::cerr << "movanta-render: " << commandLine.error << "\n";
        return 2;
    }

    // The editor snapshot paints components and fonts, which need the framework's message
    // manager; nothing here needs a display.
    juce::ScopedJuceInitialiser_GUI framework;
    try
    {
        std::cout << renderPass (commandLine.settings) << "\n";
        return 0;
    }
    catch (const RenderError& error)
    {
        std::cerr << "movanta-render: " << error.what() << "\n";
        return 1;
    }
}
