/*
 * Zeroes the channel mask of a finished WAV or RF64 file in place. It reads at most the first 4096
 * bytes and walks the chunks from byte 12 until it meets the format chunk. Only when that chunk is
 * extensible and at least 40 bytes long are the four mask bytes overwritten. A short read, another
 * header, or reaching "data" first returns without writing.
 */
#include "ExtensibleWavHeader.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace movanta::render
{
void clearWavChannelMask (const std::string& path)
{
    std::fstream file (path, std::ios::in | std::ios::out | std::ios::binary);
    std::vector<char> header (4096);
    file.read (header.data(), static_cast<std::streamsize> (header.size()));
    // gcount trims the buffer to what was read, and clear() resets the end-of-file state so the
    // later seekp and write still work.
    header.resize (static_cast<size_t> (file.gcount()));
    file.clear();

    const auto word = [&header] (size_t at) {
        std::uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t> (static_cast<unsigned char> (header[at + i])) << (8 * i);
        return value;
    };
    const auto isChunk = [&header] (size_t at, const char* id) {
        return at + 8 <= header.size() && std::memcmp (header.data() + at, id, 4) == 0;
    };
    if (! (isChunk (0, "RIFF") || isChunk (0, "RF64")))
        return;

    constexpr std::uint32_t extensibleTag = 0xFFFE;
    // Sizes are little-endian and an odd size is padded to even, so from a 40-byte "fmt " chunk
    // the walk moves on 48 bytes.
    for (size_t at = 12; at + 8 <= header.size() && ! isChunk (at, "data"); at += 8 + ((word (at + 4) + 1) & ~1u))
        if (isChunk (at, "fmt "))
        {
            // The mask follows the 16 bytes of the plain format, the extension's size and the valid bits.
            constexpr size_t maskOffset = 8 + 16 + 2 + 2;
            // The tag 0xFFFE is the low half of the format's first word; the mask must also lie
            // within the bytes read.
            if (word (at + 4) < 40 || (word (at + 8) & 0xFFFF) != extensibleTag || at + maskOffset + 4 > header.size())
                return;
            const char zeros[4] {};
            file.seekp (static_cast<std::streamoff> (at + maskOffset));
            file.write (zeros, sizeof (zeros));
            return;
        }
}
} // namespace movanta::render
