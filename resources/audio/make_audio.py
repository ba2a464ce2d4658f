#!/usr/bin/python3
"""Generate Morvalden's embedded audio: cabinet responses, amp correction
filter, studio room response and metronome click.

Everything here is synthesised from first principles with fixed seeds, so a
run reproduces the committed WAV files exactly.  All files are 24-bit PCM at
44100 Hz.

  cab_1.wav            mono, 1024 samples  closed-back 4x12 cabinet
  cab_2.wav            mono, 1024 samples  open-back 2x12 cabinet
  morvalden_eq.wav     stereo, 740 frames  amp correction filter
  STUDIO_ENV.wav       stereo, 192436 frames (4.36 s)  small studio room
  metronome_click.wav  stereo, 3007 frames (68 ms)  metronome click

Usage:
  make_audio.py            write the files next to this script and verify them
  make_audio.py --check    regenerate in memory and compare with the files on disk
"""

import struct
import sys
import wave
from pathlib import Path

import numpy as np
from scipy import signal
from scipy.io import wavfile

FS = 44100
HERE = Path(__file__).resolve().parent
FULL_SCALE = 8388607  # largest positive 24-bit sample


# --------------------------------------------------------------------------
# Small DSP helpers
# --------------------------------------------------------------------------

def db_to_gain(db):
    return 10.0 ** (db / 20.0)


def gain_to_db(g):
    return 20.0 * np.log10(max(abs(g), 1e-12))


def biquad(kind, f0, q, gain_db=0.0, fs=FS):
    """One second-order section from the well-known RBJ cookbook formulas.

    Returns [b0, b1, b2, 1, a1, a2] normalised, ready for scipy's sos form.
    """
    a_lin = 10.0 ** (gain_db / 40.0)
    w0 = 2.0 * np.pi * f0 / fs
    cw, sw = np.cos(w0), np.sin(w0)
    alpha = sw / (2.0 * q)
    if kind == "lowpass":
        b = [(1 - cw) / 2, 1 - cw, (1 - cw) / 2]
        a = [1 + alpha, -2 * cw, 1 - alpha]
    elif kind == "highpass":
        b = [(1 + cw) / 2, -(1 + cw), (1 + cw) / 2]
        a = [1 + alpha, -2 * cw, 1 - alpha]
    elif kind == "peak":
        b = [1 + alpha * a_lin, -2 * cw, 1 - alpha * a_lin]
        a = [1 + alpha / a_lin, -2 * cw, 1 - alpha / a_lin]
    elif kind in ("lowshelf", "highshelf"):
        sq = 2.0 * np.sqrt(a_lin) * alpha
        s = 1.0 if kind == "lowshelf" else -1.0
        b = [a_lin * ((a_lin + 1) - s * (a_lin - 1) * cw + sq),
             s * 2 * a_lin * ((a_lin - 1) - s * (a_lin + 1) * cw),
             a_lin * ((a_lin + 1) - s * (a_lin - 1) * cw - sq)]
        a = [(a_lin + 1) + s * (a_lin - 1) * cw + sq,
             -s * 2 * ((a_lin - 1) + s * (a_lin + 1) * cw),
             (a_lin + 1) + s * (a_lin - 1) * cw - sq]
    else:
        raise ValueError(kind)
    b = np.asarray(b) / a[0]
    a = np.asarray(a) / a[0]
    return np.concatenate([b, a])


def one_pole_lowpass(x, fc, fs=FS):
    """Causal one-pole low-pass (6 dB/octave) with unity gain at DC."""
    p = np.exp(-2.0 * np.pi * fc / fs)
    return signal.lfilter([1.0 - p], [1.0, -p], x)


def impulse_response(sections, n):
    """First n samples of the impulse response of a cascade of biquads."""
    x = np.zeros(n)
    x[0] = 1.0
    return signal.sosfilt(np.asarray(sections), x)


