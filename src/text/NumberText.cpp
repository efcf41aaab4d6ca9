#include "text/NumberText.h"

#include <locale>
#include <sstream>

namespace movanta::text
{
std::string fixed (double value, int decimals)
{
    // An ostream in the classic locale is what the framework's own number text uses, so texts
    // formatted here and by juce::String (double, n) agree digit for digit, whatever locale the
    // host process has set.
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream.setf (std::ios::fixed, std::ios::floatfield);
    stream.precision (decimals);
    stream << value;
    return stream.str();
}

std::string integer (long long value) { return std::to_string (value); }

std::string zeroPadded (std::string text, std::size_t width)
{
    if (text.size() < width)
        text.insert (0, width - text.size(), '0');
    return text;
}
} // namespace movanta::text
