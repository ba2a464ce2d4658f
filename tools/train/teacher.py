#!/usr/bin/python3
"""Reference amplifier ("teacher") for the neural gain stage.

Plain numpy/scipy DSP that the networks learn to imitate. It is a generic
valve guitar amplifier, built from textbook parts:

    input coupling high-pass (25 Hz) and a gentle 10 kHz low-pass
    [BOOST only] mid-focused boost pedal: a band-pass around 1 kHz added to a
                 part of the dry signal, lightly soft-clipped
    gain-dependent pre-gain                    (the gain knob, 0..1)
    triode stage 1  asymmetric soft clipping, grid-conduction bias shift
    interstage      coupling high-pass 40 Hz, Miller-style low-pass 9 kHz
    gain-dependent interstage gain            (second half of the gain knob)
    triode stage 2  inverting, asymmetric, bias shift
    interstage      coupling high-pass 110 Hz, low-pass 6.5 kHz
    triode stage 3  inverting, milder drive
    output coupling high-pass 20 Hz and output level
    [_PWR only]     push-pull power stage: two class-AB halves driven in
                    anti-phase (odd-symmetric saturation with slight
                    crossover softness), supply sag that lowers the clipping
                    level with the averaged output current, output
                    transformer band limits (60 Hz / 8 kHz)

Each triode stage is modelled the usual way: an operating point offset from
the centre of an asymmetric saturating curve (the grid-conduction side clips
earlier and harder than the cut-off side), which gives mostly even harmonics
at low level and asymmetric clipping when driven. Strong positive swings
charge the coupling capacitor (grid conduction), which shifts the operating
point for the next tens of milliseconds ("bias shift").

Everything runs at the networks' own rate (44.1 kHz) with first-order
filters, so the teacher is causal, has no latency, and the network can match
it sample for sample; the waveshapers are preceded by low-pass filtering so
the aliasing this leaves stays small. The dynamic elements (bias shift, sag)
are computed feed-forward from envelope followers so the whole chain is
vectorised (lfilter) and a minute of audio takes well under a second.

The same amplifier can be rendered at another host rate (`fs`), to check the
plug-in there: the filter sections keep the analogue corners of their
44.1 kHz designs and the envelope followers their time constants. What still
differs is the aliasing of the waveshapers, which is lower at higher rates.

The network's conditioning input is the gain knob divided by 10 (0..1).
Gain 0 is clean-ish (a 1 kHz sine at -12 dBFS stays below 5 % THD), gain 1
is heavily driven (well above 20 % THD); the boost pushes the mids into the
first stage, so the BOOST models distort more than the FLAT ones at the same
gain. `python3 teacher.py` prints the THD figures.
"""
import numpy as np
from scipy import signal

FS = 44100
MODELS = ("FLAT", "BOOST", "FLAT_PWR", "BOOST_PWR")


# ----------------------------------------------------------------- filters
def _cutoff_at(fc, fs):
    """The cut-off to design a first-order section with at rate `fs` so that
    it renders the same analogue filter as the section designed for `fc` at
    44.1 kHz.

    The amplifier's filters are set at 44.1 kHz, where the bilinear transform
    (pre-warped to the cut-off) makes each one the image of an analogue
    section with the corner 2 * FS * tan(pi * fc / FS) rad/s. That analogue
    section is the amplifier; at another rate the same corner is pre-warped
    for that rate. Designing for `fc` at every rate instead would give a
    different amplifier: the sections' phase in the guitar band would differ
    from the 44.1 kHz one by a few degrees, which alone makes the two
    renderings differ by an ESR of 2e-3 to 4e-3 at 96 kHz, about ten times
    the models' own error."""
    if fs == FS:
        return fc
    corner = 2.0 * FS * np.tan(np.pi * fc / FS)
    return fs / np.pi * np.arctan(corner / (2.0 * fs))


def _hp1(x, fc, fs=FS):
    b, a = signal.butter(1, _cutoff_at(fc, fs), "highpass", fs=fs)
    return signal.lfilter(b, a, x)


def _lp1(x, fc, fs=FS):
    b, a = signal.butter(1, _cutoff_at(fc, fs), "lowpass", fs=fs)
    return signal.lfilter(b, a, x)


def _env(x, fc, fs=FS):
    """One-pole smoother used as an envelope follower."""
    p = np.exp(-2.0 * np.pi * fc / fs)
    return signal.lfilter([1.0 - p], [1.0, -p], x)


# ------------------------------------------------------------ waveshapers
def _asym_sat(u, k_pos, k_neg):
    """Saturating curve, slope 1 at 0, clipping at +k_pos and -k_neg."""
    return np.where(u >= 0.0, k_pos * np.tanh(u / k_pos), k_neg * np.tanh(u / k_neg))


def triode(v, bias=0.25, k_pos=0.9, k_neg=1.6, shift=0.35, shift_fc=6.0, invert=True, fs=FS):
    """One triode gain stage around its operating point.

    v       signal at the grid (already scaled by the stage's drive)
    bias    operating point offset: makes the small-signal curve asymmetric
            (second harmonic at low levels)
    k_pos   clipping level on the grid-conduction side (hard, early)
    k_neg   clipping level on the cut-off side (soft, late)
    shift   amount of bias shift: positive swings beyond the conduction knee
            charge the coupling capacitor and pull the operating point down
    """
    cond = np.maximum(v - 0.5 * k_pos, 0.0)
    u = v + bias - shift * _env(cond, shift_fc, fs)
    y = _asym_sat(u, k_pos, k_neg) - _asym_sat(np.float64(bias), k_pos, k_neg)
    return -y if invert else y


