#!/usr/bin/python3
"""Draws the spectrograms of passes rendered with a ground, one panel per file, for the user guide.

usage: plot-ground-spectrograms.py OUTPUT.png TITLE=FILE.wav [TITLE=FILE.wav ...]

Each WAV is a 16- or 24-bit PCM render of movanta-render; the left channel is shown, its level in
dB over time and frequency (log scale, 50 Hz to 20 kHz), so the interference notches of the direct
and the reflected sound appear as the dark curves that sweep up and down around the closest
approach.
"""
import sys
import wave

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt
import numpy as np


def left_channel(path):
    with wave.open(path, "rb") as file:
        channels, width, rate, frames = file.getnchannels(), file.getsampwidth(), file.getframerate(), file.getnframes()
        data = np.frombuffer(file.readframes(frames), dtype=np.uint8).reshape(-1, channels, width)[:, 0, :]
    # Little-endian signed integers of `width` bytes, scaled to +-1.
    padded = np.zeros((data.shape[0], 4), dtype=np.uint8)
    padded[:, 4 - width :] = data
    return padded.view("<i4")[:, 0].astype(np.float64) / 2.0**31, rate


def main():
    output, panels = sys.argv[1], [argument.split("=", 1) for argument in sys.argv[2:]]
    figure, axes = plt.subplots(len(panels), 1, figsize=(10, 3.4 * len(panels)), sharex=True)
    axes = np.atleast_1d(axes)
    for axis, (title, path) in zip(axes, panels):
        samples, rate = left_channel(path)
        window = 4096
        # The silence before the first sound arrives has no level: it is drawn as the darkest colour.
        with np.errstate(divide="ignore"):
            _, _, _, image = axis.specgram(
                samples, NFFT=window, Fs=rate, noverlap=window - 512, window=np.hanning(window), scale="dB",
                cmap="magma", vmin=-160, vmax=-60)
        axis.set_yscale("log")
        axis.set_ylim(50, 20000)
        axis.set_ylabel("Frequency (Hz)")
        axis.set_title(title)
    axes[-1].set_xlabel("Time (s)")
    figure.colorbar(image, ax=list(axes), label="Level (dB)")
    figure.savefig(output, dpi=100)


if __name__ == "__main__":
    main()
