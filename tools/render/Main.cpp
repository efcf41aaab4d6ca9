// movanta-render: renders a pass offline through the plug-in's own processor.
#include "BatchRender.h"
#include "CommandLine.h"
#include "HelpText.h"
#include "LabelsFile.h"
#include "ProgressBar.h"
#include "RenderSession.h"
#include "StandardOutput.h"
#include "TemporaryFiles.h"
#include "text/NumberText.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <new>
#include <optional>

int main (int argc, char* argv[])
{
    using namespace movanta::render;

    removeTemporaryFilesOnInterrupt();

    // The parser gets only the arguments after the program name, argv[0].
    const auto commandLine = parseCommandLine (std::vector<std::string> (argv + 1, argv + argc));
    if (commandLine.helpRequested)
    {
        std::cout << helpText();
        return 0;
    }
    if (! commandLine.error.empty())
    {
        std::cerr << "movanta-render: " << commandLine.error << "\n";
        // A bad command line exits with 2 and a render that throws with 1. A completed render and
        // the help both exit with 0.
        return 2;
    }
    // Warnings are printed and the render still goes ahead.
    for (const auto& warning : commandLine.warnings)
        std::cerr << "movanta-render: warning: " << warning << "\n";

    // The editor snapshot paints components and fonts, which need the framework's message
    // manager; nothing here needs a display.
    juce::ScopedJuceInitialiser_GUI framework;
    try
    {
        // A table or a batch renders its rows and handles its labels from the path itself, so
        // labels are opened here only for the single render below.
        if (commandLine.table)
            return renderTable (*commandLine.table, commandLine.labelsPath);
        if (commandLine.batch)
            return renderBatch (commandLine.settings, *commandLine.batch, commandLine.labelsPath);

        // The file is opened before renderPass starts, so a labels path that cannot be written
        // fails before any audio is rendered.
        std::optional<LabelsFile> labels;
        if (! commandLine.labelsPath.empty())
            labels.emplace (commandLine.labelsPath);
        ProgressBar progress;
        // The callback gets the fraction done and the seconds rendered so far, shown with one
        // decimal, as in "12.5 s rendered".
        const auto result = renderPass (commandLine.settings, [&progress] (double fraction, double renderedSeconds) {
            progress.update (fraction, movanta::text::fixed (renderedSeconds, 1) + " s rendered");
        });
        progress.finish();
        if (labels)
            labels->write ({ labelRecord (commandLine.settings, result.output) });
        writeLine (result.summary + (labels ? "; labels " + commandLine.labelsPath : std::string()));
        return 0;
    }
    catch (const std::bad_alloc&)
    {
        // std::bad_alloc derives from std::exception, so it must be caught first to get its own
        // short message.
        std::cerr << "movanta-render: out of memory\n";
    }
    catch (const std::exception& error)
    {
        std::cerr << "movanta-render: " << error.what() << "\n";
    }
    catch (...)
    {
        std::cerr << "movanta-render: the render failed for an unknown reason\n";
    }
    return 1;
}