def push_pull(v, drive=1.0, bias=0.35, sag=0.25, sag_fc=7.0, fs=FS):
    """Class-AB push-pull output stage with supply sag.

    Each half conducts for its own polarity (soft cut-off below its bias, so
    a little crossover softness at low level) and saturates at a level set by
    the supply; the two halves are subtracted, which cancels the even
    harmonics. The supply droops with the averaged output current, lowering
    the clipping level of both halves (sag).
    """
    def half(u, ceiling):
        cond = np.logaddexp(0.0, 4.0 * (u + bias)) / 4.0  # soft cut-off
        return ceiling * np.tanh(cond / ceiling)

    def stage(u, ceiling):
        return half(u, ceiling) - half(-u, ceiling)

    u = drive * v
    first = stage(u, 1.0)
    current = _env(np.abs(first), sag_fc, fs)
    ceiling = 1.0 / (1.0 + sag * current)
    out = stage(u, ceiling)
    small_signal = 2.0 * (1.0 / (1.0 + np.exp(-4.0 * bias)))  # slope at 0
    return out / small_signal


def mid_boost(x, fs=FS):
    """Mid-focused boost pedal: band-pass around 1 kHz on top of part of the
    dry signal, then a light symmetric soft clip (diodes)."""
    mids = _lp1(_hp1(x, 600.0, fs), 2500.0, fs)
    y = 0.6 * x + 1.4 * mids
    return 1.2 * np.tanh(y / 1.2)


# -------------------------------------------------------------- amplifier
def amp(x, gain, boost=False, power=False, fs=FS):
    """Teacher output for input `x` (float array at rate `fs`, 44.1 kHz unless
    given) at conditioning gain `gain` (0..1). Returns the full stage output
    (not the residual)."""
    g = float(np.clip(gain, 0.0, 1.0))
    x = np.asarray(x, dtype=np.float64)
    v = _lp1(_hp1(x, 25.0, fs), 10000.0, fs)
    if boost:
        v = mid_boost(v, fs)

    pre = 10.0 ** ((-6.0 + 22.0 * g) / 20.0)
    inter = 10.0 ** ((-4.0 + 10.0 * g) / 20.0)

    v = triode(1.2 * pre * v, bias=0.25, k_pos=0.9, k_neg=1.6, shift=0.3, fs=fs)
    v = _lp1(_hp1(v, 40.0, fs), 9000.0, fs)
    v = triode(1.1 * inter * v, bias=0.3, k_pos=0.8, k_neg=1.4, shift=0.35, fs=fs)
    v = _lp1(_hp1(v, 110.0, fs), 6500.0, fs)
    v = triode(0.9 * v, bias=0.2, k_pos=1.0, k_neg=1.5, shift=0.2, fs=fs)
    v = _hp1(v, 20.0, fs)
    if power:
        v = push_pull(0.9 * v, bias=0.35, sag=0.3, fs=fs)
        v = 1.6 * _lp1(_hp1(v, 60.0, fs), 8000.0, fs)  # the power stage adds level
    # three inverting stages: the output is taken in phase with the input;
    # louder with gain, but by much less than the drive rises
    level = -3.75 * 10.0 ** (-14.0 * g / 20.0)
    return level * v


def model_flags(name):
    return {"boost": name.startswith("BOOST"), "power": name.endswith("_PWR")}


def teacher(name, x, gain, fs=FS):
    return amp(x, gain, fs=fs, **model_flags(name))


# -------------------------------------------------------------- measures
def thd(process, level_db=-12.0, freq=1000.0, fs=FS):
    """THD (ratio, harmonics 2..22) of `process` for a sine at `level_db`.

    The sine runs 1.5 s; the last second (exactly 1000 cycles) is analysed
    with a rectangular window, so every harmonic falls on its own bin."""
    n = int(1.5 * fs)
    t = np.arange(n) / fs
    x = (10.0 ** (level_db / 20.0) * np.sin(2.0 * np.pi * freq * t)).astype(np.float32)
    y = np.asarray(process(x), dtype=np.float64)[-fs:]
    spec = np.abs(np.fft.rfft(y))
    k0 = int(round(freq))
    harm = [spec[k * k0] for k in range(2, 23) if k * k0 < fs // 2]
    return float(np.sqrt(np.sum(np.square(harm))) / spec[k0])


if __name__ == "__main__":
    print("teacher THD, 1 kHz sine at -12 dBFS")
    gains = (0.0, 0.25, 0.5, 0.75, 1.0)
    print("%-10s" % "model" + "".join("  g=%-5.2f" % g for g in gains))
    for m in MODELS:
        row = [thd(lambda x, m=m, g=g: teacher(m, x, g)) for g in gains]
        print("%-10s" % m + "".join("  %6.2f%%" % (100 * r) for r in row))
