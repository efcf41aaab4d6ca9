#!/usr/bin/python3
"""Draws the guide's picture of the binaural entry from two renders by movanta-render: a noise pass,
whose interaural time difference (the lag of the ears' cross-correlation below 1.5 kHz) and level
difference (4 to 8 kHz) are measured in 20 ms windows and drawn over the pass with the source's
direction from the render's --track; and a buzz pass, whose two ears are drawn as spectrograms.

    scripts/binaural-plot.py RENDERER OUT.png
"""
import csv
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402


def render(renderer, folder, name, *arguments):
    output = Path(folder) / f"{name}.wav"
    track = Path(folder) / f"{name}.csv"
    subprocess.run([renderer, *arguments, "--mic", "binaural", "--output", str(output), "--track", str(track)],
                   check=True, stdout=subprocess.DEVNULL)
    with wave.open(str(output)) as file:
        rate = file.getframerate()
        frames = np.frombuffer(file.readframes(file.getnframes()), dtype=np.uint8)
    # 24-bit little-endian PCM, two channels.
    triples = frames.reshape(-1, 3).astype(np.int32)
    samples = (triples[:, 0] | (triples[:, 1] << 8) | (triples[:, 2] << 16))
    samples = np.where(samples >= 1 << 23, samples - (1 << 24), samples) / float(1 << 23)
    with open(track) as file:
        rows = list(csv.DictReader(file))
    times = np.array([float(row["time_s"]) for row in rows])
    azimuths = np.array([float(row["azimuth_deg"]) for row in rows])
    return samples.reshape(-1, 2), rate, times, azimuths


def band(signal, rate, low, high):
    """The signal with everything outside [low, high] Hz removed (in one transform)."""
    spectrum = np.fft.rfft(signal)
    frequencies = np.fft.rfftfreq(len(signal), 1.0 / rate)
    spectrum[(frequencies < low) | (frequencies > high)] = 0.0
    return np.fft.irfft(spectrum, len(signal))


def cues(ears, rate, window_seconds=0.02):
    left_low, right_low = band(ears[:, 0], rate, 0, 1500), band(ears[:, 1], rate, 0, 1500)
    left_high, right_high = band(ears[:, 0], rate, 4000, 8000), band(ears[:, 1], rate, 4000, 8000)
    window = int(window_seconds * rate)
    reach = int(0.001 * rate)
    oversampling = 8
    starts = range(0, len(ears) - window, window // 2)
    # Only windows where the pass is heard (within 40 dB of its loudest) are measured.
    energies = np.array([np.sum(ears[start:start + window] ** 2) for start in starts])
    result = []
    for start, energy in zip(starts, energies):
        left, right = left_low[start:start + window], right_low[start:start + window]
        if energy < 1e-4 * energies.max():
            continue
        size = 4 * window
        cross = np.fft.rfft(left, size) * np.conj(np.fft.rfft(right, size))
        correlation = np.roll(np.fft.irfft(cross, size * oversampling), size * oversampling // 2)
        middle = size * oversampling // 2
        searched = correlation[middle - reach * oversampling: middle + reach * oversampling + 1]
        lag = (np.argmax(searched) - reach * oversampling) / (rate * oversampling)
        level = 10 * np.log10(np.sum(right_high[start:start + window] ** 2)
                              / np.sum(left_high[start:start + window] ** 2))
        result.append(((start + window / 2) / rate, lag * 1e6, level))
    return np.array(result)


def main():
    renderer, picture = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as folder:
        noise, rate, times, azimuths = render(renderer, folder, "noise", "--source", "noise")
        buzz, buzz_rate, _, _ = render(renderer, folder, "buzz", "--source", "buzz", "--speed", "60mph")
    measured = cues(noise, rate)

    figure, axes = plt.subplots(4, 1, figsize=(10, 11), sharex=False,
                                gridspec_kw={"height_ratios": [1, 1.4, 1.4, 1.4]})
    axes[0].plot(times, azimuths, color="tab:purple")
    axes[0].set_ylabel("source direction (deg)\n0 ahead, + right")
    axes[0].set_title("Binaural (headphones): a noise pass at the default settings")
    axes[1].plot(measured[:, 0], measured[:, 1], color="tab:blue", label="time difference (left ear later)")
    axes[1].set_ylabel("interaural time\ndifference (us)")
    level_axis = axes[1].twinx()
    level_axis.plot(measured[:, 0], measured[:, 2], color="tab:orange", label="level difference (right louder)")
    level_axis.set_ylabel("interaural level\ndifference, 4-8 kHz (dB)")
    axes[1].legend(loc="upper left")
    level_axis.legend(loc="lower right")
    for axis in axes[:2]:
        axis.set_xlim(times[0], times[-1])
        axis.grid(alpha=0.3)
    axes[1].set_xlabel("time (s)")

    for axis, channel, name in ((axes[2], 0, "left ear"), (axes[3], 1, "right ear")):
        axis.specgram(buzz[:, channel], NFFT=2048, Fs=buzz_rate, noverlap=1536, cmap="magma", vmin=-140)
        axis.set_ylim(0, 12000)
        axis.set_ylabel(f"{name}\nfrequency (Hz)")
    axes[2].set_title("A buzz passing at 60 mph, the two ears")
    axes[3].set_xlabel("time (s)")
    figure.tight_layout()
    figure.savefig(picture, dpi=90)


if __name__ == "__main__":
    main()
