#pragma once

#include "CommandLine.h"
#include "OptionTable.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// The parts of the command-line reader that the reader of a single render and the reader of a table
// share: a table's rows are read as command lines, with the command line's options as defaults.
namespace movanta::render::parsing
{
// A command line, or a row, that cannot be used: the one line the user sees.
struct Failure
{
    std::string message;
};

// Option name -> the values given (only --input may have several).
using GivenOptions = std::map<std::string, std::vector<std::string>>;

// Splits the arguments into option name -> value texts, unread; throws Failure.
GivenOptions collectOptions (const std::vector<std::string>& arguments);

// What the user typed, cut short for a message.
std::string shortened (const std::string& text);
// A finite decimal number at the start of the text, and what follows it (trimmed) in `rest`.
std::optional<double> leadingNumber (const std::string& text, std::string& rest);
// A control's value as the plug-in's raw parameter value, its range checked; throws Failure.
float controlRaw (const ControlOption& control, const std::string& text, bool metric);
double numberValue (const NumberOption& option, const std::string& text);
int choiceIndex (const ChoiceOption& option, const std::string& text);
bool isKnownOption (const std::string& name);
// Case-insensitive.
bool endsWith (const std::string& text, const std::string& ending);

// The warning for a --seed that a render's source ignores, empty when its source draws from it.
std::string ignoredSeedWarning (const GivenOptions& given, const RenderSettings& settings, const std::string& where);

// Ranges and lists are drawn only with --count: anywhere else they are refused.
void refuseDrawnValues (const GivenOptions& given);

// One render, or a batch of a folder; throws Failure.
CommandLine settingsFrom (const GivenOptions& given);

// A table, read from --manifest or drawn with --count, each row checked; throws Failure for what
// makes the whole table unusable.
CommandLine tableFrom (const GivenOptions& given);
} // namespace movanta::render::parsing
