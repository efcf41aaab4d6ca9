/*
 * Rewrites a float WAV header in place so the format chunk gains its 2-byte extension-size field,
 * taking those bytes from the PEAK chunk that lies directly before "data". It reads up to 4096
 * bytes and checks for RIFF with a 16-byte IEEE-float "fmt " chunk at byte 12. It then walks the
 * chunks to "data" and builds a header of exactly the old length. That header is written over the
 * start of the file; any mismatch returns and leaves the file untouched.
 */
#include "FloatWavHeader.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace movanta::render
{
namespace
{
constexpr size_t headerBytesToRead = 4096;
constexpr std::uint16_t ieeeFloatTag = 3;

std::uint32_t readLittleEndian32 (const std::vector<char>& bytes, size_t at)
{
    std::uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t> (static_cast<unsigned char> (bytes[at + i])) << (8 * i);
    return value;
}

void appendLittleEndian (std::vector<char>& bytes, std::uint32_t value, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        bytes.push_back (static_cast<char> ((value >> (8 * i)) & 0xFF));
}

bool isChunk (const std::vector<char>& bytes, size_t at, const char* id)
{
    return at + 8 <= bytes.size() && std::memcmp (bytes.data() + at, id, 4) == 0;
}
} // namespace

void completeFloatWavHeader (const std::string& path)
{
    std::fstream file (path, std::ios::in | std::ios::out | std::ios::binary);
    std::vector<char> header (headerBytesToRead);
    file.read (header.data(), static_cast<std::streamsize> (header.size()));
    header.resize (static_cast<size_t> (file.gcount()));
    file.clear();

    constexpr size_t formatChunk = 12, formatBody = formatChunk + 8, formatEnd = formatBody + 16;
    // The format chunk must start at byte 12 and hold exactly 16 bytes, so a file already
    // rewritten (18 bytes) fails this check and a second run changes nothing.
    if (! isChunk (header, 0, "RIFF") || ! isChunk (header, formatChunk, "fmt ")
        || readLittleEndian32 (header, formatChunk + 4) != 16 || header.size() < formatEnd
        || (readLittleEndian32 (header, formatBody) & 0xFFFF) != ieeeFloatTag)
        return;

    // Walk to the chunk before the audio, which must be the PEAK chunk.
    size_t peak = 0, at = formatEnd;
    while (at + 8 <= header.size() && ! isChunk (header, at, "data"))
    {
        // Any chunk that is not PEAK resets peak, so when the walk ends it names a PEAK chunk only
        // if that chunk came last before "data". A 0 can mean none, since chunks here start at
        // byte 36 or later.
        peak = isChunk (header, at, "PEAK") ? at : 0;
        at += 8 + ((readLittleEndian32 (header, at + 4) + 1) & ~1u);
    }
    if (! isChunk (header, at, "data") || peak == 0)
        return;
    const auto peakSize = readLittleEndian32 (header, peak + 4);
    // PEAK must end exactly where "data" starts and have 2 even-sized bytes to give, so the JUNK
    // body that remains is also even and needs no pad byte.
    if (peak + 8 + peakSize != at || peakSize < 2 || peakSize % 2 != 0)
        return;

    // Keeps "RIFF", its size, "WAVE" and the "fmt " id, then gives the format chunk its new size
    // of 18.
    std::vector<char> rewritten (header.begin(), header.begin() + formatChunk + 4);
    appendLittleEndian (rewritten, 18, 4);
    rewritten.insert (rewritten.end(), header.begin() + formatBody, header.begin() + formatEnd);
    appendLittleEndian (rewritten, 0, 2); // no extension follows
    // Chunks between the format chunk and PEAK move 2 bytes later unchanged, so the JUNK header
    // lands 2 bytes into the old PEAK chunk.
    rewritten.insert (rewritten.end(), header.begin() + formatEnd, header.begin() + static_cast<std::ptrdiff_t> (peak));
    rewritten.insert (rewritten.end(), { 'J', 'U', 'N', 'K' });
    appendLittleEndian (rewritten, peakSize - 2, 4);
    // Zero-fills the JUNK body up to the old data offset. For example, PEAK at 60 with size 24
    // puts "data" at 92; JUNK then starts at 62 with a 22-byte body that also ends at 92, so the
    // audio does not move.
    rewritten.resize (at, 0);

    file.seekp (0);
    file.write (rewritten.data(), static_cast<std::streamsize> (rewritten.size()));
}
} // namespace movanta::render
