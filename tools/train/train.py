#!/usr/bin/python3
"""Trains one neural gain-stage model against the teacher.

Network: LSTM (2 inputs: audio sample and conditioning gain, 32 units) and a
dense layer 32 -> 1. The network produces the residual y; the stage output is
x + y, and the loss compares x + y with the teacher's full output.

Recipe: 0.5 s segments of the 180 s training audio, each at a random gain of
the 0.05 grid, 1000 samples of warm-up without gradient, truncated
back-propagation over windows of 256 samples (512 in the second half),
batch 16, Adam 4e-3 decaying over the last 40 % of the epochs to 4e-4,
gradient norm clipped at 1; loss = ESR of the pre-emphasised error
(1 - 0.85 z^-1) + a DC term, both normalised by the teacher's energy over the
whole batch of segments. After
every epoch the model is scored on 8 s of the validation audio at the gains
0, 0.25, 0.5, 0.75 and 1 (ESR, first 1000 samples of each chunk excluded);
the checkpoint with the best mean score is kept as best.pt, the latest as
last.pt, so an interrupted run continues with --resume.

Usage: train.py --model FLAT [--resume] [--epochs 30] [--threads 1]
"""
import argparse
import json
import math
import os
import time

import numpy as np
import torch

import data
import teacher

HIDDEN = 32
SEGMENT = 22050
BATCH = 16
BATCHES_PER_EPOCH = 12
PRE_EMPHASIS = 0.85
CLIP = 1.0  # gradient norm limit
VAL_CHUNK = 2 * 44100
VAL_CHUNKS = 4


class GainStageNet(torch.nn.Module):
    def __init__(self, hidden=HIDDEN):
        super().__init__()
        self.lstm = torch.nn.LSTM(2, hidden, batch_first=True)
        self.dense = torch.nn.Linear(hidden, 1)

    def forward(self, inputs, state=None):
        h, state = self.lstm(inputs, state)
        return self.dense(h)[..., 0], state


def make_inputs(x, gains):
    """x: (B, T) audio, gains: (B,) -> (B, T, 2) network input."""
    g = gains[:, None].expand(-1, x.shape[1])
    return torch.stack([x, g], dim=-1)


def pre_emphasis(v):
    return v[:, 1:] - PRE_EMPHASIS * v[:, :-1]


def normalisers(target):
    """Energies of the teacher's output over the whole batch of segments
    (pre-emphasised, plain). Every window of the segments is scored against
    these, so a quiet window does not blow up its loss."""
    return (float(torch.mean(pre_emphasis(target) ** 2)) + 1e-10,
            float(torch.mean(target ** 2)) + 1e-10)


def loss_fn(pred_residual, residual, norms):
    """ESR of the pre-emphasised stage-output error plus a DC term.

    The stage-output error (x + y) - t equals y - (t - x); it is normalised
    by the energy of the teacher's full output t."""
    err = pred_residual - residual
    esr = torch.mean(pre_emphasis(err) ** 2) / norms[0]
    dc = torch.mean(torch.mean(err, dim=1) ** 2) / norms[1]
    return esr + dc


def schedule(epoch, epochs, base_lr):
    window = 256 if epoch < epochs // 2 else 512
    start = int(0.6 * epochs)
    if epoch < start:
        lr = base_lr
    else:
        frac = (epoch - start + 1) / max(1, epochs - start)
        lr = base_lr * (0.1 ** frac)
    return window, lr


@torch.no_grad()
def run_full(net, x, gains):
    """Runs whole sequences from a zeroed state. x: (B, T) numpy, gains (B,)."""
    xt = torch.from_numpy(np.ascontiguousarray(x, dtype=np.float32))
    gt = torch.tensor(np.asarray(gains, dtype=np.float32))
    y, _ = net(make_inputs(xt, gt))
    return (xt + y).numpy()


