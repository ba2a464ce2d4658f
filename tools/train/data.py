#!/usr/bin/python3
"""Training, validation and held-out audio plus the teacher's targets.

Everything lands in runs/data/ (not committed) and is made again only when
missing:

    train_x.npy            180 s of synthetic guitar (seed 101)
    val_x.npy               30 s of synthetic guitar (seed 202)
    heldout_x.npy          the 0.4 s held-out clip of the C++ fixture
    train_<MODEL>.npy      teacher output of train_x at TRAIN_GAINS (21 x N)
    val_<MODEL>.npy        teacher output of val_x at EVAL_GAINS (5 x N)

Usage: data.py [MODEL ...]   (default: the audio and all four models)
"""
import os
import sys

import numpy as np

import guitar
import teacher

HERE = os.path.dirname(os.path.abspath(__file__))
RUNS = os.path.join(HERE, "runs")
DATA = os.path.join(RUNS, "data")
REPO = os.path.abspath(os.path.join(HERE, "..", ".."))
MODEL_DIR = os.path.join(REPO, "resources", "models")
FIXTURE_DIR = os.path.join(REPO, "tests", "fixtures", "neural")

TRAIN_SECONDS = 180.0
VAL_SECONDS = 30.0
TRAIN_GAINS = np.round(np.linspace(0.0, 1.0, 21), 3)
EVAL_GAINS = (0.0, 0.25, 0.5, 0.75, 1.0)
WARMUP = 1000  # samples excluded from every reported ESR


def _save(name, array):
    os.makedirs(DATA, exist_ok=True)
    tmp = os.path.join(DATA, name + ".tmp.npy")
    np.save(tmp, array)
    os.replace(tmp, os.path.join(DATA, name + ".npy"))


def _path(name):
    return os.path.join(DATA, name + ".npy")


def ensure_audio():
    if not os.path.exists(_path("train_x")):
        _save("train_x", guitar.make_audio(TRAIN_SECONDS, seed=101))
    if not os.path.exists(_path("val_x")):
        _save("val_x", guitar.make_audio(VAL_SECONDS, seed=202))
    if not os.path.exists(_path("heldout_x")):
        _save("heldout_x", guitar.make_heldout_clip())


def ensure_targets(model):
    ensure_audio()
    for split, gains in (("train", TRAIN_GAINS), ("val", EVAL_GAINS)):
        name = "%s_%s" % (split, model)
        if os.path.exists(_path(name)):
            continue
        x = load(split + "_x")
        out = np.stack([teacher.teacher(model, x, g) for g in gains]).astype(np.float32)
        _save(name, out)


def load(name, mmap=False):
    return np.load(_path(name), mmap_mode="r" if mmap else None)


def esr(reference, output, warmup=WARMUP):
    """sum((reference - output)^2) / sum(reference^2) after `warmup` samples."""
    r = np.asarray(reference, dtype=np.float64)[warmup:]
    o = np.asarray(output, dtype=np.float64)[warmup:]
    return float(np.sum((r - o) ** 2) / np.sum(r ** 2))


if __name__ == "__main__":
    models = sys.argv[1:] or list(teacher.MODELS)
    ensure_audio()
    for m in models:
        if m not in teacher.MODELS:
            sys.exit("unknown model " + m)
        ensure_targets(m)
        print("data ready for", m)
