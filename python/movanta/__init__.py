"""Movanta: a sound source travelling past a microphone on a straight line, rendered offline.

``render`` runs the plug-in's own engine, the one ``movanta-render`` runs, on a numpy array or a
built-in source, and returns the output with its label and ground-truth track::

    import movanta
    out = movanta.render(source="buzz", duration=10, speed="60mph", mic="ortf")
    out.audio          # float32, (channels, samples)
    out.labels["passes"][0]["arrival_s"]
    out.track["doppler_factor"]

Settings are the renderer's options with underscores (``time_to_peak``, ``mic_distance``). A text
is read as the command line reads it ("60mph", "30 m", "0:05", "toa"; a text without a unit in the
units= system, imperial by default, as on the command line); a number is in SI units: speed in m/s,
acceleration in m/s^2, mic_distance, source_height and mic_height in metres, temperature in degrees
Celsius, and every other quantity in the unit the renderer's option names (dB, %, degrees, seconds,
Hz, dBFS). The render releases the interpreter lock, so threads render in parallel; Ctrl-C (a
notebook's Interrupt) stops it with KeyboardInterrupt.
"""

import decimal
import math
import numbers

import numpy as np

from . import _movanta

__all__ = ["render", "Render", "RenderError"]

RenderError = _movanta.RenderError

# A number's factor from SI, the unit it is then written in for the renderer's option, and the SI
# unit it is given in; other numbers are written as they are, in the option's own unit.
_SI_NUMBERS = {
    "speed": (3.6, "km/h", "m/s"),
    "acceleration": (1.0 / 1.962, "", "m/s²"),  # the option's unit is 0.2 g, 1.962 m/s^2
    "mic_distance": (1.0, "m", "m"),
    "source_height": (1.0, "m", "m"),
    "mic_height": (1.0, "m", "m"),
    "temperature": (1.0, "C", "°C"),
}

# The options that shape a file or a picture, or spread a batch or a table, which an array has no use for.
_FILE_OPTIONS = {"snapshot_at", "jobs", "count", "bits", "format"}
# The files a render reads besides its source: the binaural entry's head, a SOFA file.
_FILES_READ = {"hrtf"}
_SETTINGS = ({name.replace("-", "_") for name in _movanta.setting_names()} - _FILE_OPTIONS - {"sample_rate"}
             | _FILES_READ)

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
    if isinstance(value, str) or name in _FILES_READ:
        return str(value)
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, (numbers.Real, decimal.Decimal)):
        raise TypeError(f"{name} must be a number or a text, not {type(value).__name__}")
    if isinstance(value, numbers.Integral) and name not in _SI_NUMBERS:
        return str(int(value))
    if not math.isfinite(value):
        raise ValueError(f"--{name.replace('_', '-')}: {value} is not a finite number")
    factor, unit, _ = _SI_NUMBERS.get(name, (1.0, "", ""))
    return repr(float(value) * factor) + unit


def _si_refusal(name, value, refusal):
    """The renderer's refusal of an SI number it was given in another unit, as the user gave the
    number: in its SI unit, with the range in that unit too."""
    option = "--" + name.replace("_", "-")
    factor, unit, si_unit = _SI_NUMBERS[name]
    if unit == si_unit or not str(refusal).startswith(option + ": ") or " is outside " not in str(refusal):
        return refusal
    low, high = (limit / factor for limit in _movanta.metric_range(name.replace("_", "-")))
    return ValueError(f"{option}: {value} {si_unit} is outside {low:.2f} to {high:.2f} {si_unit}")


def _source_channels(audio):
    """The source as the C-ordered float32 (channels, samples) array the engine reads."""
    if not isinstance(audio, np.ndarray):
        raise TypeError(f"audio must be a numpy array, not {type(audio).__name__}")
    # Either byte order: the copy below is in the machine's own.
    if audio.dtype.kind != "f" or audio.dtype.itemsize not in (4, 8):
        raise TypeError(f"audio must be float32 or float64, not {audio.dtype}")
    if audio.ndim == 1:
        audio = audio[np.newaxis, :]
    if audio.ndim != 2 or not 1 <= audio.shape[0] <= _LARGEST_INPUT_CHANNELS:
        raise TypeError(f"audio must be mono (samples,) or (channels, samples) with at most "
                        f"{_LARGEST_INPUT_CHANNELS} channels, not of shape {audio.shape} "
                        f"(a (samples, channels) array is passed as audio.T)")
    if audio.shape[1] == 0:
        raise ValueError(f"the audio array of shape {audio.shape} holds no audio")
    return np.ascontiguousarray(audio, dtype=np.float32)


def render(audio=None, sample_rate=None, **settings):
    """Renders a pass of ``audio`` (a float32 or float64 numpy array, mono ``(samples,)`` or
    ``(channels, samples)``, all channels summed as in the plug-in) at ``sample_rate`` Hz, or of a
    built-in ``source`` ("sine", "buzz", "noise"; at ``sample_rate``, 48000 Hz by default).

    Returns a ``Render``. A setting the renderer refuses raises ValueError with its message; an
    unknown setting, or audio of the wrong type or shape, TypeError; an array that holds no samples,
    ValueError. ``hrtf`` names a SOFA file for ``mic="binaural"``, as the renderer's --hrtf.
    KeyboardInterrupt (Ctrl-C) stops the render."""
    for name in settings:
        if name not in _SETTINGS:
            raise TypeError(f"render() got an unexpected keyword argument '{name}'")
    if audio is None and "source" not in settings:
        raise TypeError("render() needs audio and its sample_rate, or a built-in source= "
                        "(\"sine\", \"buzz\" or \"noise\")")
    if audio is not None and "source" in settings:
        raise TypeError("render() takes audio or a built-in source=, not both")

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

    try:
        result = _movanta.render(arguments, channels)
    except ValueError as refusal:
        for name, value in settings.items():
            if name in _SI_NUMBERS and not isinstance(value, str):
                replaced = _si_refusal(name, value, refusal)
                if replaced is not refusal:
                    raise replaced from None
        raise
    return Render(**result)