def validate(net, val_x, val_t, chunks=VAL_CHUNKS):
    """ESR per evaluation gain on `chunks` chunks of the validation audio,
    each run from a zeroed state with the warm-up samples excluded."""
    w = data.WARMUP
    starts = [i * (VAL_CHUNK) for i in range(chunks)]
    xs, gs, ts = [], [], []
    for gi, g in enumerate(data.EVAL_GAINS):
        for s in starts:
            xs.append(val_x[s:s + VAL_CHUNK + w])
            ts.append(val_t[gi, s:s + VAL_CHUNK + w])
            gs.append(g)
    out = run_full(net, np.stack(xs), gs)
    ts = np.stack(ts)
    result = []
    for gi in range(len(data.EVAL_GAINS)):
        rows = slice(gi * chunks, (gi + 1) * chunks)
        e = np.sum((ts[rows, w:] - out[rows, w:]) ** 2) / np.sum(ts[rows, w:] ** 2)
        result.append(float(e))
    return result


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--model", required=True, choices=teacher.MODELS)
    ap.add_argument("--resume", action="store_true")
    ap.add_argument("--epochs", type=int, default=30)
    ap.add_argument("--threads", type=int, default=1)
    ap.add_argument("--lr", type=float, default=4e-3)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()

    torch.set_num_threads(args.threads)
    out_dir = os.path.join(data.RUNS, args.model)
    os.makedirs(out_dir, exist_ok=True)
    last_path = os.path.join(out_dir, "last.pt")
    best_path = os.path.join(out_dir, "best.pt")
    log_path = os.path.join(out_dir, "train.log")

    data.ensure_targets(args.model)
    train_x = data.load("train_x")
    train_t = data.load("train_" + args.model)
    val_x = data.load("val_x")
    val_t = data.load("val_" + args.model)

    torch.manual_seed(args.seed)
    net = GainStageNet()
    opt = torch.optim.Adam(net.parameters(), lr=args.lr)
    rng = np.random.default_rng(args.seed)
    state = {"epoch": 0, "best": math.inf, "elapsed": 0.0, "history": []}

    if args.resume and os.path.exists(last_path):
        ck = torch.load(last_path)
        net.load_state_dict(ck["net"])
        opt.load_state_dict(ck["opt"])
        rng.bit_generator.state = ck["rng"]
        torch.set_rng_state(ck["torch_rng"])
        state = ck["state"]
        print("resumed %s at epoch %d (best %.5f)" % (args.model, state["epoch"], state["best"]),
              flush=True)
    elif os.path.exists(last_path) and not args.resume:
        raise SystemExit("%s exists: use --resume to continue or delete the run folder"
                         % last_path)

    seq = data.WARMUP + SEGMENT
    n_total = train_x.shape[0]
    log = open(log_path, "a")
    while state["epoch"] < args.epochs:
        epoch = state["epoch"]
        window, lr = schedule(epoch, args.epochs, args.lr)
        for group in opt.param_groups:
            group["lr"] = lr
        t0 = time.time()
        net.train()
        losses = []
        for _ in range(BATCHES_PER_EPOCH):
            starts = rng.integers(0, n_total - seq, BATCH)
            gidx = rng.integers(0, len(data.TRAIN_GAINS), BATCH)
            x = np.stack([train_x[s:s + seq] for s in starts])
            t = np.stack([train_t[gi, s:s + seq] for gi, s in zip(gidx, starts)])
            x = torch.from_numpy(x)
            t = torch.from_numpy(t)
            g = torch.tensor(data.TRAIN_GAINS[gidx], dtype=torch.float32)
            inp = make_inputs(x, g)
            norms = normalisers(t[:, data.WARMUP:])
            with torch.no_grad():
                _, hc = net(inp[:, :data.WARMUP])
            for a in range(data.WARMUP, seq, window):
                b = min(a + window, seq)
                pred, hc = net(inp[:, a:b], hc)
                loss = loss_fn(pred, t[:, a:b] - x[:, a:b], norms)
                opt.zero_grad()
                loss.backward()
                torch.nn.utils.clip_grad_norm_(net.parameters(), CLIP)
                opt.step()
                hc = tuple(s.detach() for s in hc)
                losses.append(loss.item())
        net.eval()
        val = validate(net, val_x, val_t)
        score = float(np.mean(val))
        state["epoch"] += 1
        state["elapsed"] += time.time() - t0
        entry = {"epoch": state["epoch"], "lr": lr, "window": window,
                 "train_loss": float(np.mean(losses)), "val_esr": val, "score": score,
                 "minutes": state["elapsed"] / 60.0}
        state["history"].append(entry)
        improved = score < state["best"]
        if improved:
            state["best"] = score
            torch.save({"net": net.state_dict(), "epoch": state["epoch"], "val_esr": val},
                       best_path + ".tmp")
            os.replace(best_path + ".tmp", best_path)
        torch.save({"net": net.state_dict(), "opt": opt.state_dict(),
                    "rng": rng.bit_generator.state, "torch_rng": torch.get_rng_state(),
                    "state": state}, last_path + ".tmp")
        os.replace(last_path + ".tmp", last_path)
        line = json.dumps(entry) + ("  *best" if improved else "")
        print(line, flush=True)
        log.write(line + "\n")
        log.flush()
    print("done %s: best mean ESR %.5f after %.1f min" % (args.model, state["best"],
                                                           state["elapsed"] / 60.0), flush=True)


if __name__ == "__main__":
    main()
