// Build step: writes the horizontal plane of a SOFA file as a C++ source that defines
// movanta::dsp::builtInHrirs(), so that the plug-in carries the measurements and needs no data file
// (and no SOFA reader) at run time.
//   movanta-hrir-table IN.sofa OUT.cpp
#include "SofaHorizontalPlane.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

namespace
{
void writeFloats (std::ostream& out, const char* name, const std::vector<float>& values)
{
    out << "const float " << name << "[] = {\n";
    char number[32];
    for (size_t i = 0; i < values.size(); ++i)
    {
        std::snprintf (number, sizeof (number), "%.9g", static_cast<double> (values[i]));
        // A float literal needs a point or an exponent before its suffix.
        const bool whole = std::strpbrk (number, ".en") == nullptr;
        out << number << (whole ? ".0f," : "f,") << (i % 8 == 7 ? "\n" : " ");
    }
    out << "};\n";
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: movanta-hrir-table IN.sofa OUT.cpp\n";
        return 2;
    }
    try
    {
        const auto set = movanta::sofa::readHorizontalPlane (argv[1]);
        std::ofstream out (argv[2]);
        out << "// Written by movanta-hrir-table from " << argv[1] << "; do not edit.\n"
            << "#include \"dsp/HrirSet.h\"\n\n#include <iterator>\n\nnamespace movanta::dsp\n{\nnamespace\n{\n";
        out << "const double azimuthDegrees[] = {";
        for (const double azimuth : set.azimuthDegrees)
            out << azimuth << ", ";
        out << "};\n";
        writeFloats (out, "leftResponses", set.left);
        writeFloats (out, "rightResponses", set.right);
        out << "} // namespace\n\nconst HorizontalHrirs& builtInHrirs()\n{\n"
            << "    static const HorizontalHrirs set { " << set.sampleRate << ", " << set.length << ",\n"
            << "        { std::begin (azimuthDegrees), std::end (azimuthDegrees) },\n"
            << "        { std::begin (leftResponses), std::end (leftResponses) },\n"
            << "        { std::begin (rightResponses), std::end (rightResponses) } };\n"
            << "    return set;\n}\n} // namespace movanta::dsp\n";
        if (! out)
        {
            std::cerr << "movanta-hrir-table: writing " << argv[2] << " failed\n";
            return 1;
        }
    }
    catch (const movanta::sofa::SofaError& error)
    {
        std::cerr << "movanta-hrir-table: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
