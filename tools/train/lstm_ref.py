#!/usr/bin/python3
"""Independent numpy forward pass of an exported model file.

Reads the JSON model (Keras LSTM layout: kernel 2 x 4N, recurrent kernel
N x 4N, bias 4N, gate blocks i, f, c, o; then a dense N -> 1) and runs it
sample by sample in float32 from a zeroed state, at 44.1 kHz (no sample-rate
correction). It shares no code with the training script, so it checks the
export and the layout the plug-in reads.

The stage output is x + y (before the plug-in's 10 Hz high-pass).
"""
import json

import numpy as np


def load_model(path):
    with open(path, "rb") as f:
        doc = json.loads(f.read().decode("utf-8"))
    assert doc["in_shape"][-1] == 2
    lstm, dense = doc["layers"]
    assert lstm["type"] == "lstm" and dense["type"] == "dense"
    kernel = np.array(lstm["weights"][0], dtype=np.float32)
    recurrent = np.array(lstm["weights"][1], dtype=np.float32)
    bias = np.array(lstm["weights"][2], dtype=np.float32)
    n = lstm["shape"][-1]
    assert kernel.shape == (2, 4 * n) and recurrent.shape == (n, 4 * n) and bias.shape == (4 * n,)
    d_kernel = np.array(dense["weights"][0], dtype=np.float32)
    d_bias = np.array(dense["weights"][1], dtype=np.float32)
    assert d_kernel.shape == (n, 1) and d_bias.shape == (1,)
    return {"n": n, "kernel": kernel, "recurrent": recurrent, "bias": bias,
            "d_kernel": d_kernel[:, 0], "d_bias": d_bias[0]}


def _sigmoid(z):
    return np.float32(1.0) / (np.float32(1.0) + np.exp(-z))


def residual(model, x, gains):
    """Network output y for audio x (B, T) or (T,) and gains (B,) or scalar.

    The batch dimension runs several gains or clips at once."""
    x = np.asarray(x, dtype=np.float32)
    single = x.ndim == 1
    if single:
        x = x[None, :]
    batch, length = x.shape
    g = np.broadcast_to(np.asarray(gains, dtype=np.float32), (batch,))
    n = model["n"]
    k, r, b = model["kernel"], model["recurrent"], model["bias"]
    # input part for every step at once: x * k[0] + g * k[1] + b
    gain_part = g[:, None] * k[1][None, :] + b[None, :]          # (B, 4n)
    h = np.zeros((batch, n), np.float32)
    c = np.zeros((batch, n), np.float32)
    y = np.empty((batch, length), np.float32)
    dk, db = model["d_kernel"], model["d_bias"]
    for t in range(length):
        z = x[:, t, None] * k[0][None, :] + gain_part + h @ r
        i = _sigmoid(z[:, :n])
        f = _sigmoid(z[:, n:2 * n])
        cc = np.tanh(z[:, 2 * n:3 * n])
        o = _sigmoid(z[:, 3 * n:])
        c = f * c + i * cc
        h = o * np.tanh(c)
        y[:, t] = h @ dk + db
    return y[0] if single else y


def stage_output(model, x, gains):
    x = np.asarray(x, dtype=np.float32)
    return x + residual(model, x, gains)
