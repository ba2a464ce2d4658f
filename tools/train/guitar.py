#!/usr/bin/python3
"""Synthetic electric-guitar DI audio for training and testing the networks.

Everything is made here from random numbers: Karplus-Strong plucked strings
(noise-burst excitation shaped by pick position and pick brightness, a loop
with a fractional delay and a brightness-dependent damping filter), a
pickup-position comb and a pickup/cable resonance, played as strummed
chords, single-note lines and palm-muted chugs with phrase dynamics, plus a
little hum and hiss. Output is mono float32 at 44.1 kHz, peaking between
about -30 and -1 dBFS depending on the phrase.
"""
import numpy as np
from scipy import signal

FS = 44100
OPEN_STRINGS = (40, 45, 50, 55, 59, 64)  # MIDI notes E2 A2 D3 G3 B3 E4

CHORD_SHAPES = (  # frets per string, None = not played
    (0, 2, 2, 1, 0, 0), (None, 0, 2, 2, 2, 0), (None, None, 0, 2, 3, 2),
    (3, 2, 0, 0, 0, 3), (None, 3, 2, 0, 1, 0), (0, 2, 2, 0, 0, 0),
    (None, 0, 2, 2, 1, 0), (None, None, 0, 2, 3, 1), (0, 2, 0, 1, 0, 0),
)
POWER_SHAPE = (0, 2, 2)  # root on string s, fifth and octave above


def _midi_hz(n):
    return 440.0 * 2.0 ** ((n - 69) / 12.0)


def pluck(f0, n, velocity, rng, bright=0.5, decay=3.0, mute=False):
    """One plucked string note of `n` samples (no release; the caller shapes
    the end)."""
    n = max(int(n), 64)
    period = FS / f0
    damp = 0.5 if mute else 0.12 + 0.3 * (1.0 - bright)   # loop damping tap
    if mute:
        decay = rng.uniform(0.08, 0.25)
    loop_len = int(np.floor(period - damp - 0.001))
    frac = period - damp - loop_len
    if frac >= 1.0:
        loop_len += 1
        frac -= 1.0
    rho = 10.0 ** (-3.0 * period / (decay * FS))
    taps = rho * np.convolve([1.0 - frac, frac], [1.0 - damp, damp])

    burst_len = int(round(period))
    exc = rng.uniform(-1.0, 1.0, burst_len)
    cutoff = 800.0 + 7000.0 * bright * (0.4 + 0.6 * velocity)
    if mute:
        cutoff *= 0.4
    b, a = signal.butter(1, min(cutoff, 0.45 * FS), fs=FS)
    exc = signal.lfilter(b, a, exc)
    pick = max(1, int(rng.uniform(0.08, 0.3) * period))
    exc[pick:] -= exc[:-pick].copy()

    y = np.zeros(n + loop_len + 2)
    y[2:2 + min(burst_len, n)] = exc[:n]
    # y[k] += taps . y[k-L .. k-L-2], vectorised one loop length at a time
    pos = 2 + loop_len
    while pos < len(y):
        end = min(pos + loop_len, len(y))
        seg = slice(pos, end)
        y[seg] += (taps[0] * y[pos - loop_len:end - loop_len]
                   + taps[1] * y[pos - loop_len - 1:end - loop_len - 1]
                   + taps[2] * y[pos - loop_len - 2:end - loop_len - 2])
        pos = end
    y = y[2:2 + n]
    pickup = max(1, int(rng.uniform(0.05, 0.2) * period))
    y[pickup:] -= 0.8 * y[:-pickup].copy()
    if mute:
        b, a = signal.butter(2, 1200.0, fs=FS)
        y = signal.lfilter(b, a, y)
    return velocity * y / (np.max(np.abs(y)) + 1e-9)


class Performance:
    """Collects notes per string; a new note on a string ends the old one."""

    def __init__(self, seconds, rng):
        self.n = int(seconds * FS)
        self.rng = rng
        self.notes = []  # (string, start, midi, velocity, mute, bright)

    def add(self, string, t, fret, velocity, mute=False, bright=None):
        if bright is None:
            bright = self.rng.uniform(0.3, 0.9)
        start = int(t * FS)
        if 0 <= start < self.n:
            self.notes.append((string, start, OPEN_STRINGS[string] + fret,
                               velocity, mute, bright))

    def render(self):
        out = np.zeros(self.n)
        rng = self.rng
        by_string = {}
        for note in sorted(self.notes, key=lambda q: q[1]):
            by_string.setdefault(note[0], []).append(note)
        for string, notes in by_string.items():
            for i, (_, start, midi, vel, mute, bright) in enumerate(notes):
                stop = notes[i + 1][1] if i + 1 < len(notes) else self.n
                if rng.random() < 0.25 and not mute:  # early release
                    stop = min(stop, start + int(rng.uniform(0.1, 0.6) * FS))
                release = int(0.04 * FS)
                length = min(stop - start + release, self.n - start, 6 * FS)
                decay = rng.uniform(2.0, 6.0) * (1.0 - 0.5 * (midi - 40) / 40)
                y = pluck(_midi_hz(midi), length, vel, rng, bright, decay, mute)
                held = max(stop - start, 0)
                if held < length:
                    y[held:] *= np.exp(-np.arange(length - held) / (0.012 * FS))
                out[start:start + length] += y[:length]
        # pickup and cable: resonant low-pass
        f_res = rng.uniform(2800.0, 5000.0)
        b, a = signal.iirpeak(f_res, 1.8, fs=FS)
        lp_b, lp_a = signal.butter(2, f_res, fs=FS)
        out = signal.lfilter(lp_b, lp_a, out) + 0.5 * signal.lfilter(b, a, out)
        return out


