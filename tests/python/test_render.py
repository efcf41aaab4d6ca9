# Checks movanta.render as a Python user meets it: settings given as texts or SI numbers arrive as
# those quantities (read back from the label), a setting the renderer refuses raises ValueError with
# the renderer's own message (taken from the program itself), wrong audio types and shapes raise
# TypeError, outputs have the documented shape, type and channels, channels of the source are summed
# as the plug-in sums them (a mono source counting twice), and input that is not finite still gives finite output.
# A number in SI units that is refused is named as the user gave it, with the range in its unit; a
# source array of either byte order, or a Decimal, is taken; an array with no samples is refused as
# the program refuses an empty file.
import decimal
import fractions

import numpy as np
import pytest

import floatwav
import movanta

# A setting given as an SI number and the label field that must give it back (the engine keeps
# raw values in single precision, hence the tolerance): the module converts each to the unit the
# renderer's option reads.
SI_NUMBERS = [
    ("speed", 26.8224, "initial_speed_mps"),
    ("acceleration", -3.0, "acceleration_mps2"),
    ("mic_distance", 12.5, "mic_distance_m"),
    ("temperature", 31.0, "temperature_c"),
    ("time_to_peak", 2.5, "time_to_peak_s"),
    ("humidity", 40.0, "humidity_percent"),
    ("gain", -6.0, "gain_db"),
]


@pytest.mark.parametrize("name, value, field", SI_NUMBERS, ids=[case[0] for case in SI_NUMBERS])
def test_numbers_are_read_in_si_units(name, value, field):
    rendered = movanta.render(source="sine", duration=0.05, length=0.05, **{name: value})
    assert rendered.labels[field] == pytest.approx(value, rel=1e-4, abs=1e-4)


def test_texts_are_read_as_the_command_line_reads_them():
    # 60 mph is 26.8224 m/s by definition of the mile; 10 m is 10 m whatever the units; 0:02.5 is 2.5 s.
    rendered = movanta.render(source="buzz", duration=0.05, length=0.05, speed="60mph", mic_distance="10 m",
                              time_to_peak="0:02.5", units="metric")
    assert rendered.labels["initial_speed_mps"] == pytest.approx(26.8224, rel=1e-5)
    assert rendered.labels["mic_distance_m"] == pytest.approx(10.0, rel=1e-5)
    assert rendered.labels["time_to_peak_s"] == pytest.approx(2.5, rel=1e-5)


# Settings the renderer refuses, and the same as the program's options. The program refuses most on
# its command line (exit 2, ValueError); a head file it cannot use fails the render, as an unusable
# input does (exit 1, RenderError).
REFUSED = [
    (dict(speed="600mph"), ["--speed", "600mph"]),
    (dict(mic="quad"), ["--mic", "quad"]),
    (dict(time_to_peak="fast"), ["--time-to-peak", "fast"]),
    (dict(block_size=0), ["--block-size", "0"]),
    (dict(frequency=30000), ["--frequency", "30000"]),
    (dict(passes=2), ["--passes", "2"]),
    (dict(mic="binaural", hrtf="no-such-head.sofa"), ["--mic", "binaural", "--hrtf", "no-such-head.sofa"]),
]


@pytest.mark.parametrize("settings, options", REFUSED, ids=[str(case[0]) for case in REFUSED])
def test_refused_settings_raise_the_renderers_message(tmp_path, renderer, settings, options):
    run = renderer("--source", "sine", *options, "--output", tmp_path / "out.wav")
    fails_the_render = "hrtf" in settings
    assert run.returncode == (1 if fails_the_render else 2)
    message = run.stderr.strip().removeprefix("movanta-render: ")
    with pytest.raises(movanta.RenderError if fails_the_render else ValueError) as refused:
        movanta.render(source="sine", **settings)
    assert str(refused.value) == message


# SI numbers out of range, named as given, with the range in the same unit: 500 mph is 223.52 m/s by
# the definition of the mile (0.44704 m/s per mph); the acceleration option's range, 10 units of
# 0.2 g, is 19.62 m/s^2 with the plug-in's g of 9.81 m/s^2. Numbers that are not finite are named so.
SI_REFUSALS = [
    (dict(speed=-1), "--speed: -1 m/s is outside 0.00 to 223.52 m/s"),
    (dict(speed=300.0), "--speed: 300.0 m/s is outside 0.00 to 223.52 m/s"),
    (dict(acceleration=-100), "--acceleration: -100 m/s² is outside -19.62 to 19.62 m/s²"),
    (dict(speed=float("nan")), "--speed: nan is not a finite number"),
    (dict(gain=float("-inf")), "--gain: -inf is not a finite number"),
    (dict(time_to_peak=decimal.Decimal("Infinity")), "--time-to-peak: Infinity is not a finite number"),
]


