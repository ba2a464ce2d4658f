#!/usr/bin/python3
"""Writes the held-out fixture for the plug-in's ESR test.

tests/fixtures/neural/heldout_input.wav        the held-out clip (0.4 s)
tests/fixtures/neural/heldout_<M>_g<GGG>.wav   the teacher's full output for
                                               model M at gain GGG/100

All mono IEEE-float 32-bit WAV at 44100 Hz. The teacher starts from a zeroed
state, like the network in the test.
"""
import os

import numpy as np
from scipy.io import wavfile

import data
import teacher

FS = 44100


def gain_tag(g):
    return "g%03d" % int(round(g * 100))


def fixture_path(model=None, gain=None):
    if model is None:
        return os.path.join(data.FIXTURE_DIR, "heldout_input.wav")
    return os.path.join(data.FIXTURE_DIR, "heldout_%s_%s.wav" % (model, gain_tag(gain)))


def read_wav(path):
    rate, y = wavfile.read(path)
    assert rate == FS and y.dtype == np.float32 and y.ndim == 1, path
    return y


def write_fixture():
    data.ensure_audio()
    os.makedirs(data.FIXTURE_DIR, exist_ok=True)
    x = data.load("heldout_x").astype(np.float32)
    wavfile.write(fixture_path(), FS, x)
    total = os.path.getsize(fixture_path())
    for m in teacher.MODELS:
        for g in data.EVAL_GAINS:
            y = teacher.teacher(m, x, g).astype(np.float32)
            wavfile.write(fixture_path(m, g), FS, y)
            total += os.path.getsize(fixture_path(m, g))
    print("fixture: %d files, %d samples each, %d bytes in all, in %s"
          % (1 + len(teacher.MODELS) * len(data.EVAL_GAINS), len(x), total,
             os.path.relpath(data.FIXTURE_DIR, data.REPO)))


if __name__ == "__main__":
    write_fixture()
