# 32-bit float WAV files written and read by hand from the RIFF layout, independently of the module
# and of libsndfile: the tests compare the renderer's files with the module's arrays through them.
import struct

import numpy as np

_IEEE_FLOAT = 3
_EXTENSIBLE = 0xFFFE


def write(path, channels, sample_rate):
    """Writes a (channels, samples) array as a plain 32-bit float WAV."""
    channels = np.atleast_2d(np.asarray(channels, dtype="<f4"))
    count = channels.shape[0]
    data = channels.T.tobytes()
    fmt = struct.pack("<HHIIHH", _IEEE_FLOAT, count, int(sample_rate), int(sample_rate) * 4 * count, 4 * count, 32)
    with open(path, "wb") as file:
        file.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
        file.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        file.write(b"data" + struct.pack("<I", len(data)) + data)


def read(path):
    """Reads a 32-bit float WAV (plain or WAVE_FORMAT_EXTENSIBLE, any other chunks skipped): the
    (channels, samples) float32 array and the sample rate."""
    with open(path, "rb") as file:
        riff = file.read()
    assert riff[:4] == b"RIFF" and riff[8:12] == b"WAVE", f"{path} is not a WAV file"
    position, fmt, data = 12, None, None
    while position + 8 <= len(riff):
        name, size = riff[position:position + 4], struct.unpack_from("<I", riff, position + 4)[0]
        body = riff[position + 8:position + 8 + size]
        if name == b"fmt ":
            fmt = body
        elif name == b"data":
            data = body
        position += 8 + size + (size & 1)
    tag, count, sample_rate = struct.unpack_from("<HHI", fmt)
    bits = struct.unpack_from("<H", fmt, 14)[0]
    if tag == _EXTENSIBLE:
        tag = struct.unpack_from("<H", fmt, 24)[0]
    assert tag == _IEEE_FLOAT and bits == 32, f"{path} does not hold 32-bit float samples"
    return np.frombuffer(data, dtype="<f4").reshape(-1, count).T.copy(), sample_rate