def fractional_impulse(n, delay, taps=16):
    """A unit impulse at a fractional delay, by a Hann-windowed sinc."""
    out = np.zeros(n)
    centre = int(np.floor(delay))
    k = np.arange(centre - taps // 2 + 1, centre + taps // 2 + 1)
    k = k[(k >= 0) & (k < n)]
    t = k - delay
    win = 0.5 + 0.5 * np.cos(np.pi * t / (taps / 2))
    out[k] = np.sinc(t) * win
    return out


def cosine_fade_out(x, n_fade):
    """Half-cosine fade over the last n_fade samples (along axis 0)."""
    x = x.copy()
    ramp = 0.5 + 0.5 * np.cos(np.linspace(0.0, np.pi, n_fade))
    shape = (n_fade,) + (1,) * (x.ndim - 1)
    x[-n_fade:] *= ramp.reshape(shape)
    return x


def gain_at(h, freq, fs=FS):
    """Complex gain of FIR h at one frequency (exact DFT, any frequency)."""
    n = np.arange(len(h))
    return np.sum(h * np.exp(-2j * np.pi * freq * n / fs))


def min_phase_from_magnitude(mag, nfft):
    """Minimum-phase impulse response (length nfft) for a magnitude given on
    the rfft grid of nfft points, by the real-cepstrum (homomorphic) method."""
    cep = np.fft.irfft(np.log(np.maximum(mag, 1e-9)), nfft)
    fold = np.zeros(nfft)
    fold[0] = cep[0]
    fold[1:nfft // 2] = 2.0 * cep[1:nfft // 2]
    fold[nfft // 2] = cep[nfft // 2]
    return np.fft.irfft(np.exp(np.fft.rfft(fold)), nfft)


# --------------------------------------------------------------------------
# WAV writing: 24-bit PCM, with an INFO list and a JUNK pad so each file has
# the exact byte size the resource table expects.
# --------------------------------------------------------------------------

def to_pcm24(x):
    """Float samples (frames x channels) to little-endian packed 24-bit bytes."""
    q = np.clip(np.round(x * FULL_SCALE), -FULL_SCALE - 1, FULL_SCALE).astype("<i4")
    b = q.reshape(-1).view(np.uint8).reshape(-1, 4)[:, :3]
    return b.tobytes(), q


def riff_chunk(tag, payload):
    pad = b"\0" if len(payload) % 2 else b""
    return tag + struct.pack("<I", len(payload)) + payload + pad


def info_list(fields):
    body = b"INFO"
    for tag, text in fields:
        body += riff_chunk(tag, text.encode("ascii") + b"\0")
    return riff_chunk(b"LIST", body)


def wav_bytes(x, title, comment, total_size):
    x = np.atleast_2d(np.asarray(x, dtype=np.float64).T).T  # frames x channels
    channels = x.shape[1]
    data, _ = to_pcm24(x)
    fmt = struct.pack("<HHIIHH", 1, channels, FS, FS * channels * 3, channels * 3, 24)
    info = info_list([(b"INAM", title), (b"ICMT", comment),
                      (b"ICOP", "Vantic DSP"), (b"ISFT", "Vantic DSP make_audio.py")])
    head = riff_chunk(b"fmt ", fmt) + info
    used = 12 + len(head) + 8 + len(data)
    pad = total_size - used - 8
    if pad < 0:
        raise ValueError(f"{title}: {used} bytes already exceed the wanted {total_size}")
    body = b"WAVE" + head + riff_chunk(b"JUNK", b"\0" * pad) + riff_chunk(b"data", data)
    out = b"RIFF" + struct.pack("<I", len(body)) + body
    assert len(out) == total_size
    return out


# --------------------------------------------------------------------------
# Cabinets
#
# A cabinet response is built in the time domain from three parts:
#   1. the loudspeaker itself: a cascade of minimum-phase biquads (box
#      resonance and low cut, low-mid scoop, cone break-up peaks and notch,
#      steep top-end roll-off);
#   2. the comb structure of a close-miked cabinet: the direct wave plus a
#      few delayed, low-passed copies (baffle-edge diffraction, the other
#      cones of the cabinet, the floor, the back wave of an open back);
#   3. a faint seeded scatter of cone break-up, 35 dB down, for the slightly
#      rough fine structure of a real speaker.
# The direct wave leads and every copy is weaker, so the onset stays
# minimum-phase-like; the response is faded out over its last 192 samples.
# --------------------------------------------------------------------------

CAB_LENGTH = 1024

CABINETS = {
    "cab_1": dict(
        title="Closed-back 4x12",
        speaker=[
            biquad("highpass", 82.0, 1.35),        # sealed-box low cut with resonance hump
            biquad("peak", 105.0, 1.4, 2.0),       # box resonance
            biquad("peak", 450.0, 1.0, -3.5),      # low-mid scoop
            biquad("peak", 1250.0, 1.2, 1.0),
            biquad("peak", 2400.0, 2.5, 4.0),      # presence (cone break-up)
            biquad("peak", 3600.0, 3.5, 5.0),
            biquad("peak", 4700.0, 5.0, -7.0),     # break-up cancellation notch
            biquad("lowpass", 5300.0, 0.9),        # steep roll-off: 4th order ...
            biquad("lowpass", 5600.0, 0.6),
            biquad("lowpass", 9000.0, 0.7),        # ... plus a further 2nd order
        ],
        # (delay ms, gain, low-pass Hz): negative gains are polarity-inverted paths
        reflections=[
            (0.21, 0.32, 3000.0),    # neighbouring cone, slightly further from the mic
            (0.48, -0.22, 6000.0),   # baffle-edge diffraction
            (0.95, 0.12, 2500.0),    # diagonal cone
            (1.70, 0.18, 3500.0),    # floor bounce in front of the cabinet
            (2.60, 0.07, 900.0),     # standing wave inside the sealed box
        ],
        scatter_seed=1201,
    ),
    "cab_2": dict(
        title="Open-back 2x12",
        speaker=[
            biquad("highpass", 100.0, 0.8),        # open back: looser, higher low cut
            biquad("peak", 120.0, 1.6, 2.0),       # lighter cone resonance
            biquad("peak", 380.0, 1.2, -1.5),
            biquad("peak", 800.0, 0.9, 1.5),       # more open midrange
            biquad("peak", 2800.0, 2.0, 5.0),      # presence
            biquad("peak", 4200.0, 3.0, 3.0),
            biquad("peak", 5200.0, 4.0, -5.0),
            biquad("lowpass", 6100.0, 0.85),       # roll-off a little higher and softer
            biquad("lowpass", 6400.0, 0.6),
            biquad("lowpass", 11000.0, 0.7),
        ],
        reflections=[
            (0.17, 0.25, 4000.0),    # second cone
            (0.36, -0.18, 7000.0),   # baffle-edge diffraction
            (1.15, -0.30, 1100.0),   # back wave wrapping round the open cabinet
            (2.10, 0.16, 3000.0),    # floor bounce
            (3.30, -0.08, 700.0),    # back wave via the wall behind the cabinet
        ],
        scatter_seed=2202,
    ),
}


def make_cabinet(cab):
    n = CAB_LENGTH
    # 2. direct wave plus filtered, delayed copies
    paths = np.zeros(n)
    paths[0] = 1.0
    for delay_ms, gain, lowpass_hz in cab["reflections"]:
        copy = fractional_impulse(n, delay_ms * 1e-3 * FS)
        paths += gain * one_pole_lowpass(copy, lowpass_hz)
    # 3. faint break-up scatter: decaying noise in the first 3 ms
    rng = np.random.default_rng(cab["scatter_seed"])
    t = np.arange(n) / FS
    scatter = rng.standard_normal(n) * np.exp(-t / 0.0012)
    scatter = one_pole_lowpass(scatter, 5000.0) * db_to_gain(-35.0)
    paths += scatter
    # 1. through the loudspeaker
    h = signal.sosfilt(np.asarray(cab["speaker"]), paths)
    h = cosine_fade_out(h, 192)
    return h


def normalise_cabinets(responses, peak_dbfs=-1.0):
    """Equal energy for every cabinet, so the "cab-mix" blend moves only the
    tone and not the level; the loudest peak sits at peak_dbfs."""
    unit = {k: h / np.sqrt(np.sum(h * h)) for k, h in responses.items()}
    peak = max(np.max(np.abs(h)) for h in unit.values())
    scale = db_to_gain(peak_dbfs) / peak
    return {k: h * scale for k, h in unit.items()}


# --------------------------------------------------------------------------
# Amp correction filter
#
# A fixed, gentle tonal correction after the power amp and before the
# cabinet, stored 3 dB down (the stage adds +3 dB afterwards, which keeps the
# stored taps well away from full scale): a rumble filter, a broad low-mid
# dip, a soft lift in the upper mids and a high shelf that tames fizz.
# Minimum phase, so it adds no latency.  Both channels identical.
# --------------------------------------------------------------------------

EQ_LENGTH = 740

EQ_SECTIONS = [
    biquad("highpass", 38.0, 0.55),       # rumble / DC below the cabinet's range
    biquad("peak", 300.0, 0.8, -2.0),     # broad low-mid mud
    biquad("peak", 1800.0, 0.9, 1.0),     # soft upper-mid lift for articulation
    biquad("highshelf", 6500.0, 0.7, -3.0),
    biquad("lowpass", 15000.0, 0.6),      # fizz above the guitar band
]
EQ_TRIM_DB = -3.0


def make_correction_eq():
    h = impulse_response(EQ_SECTIONS, EQ_LENGTH) * db_to_gain(EQ_TRIM_DB)
    h = cosine_fade_out(h, 128)
    return np.stack([h, h], axis=1)


# --------------------------------------------------------------------------
# Studio room
#
# A small treated studio (5.2 x 4.1 x 2.9 m) heard from a seated player's
# position about 1.9 m in front of the amp:
#   * direct sound, identical in both channels (the amp sits on the axis
#     between the two ears), placed at sample 0 so the room adds no latency;
#   * early reflections by the image-source method up to 4th order, for two
#     receivers 0.2 m apart; each bounce scales by its surface's reflection
#     factor and removes some top end (an absorption curve per octave);
#   * a late tail of decorrelated noise, split into octave bands that each
#     decay at their own reverberation time (shorter in the treble), with the
#     inter-channel coherence falling from 0.8 in the bass to nearly 0 in
#     the treble, fading in from 8 ms to 40 ms.
# Level: reverberant energy equals direct energy, and the whole response has
# an energy gain of -5 dB per channel, so that with the +5 dB the stage adds
# it plays at about the loudness of the dry signal.
# --------------------------------------------------------------------------

ROOM_FRAMES = 192436
ROOM = dict(
    size=(5.2, 4.1, 2.9),
    source=(1.2, 1.75, 0.45),                  # speaker centre of a combo on the floor
    receivers=((3.0, 1.65, 1.2), (3.0, 1.85, 1.2)),  # left and right ear
    # broadband reflection factors: x=0, x=Lx, y=0, y=Ly, floor, ceiling
    reflectivity=(0.78, 0.70, 0.80, 0.76, 0.88, 0.60),
    max_order=4,
    early_until_s=0.045,
    speed_of_sound=343.0,
)
OCTAVES = np.array([63.0, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0])
# Extra loss per bounce relative to the broadband factor, and RT60 per octave.
BOUNCE_LOSS_DB = np.array([0.0, 0.0, -0.2, -0.4, -0.7, -1.1, -1.6, -2.4, -3.5])
RT60_S = np.array([0.55, 0.52, 0.48, 0.44, 0.42, 0.38, 0.32, 0.25, 0.18])
COHERENCE = np.array([0.80, 0.70, 0.45, 0.25, 0.12, 0.06, 0.03, 0.02, 0.02])
TAIL_TILT_DB = np.array([0.0, 0.0, 0.0, 0.0, 0.0, -1.0, -2.5, -4.5, -8.0])
ROOM_DIRECT_TO_REVERB_DB = 0.0
ROOM_ENERGY_GAIN_DB = -5.0


def octave_weights(freqs):
    """Partition of unity over the octave bands: raised-cosine crossovers in
    log frequency, so the bands of white noise add back up to white noise."""
    lf = np.log2(np.maximum(freqs, 1.0))
    lc = np.log2(OCTAVES)
    w = np.zeros((len(OCTAVES), len(freqs)))
    for k in range(len(OCTAVES)):
        if k > 0:
            rise = (lf >= lc[k - 1]) & (lf < lc[k])
            w[k, rise] = 0.5 - 0.5 * np.cos(np.pi * (lf[rise] - lc[k - 1]))
        else:
            w[k, lf < lc[0]] = 1.0
        if k < len(OCTAVES) - 1:
            fall = (lf >= lc[k]) & (lf < lc[k + 1])
            w[k, fall] = 0.5 + 0.5 * np.cos(np.pi * (lf[fall] - lc[k]))
        else:
            w[k, lf >= lc[-1]] = 1.0
    return w


def image_sources(room, receiver):
    """(distance, broadband gain, number of bounces) of every image source up
    to room['max_order'] bounces, direct sound included (0 bounces)."""
    size, src = room["size"], room["source"]
    refl = room["reflectivity"]
    n_max = room["max_order"]
    out = []
    per_axis = []
    for axis in range(3):
        options = []
        for u in (0, 1):
            for l in range(-n_max, n_max + 1):
                pos = (1 - 2 * u) * src[axis] + 2 * l * size[axis]
                hits_low, hits_high = abs(l - u), abs(l)
                gain = refl[2 * axis] ** hits_low * refl[2 * axis + 1] ** hits_high
                options.append((pos, gain, hits_low + hits_high))
        per_axis.append(options)
    for px, gx, nx in per_axis[0]:
        for py, gy, ny in per_axis[1]:
            for pz, gz, nz in per_axis[2]:
                bounces = nx + ny + nz
                if bounces > n_max:
                    continue
                d = np.sqrt((px - receiver[0]) ** 2 + (py - receiver[1]) ** 2 + (pz - receiver[2]) ** 2)
                out.append((d, gx * gy * gz, bounces))
    return out


def make_early(room, direct_delay_s):
    """Direct sound and early reflections, one column per receiver."""
    n = int(room["early_until_s"] * FS) + 64
    nfft = 4096
    freqs = np.fft.rfftfreq(nfft, 1.0 / FS)
    # per-bounce colouration, minimum phase, interpolated from the octave table
    bounce_db = np.interp(np.log2(np.maximum(freqs, 1.0)), np.log2(OCTAVES), BOUNCE_LOSS_DB)
    channels = []
    d_ref = None
    for receiver in room["receivers"]:
        sources = image_sources(room, receiver)
        direct = min(d for d, _, b in sources if b == 0)
        d_ref = direct if d_ref is None else d_ref
        by_order = np.zeros((room["max_order"] + 1, n))
        for d, g, bounces in sources:
            delay = (d / room["speed_of_sound"] - direct_delay_s) * FS
            if delay >= n - 16:
                continue
            by_order[bounces] += (d_ref / d) * g * fractional_impulse(n, delay)
        early = by_order[0].copy()
        for order in range(1, room["max_order"] + 1):
            colour = min_phase_from_magnitude(db_to_gain(order * bounce_db), nfft)[:256]
            early += np.convolve(by_order[order], colour)[:n]
        channels.append(early)
    early = np.stack(channels, axis=1)
    # the early part hands over to the tail between 30 ms and its end
    t = np.arange(n) / FS
    hand_over = np.clip((room["early_until_s"] - t) / (room["early_until_s"] - 0.030), 0.0, 1.0)
    early[:, :] *= (0.5 - 0.5 * np.cos(np.pi * hand_over))[:, None]
    return early


def make_tail(n, seed=4401):
    rng = np.random.default_rng(seed)
    freqs = np.fft.rfftfreq(n, 1.0 / FS)
    weights = octave_weights(freqs)
    t = np.arange(n) / FS
    onset = np.clip((t - 0.008) / (0.040 - 0.008), 0.0, 1.0)
    onset = 0.5 - 0.5 * np.cos(np.pi * onset)
    common = np.fft.rfft(rng.standard_normal(n))
    side = np.fft.rfft(rng.standard_normal(n))
    tail = np.zeros((n, 2))
    for k in range(len(OCTAVES)):
        m = np.fft.irfft(common * weights[k], n)
        s = np.fft.irfft(side * weights[k], n)
        c = COHERENCE[k]
        a, b = np.sqrt((1 + c) / 2), np.sqrt((1 - c) / 2)
        envelope = onset * np.exp(-6.907755 * t / RT60_S[k]) * db_to_gain(TAIL_TILT_DB[k])
        tail[:, 0] += (a * m + b * s) * envelope
        tail[:, 1] += (a * m - b * s) * envelope
    return tail


def make_studio_room():
    room = ROOM
    n = ROOM_FRAMES
    d_direct = np.linalg.norm(np.subtract(room["source"], room["receivers"][0]))
    direct_delay = d_direct / room["speed_of_sound"]
    early = make_early(room, direct_delay)
    direct = np.zeros_like(early)
    direct[0, :] = early[0, :]
    reflections = early - direct

    tail = make_tail(n)
    # tail as loud as the early reflections, both together set against the direct sound
    tail *= np.sqrt(np.sum(reflections ** 2) / np.sum(tail ** 2))
    reverb = tail
    reverb[: len(reflections)] += reflections
    e_direct = np.sum(direct ** 2)
    e_reverb = np.sum(reverb ** 2)
    reverb *= np.sqrt(e_direct / e_reverb * 10 ** (-ROOM_DIRECT_TO_REVERB_DB / 10))

    h = reverb
    h[: len(direct)] += direct
    h *= np.sqrt(10 ** (ROOM_ENERGY_GAIN_DB / 10) / np.mean(np.sum(h ** 2, axis=0)))
    return h


# --------------------------------------------------------------------------
# Metronome click
#
# A short wood-block-like click, the same sound for normal and accented
# beats: three damped partials starting at zero phase with a soft 0.25 ms
# attack, plus a 1.5 ms band-passed noise transient; peaking at -9 dBFS and
# faded to silence over its last 10 ms.  Starts at frame 0 so the beat lands on the sample.
# Both channels identical.
# --------------------------------------------------------------------------

CLICK_FRAMES = 3007
CLICK_PARTIALS = [  # (frequency Hz, relative amplitude, decay time constant s)
    (1650.0, 1.00, 0.0080),
    (2870.0, 0.55, 0.0050),
    (4410.0, 0.30, 0.0030),
]
CLICK_PEAK_DBFS = -9.0


def make_click(seed=8102):
    n = CLICK_FRAMES
    t = np.arange(n) / FS
    x = np.zeros(n)
    for freq, amp, tau in CLICK_PARTIALS:
        x += amp * np.sin(2 * np.pi * freq * t) * np.exp(-t / tau)
    rng = np.random.default_rng(seed)
    noise = rng.standard_normal(n) * np.exp(-t / 0.0015)
    band = signal.butter(2, [2000.0, 8000.0], btype="bandpass", fs=FS, output="sos")
    x += 0.35 * signal.sosfilt(band, noise)
    attack = np.clip(t / 0.00025, 0.0, 1.0)
    x *= 0.5 - 0.5 * np.cos(np.pi * attack)
    x = cosine_fade_out(x, int(0.010 * FS))
    x *= db_to_gain(CLICK_PEAK_DBFS) / np.max(np.abs(x))
    return np.stack([x, x], axis=1)


# --------------------------------------------------------------------------
# Files, verification and figures
# --------------------------------------------------------------------------

# name: (channels, frames, byte size of the file, description)
FILES = {
    "cab_1.wav": (1, 1024, 3856, "Closed-back 4x12 cabinet response"),
    "cab_2.wav": (1, 1024, 3856, "Open-back 2x12 cabinet response"),
    "morvalden_eq.wav": (2, 740, 5174, "Amp correction filter"),
    "STUDIO_ENV.wav": (2, 192436, 1155350, "Small studio room response"),
    "metronome_click.wav": (2, 3007, 18776, "Metronome click"),
}


def build_all():
    cabs = normalise_cabinets({k: make_cabinet(v) for k, v in CABINETS.items()})
    signals = {
        "cab_1.wav": cabs["cab_1"],
        "cab_2.wav": cabs["cab_2"],
        "morvalden_eq.wav": make_correction_eq(),
        "STUDIO_ENV.wav": make_studio_room(),
        "metronome_click.wav": make_click(),
    }
    encoded = {}
    for name, x in signals.items():
        channels, frames, size, description = FILES[name]
        assert (x.shape[1] if x.ndim == 2 else 1) == channels and x.shape[0] == frames, name
        assert np.max(np.abs(x)) < 1.0, f"{name} would clip"
        encoded[name] = wav_bytes(x, name.rsplit(".", 1)[0], description, size)
    return signals, encoded


def verify_file(path, expected, want_signal):
    """Read a written file back with two independent readers and check it."""
    channels, frames, size, _ = expected
    problems = []
    if path.stat().st_size != size:
        problems.append(f"size {path.stat().st_size} != {size}")
    with wave.open(str(path), "rb") as w:
        got = (w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(), w.getcomptype())
    if got != (channels, 3, FS, frames, "NONE"):
        problems.append(f"wave module reads {got}")
    rate, data = wavfile.read(path)
    data = data.reshape(frames, -1) if data.ndim == 1 else data
    _, expected_q = to_pcm24(np.atleast_2d(np.asarray(want_signal).T).T)
    # scipy returns 24-bit data left-aligned in int32
    if rate != FS or data.shape != (frames, channels) or not np.array_equal(data >> 8, expected_q.reshape(frames, channels)):
        problems.append(f"scipy reads rate {rate}, shape {data.shape} or different samples")
    return problems


def rms_db(x):
    return gain_to_db(np.sqrt(np.mean(x * x)))


def figures(signals):
    lines = []
    norm_gain = db_to_gain(12.0) * 0.125  # the cabinet stage: normalised, then +12 dB
    cab_mix = 0.5 * signals["cab_1.wav"] + 0.5 * signals["cab_2.wav"]
    for name in ("cab_1.wav", "cab_2.wav"):
        h = signals[name]
        energy = np.sqrt(np.sum(h * h))
        stage = norm_gain / energy
        freq_line = ", ".join(f"{f:g} Hz {gain_to_db(gain_at(h, f) * stage):+.1f}"
                              for f in (100, 500, 1000, 2500, 3500, 6000, 10000))
        lines.append(f"{name}: peak {gain_to_db(np.max(np.abs(h))):.2f} dBFS, RMS {rms_db(h):.2f} dBFS, "
                     f"L2 norm {gain_to_db(energy):.2f} dB, file gain at 1 kHz {gain_to_db(gain_at(h, 1000)):+.2f} dB, "
                     f"peak at sample {int(np.argmax(np.abs(h)))}")
        lines.append(f"   through the cabinet stage (normalised, +12 dB): {freq_line} dB")
    e = np.sqrt(np.sum(cab_mix ** 2))
    lines.append(f"   blend 0.5: L2 norm {gain_to_db(e):.2f} dB (each alone {gain_to_db(np.sqrt(np.sum(signals['cab_1.wav'] ** 2))):.2f} dB), "
                 f"stage gain at 1 kHz {gain_to_db(gain_at(cab_mix, 1000) * norm_gain / e):+.1f} dB")

    eq = signals["morvalden_eq.wav"][:, 0]
    resp = ", ".join(f"{f:g} Hz {gain_to_db(gain_at(eq, f)):+.2f}" for f in (30, 100, 300, 1000, 2000, 5000, 10000, 16000))
    lines.append(f"morvalden_eq.wav: peak {gain_to_db(np.max(np.abs(eq))):.2f} dBFS; file response {resp} dB "
                 f"(then +3 dB in the stage); channels identical: {np.array_equal(signals['morvalden_eq.wav'][:, 0], signals['morvalden_eq.wav'][:, 1])}")

    room = signals["STUDIO_ENV.wav"]
    energy_db = [10 * np.log10(np.sum(room[:, c] ** 2)) for c in (0, 1)]
    corr = np.corrcoef(room[4410:, 0], room[4410:, 1])[0, 1]
    lines.append(f"STUDIO_ENV.wav: peak {gain_to_db(np.max(np.abs(room))):.2f} dBFS, energy gain L {energy_db[0]:.2f} dB / "
                 f"R {energy_db[1]:.2f} dB (+5 dB in the stage), direct {gain_to_db(room[0, 0]):.2f} dBFS, "
                 f"L/R correlation after 100 ms {corr:.2f}")
    lines.append("   RT60 by octave (T20 of the Schroeder curve): " + ", ".join(
        f"{f:g} Hz {rt:.2f} s" for f, rt in zip(OCTAVES[1:8], measure_rt60(room[:, 0], OCTAVES[1:8]))))
    last = np.max(np.nonzero(np.any(np.round(room * FULL_SCALE) != 0, axis=1)))
    lines.append(f"   last non-zero 24-bit frame {last} ({last / FS:.2f} s)")

    click = signals["metronome_click.wav"][:, 0]
    lines.append(f"metronome_click.wav: peak {gain_to_db(np.max(np.abs(click))):.2f} dBFS, RMS over the first 20 ms "
                 f"{rms_db(click[:882]):.2f} dBFS, below -40 dB from frame {len(click) - np.argmax(np.abs(click[::-1]) > 0.01 * np.max(np.abs(click)))}, "
                 f"mean {gain_to_db(np.mean(click)):.1f} dBFS, first frame {click[0]:.1f}")
    return lines


def measure_rt60(h, centres):
    out = []
    for fc in centres:
        sos = signal.butter(3, [fc / np.sqrt(2), min(fc * np.sqrt(2), FS / 2 - 1)], btype="bandpass", fs=FS, output="sos")
        band = signal.sosfilt(sos, h)
        edc = np.cumsum(band[::-1] ** 2)[::-1]
        edc_db = 10 * np.log10(edc / edc[0] + 1e-30)
        i5, i25 = np.argmax(edc_db <= -5), np.argmax(edc_db <= -25)
        out.append(3.0 * (i25 - i5) / FS)
    return out


def main(argv):
    if argv not in ([], ["--check"]):
        print(__doc__, file=sys.stderr)
        return 2
    signals, encoded = build_all()
    failed = False
    if argv == ["--check"]:
        for name, data in encoded.items():
            on_disk = (HERE / name).read_bytes() if (HERE / name).exists() else b""
            same = on_disk == data
            print(f"{name:22s} {'identical' if same else 'DIFFERS'}")
            failed |= not same
        return 1 if failed else 0

    for name, data in encoded.items():
        (HERE / name).write_bytes(data)
    print("written and read back:")
    for name in FILES:
        problems = verify_file(HERE / name, FILES[name], signals[name])
        channels, frames, size, _ = FILES[name]
        status = "ok" if not problems else "FAILED: " + "; ".join(problems)
        print(f"  {name:22s} {channels} ch, {frames:6d} frames, 24-bit, {FS} Hz, {size:7d} bytes  {status}")
        failed |= bool(problems)
    print("figures:")
    for line in figures(signals):
        print("  " + line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
