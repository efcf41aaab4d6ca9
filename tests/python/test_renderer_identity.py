# Checks that movanta.render and the movanta-render program give the same render, bit for bit: the
# samples of a 32-bit float output file, the label the program writes with --labels and the track it
# writes with --track, for a file's samples and for a built-in source, in stereo, surround,
# Ambisonics and binaural (with a SOFA head, and over a ground: its label fields and the reflected
# path's track columns), each mode, and block sizes and rates other than the defaults. The module and the
# program share one engine; this is where a difference between them (a setting read otherwise, a
# channel order, a block boundary, a length rule) would show. The program is the independent side:
# it is run as a user runs it, and its files are read without the module.
import json
import math

import numpy as np
import pytest

import floatwav
import movanta


def noise(channels, seconds, sample_rate, seed):
    return np.random.default_rng(seed).uniform(-0.5, 0.5, (channels, int(seconds * sample_rate))).astype(np.float32)


# A measured head that Debian's libmysofa data package installs.
SOFA_HEAD = "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa"

# name, source channels (0: the built-in source the settings name), sample rate, the settings as
# keyword arguments, and the same settings as the program's options
CASES = [
    ("mono file, signal mode, ORTF, normalized", 1, 48000,
     dict(speed="60mph", time_to_peak=1.0, block_size=256, normalize=-1.0),
     ["--speed", "60mph", "--time-to-peak", "1", "--block-size", "256", "--normalize", "-1"]),
    ("two-channel file, Loop mode, 5.1, SI numbers", 2, 44100,
     dict(mic="5.1", mode="loop", passes=2, time_to_peak=0.5, mic_distance=5.0, speed=20.0),
     ["--mic", "5.1", "--mode", "loop", "--passes", "2", "--time-to-peak", "0.5", "--mic-distance", "5m",
      "--speed", "72km/h"]),
    ("built-in noise, Timecode mode, first-order Ambisonics", 0, 48000,
     dict(source="noise", seed=3, duration=0.6, mic="foa", mode="timecode", start=-0.2, time_to_peak=0.4,
          block_size=1000),
     ["--source", "noise", "--seed", "3", "--duration", "0.6", "--mic", "foa", "--mode", "timecode", "--start",
      "-0.2", "--time-to-peak", "0.4", "--block-size", "1000"]),
    ("built-in buzz over grass, binaural, heights in metres", 0, 48000,
     dict(source="buzz", duration=0.8, mic="binaural", ground="grass", source_height=0.5, mic_height="5ft",
          time_to_peak=0.4),
     ["--source", "buzz", "--duration", "0.8", "--mic", "binaural", "--ground", "grass", "--source-height", "0.5m",
      "--mic-height", "5ft", "--time-to-peak", "0.4"]),
    ("built-in buzz, binaural with a SOFA head", 0, 48000,
     dict(source="buzz", duration=0.5, mic="binaural", hrtf=SOFA_HEAD, time_to_peak=0.3),
     ["--source", "buzz", "--duration", "0.5", "--mic", "binaural", "--hrtf", SOFA_HEAD, "--time-to-peak", "0.3"]),
]


def read_track(path):
    lines = path.read_text().splitlines()
    names = lines[0].split(",")
    rows = [[float(cell) if cell else math.nan for cell in line.split(",")] for line in lines[1:]]
    return {name: np.array(column) for name, column in zip(names, zip(*rows))}


def assert_same_fields(module_record, file_record):
    """A label from the module against the same label read from the program's JSON Lines file."""
    assert set(module_record) == set(file_record)
    for key, value in file_record.items():
        if key in ("output", "input"):
            assert module_record[key] == ""
        elif key == "passes":
            assert len(module_record["passes"]) == len(value) > 0
            for module_pass, file_pass in zip(module_record["passes"], value):
                assert_same_fields(module_pass, file_pass)
        elif value is None:  # JSON's stand-in for a number that is not finite
            assert not math.isfinite(module_record[key]), key
        else:
            assert module_record[key] == value, key


@pytest.mark.parametrize("name, channels, sample_rate, settings, options", CASES, ids=[case[0] for case in CASES])
def test_module_and_program_render_the_same(tmp_path, renderer, name, channels, sample_rate, settings, options):
    if channels:
        source = noise(channels, 1.2, sample_rate, seed=channels)
        floatwav.write(tmp_path / "in.wav", source, sample_rate)
        rendered = movanta.render(source if channels > 1 else source[0], sample_rate, **settings)
        options = ["--input", tmp_path / "in.wav", *options]
    else:
        rendered = movanta.render(**settings)
    run = renderer(*options, "--output", tmp_path / "out.wav", "--bits", "32", "--labels", tmp_path / "labels.jsonl",
                   "--track", tmp_path / "track.csv")
    assert run.returncode == 0, run.stderr

    samples, file_rate = floatwav.read(tmp_path / "out.wav")
    assert rendered.sample_rate == file_rate
    assert rendered.audio.shape == samples.shape
    assert np.array_equal(rendered.audio.view(np.uint32), samples.view(np.uint32))

    # The label names the program's files; the module's has none to name.
    label = json.loads((tmp_path / "labels.jsonl").read_text())
    assert_same_fields(rendered.labels, label)

    track = read_track(tmp_path / "track.csv")
    assert set(rendered.track) == set(track)
    for column, values in track.items():
        if column == "pass":
            values = np.nan_to_num(values, nan=0.0)
        assert np.array_equal(rendered.track[column], values, equal_nan=True), column
    assert (rendered.track["pass"] > 0).any()
