#pragma once

#include <string>

// The text of --help: every option with its unit, range and default, grouped as a user looks for them.
namespace movanta::render
{
std::string helpText();
} // namespace movanta::render
