#!/usr/bin/python3
"""Checks the exported model files against the teacher.

1. Fixture ESR, the same convention as the plug-in's test: the numpy forward
   pass of resources/models/<M>.json (lstm_ref.py, zeroed state) on
   heldout_input.wav; stage output x + y against heldout_<M>_g<GGG>.wav;
   ESR = sum((t - (x + y))^2) / sum(t^2) over samples 1000 .. end (the first
   1000 samples are warm-up and excluded).
2. Validation ESR (--long): the whole 30 s validation audio per gain, run from
   a zeroed state in torch with the weights read from the same file, same
   ESR convention.
3. THD of a 1 kHz sine at -12 dBFS, teacher and model, gains 0 and 1.

Usage: evaluate.py [--long] [--model M ...]
Exit status 1 when a fixture ESR is above the goal of 0.03 or a THD check
fails (gain 0 below 5 %, gain 1 above 20 %, BOOST above FLAT at both).
"""
import argparse
import sys

import numpy as np
import torch

import data
import fixture
import lstm_ref
import teacher
from train import GainStageNet, run_full

GOAL = 0.03


def torch_from_file(path):
    m = lstm_ref.load_model(path)
    net = GainStageNet(m["n"])
    with torch.no_grad():
        net.lstm.weight_ih_l0.copy_(torch.from_numpy(m["kernel"].T.copy()))
        net.lstm.weight_hh_l0.copy_(torch.from_numpy(m["recurrent"].T.copy()))
        net.lstm.bias_ih_l0.copy_(torch.from_numpy(m["bias"]))
        net.lstm.bias_hh_l0.zero_()
        net.dense.weight.copy_(torch.from_numpy(m["d_kernel"][None, :].copy()))
        net.dense.bias.fill_(float(m["d_bias"]))
    net.eval()
    return net


def model_path(m):
    return "%s/%s.json" % (data.MODEL_DIR, m)


def fixture_esr(models):
    x = fixture.read_wav(fixture.fixture_path())
    table = {}
    for m in models:
        model = lstm_ref.load_model(model_path(m))
        gains = np.array(data.EVAL_GAINS, dtype=np.float32)
        out = lstm_ref.stage_output(model, np.repeat(x[None, :], len(gains), 0), gains)
        table[m] = [data.esr(fixture.read_wav(fixture.fixture_path(m, g)), out[i])
                    for i, g in enumerate(data.EVAL_GAINS)]
    return table


def validation_esr(models):
    x = data.load("val_x")
    table = {}
    for m in models:
        data.ensure_targets(m)
        t = data.load("val_" + m)
        net = torch_from_file(model_path(m))
        out = run_full(net, np.repeat(x[None, :], len(data.EVAL_GAINS), 0), data.EVAL_GAINS)
        table[m] = [data.esr(t[i], out[i]) for i in range(len(data.EVAL_GAINS))]
    return table


def thd_table(models, gains=(0.0, 1.0)):
    rows = {}
    for m in models:
        model = lstm_ref.load_model(model_path(m))
        rows[m] = {
            "teacher": [teacher.thd(lambda x, g=g: teacher.teacher(m, x, g)) for g in gains],
            "model": [teacher.thd(lambda x, g=g: lstm_ref.stage_output(model, x, g))
                      for g in gains],
        }
    return rows


def print_esr(title, table):
    print(title)
    print("%-10s" % "model" + "".join("   g=%.2f" % g for g in data.EVAL_GAINS) + "      max")
    for m, row in table.items():
        print("%-10s" % m + "".join("  %7.4f" % e for e in row) + "  %7.4f" % max(row))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--model", choices=teacher.MODELS, action="append")
    ap.add_argument("--long", action="store_true")
    args = ap.parse_args()
    torch.set_num_threads(1)
    models = args.model or list(teacher.MODELS)

    fx = fixture_esr(models)
    print_esr("ESR on the held-out fixture clip (0.4 s, first %d samples excluded)"
              % data.WARMUP, fx)
    if args.long:
        print()
        print_esr("ESR on the 30 s validation audio (first %d samples excluded)" % data.WARMUP,
                  validation_esr(models))
    print()
    print("THD, 1 kHz sine at -12 dBFS        gain 0            gain 1")
    print("%-10s                  teacher   model    teacher   model" % "model")
    thd = thd_table(models)
    for m, r in thd.items():
        print("%-10s                  %6.2f%%  %6.2f%%   %6.2f%%  %6.2f%%"
              % (m, 100 * r["teacher"][0], 100 * r["model"][0],
                 100 * r["teacher"][1], 100 * r["model"][1]))
    print()
    thd_ok = True
    for m, r in thd.items():
        for who in ("teacher", "model"):
            if not (r[who][0] < 0.05 and r[who][1] > 0.20):
                print("THD range not met: %s %s" % (m, who))
                thd_ok = False
            flat = "FLAT" + m[len("BOOST"):]
            if m.startswith("BOOST") and flat in thd:
                for gi, g in enumerate((0, 1)):
                    if not r[who][gi] > thd[flat][who][gi]:
                        print("%s does not distort more than %s at gain %d (%s)"
                              % (m, flat, g, who))
                        thd_ok = False
    print("THD checks (gain 0 below 5 %%, gain 1 above 20 %%, BOOST above FLAT): %s"
          % ("met" if thd_ok else "NOT met"))
    worst = max(max(r) for r in fx.values())
    print("worst fixture ESR %.4f (goal %.2f): %s" % (worst, GOAL,
                                                       "met" if worst <= GOAL else "NOT met"))
    return 0 if worst <= GOAL and thd_ok else 1


if __name__ == "__main__":
    sys.exit(main())
