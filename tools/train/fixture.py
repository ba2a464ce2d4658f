#!/usr/bin/python3
"""Writes the held-out fixture for the plug-in's ESR test.

tests/fixtures/neural/heldout_input.wav        the held-out clip (0.4 s)
tests/fixtures/neural/heldout_<M>_g<GGG>.wav   the teacher's full output for
                                               model M at gain GGG/100
tests/fixtures/neural/rate<R>_input.wav        the first 0.25 s of the clip,
                                               resampled to R Hz
tests/fixtures/neural/rate<R>_<M>_g<GGG>.wav   the teacher run at R Hz on it

All mono IEEE-float 32-bit WAV, at 44100 Hz or at R Hz. The teacher starts
from a zeroed state, like the network in the test.
"""
import os
from fractions import Fraction

import numpy as np
from scipy import signal
from scipy.io import wavfile

import data
import teacher

FS = 44100
RATES = (48000, 96000, 192000)   # the other host rates the test covers
RATE_GAINS = (0.0, 0.5, 1.0)
RATE_SECONDS = 0.25              # the start of the clip: the chord and the chug


def gain_tag(g):
    return "g%03d" % int(round(g * 100))


def fixture_path(model=None, gain=None):
    if model is None:
        return os.path.join(data.FIXTURE_DIR, "heldout_input.wav")
    return os.path.join(data.FIXTURE_DIR, "heldout_%s_%s.wav" % (model, gain_tag(gain)))


def rate_fixture_path(rate, model=None, gain=None):
    name = "rate%d_input.wav" % rate if model is None else "rate%d_%s_%s.wav" % (rate, model, gain_tag(gain))
    return os.path.join(data.FIXTURE_DIR, name)


def read_wav(path, fs=FS):
    rate, y = wavfile.read(path)
    assert rate == fs and y.dtype == np.float32 and y.ndim == 1, path
    return y


def clip_at_rate(x, rate):
    """The start of the clip, band-limited and resampled from 44.1 kHz to `rate`
    (polyphase, scipy's default Kaiser window)."""
    ratio = Fraction(rate, FS)
    y = signal.resample_poly(np.asarray(x, dtype=np.float64), ratio.numerator, ratio.denominator)
    return y[: int(round(RATE_SECONDS * rate))].astype(np.float32)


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

    # The same amplifier at the other rates: the teacher run at R on the
    # resampled start of the clip (it is causal, so its 44.1 kHz figure for
    # that stretch comes from the start of the files above).
    total = 0
    for rate in RATES:
        xr = clip_at_rate(x, rate)
        wavfile.write(rate_fixture_path(rate), rate, xr)
        total += os.path.getsize(rate_fixture_path(rate))
        for m in teacher.MODELS:
            for g in RATE_GAINS:
                y = teacher.teacher(m, xr, g, fs=rate).astype(np.float32)
                wavfile.write(rate_fixture_path(rate, m, g), rate, y)
                total += os.path.getsize(rate_fixture_path(rate, m, g))
    print("fixture at %s Hz: %d files of %.2f s, %d bytes in all"
          % ("/".join(str(r) for r in RATES), len(RATES) * (1 + len(teacher.MODELS) * len(RATE_GAINS)),
             RATE_SECONDS, total))


if __name__ == "__main__":
    write_fixture()
