"""Movanta: a sound source travelling past a microphone on a straight line, rendered offline.

``render`` runs the plug-in's own engine, the one ``movanta-render`` runs, on a numpy array or a
built-in source, and returns the output with its label and ground-truth track::

    import movanta
    out = movanta.render(source="buzz", duration=10, speed="60mph", mic="ortf")
    out.audio          # float32, (channels, samples)
    out.labels["passes"][0]["arrival_s"]
    out.track["doppler_factor"]

Settings are the renderer's options with underscores (``time_to_peak``, ``mic_distance``). A text
is read as the command line reads it ("60mph", "30 m", "0:05", "toa"); a number is in SI units:
speed in m/s, acceleration in m/s^2, mic_distance, source_height and mic_height in metres, temperature
in degrees Celsius, and every other quantity in the unit the renderer's option names (dB, %, degrees, seconds, Hz, dBFS). The
render releases the interpreter lock, so threads render in parallel.
"""

import numbers

import numpy as np

from . import _movanta

__all__ = ["render", "Render", "RenderError"]

RenderError = _movanta.RenderError

# A number's factor from SI and the unit it is then written in, where the renderer's option takes
# another unit; other numbers are written as they are, in the option's own unit.
_SI_NUMBERS = {
    "speed": (3.6, "km/h"),
    "acceleration": (1.0 / 1.962, ""),  # the option's unit is 0.2 g, 1.962 m/s^2
    "mic_distance": (1.0, "m"),
    "source_height": (1.0, "m"),
    "mic_height": (1.0, "m"),
    "temperature": (1.0, "C"),
}

# The options that shape a file or a picture, or spread a batch or a table, which an array has no use for.
_FILE_OPTIONS = {"snapshot_at", "jobs", "count", "bits", "format"}
_SETTINGS = {name.replace("-", "_") for name in _movanta.setting_names()} - _FILE_OPTIONS - {"sample_rate"}

# The most channels a source array may have: far more is a (samples, channels) array the wrong way round.
_LARGEST_INPUT_CHANNELS = 64


class Render:
    """One rendered output: ``audio`` (float32, ``(channels, samples)``, in the order the renderer's
    file holds them; interleaved in memory as in the file, so ``audio.T`` is the C-ordered
    ``(samples, channels)`` array audio-file libraries write), ``sample_rate`` in Hz, ``channel_names``, ``labels`` (the record the renderer
    writes with --labels, as a dict; ``labels["passes"]`` a list of dicts) and ``track`` (the
    ground truth over time, a dict of numpy arrays named as the columns of the renderer's --track
    file; NaN and pass 0 where no pass runs)."""

    __slots__ = ("audio", "sample_rate", "channel_names", "labels", "track")

    def __init__(self, audio, sample_rate, channel_names, labels, track):
        self.audio = audio
        self.sample_rate = sample_rate
        self.channel_names = channel_names
        self.labels = labels
        self.track = track

    def __repr__(self):
        channels, samples = self.audio.shape
        return (f"<movanta.Render {samples / self.sample_rate:.2f} s, {channels} channels "
                f"({' '.join(self.channel_names)}), {self.sample_rate:g} Hz, "
                f"{len(self.labels['passes'])} passes>")


def _option_text(name, value):
    """The command line's text for one setting's value."""
    if isinstance(value, str):
        return value
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a number or a text, not {type(value).__name__}")
    if isinstance(value, numbers.Integral) and name not in _SI_NUMBERS:
        return str(int(value))
    factor, unit = _SI_NUMBERS.get(name, (1.0, ""))
    return repr(float(value) * factor) + unit


def _source_channels(audio):
    """The source as the C-ordered float32 (channels, samples) array the engine reads."""
    if not isinstance(audio, np.ndarray):
        raise TypeError(f"audio must be a numpy array, not {type(audio).__name__}")
    if audio.dtype not in (np.float32, np.float64):
        raise TypeError(f"audio must be float32 or float64, not {audio.dtype}")
    if audio.ndim == 1:
        audio = audio[np.newaxis, :]
    if audio.ndim != 2 or not 1 <= audio.shape[0] <= _LARGEST_INPUT_CHANNELS:
        raise TypeError(f"audio must be mono (samples,) or (channels, samples) with at most "
                        f"{_LARGEST_INPUT_CHANNELS} channels, not of shape {audio.shape} "
                        f"(a (samples, channels) array is passed as audio.T)")
    return np.ascontiguousarray(audio, dtype=np.float32)


def render(audio=None, sample_rate=None, **settings):
    """Renders a pass of ``audio`` (a float32 or float64 numpy array, mono ``(samples,)`` or
    ``(channels, samples)``, all channels summed as in the plug-in) at ``sample_rate`` Hz, or of a
    built-in ``source`` ("sine", "buzz", "noise"; at ``sample_rate``, 48000 Hz by default).

    Returns a ``Render``. A setting the renderer refuses raises ValueError with its message; an
    unknown setting, or audio of the wrong type or shape, TypeError."""
    for name in settings:
        if name not in _SETTINGS:
            raise TypeError(f"render() got an unexpected keyword argument '{name}'")
    if (audio is None) == ("source" not in settings):
        raise TypeError("render() takes audio and its sample_rate, or a built-in source=, and not both")

    # Written as the renderer's command line, whose reader checks every value; the files it names
    # are never written, since the arrays stand for them.
    arguments = ["--output", "movanta.wav", "--bits", "32", "--track", "movanta.csv"]
    channels = None
    if audio is not None:
        if sample_rate is None:
            raise TypeError("render() needs the sample_rate of the audio")
        channels = _source_channels(audio)
        arguments += ["--input", "audio"]
    if sample_rate is not None:
        arguments += ["--sample-rate", _option_text("sample_rate", sample_rate)]
    for name, value in settings.items():
        arguments += ["--" + name.replace("_", "-"), _option_text(name, value)]

    result = _movanta.render(arguments, channels)
    return Render(**result)
