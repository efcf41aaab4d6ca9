#pragma once

#include "CommandLine.h"
#include "OptionTable.h"

#include <map>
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

// What the user typed, cut short for a message.
std::string shortened (const std::string& text);
double numberValue (const NumberOption& option, const std::string& text);
int choiceIndex (const ChoiceOption& option, const std::string& text);
bool isKnownOption (const std::string& name);
// Case-insensitive.
bool endsWith (const std::string& text, const std::string& ending);

// Ranges and lists are drawn only with --count: anywhere else they are refused.
void refuseDrawnValues (const GivenOptions& given);

// One render, or a batch of a folder; throws Failure.
CommandLine settingsFrom (const GivenOptions& given);

// A table, read from --manifest or drawn with --count, each row checked; throws Failure for what
// makes the whole table unusable.
CommandLine tableFrom (const GivenOptions& given);
} // namespace movanta::render::parsing
