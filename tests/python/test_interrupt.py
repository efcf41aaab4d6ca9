# Checks that Ctrl-C (a notebook's Interrupt: SIGINT to the interpreter's main thread) stops a render
# in progress with KeyboardInterrupt, instead of being held until the render ends, and that the next
# render is unaffected. The render is a one-hour pass; the work is measured as the main thread's CPU
# time, compared with the CPU time of rendering a 60 s pass of the same settings: a render that
# ignored the signal until its end would do the work of the whole hour, sixty such passes.
import signal
import threading
import time

import numpy as np
import pytest

import movanta

SETTINGS = dict(source="buzz", speed="60mph", mic="omni", block_size=512)


def main_thread_cpu_seconds():
    return time.clock_gettime(time.pthread_getcpuclockid(threading.main_thread().ident))


def test_sigint_stops_a_long_render():
    started = time.thread_time()
    reference = movanta.render(duration=60, time_to_peak=30, **SETTINGS)
    minute_cpu = time.thread_time() - started

    calling = threading.Event()
    finished = threading.Event()
    signalled = {}

    def interrupt():
        # Once the render has done some work (the call itself takes a few microseconds), SIGINT, as
        # a user presses Ctrl-C again when the first press seems lost; the work is counted from the
        # first.
        calling.wait(timeout=600)
        due = main_thread_cpu_seconds() + 0.2
        while not finished.is_set():
            if main_thread_cpu_seconds() >= due:
                signalled.setdefault("cpu", main_thread_cpu_seconds())
                signal.pthread_kill(threading.main_thread().ident, signal.SIGINT)
                due += 0.2
            time.sleep(0.005)

    # An interpreter started in the background by a shell ignores SIGINT from the start, and then
    # never installs the handler that raises KeyboardInterrupt; a terminal's or a notebook's has it.
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    sender = threading.Thread(target=interrupt)
    sender.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            calling.set()
            movanta.render(duration=3600, time_to_peak=30, **SETTINGS)
        stopped = main_thread_cpu_seconds()
    finally:
        finished.set()
        sender.join(timeout=600)
        signal.signal(signal.SIGINT, previous)
    assert stopped - signalled["cpu"] < minute_cpu

    again = movanta.render(duration=60, time_to_peak=30, **SETTINGS)
    assert np.array_equal(again.audio, reference.audio)
