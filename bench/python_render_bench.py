"""Measures what the Python module costs against the command-line renderer, and how renders on two
threads scale, for a 60 s pass (a benchmark, not a test: figures on a shared machine vary).

    PYTHONPATH=build/python /usr/bin/python3 bench/python_render_bench.py [--renderer build/tools/movanta-render]
        [--seconds 60] [--repeats 5] [--callgrind]

1. movanta.render of an array against movanta-render of the same samples in a 16-bit WAV, written as
   a 32-bit float WAV: wall-clock time, the fastest of the repeats, run alternately. The program's
   time includes starting the process and its file input and output; the module's, copying the
   array in and the output out.
2. The same two renders, on one thread one after the other, and on two threads at once: the ratio of
   the times is how well threads scale with the interpreter lock released (2.0 is perfect on two
   free cores). The cores kept busy tell the same where other work shares the machine: two threads
   that hold the interpreter lock keep one core busy, not two.
With --callgrind, part 1 is counted in instructions as well (valgrind's callgrind, only the render
call in each: renderSamples with the array copies around it, renderPass with its files), which the
machine's other load does not disturb.
"""

import argparse
import os
import pathlib
import re
import resource
import subprocess
import sys
import tempfile
import threading
import time
import wave

import numpy as np

import movanta

SAMPLE_RATE = 48000
SETTINGS = dict(speed="60mph", time_to_peak=30.0, mic="ortf")
OPTIONS = ["--speed", "60mph", "--time-to-peak", "30", "--mic", "ortf"]


def source_samples(seconds):
    samples = np.random.default_rng(1).integers(-8000, 8000, int(seconds * SAMPLE_RATE), dtype=np.int16)
    return samples, samples.astype(np.float32) / 32768.0


def write_pcm(path, samples):
    with wave.open(str(path), "wb") as file:
        file.setnchannels(1)
        file.setsampwidth(2)
        file.setframerate(SAMPLE_RATE)
        file.writeframes(samples.tobytes())


def time_program(renderer, input_path, output_path):
    start = time.perf_counter()
    subprocess.run([renderer, "--input", input_path, "--output", output_path, "--bits", "32", *OPTIONS],
                   check=True, capture_output=True)
    return time.perf_counter() - start


def time_module(audio):
    start = time.perf_counter()
    movanta.render(audio, SAMPLE_RATE, **SETTINGS)
    return time.perf_counter() - start


def cpu_seconds():
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


def time_threads(audio, threads):
    """Two renders: one after the other on one thread, or one on each of two threads. Returns the
    wall-clock time and the cores kept busy on average (processor time over wall-clock time)."""
    def work(count):
        for _ in range(count):
            movanta.render(audio, SAMPLE_RATE, **SETTINGS)

    start, cpu_start = time.perf_counter(), cpu_seconds()
    if threads == 1:
        work(2)
    else:
        workers = [threading.Thread(target=work, args=(1,)) for _ in range(2)]
        for worker in workers:
            worker.start()
        for worker in workers:
            worker.join()
    wall = time.perf_counter() - start
    return wall, (cpu_seconds() - cpu_start) / wall


def callgrind_instructions(command, function, folder):
    output = pathlib.Path(folder) / "callgrind.out"
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={output}", "--collect-atstart=no",
                    f"--toggle-collect={function}", *command], check=True, capture_output=True)
    summary = re.search(r"^summary:\s*(\d+)", output.read_text(), re.MULTILINE)
    return int(summary.group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--renderer", default=str(pathlib.Path(__file__).resolve().parents[1]
                                                  / "build/tools/movanta-render"))
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--callgrind", action="store_true")
    options = parser.parse_args()

    pcm, audio = source_samples(options.seconds)
    with tempfile.TemporaryDirectory() as folder:
        input_path = pathlib.Path(folder) / "in.wav"
        output_path = pathlib.Path(folder) / "out.wav"
        write_pcm(input_path, pcm)
        print(f"{options.seconds:g} s pass, {SAMPLE_RATE} Hz, {os.cpu_count()} cores; the fastest of "
              f"{options.repeats} runs", flush=True)

        program, module = [], []
        for _ in range(options.repeats):
            program.append(time_program(options.renderer, input_path, output_path))
            module.append(time_module(audio))
        print(f"movanta-render (process, file in and out): {min(program):.3f} s")
        print(f"movanta.render (array in and out):         {min(module):.3f} s "
              f"({100.0 * (min(module) / min(program) - 1.0):+.1f} %)", flush=True)

        one, two = [], []
        for _ in range(options.repeats):
            one.append(time_threads(audio, 1))
            two.append(time_threads(audio, 2))
        (one_time, one_cores), (two_time, two_cores) = min(one), min(two)
        print(f"two renders on one thread:   {one_time:.3f} s ({one_cores:.2f} cores busy)")
        print(f"two renders on two threads:  {two_time:.3f} s ({two_cores:.2f} cores busy; speed-up "
              f"{one_time / two_time:.2f}x)", flush=True)

        if options.callgrind:
            np.save(pathlib.Path(folder) / "audio.npy", audio)
            script = (f"import numpy, movanta; movanta.render(numpy.load({str(pathlib.Path(folder) / 'audio.npy')!r}),"
                      f" {SAMPLE_RATE}, **{SETTINGS!r})")
            program_count = callgrind_instructions(
                [options.renderer, "--input", str(input_path), "--output", str(output_path), "--bits", "32", *OPTIONS],
                "*renderPass*", folder)
            module_count = callgrind_instructions([sys.executable, "-c", script], "(anonymous namespace)::render(*", folder)
            print(f"instructions, renderPass (movanta-render):     {program_count:,}")
            print(f"instructions, the module's render (movanta):   {module_count:,} "
                  f"({100.0 * (module_count / program_count - 1.0):+.2f} %)")


if __name__ == "__main__":
    main()
