# Checks a render's label and track against the physics of a source passing a microphone at constant
# speed, worked out here from the geometry: sound travels at 330 m/s (the product's fixed speed of
# sound); a point's arrival minus its emission is its distance over that speed; its distance is the
# hypotenuse of its position on the line and the closest distance; its radial velocity is u x / d; its
# Doppler factor c / (c + v_r); the closest approach is emitted one time to peak after the pass starts
# and heard closest distance / c later. And the pitch measured in the output of a 1 kHz sine is the
# track's Doppler factor times 1 kHz, so the track describes the sound actually rendered.
import numpy as np
import pytest

import movanta

C = 330.0
SPEED = 30.0  # m/s
CLOSEST = 10.0  # m
TIME_TO_PEAK = 2.0  # s


@pytest.fixture(scope="module")
def sine_pass():
    return movanta.render(source="sine", frequency=1000, speed=SPEED, mic_distance=CLOSEST, time_to_peak=TIME_TO_PEAK,
                          mic="omni", track_rate=1000)


def test_track_follows_the_geometry_of_the_pass(sine_pass):
    track = sine_pass.track
    # Sound emitted once the pass has started, when the source moves at its speed.
    moving = (track["pass"] > 0) & (track["emission_s"] > 0.01)
    assert moving.sum() > 3000
    arrival, emission = track["time_s"][moving], track["emission_s"][moving]
    x, d = track["position_m"][moving], track["distance_m"][moving]
    radial, doppler = track["radial_velocity_mps"][moving], track["doppler_factor"][moving]

    np.testing.assert_allclose(arrival - emission, d / C, rtol=0, atol=1e-7)
    np.testing.assert_allclose(d, np.hypot(x, CLOSEST), rtol=1e-6)
    np.testing.assert_allclose(radial, SPEED * x / d, rtol=1e-5, atol=1e-5)
    np.testing.assert_allclose(doppler, C / (C + radial), rtol=1e-9)
    # The source moves along its line at its speed, from left to right.
    assert (x[-1] - x[0]) / (emission[-1] - emission[0]) == pytest.approx(SPEED, rel=1e-6)


def test_label_times_the_closest_approach(sine_pass):
    label = sine_pass.labels
    (closest,) = label["passes"]
    assert closest["closest_speed_mps"] == pytest.approx(SPEED, rel=1e-5)
    assert closest["closest_distance_m"] == pytest.approx(CLOSEST, rel=1e-5)
    # Within a sample: the pass clock starts on the first sample.
    assert closest["emission_s"] - closest["start_s"] == pytest.approx(TIME_TO_PEAK, abs=1.5 / 48000)
    assert closest["arrival_s"] - closest["emission_s"] == pytest.approx(CLOSEST / C, rel=1e-6)
    assert closest["heard"]
    assert closest["arrival_sample"] == round(closest["arrival_s"] * 48000)


def measured_frequency(signal, sample_rate):
    """From the rising zero crossings, each placed between its samples by linear interpolation."""
    rising = np.nonzero((signal[:-1] < 0) & (signal[1:] >= 0))[0]
    crossings = rising + signal[rising] / (signal[rising] - signal[rising + 1])
    return (len(crossings) - 1) * sample_rate / (crossings[-1] - crossings[0])


@pytest.mark.parametrize("seconds", [0.8, 1.8, 3.2], ids=["approaching", "near", "receding"])
def test_pitch_heard_is_the_tracks_doppler_factor(sine_pass, seconds):
    rate = sine_pass.sample_rate
    window = slice(int(seconds * rate), int((seconds + 0.05) * rate))
    heard = measured_frequency(sine_pass.audio[0, window], rate)
    times = sine_pass.track["time_s"]
    in_window = (times >= seconds) & (times < seconds + 0.05)
    expected = 1000.0 * sine_pass.track["doppler_factor"][in_window].mean()
    assert heard == pytest.approx(expected, rel=1e-3)
    assert abs(heard - 1000.0) > 20.0  # a shift the check can see
