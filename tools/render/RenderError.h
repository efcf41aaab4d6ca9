#pragma once

#include <stdexcept>

namespace movanta::render
{
// A render that cannot go on: its message is the one line the user sees.
struct RenderError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};
} // namespace movanta::render