@pytest.mark.parametrize("settings, message", SI_REFUSALS, ids=[str(case[0]) for case in SI_REFUSALS])
def test_refused_numbers_are_named_as_given(settings, message):
    with pytest.raises(ValueError) as refused:
        movanta.render(source="sine", **settings)
    assert str(refused.value) == message


def test_decimal_and_fraction_numbers_are_read():
    rendered = movanta.render(source="sine", duration=0.05, length=0.05, speed=decimal.Decimal("26.8224"),
                              time_to_peak=fractions.Fraction(5, 2))
    assert rendered.labels["initial_speed_mps"] == pytest.approx(26.8224, rel=1e-5)
    assert rendered.labels["time_to_peak_s"] == pytest.approx(2.5, rel=1e-5)


def test_a_call_without_a_source_says_what_it_needs():
    with pytest.raises(TypeError, match=r"needs audio and its sample_rate, or a built-in source="):
        movanta.render(frequency=440)


def test_a_sample_rate_out_of_range_is_refused_with_the_range():
    with pytest.raises(ValueError, match="--sample-rate: 4000 Hz is outside 8000 to 384000 Hz"):
        movanta.render(np.zeros(100, np.float32), 4000)


@pytest.mark.parametrize("audio, settings", [
    (np.zeros(100, np.int16), {}),
    (np.zeros(100, np.complex64), {}),
    (np.zeros((1, 2, 100), np.float32), {}),
    (np.zeros((48000, 2), np.float32), {}),  # (samples, channels): the wrong way round
    ([0.0] * 100, {}),
    (np.zeros(100, np.float32), {"no_such_setting": 1}),
    (np.zeros(100, np.float32), {"output": "x.wav"}),
    (np.zeros(100, np.float32), {"source": "sine"}),
    (np.zeros(100, np.float32), {"speed": [1, 2]}),
], ids=["int16", "complex", "3-D", "transposed", "list", "unknown setting", "file option", "audio and source",
        "list setting"])
def test_wrong_types_and_shapes_raise_type_error(audio, settings):
    with pytest.raises(TypeError):
        movanta.render(audio, 48000, **settings)


@pytest.mark.parametrize("mic, names", [
    ("ortf", ["L", "R"]),
    ("5.1", ["L", "R", "C", "Lfe", "Ls", "Rs"]),
    ("7.1", ["L", "R", "C", "Lfe", "Lrs", "Rrs", "Lss", "Rss"]),
    ("soa", [f"ACN{n}" for n in range(9)]),
])
def test_outputs_are_float32_channels_by_samples_in_the_files_order(mic, names):
    rendered = movanta.render(np.ones(4800), 48000, mic=mic, length=0.25)
    assert rendered.audio.dtype == np.float32
    assert rendered.audio.T.flags.c_contiguous  # interleaved, as audio-file libraries take it
    assert rendered.audio.shape == (len(names), 12000)
    assert rendered.channel_names == names
    assert rendered.labels["length_samples"] == 12000
    assert rendered.sample_rate == 48000


def test_channels_of_the_source_are_summed():
    # The plug-in sums every input channel, and counts a mono input twice, as through both channels
    # of a stereo input: x, (x, x) and (x/2, x/2, x) all emit 2x, exactly (halving is exact).
    mono = np.random.default_rng(1).uniform(-0.5, 0.5, 24000)
    expected = movanta.render(mono, 48000).audio
    for source in (np.stack([mono, mono]), np.stack([mono / 2, mono / 2, mono]), mono.astype(np.float32)):
        assert np.array_equal(movanta.render(source, 48000).audio, expected)
    assert not np.array_equal(movanta.render(mono / 2, 48000).audio, expected)


def test_big_endian_sources_render_as_little_endian_ones():
    mono = np.random.default_rng(3).uniform(-0.5, 0.5, 24000)
    expected = movanta.render(mono.astype("<f4"), 48000).audio
    for dtype in (">f4", ">f8"):
        assert np.array_equal(movanta.render(mono.astype(dtype), 48000).audio, expected), dtype


def test_input_that_is_not_finite_gives_finite_output():
    source = np.random.default_rng(2).uniform(-0.5, 0.5, 48000).astype(np.float32)
    source[1000:1100] = np.nan
    source[5000] = np.inf
    source[9000] = -np.inf
    rendered = movanta.render(source, 48000, time_to_peak=0.5)
    assert np.isfinite(rendered.audio).all()
    assert np.abs(rendered.audio).max() > 0.0


@pytest.mark.parametrize("shape", [(0,), (2, 0)])
def test_an_empty_source_is_refused_as_the_program_refuses_an_empty_file(tmp_path, renderer, shape):
    floatwav.write(tmp_path / "empty.wav", np.zeros((1, 0)), 48000)
    run = renderer("--input", tmp_path / "empty.wav", "--output", tmp_path / "out.wav")
    assert run.returncode == 1 and run.stderr.rstrip().endswith(" holds no audio")
    with pytest.raises(ValueError, match=r"holds no audio$"):
        movanta.render(np.zeros(shape, np.float32), 48000)