def _phrase(perf, t0, t1, rng):
    """Fills [t0, t1) with one kind of playing."""
    kind = rng.choice(["strum", "single", "chug", "mixed"], p=[0.3, 0.3, 0.2, 0.2])
    beat = 60.0 / rng.uniform(80, 170)
    t = t0
    while t < t1:
        vel = float(np.clip(rng.normal(0.7, 0.2), 0.15, 1.0))
        if kind == "strum" or (kind == "mixed" and rng.random() < 0.35):
            shape = CHORD_SHAPES[rng.integers(len(CHORD_SHAPES))]
            capo = int(rng.integers(0, 8))
            down = rng.random() < 0.7
            order = range(6) if down else range(5, -1, -1)
            spread = rng.uniform(0.004, 0.025)
            k = 0
            for s in order:
                if shape[s] is not None:
                    perf.add(s, t + k * spread, shape[s] + capo,
                             vel * rng.uniform(0.75, 1.0))
                    k += 1
            t += beat * rng.choice([1, 2, 0.5, 4], p=[0.4, 0.3, 0.2, 0.1])
        elif kind == "chug" or (kind == "mixed" and rng.random() < 0.4):
            s = int(rng.integers(0, 3))
            fret = int(rng.integers(0, 8))
            open_hit = rng.random() < 0.3
            for j, df in enumerate(POWER_SHAPE):
                perf.add(s + j, t + 0.003 * j, fret + df, vel * rng.uniform(0.8, 1.0),
                         mute=not open_hit)
            t += beat * rng.choice([0.25, 0.5, 1.0], p=[0.3, 0.5, 0.2])
        else:
            s = int(rng.integers(0, 6))
            fret = int(rng.integers(0, 15))
            perf.add(s, t, fret, vel, mute=rng.random() < 0.1)
            t += beat * rng.choice([0.25, 0.5, 1.0, 2.0], p=[0.25, 0.4, 0.25, 0.1])
        if rng.random() < 0.05:
            t += beat * rng.uniform(1, 4)  # rest


def make_audio(seconds, seed):
    """Random guitar playing, `seconds` long, reproducible from `seed`."""
    rng = np.random.default_rng(seed)
    perf = Performance(seconds, rng)
    # phrase boundaries and levels
    bounds = [0.0]
    while bounds[-1] < seconds:
        bounds.append(bounds[-1] + rng.uniform(2.0, 6.0))
    levels = np.zeros(perf.n)
    for t0, t1 in zip(bounds[:-1], bounds[1:]):
        _phrase(perf, t0 + rng.uniform(0.0, 0.1), min(t1, seconds), rng)
        a, b = int(t0 * FS), min(int(t1 * FS), perf.n)
        levels[a:b] = 10.0 ** (rng.uniform(-30.0, -1.0) / 20.0)
    dry = perf.render()
    # phrase level: scale to the wanted peak, smoothed across boundaries
    smooth = signal.lfilter([0.001], [1.0, -0.999], levels)
    smooth[: int(0.05 * FS)] = levels[: int(0.05 * FS)]
    peak = np.max(np.abs(dry)) + 1e-9
    y = dry / peak * smooth * 2.5
    y = np.tanh(y / 0.98) * 0.98 * 0.95  # keep peaks below 0 dBFS
    t = np.arange(perf.n) / FS
    hum = 10.0 ** (rng.uniform(-75, -60) / 20.0) * (
        np.sin(2 * np.pi * 50.0 * t) + 0.3 * np.sin(2 * np.pi * 150.0 * t))
    hiss = 10.0 ** (rng.uniform(-80, -66) / 20.0) * rng.standard_normal(perf.n)
    return (y + hum + hiss).astype(np.float32)


def make_heldout_clip(seed=9001, seconds=0.4):
    """A short clip with a bit of everything: a strummed chord, a palm-muted
    chug and single notes, at a hot level (peaks near -3 dBFS)."""
    rng = np.random.default_rng(seed)
    perf = Performance(seconds, rng)
    for s, f in enumerate((None, 3, 5, 5, 5, 3)):  # barre chord, down strum
        if f is not None:
            perf.add(s, 0.030 + 0.008 * s, f, 0.9)
    for j, df in enumerate(POWER_SHAPE):  # palm-muted chug
        perf.add(j, 0.165 + 0.003 * j, 5 + df, 1.0, mute=True)
    perf.add(0, 0.215, 5, 0.8, mute=True)
    perf.add(4, 0.270, 8, 0.8)                 # single notes
    perf.add(5, 0.330, 10, 0.65)
    y = perf.render()
    y = 0.68 * y / (np.max(np.abs(y)) + 1e-9)
    t = np.arange(perf.n) / FS
    y += 10 ** (-70 / 20) * np.sin(2 * np.pi * 50 * t)
    y += 10 ** (-76 / 20) * rng.standard_normal(perf.n)
    return y.astype(np.float32)


if __name__ == "__main__":
    import time
    t = time.time()
    a = make_audio(20.0, 1)
    print("20 s in %.2f s, peak %.3f, rms %.4f" % (time.time() - t, np.max(np.abs(a)),
                                                   np.sqrt(np.mean(a ** 2))))
    h = make_heldout_clip()
    print("held-out clip: %d samples, peak %.3f" % (len(h), np.max(np.abs(h))))
