/*
 * Builds the --help text from the option tables. Each helper looks up one option by name in its
 * table and formats a line: the flag and its value placeholder, the meaning, and the range and
 * default beneath. helpText calls these helpers in a fixed order under section headings, so the
 * help follows this listing and not the tables' order. Every name passed must be one its table
 * holds, because the result of findOption is dereferenced directly.
 */
#include "HelpText.h"

#include "OptionTable.h"

namespace movanta::render
{
namespace
{
// Every meaning and detail starts at column 28, so the help reads as two aligned columns.
std::string optionLine (const std::string& option, const std::string& meaning, const std::string& details)
{
    std::string line = "  " + option;
    // A short flag is padded out to column 28: "  --jobs N" is 10 characters and gets 18 spaces. A
    // flag of 28 characters or more, indent included, stands alone, and its meaning starts on the
    // next line at column 28.
    line += line.size() < 28 ? std::string (28 - line.size(), ' ') : "\n" + std::string (28, ' ');
    line += meaning + "\n";
    // Details take a second line at the same column; empty details add no line.
    if (! details.empty())
        line += std::string (28, ' ') + details + "\n";
    return line;
}

std::string controlHelp (const char* name)
{
    const auto& control = *findOption (controlOptions(), name);
    // The range in the option's own unit, followed in brackets by the same range in metric when
    // the option has a metric unit, each end converted by toMetric.
    std::string range = rangeText (control.minimum, control.maximum, control.decimals, control.unit);
    if (control.metricUnit != nullptr)
        range += " ("
                 + rangeText (control.toMetric (control.minimum), control.toMetric (control.maximum), control.decimals,
                              control.metricUnit)
                 + ")";
    // gain alone also accepts minus infinity, listed before its range.
    if (std::string (name) == "gain")
        range = "-inf, or " + range;
    // An option whose unit text is empty is shown taking UNITS; any other is shown taking VALUE.
    const std::string valueName = control.unit[0] != 0 ? "VALUE" : "UNITS";
    return optionLine (std::string ("--") + name + " " + valueName, control.meaning,
                       range + "; default " + control.defaultText);
}

std::string numberHelp (const char* name)
{
    const auto& option = *findOption (numberOptions(), name);
    return optionLine (std::string ("--") + name + " " + option.valueName, option.meaning,
                       numberRangeText (option) + "; default " + option.defaultText);
}

std::string choiceHelp (const char* name)
{
    const auto& option = *findOption (choiceOptions(), name);
    std::string names;
    for (const auto& choice : option.choices)
        names += (names.empty() ? "" : "|") + choice.front();
    // A choice whose default text is empty gets no details line.
    return optionLine (std::string ("--") + name + " " + names, option.meaning,
                       *option.defaultText ? std::string ("default ") + option.defaultText : std::string());
}

std::string pathHelp (const char* name)
{
    const auto& option = *findOption (pathOptions(), name);
    // A short name of 0 means the option has none; otherwise it is shown first, as "-x, ".
    const std::string shortForm = option.shortName != 0 ? std::string ("-") + option.shortName + ", " : "";
    return optionLine (shortForm + "--" + name + " " + option.valueName, option.meaning, "");
}
} // namespace

// The usage lines and the notes on units, resampling and comments are literal; the option lines
// after them come from the tables.
std::string helpText()
{
    std::string text =
        "movanta-render: renders a pass of a sound source travelling past a microphone, offline, through the\n"
        "Movanta plug-in itself. Writes a stereo, surround or Ambisonic WAV or FLAC, and optionally a plot of\n"
        "the pass and a picture of the plug-in's window; or renders many files with the same pass, several\n"
        "at once; or a table of passes, given or drawn at random, with a label and a track for each file.\n\n"
        "Usage: movanta-render (--input FILE | --source sine|buzz|noise) --output FILE.wav [options]\n"
        "  or:  movanta-render --input FILE|FOLDER [--input ...] --output-folder FOLDER [--jobs N] [options]\n"
        "  or:  movanta-render --manifest TABLE.csv|TABLE.jsonl [--output-folder FOLDER] [--labels FILE] [options]\n"
        "  or:  movanta-render --count N [--speed LOW..HIGH ...] --output-folder FOLDER [--manifest-out FILE] [options]\n\n"
        "Numbers may carry their unit (60mph, \"96.6 km/h\", 3m, 20C); a bare number is in the unit system of\n"
        "--units. Values that the plug-in's display would round into a range are accepted and limited to it.\n\n"
        "A file at another rate than --sample-rate is resampled at very high quality (libsoxr). Each output\n"
        "records the pass's settings in its comment (sndfile-info shows it; for a FLAC, soxi -a and\n"
        "metaflac --list too).\n\n"
        "Input and output\n";
    // Options appear within each section in the order of these calls; an option added to a table
    // appears here only once it is named in a call.
    text += pathHelp ("input") + choiceHelp ("source") + numberHelp ("frequency") + numberHelp ("duration")
            + numberHelp ("level") + pathHelp ("output") + choiceHelp ("bits") + numberHelp ("normalize")
            + numberHelp ("sample-rate") + numberHelp ("block-size") + pathHelp ("plot") + pathHelp ("editor-snapshot")
            + numberHelp ("snapshot-at");
    text += "\nBatch (one summary line per file; a file that fails is reported and the others go on)\n"
            + pathHelp ("output-folder") + numberHelp ("jobs") + choiceHelp ("format");
    // The data-set section ends with a hand-written paragraph on drawn ranges and lists, indented
    // two spaces to match the option lines.
    text += "\nData sets (a table of renders: one per row; rows that fail their check are named by row and column\n"
            "and the others are rendered; outputs follow the batch's rules)\n"
            + pathHelp ("manifest") + numberHelp ("count") + numberHelp ("seed") + pathHelp ("manifest-out")
            + pathHelp ("labels") + pathHelp ("track") + numberHelp ("track-rate") + numberHelp ("length")
            + pathHelp ("shard")
            + "  With --count, any numeric option may be a range LOW..HIGH (20mph..90mph, -30..-10) and any choice\n"
              "  a list a|b. Every row draws each of them uniformly: a number over its range (a whole-number option\n"
              "  over the whole numbers in it), a choice with equal chances. --seed seeds the draws, each row gets\n"
              "  its own noise seed, and the table written by --manifest-out renders the same files again. A range\n"
              "  or list beyond its option's range is refused before anything renders. A table's rows whose cells\n"
              "  are all empty are skipped, as blank lines are; a table without rows is refused.\n";
    // Sound source, environment, microphone, ground, and time and gain follow in turn, each under
    // its own heading.
    text += "\nSound source\n" + controlHelp ("speed") + controlHelp ("acceleration") + choiceHelp ("units")
            + choiceHelp ("direction");
    text += "\nEnvironment\n" + controlHelp ("attenuation") + controlHelp ("air-eq") + controlHelp ("temperature")
            + controlHelp ("humidity");
    text += "\nMicrophone\n" + controlHelp ("mic-distance") + controlHelp ("mic-rotation") + choiceHelp ("mic")
            + pathHelp ("hrtf");
    text += "\nGround\n" + choiceHelp ("ground") + controlHelp ("source-height") + controlHelp ("mic-height");
    text += "\nTime and gain\n" + controlHelp ("time-to-peak") + controlHelp ("gain") + choiceHelp ("mode")
            + numberHelp ("passes") + numberHelp ("start");
    // The help option's own line is literal, padded by hand to column 28 like the generated lines.
    text += "\n  -h, --help                Shows this text.\n\n"
            "Exit status: 0 on success; 1 when the render (or any file of a batch) fails; 2 when the command line\n"
            "is not usable; 130, 143 or 129 when interrupted (Ctrl-C, SIGTERM, SIGHUP from a closed terminal). A\n"
            "failed or interrupted render leaves no partial or temporary file. A run killed outright (SIGKILL, a\n"
            "crash) cannot remove its hidden '.NAME.movanta-....part' files; the next render into that folder on\n"
            "the same computer does, unless the computer has restarted since.\n";
    return text;
}
} // namespace movanta::render
