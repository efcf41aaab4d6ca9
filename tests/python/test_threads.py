# Checks that renders on two threads at once, each with the interpreter lock released, give exactly
# what the same renders give one after the other: nothing in the module or the engine is shared
# between renders. (How much faster two threads are is measured by bench/python_render_bench.py,
# not here.)
import threading

import numpy as np

import movanta

SETTINGS = [
    dict(source="buzz", duration=0.2, speed="80mph", mic="5.1", time_to_peak=0.2),
    dict(source="noise", seed=5, duration=0.2, mode="loop", passes=2, mic="toa", time_to_peak=0.1),
]


def test_two_threads_render_what_one_thread_renders():
    expected = [movanta.render(**settings) for settings in SETTINGS]
    start = threading.Barrier(len(SETTINGS))
    results = [None] * len(SETTINGS)
    failures = []

    def work(index):
        try:
            start.wait(timeout=60)
            # Many short renders, so that their starts and ends on the two threads interleave.
            for _ in range(40):
                rendered = movanta.render(**SETTINGS[index])
                assert np.array_equal(rendered.audio, expected[index].audio)
            results[index] = rendered
        except Exception as failure:
            failures.append(failure)

    threads = [threading.Thread(target=work, args=(index,)) for index in range(len(SETTINGS))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(timeout=600)
    assert not failures, failures
    for result, reference in zip(results, expected):
        assert repr(result.labels) == repr(reference.labels)  # exact, NaN included
        for column in reference.track:
            assert np.array_equal(result.track[column], reference.track[column], equal_nan=True)
