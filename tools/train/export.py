#!/usr/bin/python3
"""Exports a trained checkpoint to the plug-in's model file and checks it.

The file is UTF-8 JSON with CRLF line breaks and four-space indentation:
{"in_shape": [null, null, 2], "layers": [lstm, dense]}, each layer with the
keys "type", "activation", "shape", "weights" in this order. The LSTM weights
use the Keras layout: kernel = weight_ih transposed (2 x 128), recurrent
kernel = weight_hh transposed (32 x 128), bias = bias_ih + bias_hh (128);
torch's gate order i, f, g, o is the Keras order i, f, c, o. The dense layer
holds its kernel (32 rows of 1) and bias (1).

After writing, the file is read back with the independent numpy forward pass
(lstm_ref.py) and compared with torch on the held-out clip at five gains.

Usage: export.py --model FLAT [--checkpoint best|last]
"""
import argparse
import json
import os

import numpy as np
import torch

import data
import lstm_ref
import teacher
from train import GainStageNet, run_full


def _floats(array):
    """float32 values as Python floats (they print as the shortest literal
    that reads back as the same double, hence as the same float)."""
    return np.asarray(array, dtype=np.float32).astype(np.float64).tolist()


def model_document(net):
    lstm, dense = net.lstm, net.dense
    n = lstm.hidden_size
    kernel = lstm.weight_ih_l0.detach().numpy().T            # (2, 4n)
    recurrent = lstm.weight_hh_l0.detach().numpy().T         # (n, 4n)
    bias = (lstm.bias_ih_l0 + lstm.bias_hh_l0).detach().numpy()
    d_kernel = dense.weight.detach().numpy().T               # (n, 1)
    d_bias = dense.bias.detach().numpy()                     # (1,)
    return {
        "in_shape": [None, None, 2],
        "layers": [
            {"type": "lstm", "activation": "", "shape": [None, None, n],
             "weights": [_floats(kernel), _floats(recurrent), _floats(bias)]},
            {"type": "dense", "activation": "", "shape": [None, None, 1],
             "weights": [_floats(d_kernel), _floats(d_bias)]},
        ],
    }


def write_model(doc, path):
    text = json.dumps(doc, indent=4).replace("\n", "\r\n")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".tmp", "wb") as f:
        f.write(text.encode("utf-8"))
    os.replace(path + ".tmp", path)


def load_net(model, which="best"):
    ck = torch.load(os.path.join(data.RUNS, model, which + ".pt"))
    net = GainStageNet()
    net.load_state_dict(ck["net"])
    net.eval()
    return net, ck


def check_export(net, path):
    """Largest difference between torch and the numpy forward of the file."""
    data.ensure_audio()
    x = data.load("heldout_x")
    gains = np.array(data.EVAL_GAINS, dtype=np.float32)
    batch = np.repeat(x[None, :], len(gains), axis=0)
    ref = lstm_ref.stage_output(lstm_ref.load_model(path), batch, gains)
    tor = run_full(net, batch, gains)
    return float(np.max(np.abs(ref - tor))), float(np.max(np.abs(tor)))


def export(model, which="best"):
    torch.set_num_threads(1)
    net, ck = load_net(model, which)
    path = os.path.join(data.MODEL_DIR, model + ".json")
    write_model(model_document(net), path)
    diff, peak = check_export(net, path)
    print("%s: %s.pt (epoch %d) -> %s, %d bytes; numpy vs torch max |diff| %.2e (peak %.3f)"
          % (model, which, ck["epoch"], os.path.relpath(path, data.REPO), os.path.getsize(path),
             diff, peak))
    if not diff < 1e-4:
        raise SystemExit("export check failed for " + model)
    return path


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    ap.add_argument("--model", choices=teacher.MODELS, action="append")
    ap.add_argument("--checkpoint", default="best", choices=("best", "last"))
    args = ap.parse_args()
    for m in args.model or teacher.MODELS:
        export(m, args.checkpoint)
