#!/usr/bin/python3
"""Draws every picture that the Morvalden editor embeds.

Run from anywhere:  resources/images/make_images.py [name ...]
Without arguments all pictures are written next to this script; with
arguments only the named pictures (file names without extension, for
example "morvalden_bg icon_save") are redrawn.

The output is deterministic: every random texture uses a fixed seed, the
fonts are resolved to fixed files (checked below) and the PNG encoder runs
with fixed settings, so a rerun reproduces the files byte for byte on the
same Debian release.

Needs python3-cairo, python3-pil, python3-numpy and the fonts-lato and
fonts-roboto-unhinted packages (tools/setup.sh --assets).
"""

import math
import os
import subprocess
import sys
import time

import cairo
import numpy as np
from PIL import Image, ImageFilter

OUT_DIR = os.path.dirname(os.path.abspath(__file__))
TAU = 2.0 * math.pi

# ----------------------------------------------------------------- fonts
# Cairo's toy font API goes through fontconfig; the families used here must
# resolve to these files, otherwise the pictures would silently change.
FONT_FILES = {
    ("Roboto Condensed", True, False): "RobotoCondensed-Bold.ttf",
    ("Roboto Condensed", False, False): "RobotoCondensed-Regular.ttf",
    ("Lato Black", False, False): "Lato-Black.ttf",
    ("Lato Black", False, True): "Lato-BlackItalic.ttf",
    ("Lato Light", False, False): "Lato-Light.ttf",
}


def check_fonts():
    for (family, bold, italic), want in FONT_FILES.items():
        pattern = family + (":bold" if bold else "") + (":italic" if italic else "")
        try:
            got = subprocess.run(["fc-match", "-f", "%{file}", pattern],
                                 capture_output=True, text=True, check=True).stdout
        except FileNotFoundError:
            print("make_images: fc-match (package fontconfig) not found, font files not verified")
            return
        if os.path.basename(got) != want:
            sys.exit(f"make_images: font '{pattern}' resolves to '{got}', expected {want}; "
                     "run tools/setup.sh --assets")


# ------------------------------------------------------- surfaces, arrays

def new_surface(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(s)
    ctx.set_antialias(cairo.ANTIALIAS_BEST)
    return s, ctx


def surface_view(s):
    """uint8 view (h, w, 4) of an ARGB32 surface: B, G, R, A premultiplied."""
    s.flush()
    w, h, stride = s.get_width(), s.get_height(), s.get_stride()
    return np.ndarray((h, stride), np.uint8, buffer=s.get_data())[:, :4 * w].reshape(h, w, 4)


def surface_to_rgba(s):
    """Straight (not premultiplied) RGBA uint8 array of a surface."""
    v = surface_view(s).astype(np.float32)
    a = v[..., 3]
    safe = np.where(a > 0, a, 1.0)
    rgb = np.stack([v[..., 2], v[..., 1], v[..., 0]], -1) * (255.0 / safe)[..., None]
    rgb[a == 0] = 0
    out = np.empty(v.shape, np.uint8)
    out[..., :3] = np.clip(np.rint(rgb), 0, 255)
    out[..., 3] = a
    return out


def rgb_to_surface(rgb, alpha=None):
    """Opaque (or alpha-masked) surface from a float RGB array in 0..1."""
    h, w = rgb.shape[:2]
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    a = np.ones((h, w), np.float32) if alpha is None else np.clip(alpha, 0, 1)
    c = np.clip(rgb, 0, 1) * a[..., None]
    v = surface_view(s)
    v[..., 0] = np.rint(c[..., 2] * 255)
    v[..., 1] = np.rint(c[..., 1] * 255)
    v[..., 2] = np.rint(c[..., 0] * 255)
    v[..., 3] = np.rint(a * 255)
    s.mark_dirty()
    return s


def a8_from_array(a):
    """A8 surface from a float array in 0..1."""
    h, w = a.shape
    s = cairo.ImageSurface(cairo.FORMAT_A8, w, h)
    s.flush()
    buf = np.ndarray((h, s.get_stride()), np.uint8, buffer=s.get_data())
    buf[:, :w] = np.clip(np.rint(a * 255), 0, 255)
    s.mark_dirty()
    return s


def a8_to_array(s):
    s.flush()
    h, w = s.get_height(), s.get_width()
    return np.ndarray((h, s.get_stride()), np.uint8, buffer=s.get_data())[:, :w].astype(np.float32) / 255.0


def blur_array(a, radius):
    if radius <= 0:
        return a
    im = Image.fromarray(np.clip(a * 255, 0, 255).astype(np.uint8), "L")
    return np.asarray(im.filter(ImageFilter.GaussianBlur(radius)), np.float32) / 255.0


def path_mask(w, h, draw):
    """Float alpha mask of a filled shape; draw(ctx) builds the path."""
    m = cairo.ImageSurface(cairo.FORMAT_A8, w, h)
    c = cairo.Context(m)
    c.set_antialias(cairo.ANTIALIAS_BEST)
    draw(c)
    c.fill()
    return a8_to_array(m)


def soft_shadow(ctx, w, h, draw, blur, dx=0.0, dy=0.0, alpha=0.6, rgb=(0, 0, 0), spread=0.0):
    """Paints a blurred shadow of the shape drawn by draw(ctx)."""
    def shifted(c):
        c.translate(dx, dy)
        draw(c)
        if spread > 0:
            c.set_line_width(2 * spread)
            c.stroke_preserve()
    m = blur_array(path_mask(w, h, shifted), blur)
    ctx.save()
    ctx.identity_matrix()
    ctx.set_source_rgba(*rgb, alpha)
    ctx.mask_surface(a8_from_array(m), 0, 0)
    ctx.restore()


def save_png(rgba_or_surface, name):
    if isinstance(rgba_or_surface, cairo.ImageSurface):
        rgba = surface_to_rgba(rgba_or_surface)
    else:
        rgba = rgba_or_surface
    path = os.path.join(OUT_DIR, name)
    Image.fromarray(rgba, "RGBA").save(path, format="PNG", compress_level=9)
    return path


# ------------------------------------------------------------- textures

def smooth_noise(h, w, cell, seed, resample=Image.BICUBIC):
    """Gaussian noise with a feature size of about `cell` pixels, unit deviation."""
    rng = np.random.default_rng(seed)
    sh, sw = max(2, int(math.ceil(h / cell)) + 2), max(2, int(math.ceil(w / cell)) + 2)
    small = rng.standard_normal((sh, sw)).astype(np.float32)
    big = np.asarray(Image.fromarray(small, "F").resize((int(sw * cell), int(sh * cell)), resample))
    big = big[int(cell):int(cell) + h, int(cell):int(cell) + w]
    return (big - big.mean()) / (big.std() + 1e-6)


def streaks(h, w, seed, length=160):
    """Brushed-metal streaks along x: every row its own slow random walk."""
    a = smooth_noise_rows(h, w, length, seed)
    b = smooth_noise_rows(h, w, length // 6 + 2, seed + 1)
    v = 0.75 * a + 0.25 * b
    return v / (v.std() + 1e-6)


def smooth_noise_rows(h, w, length, seed):
    rng = np.random.default_rng(seed)
    sw = max(2, w // length + 3)
    small = rng.standard_normal((h, sw)).astype(np.float32)
    big = np.asarray(Image.fromarray(small, "F").resize((sw * length, h), Image.BILINEAR))
    return big[:, length:length + w]


def grain(h, w, seed):
    """Embossed leather grain (tolex): returns a shading offset around 0."""
    n = (smooth_noise(h, w, 3.0, seed) * 0.55 + smooth_noise(h, w, 6.0, seed + 1) * 0.35
         + smooth_noise(h, w, 14.0, seed + 2) * 0.25)
    # light from the top left
    shade = np.zeros_like(n)
    shade[1:, 1:] = n[1:, 1:] - n[:-1, :-1]
    blotch = smooth_noise(h, w, 90.0, seed + 3)
    return shade * 0.5 + blotch * 0.12


def tolex_rgb(h, w, seed, base=(0.075, 0.072, 0.07), depth=0.045):
    g = grain(h, w, seed)
    rgb = np.empty((h, w, 3), np.float32)
    for i in range(3):
        rgb[..., i] = base[i] + depth * g
    # quantise a little: the grain stays, the PNG shrinks
    return np.round(rgb * 255.0 / 2.0) * 2.0 / 255.0


def brushed_rgb(h, w, seed, base, amount=0.045, light=0.08, length=180):
    s = streaks(h, w, seed, length)
    y = np.linspace(1.0, -1.0, h, dtype=np.float32)[:, None]
    x = np.linspace(-1.0, 1.0, w, dtype=np.float32)[None, :]
    glow = light * (0.5 * y + 0.25 * np.cos(x * 1.3) - 0.1 * x)
    rgb = np.empty((h, w, 3), np.float32)
    for i in range(3):
        rgb[..., i] = base[i] * (1.0 + amount * s + glow)
    return rgb


def fill_with(ctx, surface, path_fn, x=0, y=0):
    ctx.save()
    path_fn(ctx)
    ctx.clip()
    ctx.set_source_surface(surface, x, y)
    ctx.paint()
    ctx.restore()


# --------------------------------------------------------------- shapes

def rounded_rect(ctx, x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -TAU / 4, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, TAU / 4)
    ctx.arc(x + r, y + h - r, r, TAU / 4, TAU / 2)
    ctx.arc(x + r, y + r, r, TAU / 2, 3 * TAU / 4)
    ctx.close_path()


def circle(ctx, x, y, r):
    ctx.new_sub_path()
    ctx.arc(x, y, r, 0, TAU)
    ctx.close_path()


def polar(cx, cy, r, deg):
    """Point at angle deg, measured clockwise from twelve o'clock."""
    a = math.radians(deg)
    return cx + r * math.sin(a), cy - r * math.cos(a)


def lin(x0, y0, x1, y1, stops):
    g = cairo.LinearGradient(x0, y0, x1, y1)
    for off, col in stops:
        g.add_color_stop_rgba(off, *(tuple(col) + ((1.0,) if len(col) == 3 else ())))
    return g


def rad(cx0, cy0, r0, cx1, cy1, r1, stops):
    g = cairo.RadialGradient(cx0, cy0, r0, cx1, cy1, r1)
    for off, col in stops:
        g.add_color_stop_rgba(off, *(tuple(col) + ((1.0,) if len(col) == 3 else ())))
    return g


# ----------------------------------------------------------------- text

def text_path(ctx, s, x, y, size, family="Roboto Condensed", bold=True, italic=False,
              align="c", tracking=0.0):
    """Adds the outline of s to the path; y is the vertical centre of the capitals."""
    ctx.select_font_face(family, cairo.FONT_SLANT_ITALIC if italic else cairo.FONT_SLANT_NORMAL,
                         cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)
    cap = -ctx.text_extents("H").y_bearing
    if tracking == 0.0:
        ext = ctx.text_extents(s)
        total = ext.x_advance
        parts = [(s, 0.0)]
    else:
        parts, total = [], 0.0
        for i, ch in enumerate(s):
            parts.append((ch, total))
            total += ctx.text_extents(ch).x_advance + (tracking * size if i < len(s) - 1 else 0)
    x0 = {"c": x - total / 2, "r": x - total, "l": x}[align]
    base = y + cap / 2
    for part, off in parts:
        ctx.move_to(x0 + off, base)
        ctx.text_path(part)
    return total, cap


def text_width(ctx, s, size, family="Roboto Condensed", bold=True, italic=False, tracking=0.0):
    ctx.save()
    ctx.new_path()
    w, _ = text_path(ctx, s, 0, 0, size, family, bold, italic, "l", tracking)
    ctx.new_path()
    ctx.restore()
    return w


def silkscreen(ctx, s, x, y, size, ink, family="Roboto Condensed", bold=True, italic=False,
               align="c", tracking=0.08, highlight=None):
    """Printed caption; an optional highlight one pixel below suggests engraving."""
    if highlight is not None:
        ctx.new_path()
        text_path(ctx, s, x, y + max(1.0, size * 0.035), size, family, bold, italic, align, tracking)
        ctx.set_source_rgba(*highlight)
        ctx.fill()
    ctx.new_path()
    text_path(ctx, s, x, y, size, family, bold, italic, align, tracking)
    ctx.set_source_rgba(*ink)
    ctx.fill()


def chrome_text(ctx, w, h, s, x, y, size, family="Lato Black", italic=True, tracking=0.02,
                shadow=True):
    """Chrome lettering with a dark rim and a cast shadow."""
    def p(c):
        text_path(c, s, x, y, size, family, False, italic, "c", tracking)
    if shadow:
        soft_shadow(ctx, w, h, p, size * 0.06, size * 0.03, size * 0.06, 0.75)
    ctx.new_path()
    p(ctx)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_width(size * 0.07)
    ctx.set_source_rgb(0.08, 0.07, 0.06)
    ctx.stroke_preserve()
    top, bot = y - size * 0.4, y + size * 0.4
    ctx.set_source(lin(0, top, 0, bot, [
        (0.0, (0.98, 0.98, 0.96)), (0.42, (0.78, 0.79, 0.80)), (0.5, (0.36, 0.37, 0.40)),
        (0.62, (0.62, 0.63, 0.66)), (1.0, (0.95, 0.95, 0.93))]))
    ctx.fill()


# ----------------------------------------------------------- hardware

def screw(ctx, x, y, r, angle_deg=30.0):
    ctx.save()
    circle(ctx, x + r * 0.12, y + r * 0.2, r * 1.08)
    ctx.set_source_rgba(0, 0, 0, 0.45)
    ctx.fill()
    circle(ctx, x, y, r)
    ctx.set_source(rad(x - r * 0.35, y - r * 0.45, r * 0.1, x, y, r * 1.05, [
        (0.0, (0.97, 0.97, 0.95)), (0.55, (0.68, 0.68, 0.68)), (1.0, (0.30, 0.30, 0.31))]))
    ctx.fill()
    circle(ctx, x, y, r)
    ctx.set_line_width(max(1.0, r * 0.08))
    ctx.set_source_rgba(0.1, 0.1, 0.1, 0.6)
    ctx.stroke()
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for k in (0, 90):
        x0, y0 = polar(x, y, r * 0.62, angle_deg + k)
        x1, y1 = polar(x, y, r * 0.62, angle_deg + k + 180)
        ctx.move_to(x0, y0)
        ctx.line_to(x1, y1)
        ctx.set_line_width(r * 0.24)
        ctx.set_source_rgba(0.12, 0.12, 0.13, 0.95)
        ctx.stroke()
    ctx.restore()


def numeral_radius(ctx, s, a, r_clear, size):
    """Radius at which the numeral s, centred there at angle a, keeps its ink
    outside the circle r_clear: the numeral's box reaches toward the centre by
    half its width times |sin a| plus half its cap height times |cos a|, so
    the numerals beside the knob (2 and 8) sit closer in than those above and
    below it, and scales side by side keep a clear gap between them."""
    ctx.save()
    ctx.select_font_face("Roboto Condensed", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(size)
    half_w = ctx.text_extents(s).x_advance / 2.0
    half_h = -ctx.text_extents("H").y_bearing / 2.0
    ctx.restore()
    t = math.radians(a)
    return r_clear + half_w * abs(math.sin(t)) + half_h * abs(math.cos(t))


def knob_scale(ctx, cx, cy, r0, r1, a0, a1, ink, numbers=None, r_num=None, num_size=30, minor=True,
               num_clearance=None, minor_len=0.3):
    """Printed scale from angle a0 to a1 (degrees clockwise from up).

    Eleven ticks (every other one long) and, with minor, four fine ticks
    between them (minor_len of the long ticks' length); numbers: eleven
    labels or None entries, printed at r_num or, with num_clearance, each
    as close to the ticks as leaves num_clearance pixels between its ink and
    the long ticks' ends (numeral_radius)."""
    ctx.save()
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for i in range(11):
        a = a0 + (a1 - a0) * i / 10.0
        major = i % 2 == 0
        xa, ya = polar(cx, cy, r0, a)
        xb, yb = polar(cx, cy, r1 if major else r0 + (r1 - r0) * 0.6, a)
        ctx.move_to(xa, ya)
        ctx.line_to(xb, yb)
        ctx.set_line_width(7.0 if major else 4.5)
        ctx.set_source_rgba(*ink)
        ctx.stroke()
        if numbers is not None and numbers[i] is not None:
            r = r_num if num_clearance is None else numeral_radius(ctx, numbers[i], a, r1 + num_clearance, num_size)
            xn, yn = polar(cx, cy, r, a)
            ctx.new_path()
            text_path(ctx, numbers[i], xn, yn, num_size, bold=True)
            ctx.set_source_rgba(*ink)
            ctx.fill()
    if minor:
        for i in range(50 + 1):
            if i % 5 == 0:
                continue
            a = a0 + (a1 - a0) * i / 50.0
            xa, ya = polar(cx, cy, r0, a)
            xb, yb = polar(cx, cy, r0 + (r1 - r0) * minor_len, a)
            ctx.move_to(xa, ya)
            ctx.line_to(xb, yb)
            ctx.set_line_width(2.5)
            ctx.set_source_rgba(*ink[:3], ink[3] * 0.7)
            ctx.stroke()
    ctx.restore()


# ------------------------------------------------------ amp knob layers
# All three layers are 306 x 305 with the knob centred; the editor rotates
# the skirt and the marker about the centre and keeps the cap upright, so
# the cap carries the (fixed) lighting and the rotating layers only
# rotation-symmetric shading.
KNOB_W, KNOB_H = 306, 305
KNOB_C = (KNOB_W / 2.0, KNOB_H / 2.0)
SKIRT_R, CAP_R, INSERT_R = 118.0, 86.0, 70.0


def draw_knob_skirt(ctx, cx, cy, k=1.0):
    R = SKIRT_R * k
    circle(ctx, cx, cy, R)
    ctx.set_source(rad(cx, cy, 0, cx, cy, R, [
        (0.0, (0.10, 0.10, 0.10)), (0.70, (0.13, 0.13, 0.13)), (0.88, (0.20, 0.20, 0.20)),
        (0.94, (0.09, 0.09, 0.09)), (1.0, (0.03, 0.03, 0.03))]))
    ctx.fill()
    # knurled rim
    teeth = 60
    for i in range(teeth):
        a0 = 360.0 * i / teeth
        p = [polar(cx, cy, R * 0.925, a0 - 1.2), polar(cx, cy, R, a0 - 1.8),
             polar(cx, cy, R, a0 + 1.8), polar(cx, cy, R * 0.925, a0 + 1.2)]
        ctx.move_to(*p[0])
        for q in p[1:]:
            ctx.line_to(*q)
        ctx.close_path()
    ctx.set_source_rgba(0.0, 0.0, 0.0, 0.75)
    ctx.fill()
    circle(ctx, cx, cy, R * 0.925)
    ctx.set_line_width(2.0 * k)
    ctx.set_source_rgba(0.45, 0.45, 0.45, 0.5)
    ctx.stroke()
    # index line on the skirt
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.move_to(*polar(cx, cy, R * 0.70, 0))
    ctx.line_to(*polar(cx, cy, R * 0.965, 0))
    ctx.set_line_width(9.0 * k)
    ctx.set_source_rgb(0.95, 0.92, 0.82)
    ctx.stroke()


def insert_texture(size, seed):
    """Aluminium disc with circular brushing, lit from the top left."""
    n = size
    yy, xx = np.mgrid[0:n, 0:n].astype(np.float32)
    c = (n - 1) / 2.0
    dx, dy = xx - c, yy - c
    r = np.sqrt(dx * dx + dy * dy)
    th = np.arctan2(dy, dx)
    rng = np.random.default_rng(seed)
    rings = rng.standard_normal(int(n)).astype(np.float32)
    rings = np.convolve(rings, np.ones(2) / 2, mode="same")
    ring = np.interp(r, np.arange(len(rings)), rings)
    v = 0.68 + 0.16 * np.cos(2 * (th + math.radians(45))) + 0.035 * ring - 0.10 * (r / c)
    rgb = np.stack([v * 1.0, v * 0.99, v * 0.965], -1)
    return rgb_to_surface(rgb)


def draw_knob_cap(ctx, cx, cy, k=1.0):
    R, Ri = CAP_R * k, INSERT_R * k
    # side wall of the cap: black bakelite lit from above
    circle(ctx, cx, cy, R)
    ctx.set_source(lin(cx - R * 0.5, cy - R, cx + R * 0.5, cy + R, [
        (0.0, (0.42, 0.42, 0.42)), (0.35, (0.16, 0.16, 0.16)), (1.0, (0.02, 0.02, 0.02))]))
    ctx.fill()
    circle(ctx, cx, cy, R - 1.5 * k)
    ctx.set_line_width(3.0 * k)
    ctx.set_source(lin(cx, cy - R, cx, cy + R, [(0.0, (1, 1, 1, 0.35)), (0.5, (1, 1, 1, 0.0)),
                                                 (1.0, (1, 1, 1, 0.08))]))
    ctx.stroke()
    # aluminium insert
    size = int(math.ceil(2 * Ri)) + 2
    tex = insert_texture(size, 7)
    ctx.save()
    circle(ctx, cx, cy, Ri)
    ctx.clip()
    ctx.set_source_surface(tex, cx - size / 2.0, cy - size / 2.0)
    ctx.paint()
    ctx.restore()
    circle(ctx, cx, cy, Ri)
    ctx.set_line_width(3.0 * k)
    ctx.set_source(lin(cx, cy - Ri, cx, cy + Ri, [(0.0, (0.1, 0.1, 0.1, 0.9)),
                                                   (1.0, (0.9, 0.9, 0.9, 0.6))]))
    ctx.stroke()


def draw_knob_marker(ctx, cx, cy, k=1.0):
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.move_to(*polar(cx, cy, 16 * k, 0))
    ctx.line_to(*polar(cx, cy, 62 * k, 0))
    ctx.set_line_width(11.0 * k)
    ctx.set_source_rgb(0.06, 0.05, 0.05)
    ctx.stroke()


def make_knob_layers():
    for name, fn in (("morvalden_knob_bottom.png", draw_knob_skirt),
                     ("morvalden_knob_cap.png", draw_knob_cap),
                     ("morvalden_knob_marker.png", draw_knob_marker)):
        s, ctx = new_surface(KNOB_W, KNOB_H)
        fn(ctx, *KNOB_C)
        save_png(s, name)


# ---------------------------------------------------------------- lamps

def jewel_facets(ctx, cx, cy, r, dark, light, n=8):
    """Cut-glass jewel: a star of alternately lit facets."""
    for i in range(2 * n):
        a0, a1 = 360.0 * i / (2 * n), 360.0 * (i + 1) / (2 * n)
        ctx.move_to(cx, cy)
        ctx.line_to(*polar(cx, cy, r, a0))
        ctx.line_to(*polar(cx, cy, r, a1))
        ctx.close_path()
        mid = math.radians((a0 + a1) / 2)
        t = 0.5 + 0.5 * math.cos(mid + math.radians(40))  # facets facing the top left are lit
        col = tuple(dark[j] + (light[j] - dark[j]) * t for j in range(3))
        ctx.set_source_rgba(*col, 0.45)
        ctx.fill()


def draw_lamp(ctx, cx, cy, R, lit, hue):
    """Chrome bezel with a jewel; R is the bezel radius."""
    Rj = R * 0.68
    # bezel: knurled chrome ring
    circle(ctx, cx, cy, R)
    ctx.set_source(lin(cx - R, cy - R, cx + R, cy + R, [
        (0.0, (0.96, 0.96, 0.95)), (0.45, (0.55, 0.56, 0.58)), (0.7, (0.85, 0.85, 0.86)),
        (1.0, (0.25, 0.25, 0.27))]))
    ctx.fill()
    for i in range(36):
        a = i * 10.0
        ctx.move_to(*polar(cx, cy, R * 0.86, a))
        ctx.line_to(*polar(cx, cy, R * 0.99, a))
    ctx.set_line_width(max(1.0, R * 0.035))
    ctx.set_source_rgba(0.1, 0.1, 0.12, 0.35)
    ctx.stroke()
    circle(ctx, cx, cy, Rj + R * 0.06)
    ctx.set_source(lin(cx, cy - R, cx, cy + R, [(0.0, (0.2, 0.2, 0.2)), (1.0, (0.85, 0.85, 0.85))]))
    ctx.fill()
    # jewel
    if lit:
        core, mid_, edge = hue["lit"]
        circle(ctx, cx, cy, Rj)
        ctx.set_source(rad(cx, cy, 0, cx, cy, Rj, [(0.0, core), (0.45, mid_), (1.0, edge)]))
        ctx.fill()
        jewel_facets(ctx, cx, cy, Rj, edge, core)
        circle(ctx, cx, cy, Rj * 0.42)
        ctx.set_source(rad(cx, cy, 0, cx, cy, Rj * 0.42, [(0.0, (1, 1, 0.95, 0.95)),
                                                          (1.0, core + (0.0,))]))
        ctx.fill()
    else:
        d0, d1 = hue["dark"]
        circle(ctx, cx, cy, Rj)
        ctx.set_source(rad(cx - Rj * 0.3, cy - Rj * 0.3, 0, cx, cy, Rj, [(0.0, d1), (1.0, d0)]))
        ctx.fill()
        jewel_facets(ctx, cx, cy, Rj, d0, d1)
    # specular spot on the glass
    circle(ctx, cx - Rj * 0.38, cy - Rj * 0.42, Rj * 0.2)
    ctx.set_source(rad(cx - Rj * 0.38, cy - Rj * 0.42, 0, cx - Rj * 0.38, cy - Rj * 0.42, Rj * 0.2,
                       [(0.0, (1, 1, 1, 0.85)), (1.0, (1, 1, 1, 0.0))]))
    ctx.fill()


RED_JEWEL = {"lit": ((1.0, 0.93, 0.80), (1.0, 0.22, 0.10), (0.78, 0.02, 0.02)),
             "dark": ((0.16, 0.01, 0.01), (0.36, 0.04, 0.03)),
             "glow": (1.0, 0.12, 0.05)}
AMBER_JEWEL = {"lit": ((1.0, 0.97, 0.78), (1.0, 0.62, 0.08), (0.85, 0.33, 0.0)),
               "dark": ((0.17, 0.08, 0.01), (0.38, 0.20, 0.04)),
               "glow": (1.0, 0.55, 0.05)}


def make_lit_lamp(size, bezel_r, hue, name):
    s, ctx = new_surface(size, size)
    c = size / 2.0
    # halo reaching past the bezel to the picture's edge
    circle(ctx, c, c, c)
    ctx.set_source(rad(c, c, bezel_r * 0.6, c, c, c, [(0.0, hue["glow"] + (0.85,)),
                                                     (1.0, hue["glow"] + (0.0,))]))
    ctx.fill()
    draw_lamp(ctx, c, c, bezel_r, True, hue)
    # the lit glass tints the bezel a little
    circle(ctx, c, c, bezel_r)
    ctx.set_source(rad(c, c, bezel_r * 0.6, c, c, bezel_r, [(0.0, hue["glow"] + (0.35,)),
                                                           (1.0, hue["glow"] + (0.1,))]))
    ctx.set_operator(cairo.OPERATOR_SCREEN)
    ctx.fill()
    save_png(s, name)


AMP_LAMP_BEZEL = 40.0      # in the 92 x 92 lamp picture
POWER_LAMP_BEZEL = 32.0    # in the 74 x 74 lamp picture


def make_lamps():
    make_lit_lamp(92, AMP_LAMP_BEZEL, RED_JEWEL, "morvalden_diode.png")
    make_lit_lamp(74, POWER_LAMP_BEZEL, AMBER_JEWEL, "morvalden_power_amp_diode.png")


# ------------------------------------------------------------- switches

def draw_mini_toggle(ctx, cx, cy, up, k=1.0):
    """Small bat-lever toggle seen from the front: lever up (on) or down (off)."""
    # hex nut
    R = 30 * k
    ctx.new_path()
    for i in range(6):
        ctx.line_to(*polar(cx, cy, R, 30 + 60 * i))
    ctx.close_path()
    ctx.set_source(lin(cx - R, cy - R, cx + R, cy + R, [
        (0.0, (0.95, 0.95, 0.95)), (0.5, (0.55, 0.56, 0.58)), (1.0, (0.22, 0.22, 0.24))]))
    ctx.fill_preserve()
    ctx.set_line_width(1.5 * k)
    ctx.set_source_rgba(0, 0, 0, 0.6)
    ctx.stroke()
    circle(ctx, cx, cy, R * 0.62)
    ctx.set_source(lin(cx, cy - R, cx, cy + R, [(0.0, (0.30, 0.30, 0.32)), (1.0, (0.92, 0.92, 0.92))]))
    ctx.fill()
    sgn = -1.0 if up else 1.0
    tip = (cx, cy + sgn * 30 * k)
    # lever shadow (the light comes from the top)
    ctx.save()
    ctx.translate(3 * k, 6 * k)
    ctx.move_to(cx - 8 * k, cy)
    ctx.line_to(tip[0] - 5 * k, tip[1])
    ctx.line_to(tip[0] + 5 * k, tip[1])
    ctx.line_to(cx + 8 * k, cy)
    ctx.close_path()
    circle(ctx, tip[0], tip[1], 10 * k)
    ctx.set_source_rgba(0, 0, 0, 0.45)
    ctx.fill()
    ctx.restore()
    # lever: a tapered chrome rod with a ball end
    ctx.move_to(cx - 8 * k, cy)
    ctx.line_to(tip[0] - 5 * k, tip[1])
    ctx.line_to(tip[0] + 5 * k, tip[1])
    ctx.line_to(cx + 8 * k, cy)
    ctx.close_path()
    ctx.set_source(lin(cx - 8 * k, 0, cx + 8 * k, 0, [
        (0.0, (0.35, 0.35, 0.37)), (0.35, (0.98, 0.98, 0.98)), (1.0, (0.30, 0.30, 0.32))]))
    ctx.fill()
    circle(ctx, cx, cy, 9 * k)
    ctx.set_source(rad(cx - 3 * k, cy - 3 * k, 0, cx, cy, 9 * k, [(0.0, (1, 1, 1)), (1.0, (0.4, 0.4, 0.42))]))
    ctx.fill()
    circle(ctx, tip[0], tip[1], 10 * k)
    ctx.set_source(rad(tip[0] - 3.5 * k, tip[1] - 3.5 * k, 0.5 * k, tip[0], tip[1], 10 * k,
                       [(0.0, (1, 1, 1)), (0.6, (0.7, 0.7, 0.72)), (1.0, (0.25, 0.25, 0.27))]))
    ctx.fill()


def draw_bat_toggle(ctx, cx, cy, up, k=1.0):
    """Large bat-handle toggle on a chrome plate seen slightly from above."""
    # mounting plate with two screws
    pw, ph = 118 * k, 166 * k
    soft_shadow(ctx, ctx.get_target().get_width(), ctx.get_target().get_height(),
                lambda c: rounded_rect(c, cx - pw / 2, cy - ph / 2, pw, ph, 14 * k), 6 * k, 0, 5 * k, 0.55)
    rounded_rect(ctx, cx - pw / 2, cy - ph / 2, pw, ph, 14 * k)
    ctx.set_source(lin(cx - pw / 2, cy - ph / 2, cx + pw / 2, cy + ph / 2, [
        (0.0, (0.93, 0.93, 0.92)), (0.5, (0.62, 0.63, 0.65)), (1.0, (0.36, 0.36, 0.38))]))
    ctx.fill()
    # black anodised face inside the chrome rim, so the lever stands out
    rounded_rect(ctx, cx - pw / 2 + 7 * k, cy - ph / 2 + 7 * k, pw - 14 * k, ph - 14 * k, 9 * k)
    ctx.set_source(lin(0, cy - ph / 2, 0, cy + ph / 2, [(0.0, (0.16, 0.16, 0.17)), (1.0, (0.07, 0.07, 0.075))]))
    ctx.fill()
    for sy in (-1, 1):
        screw(ctx, cx, cy + sy * 64 * k, 9 * k, 20 + 35 * sy)
    # nut and bushing
    circle(ctx, cx, cy, 34 * k)
    ctx.set_source(lin(cx, cy - 34 * k, cx, cy + 34 * k, [(0.0, (0.97, 0.97, 0.97)), (0.5, (0.5, 0.5, 0.52)),
                                                        (1.0, (0.2, 0.2, 0.22))]))
    ctx.fill()
    circle(ctx, cx, cy, 22 * k)
    ctx.set_source(lin(cx, cy - 22 * k, cx, cy + 22 * k, [(0.0, (0.18, 0.18, 0.2)), (1.0, (0.85, 0.85, 0.86))]))
    ctx.fill()
    sgn = -1.0 if up else 1.0
    L = 62 * k
    tip = (cx, cy + sgn * L)

    def lever(c):
        c.move_to(cx - 11 * k, cy)
        c.curve_to(cx - 11 * k, cy + sgn * L * 0.5, cx - 17 * k, tip[1] - sgn * 14 * k, cx - 16 * k, tip[1])
        c.arc(tip[0], tip[1], 16 * k, math.pi, 0) if up else c.arc_negative(tip[0], tip[1], 16 * k, math.pi, 0)
        c.curve_to(cx + 17 * k, tip[1] - sgn * 14 * k, cx + 11 * k, cy + sgn * L * 0.5, cx + 11 * k, cy)
        c.close_path()
    soft_shadow(ctx, ctx.get_target().get_width(), ctx.get_target().get_height(),
                lever, 5 * k, 6 * k, 12 * k if up else 8 * k, 0.6)
    ctx.new_path()
    lever(ctx)
    ctx.set_source(lin(cx - 17 * k, 0, cx + 17 * k, 0, [
        (0.0, (0.30, 0.30, 0.32)), (0.3, (0.99, 0.99, 0.99)), (0.55, (0.72, 0.72, 0.74)),
        (1.0, (0.22, 0.22, 0.24))]))
    ctx.fill()
    # the end of the bat catches the light
    circle(ctx, tip[0] - 4 * k, tip[1] - (4 * k if up else -4 * k), 6 * k)
    ctx.set_source_rgba(1, 1, 1, 0.7)
    ctx.fill()


FOOT_W, FOOT_H = 349, 380


def draw_footswitch(ctx, cx, pressed):
    """Chrome stomp switch seen from the front and a little above.

    Released: the plunger stands tall; pressed: it is sunk by 44 pixels and its
    top is in shadow.  cx is the horizontal centre; the nut's top face is at y 240."""
    sq = 0.58                          # vertical squash of the circles (view from above)
    by = 240.0                         # centre of the hex nut's top face
    w, h = ctx.get_target().get_width(), ctx.get_target().get_height()

    def ell(c, x, y, rx, ry):
        c.save()
        c.translate(x, y)
        c.scale(rx, ry)
        c.new_sub_path()
        c.arc(0, 0, 1, 0, TAU)
        c.restore()

    # shadow on the panel
    soft_shadow(ctx, w, h, lambda c: ell(c, cx + 6, by + 30, 140, 140 * sq), 10, 0, 0, 0.75)
    # hex nut: side faces, then top face
    nut_r, nut_t = 128.0, 26.0
    pts = [(cx + nut_r * math.cos(math.radians(a)), by + nut_r * sq * math.sin(math.radians(a)))
           for a in range(0, 360, 60)]
    for i in range(6):
        p, q = pts[i], pts[(i + 1) % 6]
        if p[1] + q[1] < 2 * by - 1:
            continue                   # faces turned away
        ctx.move_to(*p)
        ctx.line_to(*q)
        ctx.line_to(q[0], q[1] + nut_t)
        ctx.line_to(p[0], p[1] + nut_t)
        ctx.close_path()
        shade = 0.35 + 0.4 * (0.5 + 0.5 * math.cos(math.radians(60 * i + 30 - 70)))
        ctx.set_source(lin(0, p[1], 0, p[1] + nut_t, [(0.0, (shade + 0.2,) * 3), (1.0, (shade * 0.6,) * 3)]))
        ctx.fill()
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    ctx.close_path()
    ctx.set_source(lin(cx - nut_r, by - nut_r * sq, cx + nut_r, by + nut_r * sq, [
        (0.0, (0.97, 0.97, 0.96)), (0.45, (0.70, 0.71, 0.73)), (0.6, (0.86, 0.86, 0.87)),
        (1.0, (0.42, 0.42, 0.44))]))
    ctx.fill_preserve()
    ctx.set_line_width(2)
    ctx.set_source_rgba(0, 0, 0, 0.45)
    ctx.stroke()
    # washer
    ell(ctx, cx, by, 100, 100 * sq)
    ctx.set_source(lin(cx - 100, by, cx + 100, by, [(0.0, (0.55, 0.55, 0.57)), (0.35, (0.95, 0.95, 0.95)),
                                                   (1.0, (0.35, 0.35, 0.37))]))
    ctx.fill()
    # threaded bushing rising to the plunger
    bush_r = 74.0
    lift = 36.0 if pressed else 80.0   # height of the bushing above the washer
    top = by - lift
    ctx.rectangle(cx - bush_r, top, 2 * bush_r, lift)
    ell(ctx, cx, by, bush_r, bush_r * sq)
    ctx.set_source(lin(cx - bush_r, 0, cx + bush_r, 0, [
        (0.0, (0.25, 0.25, 0.27)), (0.3, (0.92, 0.92, 0.92)), (0.55, (0.60, 0.60, 0.62)),
        (1.0, (0.20, 0.20, 0.22))]))
    ctx.fill()
    for i in range(int(lift // 9)):
        yy = by - 6 - i * 9
        ctx.save()
        ctx.translate(cx, yy)
        ctx.scale(bush_r, bush_r * sq)
        ctx.arc(0, 0, 1, 0.05 * math.pi, 0.95 * math.pi)
        ctx.restore()
        ctx.set_line_width(2.2)
        ctx.set_source_rgba(0.1, 0.1, 0.12, 0.55)
        ctx.stroke()
    # plunger cap: a short cylinder with a domed top
    cap_r, cap_h = 92.0, 34.0
    cap_top = top - cap_h
    soft_shadow(ctx, w, h, lambda c: ell(c, cx, top + 6, cap_r + 4, (cap_r + 4) * sq), 7, 0, 0, 0.6)
    ctx.rectangle(cx - cap_r, cap_top, 2 * cap_r, cap_h)
    ell(ctx, cx, top, cap_r, cap_r * sq)
    ctx.set_source(lin(cx - cap_r, 0, cx + cap_r, 0, [
        (0.0, (0.22, 0.22, 0.24)), (0.25, (0.95, 0.95, 0.95)), (0.5, (0.62, 0.62, 0.64)),
        (0.8, (0.85, 0.85, 0.86)), (1.0, (0.18, 0.18, 0.2))]))
    ctx.fill()
    # top face
    ell(ctx, cx, cap_top, cap_r, cap_r * sq)
    if pressed:
        stops = [(0.0, (0.62, 0.62, 0.63)), (0.6, (0.40, 0.40, 0.42)), (1.0, (0.26, 0.26, 0.28))]
    else:
        stops = [(0.0, (1.0, 1.0, 1.0)), (0.5, (0.84, 0.85, 0.86)), (1.0, (0.55, 0.56, 0.58))]
    ctx.set_source(rad(cx - 25, cap_top - 22, 4, cx, cap_top, cap_r * 1.05, stops))
    ctx.fill()
    for rr, a in ((0.8, 0.25), (0.55, 0.2), (0.3, 0.15)):
        ell(ctx, cx, cap_top, cap_r * rr, cap_r * rr * sq)
        ctx.set_line_width(2.0)
        ctx.set_source_rgba(0.2, 0.2, 0.22, a)
        ctx.stroke()
    ell(ctx, cx, cap_top, cap_r, cap_r * sq)
    ctx.set_line_width(2.5)
    ctx.set_source_rgba(0.1, 0.1, 0.1, 0.6)
    ctx.stroke()
    return cap_top


def make_footswitch():
    s, ctx = new_surface(FOOT_W, 2 * FOOT_H)
    for half, pressed in ((0, False), (1, True)):
        hs, hc = new_surface(FOOT_W, FOOT_H)
        draw_footswitch(hc, FOOT_W / 2.0, pressed)
        ctx.set_source_surface(hs, 0, half * FOOT_H)
        ctx.paint()
    save_png(s, "morvalden_switch.png")


BIG_SWITCH = 181


def make_big_switch():
    s, ctx = new_surface(BIG_SWITCH, 2 * BIG_SWITCH)
    for half, up in ((0, False), (1, True)):        # off (lever down) above, on (lever up) below
        hs, hc = new_surface(BIG_SWITCH, BIG_SWITCH)
        draw_bat_toggle(hc, BIG_SWITCH / 2.0, BIG_SWITCH / 2.0, up, 0.98)
        ctx.set_source_surface(hs, 0, half * BIG_SWITCH)
        ctx.paint()
    save_png(s, "morvalden_power_amp_big_switch.png")


# ------------------------------------------------------------ amp front
AMP_W, AMP_H = 1252, 1653
# design rectangles of the controls, in pixels of the amp front
AMP_KNOBS = [("LOW", 138, 206), ("MID", 474, 206), ("HIGH", 805, 206),
             ("VOLUME", 120, 573), ("GAIN", 816, 573)]
AMP_POWER_LAMP = (582, 126, 92, 92)
AMP_BOOST_LAMP = (880, 1410, 92, 92)
AMP_FOOT = (444, 1188, 349, 380)
AMP_BOOST = (778, 1330, 89, 89)
AMP_KNOB_SWEEP = 153.0           # degrees either side of upright
GOLD = (0.80, 0.67, 0.44)
INK = (0.09, 0.075, 0.06, 0.93)
INK_HI = (1.0, 0.96, 0.86, 0.35)
CREAM = (0.93, 0.89, 0.78, 0.95)


def centre_of(rect):
    x, y, w, h = rect
    return x + w / 2.0, y + h / 2.0


def serial_plate(ctx, x, y, w, h, lines):
    rounded_rect(ctx, x + 3, y + 5, w, h, 10)
    ctx.set_source_rgba(0, 0, 0, 0.5)
    ctx.fill()
    rounded_rect(ctx, x, y, w, h, 10)
    ctx.set_source(lin(x, y, x + w, y + h, [(0.0, (0.86, 0.86, 0.84)), (0.5, (0.70, 0.70, 0.69)),
                                          (1.0, (0.55, 0.55, 0.55))]))
    ctx.fill()
    rounded_rect(ctx, x + 10, y + 10, w - 20, h - 20, 6)
    ctx.set_line_width(2.5)
    ctx.set_source_rgba(0.15, 0.15, 0.15, 0.8)
    ctx.stroke()
    for (rx, ry) in ((x + 22, y + 22), (x + w - 22, y + 22), (x + 22, y + h - 22), (x + w - 22, y + h - 22)):
        circle(ctx, rx, ry, 7)
        ctx.set_source(rad(rx - 2, ry - 2, 0, rx, ry, 7, [(0.0, (1, 1, 1)), (1.0, (0.35, 0.35, 0.35))]))
        ctx.fill()
    for text, yy, size, bold in lines:
        silkscreen(ctx, text, x + w / 2, y + yy, size, (0.12, 0.12, 0.12, 0.95), bold=bold, tracking=0.12)


def badge(ctx, w, h, cx, cy, bw, bh, text, size, sub=None):
    """Enamel name plate with a chrome rim."""
    soft_shadow(ctx, w, h, lambda c: rounded_rect(c, cx - bw / 2, cy - bh / 2, bw, bh, bh * 0.22), 8, 3, 8, 0.6)
    rounded_rect(ctx, cx - bw / 2, cy - bh / 2, bw, bh, bh * 0.22)
    ctx.set_source(lin(0, cy - bh / 2, 0, cy + bh / 2, [(0.0, (0.97, 0.97, 0.96)), (0.5, (0.5, 0.5, 0.52)),
                                                      (1.0, (0.85, 0.85, 0.86))]))
    ctx.fill()
    m = 7
    rounded_rect(ctx, cx - bw / 2 + m, cy - bh / 2 + m, bw - 2 * m, bh - 2 * m, bh * 0.22 - m)
    ctx.set_source(lin(0, cy - bh / 2, 0, cy + bh / 2, [(0.0, (0.16, 0.05, 0.04)), (1.0, (0.05, 0.02, 0.02))]))
    ctx.fill()
    ty = cy if sub is None else cy - bh * 0.12
    ctx.new_path()
    text_path(ctx, text, cx, ty, size, "Lato Black", False, False, "c", 0.1)
    ctx.set_source(lin(0, ty - size * 0.4, 0, ty + size * 0.4, [
        (0.0, (1.0, 0.93, 0.70)), (0.5, (0.80, 0.62, 0.30)), (1.0, (1.0, 0.88, 0.60))]))
    ctx.fill()
    if sub:
        silkscreen(ctx, sub, cx, cy + bh * 0.26, size * 0.36, (0.93, 0.84, 0.62, 0.9), tracking=0.3)


def amp_front(with_boost_on=True):
    w, h = AMP_W, AMP_H
    s, ctx = new_surface(w, h)

    def body(c):
        rounded_rect(c, 2, 2, w - 4, h - 4, 44)

    fill_with(ctx, rgb_to_surface(tolex_rgb(h, w, 11)), body)
    # stitched edge of the tolex
    rounded_rect(ctx, 14, 14, w - 28, h - 28, 34)
    ctx.set_dash([10, 8])
    ctx.set_line_width(2.5)
    ctx.set_source_rgba(0.0, 0.0, 0.0, 0.55)
    ctx.stroke()
    ctx.set_dash([])

    upper = (46, 46, w - 92, 958)
    lower = (46, 1020, w - 92, h - 1020 - 46)
    for (x, y, pw, ph) in (upper, lower):
        soft_shadow(ctx, w, h, lambda c, x=x, y=y, pw=pw, ph=ph: rounded_rect(c, x, y, pw, ph, 20),
                    6, 0, 4, 0.8, spread=2)
    gold = rgb_to_surface(brushed_rgb(upper[3], upper[2], 21, GOLD, 0.05, 0.10))
    fill_with(ctx, gold, lambda c: rounded_rect(c, *upper, 20), upper[0], upper[1])
    dark = rgb_to_surface(brushed_rgb(lower[3], lower[2], 22, (0.14, 0.14, 0.15), 0.10, 0.25))
    fill_with(ctx, dark, lambda c: rounded_rect(c, *lower, 20), lower[0], lower[1])
    for (x, y, pw, ph) in (upper, lower):
        rounded_rect(ctx, x + 1.5, y + 1.5, pw - 3, ph - 3, 19)
        ctx.set_line_width(3)
        ctx.set_source(lin(0, y, 0, y + ph, [(0.0, (1, 1, 1, 0.45)), (1.0, (0, 0, 0, 0.5))]))
        ctx.stroke()
    # cream piping between the plates
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.move_to(40, 1012)
    ctx.line_to(w - 40, 1012)
    ctx.set_line_width(7)
    ctx.set_source(lin(0, 1008, 0, 1016, [(0.0, (0.98, 0.95, 0.86)), (1.0, (0.62, 0.58, 0.48))]))
    ctx.stroke()
    for (x, y, pw, ph) in (upper, lower):
        for sx, sy in ((x + 26, y + 26), (x + pw - 26, y + 26), (x + 26, y + ph - 26), (x + pw - 26, y + ph - 26)):
            screw(ctx, sx, sy, 12, (sx * 7 + sy * 3) % 90)

    # knobs: static drop shadow and the printed scale
    for label, kx, ky in AMP_KNOBS:
        cx, cy = kx + KNOB_W / 2.0, ky + KNOB_H / 2.0
        soft_shadow(ctx, w, h, lambda c, cx=cx, cy=cy: circle(c, cx, cy, SKIRT_R), 10, 4, 12, 0.7)
        circle(ctx, cx, cy, SKIRT_R + 6)
        ctx.set_line_width(3)
        ctx.set_source_rgba(*INK[:3], 0.35)
        ctx.stroke()
        nums = ["0", None, "2", None, "4", None, "6", None, "8", None, "10"]
        # The knobs stand 331 to 336 pixels apart: with the ticks ending at 135 and the
        # numerals hugging them, the 8 of one scale and the 2 of the next keep about
        # 30 pixels apart (two numerals' widths), where longer ticks and numerals on a
        # fixed circle ran them together into "82".
        knob_scale(ctx, cx, cy, 126, 135, -AMP_KNOB_SWEEP, AMP_KNOB_SWEEP, INK, nums, num_size=25,
                   num_clearance=5, minor_len=0.45)
        silkscreen(ctx, label, cx, cy + 178, 46, INK, tracking=0.22, highlight=INK_HI)

    # pilot lamp bezel (the lit jewel is a separate picture drawn on top)
    lx, ly = centre_of(AMP_POWER_LAMP)
    soft_shadow(ctx, w, h, lambda c: circle(c, lx, ly, AMP_LAMP_BEZEL), 5, 2, 5, 0.7)
    draw_lamp(ctx, lx, ly, AMP_LAMP_BEZEL, False, RED_JEWEL)

    # top band: maker and model
    silkscreen(ctx, "VANTIC DSP", 120, 112, 34, INK, align="l", tracking=0.35, highlight=INK_HI)
    silkscreen(ctx, "VALVE PREAMP", w - 120, 112, 34, INK, align="r", tracking=0.25, highlight=INK_HI)
    # name plate between volume and gain
    badge(ctx, w, h, 621, 726, 330, 128, "MORVALDEN", 37, "VANTIC DSP")
    silkscreen(ctx, "HAND-BUILT  \u2022  CLASS A", 621, 832, 26, INK, tracking=0.2, highlight=INK_HI)
    # a row of vents at the bottom of the gold plate
    for i in range(17):
        vx = 198 + i * 50
        rounded_rect(ctx, vx, 946, 22, 36, 11)
        ctx.set_source_rgba(0.03, 0.02, 0.015, 0.95)
        ctx.fill()
        rounded_rect(ctx, vx, 946, 22, 36, 11)
        ctx.set_line_width(2)
        ctx.set_source(lin(0, 946, 0, 982, [(0.0, (0, 0, 0, 0.6)), (1.0, (1, 0.95, 0.8, 0.6))]))
        ctx.stroke()

    # lower plate
    fx, fy = centre_of(AMP_FOOT)
    silkscreen(ctx, "ON  /  BYPASS", fx, 1112, 38, CREAM, tracking=0.25)
    half = text_width(ctx, "ON  /  BYPASS", 38, tracking=0.25) / 2
    ctx.set_line_width(3)
    ctx.set_source_rgba(*CREAM[:3], 0.6)
    for x0, x1 in ((fx - half - 80, fx - half - 24), (fx + half + 24, fx + half + 80)):
        ctx.move_to(x0, 1112)
        ctx.line_to(x1, 1112)
        ctx.stroke()
    bx, by = centre_of(AMP_BOOST)
    silkscreen(ctx, "BOOST", bx + 36, 1290, 38, CREAM, tracking=0.25)
    # captions kept left of the switch's rectangle (x 778)
    silkscreen(ctx, "ON", AMP_BOOST[0] - 8, by - 26, 24, CREAM, align="r", tracking=0.1)
    silkscreen(ctx, "OFF", AMP_BOOST[0] - 8, by + 28, 24, CREAM, align="r", tracking=0.1)
    blx, bly = centre_of(AMP_BOOST_LAMP)
    soft_shadow(ctx, w, h, lambda c: circle(c, blx, bly, AMP_LAMP_BEZEL), 5, 2, 5, 0.7)
    draw_lamp(ctx, blx, bly, AMP_LAMP_BEZEL, False, RED_JEWEL)
    serial_plate(ctx, 104, 1250, 250, 250, [
        ("VANTIC DSP", 62, 26, True), ("MORVALDEN", 110, 34, True),
        ("MODEL MV-1", 158, 22, False), ("No. 0095", 194, 22, False)])
    # boost toggle in its on position; the switch picture shows the off position
    if with_boost_on:
        draw_mini_toggle(ctx, bx, by, True)
    return s


def make_amp_front():
    # the boost picture is cut from the bare plate so that it covers the
    # background's toggle seamlessly
    bare = amp_front(with_boost_on=False)
    x, y, bw, bh = AMP_BOOST
    s, ctx = new_surface(bw, bh)
    ctx.set_source_surface(bare, -x, -y)
    ctx.paint()
    draw_mini_toggle(ctx, bw / 2.0, bh / 2.0, False)
    save_png(s, "morvalden_boost_switch.png")
    bg = amp_front(with_boost_on=True)
    save_png(bg, "morvalden_bg.png")


# ------------------------------------------------------ power-amp knob
PA_FRAME_W, PA_FRAME_H, PA_FRAMES = 332, 324, 101
PA_SWEEP = 150.0        # frame 0 at -150 degrees, frame 100 at +150, 3 degrees a frame


def chicken_head_path(c, cx, cy, deg, k=1.0):
    """Outline of a chicken-head pointer knob pointing at deg (clockwise from up)."""
    c.save()
    c.translate(cx, cy)
    c.rotate(math.radians(deg))
    c.scale(k, k)
    c.move_to(0, -130)
    c.curve_to(15, -130, 30, -72, 46, -22)
    c.curve_to(60, 22, 48, 70, 0, 72)
    c.curve_to(-48, 70, -60, 22, -46, -22)
    c.curve_to(-30, -72, -15, -130, 0, -130)
    c.close_path()
    c.restore()


def draw_chicken_head(ctx, cx, cy, deg, k=1.0):
    w, h = ctx.get_target().get_width(), ctx.get_target().get_height()
    R = 86 * k

    def base(c):
        circle(c, cx, cy, R)

    def both(c):
        base(c)
        chicken_head_path(c, cx, cy, deg, k)
    soft_shadow(ctx, w, h, both, 7 * k, 2 * k, 9 * k, 0.75)
    # round skirt
    circle(ctx, cx, cy, R)
    ctx.set_source(lin(cx, cy - R, cx, cy + R, [(0.0, (0.30, 0.29, 0.28)), (0.5, (0.10, 0.10, 0.10)),
                                                (1.0, (0.03, 0.03, 0.03))]))
    ctx.fill()
    circle(ctx, cx, cy, R - 10 * k)
    ctx.set_source(lin(cx, cy - R, cx, cy + R, [(0.0, (0.05, 0.05, 0.05)), (1.0, (0.20, 0.19, 0.18))]))
    ctx.fill()
    circle(ctx, cx, cy, R - 13 * k)
    ctx.set_source(rad(cx, cy - R * 0.4, 0, cx, cy, R, [(0.0, (0.16, 0.15, 0.15)), (1.0, (0.06, 0.06, 0.06))]))
    ctx.fill()
    # the pointer body, lit from above whatever its angle
    chicken_head_path(ctx, cx, cy + 3 * k, deg, k)
    ctx.set_source_rgb(0.01, 0.01, 0.01)
    ctx.fill()
    chicken_head_path(ctx, cx, cy, deg, k)
    ctx.set_source(lin(cx, cy - 130 * k, cx, cy + 130 * k, [
        (0.0, (0.36, 0.34, 0.33)), (0.45, (0.12, 0.12, 0.12)), (1.0, (0.02, 0.02, 0.02))]))
    ctx.fill()
    # raised spine of the pointer
    chicken_head_path(ctx, cx, cy, deg, k * 0.72)
    ctx.set_source(lin(cx - 60 * k, cy - 90 * k, cx + 40 * k, cy + 80 * k, [
        (0.0, (0.30, 0.29, 0.28)), (0.5, (0.09, 0.09, 0.09)), (1.0, (0.05, 0.05, 0.05))]))
    ctx.fill()
    # gloss
    chicken_head_path(ctx, cx, cy, deg, k)
    ctx.save()
    ctx.clip()
    circle(ctx, cx - 24 * k, cy - 40 * k, 62 * k)
    ctx.set_source(rad(cx - 24 * k, cy - 40 * k, 0, cx - 24 * k, cy - 40 * k, 62 * k,
                       [(0.0, (1, 1, 1, 0.22)), (1.0, (1, 1, 1, 0.0))]))
    ctx.fill()
    ctx.restore()
    # cream pointer line inlaid along the nose
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.move_to(*polar(cx, cy, 36 * k, deg))
    ctx.line_to(*polar(cx, cy, 118 * k, deg))
    ctx.set_line_width(8.0 * k)
    ctx.set_source_rgb(0.96, 0.93, 0.84)
    ctx.stroke()


def pa_frame_angle(i):
    return -PA_SWEEP + 2.0 * PA_SWEEP * i / (PA_FRAMES - 1)


def make_power_amp_knob():
    strip = np.zeros((PA_FRAME_H * PA_FRAMES, PA_FRAME_W, 4), np.uint8)
    for i in range(PA_FRAMES):
        s, ctx = new_surface(PA_FRAME_W, PA_FRAME_H)
        draw_chicken_head(ctx, PA_FRAME_W / 2.0, PA_FRAME_H / 2.0, pa_frame_angle(i))
        strip[i * PA_FRAME_H:(i + 1) * PA_FRAME_H] = surface_to_rgba(s)
    save_png(strip, "morvalden_power_amp_knob.png")


# ------------------------------------------------------- power-amp front
PA_W, PA_H = 1696, 1345
PA_SWITCH = (231, 679, 182, 182)
PA_KNOBS = [("RESONANCE", 472, 606), ("PRESENCE", 884, 606)]
PA_LAMP = (1354, 788, 74, 74)


def grille_rgb(h, w, seed, warp=(0.32, 0.22, 0.13), weft=(0.62, 0.48, 0.30), period=9):
    """Woven grille cloth: alternating warp and weft threads with slubs."""
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    p = float(period)
    # thread profiles
    fy = 0.5 - 0.5 * np.cos(TAU * yy / p)          # 0 at the thread's edge, 1 in its middle
    fx = 0.5 - 0.5 * np.cos(TAU * xx / p)
    cell = ((np.floor(xx / p) + np.floor(yy / p)) % 2).astype(np.float32)
    rng = np.random.default_rng(seed)
    rows = rng.normal(0, 1, int(h // p) + 2).astype(np.float32)
    cols = rng.normal(0, 1, int(w // p) + 2).astype(np.float32)
    tone_h = rows[(yy // p).astype(int)] * 0.06
    tone_v = cols[(xx // p).astype(int)] * 0.06
    over = cell                                      # 1: weft (horizontal) on top
    prof = over * (0.55 + 0.45 * fy) + (1 - over) * (0.55 + 0.45 * fx)
    gap = (1 - over) * (fy < 0.08) + over * (fx < 0.08)
    rgb = np.empty((h, w, 3), np.float32)
    for i in range(3):
        c = over * (weft[i] * (1 + tone_h)) + (1 - over) * (warp[i] * (1 + tone_v))
        rgb[..., i] = c * prof * (1 - 0.45 * gap)
    blot = smooth_noise(h, w, 120.0, seed + 5)[..., None]
    rgb *= (1.0 + 0.025 * blot)
    return rgb


def speaker_shade(h, w, centres, r):
    """Darkening of the cloth where speakers sit behind it (0..1, 1 = unchanged)."""
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    f = np.ones((h, w), np.float32)
    for (sx, sy) in centres:
        d = np.sqrt((xx - sx) ** 2 + (yy - sy) ** 2) / r
        inside = np.clip((1.0 - d) * r / 6.0, 0, 1)          # soft edge a few pixels wide
        rim = np.exp(-((d - 0.97) / 0.018) ** 2)
        dust = np.clip((0.25 - d) * r / 6.0, 0, 1)
        f *= 1.0 - 0.16 * inside - 0.10 * rim + 0.06 * dust
    return np.clip(f, 0, 1)


PA_BODY_BOTTOM = 1066   # the head ends here; below it the cabinet picture takes over


def power_amp_front():
    w, h = PA_W, PA_H
    s, ctx = new_surface(w, h)
    hb = PA_BODY_BOTTOM

    def body(c):
        rounded_rect(c, 2, 2, w - 4, hb - 2, 40)

    # rubber feet the head stands on
    for fx in (150, w - 150 - 110):
        rounded_rect(ctx, fx, hb - 20, 110, 34, 8)
        ctx.set_source(lin(0, hb - 20, 0, hb + 14, [(0.0, (0.16, 0.16, 0.16)), (1.0, (0.04, 0.04, 0.04))]))
        ctx.fill()
    fill_with(ctx, rgb_to_surface(tolex_rgb(h, w, 31)), body)
    rounded_rect(ctx, 14, 14, w - 28, hb - 26, 30)
    ctx.set_dash([10, 8])
    ctx.set_line_width(2.5)
    ctx.set_source_rgba(0, 0, 0, 0.55)
    ctx.stroke()
    ctx.set_dash([])
    body(ctx)
    ctx.set_source(lin(0, 0, 0, hb, [(0.0, (1, 1, 1, 0.05)), (1.0, (0, 0, 0, 0.3))]))
    ctx.fill()

    # grille panel with piping and the chrome script
    gx, gy, gw, gh = 60, 60, w - 120, 460
    g = grille_rgb(gh, gw, 32)
    soft_shadow(ctx, w, h, lambda c: rounded_rect(c, gx, gy, gw, gh, 18), 6, 0, 4, 0.8)
    fill_with(ctx, rgb_to_surface(g), lambda c: rounded_rect(c, gx, gy, gw, gh, 18), gx, gy)
    inner = lin(0, gy, 0, gy + gh, [(0.0, (0, 0, 0, 0.35)), (0.15, (0, 0, 0, 0.0)), (0.85, (0, 0, 0, 0.0)),
                                    (1.0, (0, 0, 0, 0.35))])
    rounded_rect(ctx, gx, gy, gw, gh, 18)
    ctx.set_source(inner)
    ctx.fill()
    rounded_rect(ctx, gx, gy, gw, gh, 18)
    ctx.set_line_width(9)
    ctx.set_source(lin(0, gy, 0, gy + gh, [(0.0, (0.98, 0.95, 0.86)), (1.0, (0.66, 0.62, 0.52))]))
    ctx.stroke()
    chrome_text(ctx, w, h, "Morvalden", gx + gw / 2, gy + gh / 2 - 10, 150)
    silkscreen(ctx, "POWER STAGE", gx + gw / 2, gy + gh / 2 + 110, 34, (0.93, 0.88, 0.74, 0.9), tracking=0.6)

    # gold control panel
    px, py, pw, ph = 60, 550, w - 120, 460
    soft_shadow(ctx, w, h, lambda c: rounded_rect(c, px, py, pw, ph, 18), 6, 0, 4, 0.8, spread=2)
    fill_with(ctx, rgb_to_surface(brushed_rgb(ph, pw, 33, GOLD, 0.05, 0.10)),
              lambda c: rounded_rect(c, px, py, pw, ph, 18), px, py)
    rounded_rect(ctx, px + 1.5, py + 1.5, pw - 3, ph - 3, 17)
    ctx.set_line_width(3)
    ctx.set_source(lin(0, py, 0, py + ph, [(0.0, (1, 1, 1, 0.45)), (1.0, (0, 0, 0, 0.5))]))
    ctx.stroke()
    for sx, sy in ((px + 26, py + 26), (px + pw - 26, py + 26), (px + 26, py + ph - 26), (px + pw - 26, py + ph - 26)):
        screw(ctx, sx, sy, 12, (sx * 7 + sy * 3) % 90)

    sx, sy = centre_of(PA_SWITCH)
    silkscreen(ctx, "ON", sx, PA_SWITCH[1] - 26, 36, INK, tracking=0.2, highlight=INK_HI)
    silkscreen(ctx, "STANDBY", sx, PA_SWITCH[1] + PA_SWITCH[3] + 26, 36, INK, tracking=0.2, highlight=INK_HI)
    silkscreen(ctx, "POWER", sx, 975, 46, INK, tracking=0.22, highlight=INK_HI)
    for label, kx, ky in PA_KNOBS:
        cx, cy = kx + PA_FRAME_W / 2.0, ky + PA_FRAME_H / 2.0
        nums = [str(i) for i in range(11)]
        knob_scale(ctx, cx, cy, 136, 152, -PA_SWEEP, PA_SWEEP, INK, nums, 176, 28)
        silkscreen(ctx, label, cx, 975, 46, INK, tracking=0.22, highlight=INK_HI)
    lx, ly = centre_of(PA_LAMP)
    soft_shadow(ctx, w, h, lambda c: circle(c, lx, ly, POWER_LAMP_BEZEL), 5, 2, 5, 0.7)
    draw_lamp(ctx, lx, ly, POWER_LAMP_BEZEL, False, AMBER_JEWEL)
    silkscreen(ctx, "PILOT", lx, 975, 46, INK, tracking=0.22, highlight=INK_HI)
    silkscreen(ctx, "VANTIC DSP", lx, ly - 110, 30, INK, tracking=0.3, highlight=INK_HI)

    return s


def make_power_amp_front():
    save_png(power_amp_front(), "morvalden_power_amp_bg.png")


# ------------------------------------------------------------- cabinet
CAB_W, CAB_H = 2528, 1624
# The editor draws this picture over the lower part of the power-amp picture
# and lets the bottom bar and the section bar overlap its lower part, so the
# cabinet fills only a band of the picture: its top edge meets the bottom of
# the amp head (power-amp picture row ~1066) and its bottom edge stays above
# the bottom bar.  Everything outside the body is transparent.
CAB_BODY = (24, 110, CAB_W - 48, 980)                # y 110 .. 1090
CAB_RAIL = (92, 150, CAB_W - 184, 210)               # dark control rail under the on button and slider
CAB_BAFFLE = (120, 392, CAB_W - 240, 644)            # grille cloth, y 392 .. 1036
CAB_HEAD_X = (594, 1935)                             # where the amp head stands on the cabinet


def corner_cap(ctx, x, y, sx, sy, size):
    """Chrome corner protector on the cabinet corner (x, y); sx, sy point inwards."""
    w, h = ctx.get_target().get_width(), ctx.get_target().get_height()

    def shape(c):
        c.save()
        c.translate(x, y)
        c.scale(sx, sy)
        c.move_to(0, 40)
        c.arc(40, 40, 40, math.pi, 1.5 * math.pi)
        c.line_to(size, 0)
        c.curve_to(size, size * 0.35, size * 0.8, size * 0.52, size * 0.52, size * 0.52)
        c.curve_to(size * 0.52, size * 0.8, size * 0.35, size, 0, size)
        c.close_path()
        c.restore()
    soft_shadow(ctx, w, h, shape, 8, 4, 8, 0.7)
    ctx.new_path()
    shape(ctx)
    ctx.set_source(lin(x, y, x + sx * size, y + sy * size, [
        (0.0, (0.97, 0.97, 0.96)), (0.4, (0.62, 0.63, 0.65)), (0.7, (0.88, 0.88, 0.89)),
        (1.0, (0.40, 0.40, 0.42))]))
    ctx.fill_preserve()
    ctx.set_line_width(3)
    ctx.set_source_rgba(0.1, 0.1, 0.1, 0.5)
    ctx.stroke()
    rx, ry = x + sx * size * 0.3, y + sy * size * 0.3
    circle(ctx, rx, ry, 12)
    ctx.set_source(rad(rx - 4, ry - 4, 0, rx, ry, 12, [(0.0, (1, 1, 1)), (1.0, (0.3, 0.3, 0.32))]))
    ctx.fill()


def cabinet():
    w, h = CAB_W, CAB_H
    s, ctx = new_surface(w, h)
    bx, by, bw, bh = CAB_BODY

    def body(c):
        rounded_rect(c, bx, by, bw, bh, 44)
    fill_with(ctx, rgb_to_surface(tolex_rgb(h, w, 41)), body)
    rounded_rect(ctx, bx + 12, by + 12, bw - 24, bh - 24, 34)
    ctx.set_dash([12, 9])
    ctx.set_line_width(3)
    ctx.set_source_rgba(0, 0, 0, 0.55)
    ctx.stroke()
    ctx.set_dash([])
    # subtle top light on the tolex
    body(ctx)
    ctx.set_source(lin(0, by, 0, by + bh, [(0.0, (1, 1, 1, 0.06)), (0.5, (1, 1, 1, 0.0)), (1.0, (0, 0, 0, 0.25))]))
    ctx.fill()

    # control rail
    rx, ry, rw, rh = CAB_RAIL
    soft_shadow(ctx, w, h, lambda c: rounded_rect(c, rx, ry, rw, rh, 16), 6, 0, 4, 0.8, spread=2)
    fill_with(ctx, rgb_to_surface(brushed_rgb(rh, rw, 42, (0.085, 0.085, 0.09), 0.12, 0.3, 260)),
              lambda c: rounded_rect(c, rx, ry, rw, rh, 16), rx, ry)
    rounded_rect(ctx, rx + 2, ry + 2, rw - 4, rh - 4, 14)
    ctx.set_line_width(4)
    ctx.set_source(lin(0, ry, 0, ry + rh, [(0.0, (0.8, 0.8, 0.8, 0.5)), (1.0, (0.0, 0.0, 0.0, 0.6))]))
    ctx.stroke()
    for sx in (rx + 22, rx + rw - 22):
        for sy in (ry + 26, ry + rh - 26):
            screw(ctx, sx, sy, 11, (sx + sy) % 90)
    mid_y = 0.16 * h                                  # the mix slider's centre line
    silkscreen(ctx, "CAB A", 365, mid_y, 46, (0.80, 0.78, 0.72, 0.9), tracking=0.2)
    silkscreen(ctx, "CAB B", w - 365, mid_y, 46, (0.80, 0.78, 0.72, 0.9), tracking=0.2)

    # grille cloth with the speakers showing through, piping round the baffle
    gx, gy, gw, gh = CAB_BAFFLE
    cloth = grille_rgb(gh, gw, 43, period=11)
    centres = [(gw * f, gh * 0.5) for f in (0.125, 0.375, 0.625, 0.875)]
    cloth *= speaker_shade(gh, gw, centres, 250)[..., None]
    fill_with(ctx, rgb_to_surface(cloth), lambda c: rounded_rect(c, gx, gy, gw, gh, 26), gx, gy)
    rounded_rect(ctx, gx, gy, gw, gh, 26)
    ctx.set_source(lin(0, gy, 0, gy + gh, [(0.0, (0, 0, 0, 0.35)), (0.1, (0, 0, 0, 0.0)), (0.9, (0, 0, 0, 0.0)),
                                          (1.0, (0, 0, 0, 0.3))]))
    ctx.fill()
    rounded_rect(ctx, gx, gy, gw, gh, 26)
    ctx.set_line_width(13)
    ctx.set_source(lin(0, gy, 0, gy + gh, [(0.0, (0.99, 0.96, 0.87)), (1.0, (0.66, 0.62, 0.52))]))
    ctx.stroke()
    rounded_rect(ctx, gx + 7, gy + 7, gw - 14, gh - 14, 20)
    ctx.set_line_width(2)
    ctx.set_source_rgba(0, 0, 0, 0.4)
    ctx.stroke()
    chrome_text(ctx, w, h, "Morvalden", gx + gw / 2, gy + gh - 62, 96)

    # the amp head standing on the cabinet shades the top edge a little
    ctx.save()
    body(ctx)
    ctx.clip()
    soft_shadow(ctx, w, h, lambda c: c.rectangle(CAB_HEAD_X[0] + 10, by - 30, CAB_HEAD_X[1] - CAB_HEAD_X[0] - 20, 34),
                9, 0, 0, 0.7)
    ctx.restore()

    # chrome corners
    cs = 96
    ctx.save()
    body(ctx)
    ctx.clip()
    corner_cap(ctx, bx, by, 1, 1, cs)
    corner_cap(ctx, bx + bw, by, -1, 1, cs)
    corner_cap(ctx, bx, by + bh, 1, -1, cs)
    corner_cap(ctx, bx + bw, by + bh, -1, -1, cs)
    ctx.restore()
    return s


def make_cabinet():
    save_png(cabinet(), "morvalden_cab.png")


# --------------------------------------------------------- glyph icons
# The tool-bar, preset-bar and section-bar buttons use only the alpha of
# these pictures (they fill it with their state colour), so they are drawn
# in white on transparent.
GLYPH = 128
WHITE = (1.0, 1.0, 1.0)


def glyph_surface(size=GLYPH):
    s, ctx = new_surface(size, size)
    ctx.set_source_rgb(*WHITE)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    return s, ctx


def clear(ctx):
    ctx.set_operator(cairo.OPERATOR_CLEAR)


def ink(ctx):
    ctx.set_operator(cairo.OPERATOR_OVER)
    ctx.set_source_rgb(*WHITE)


def icon_about(ctx):
    circle(ctx, 64, 64, 52)
    ctx.set_line_width(9)
    ctx.stroke()
    circle(ctx, 64, 38, 8)
    ctx.fill()
    rounded_rect(ctx, 57, 53, 14, 45, 5)
    ctx.fill()


def icon_settings(ctx):
    teeth, ro, ri = 8, 58, 45
    ctx.new_path()
    for i in range(teeth):
        a = 360.0 * i / teeth
        for da, r in ((-22.5, ri), (-12, ri), (-8, ro), (8, ro), (12, ri)):
            ctx.line_to(*polar(64, 64, r, a + da))
    ctx.close_path()
    ctx.fill()
    clear(ctx)
    circle(ctx, 64, 64, 19)
    ctx.fill()
    ink(ctx)


def icon_tuner(ctx):
    ctx.set_line_width(12)
    ctx.move_to(44, 12)
    ctx.line_to(44, 56)
    ctx.arc_negative(64, 56, 20, math.pi, 0)
    ctx.line_to(84, 12)
    ctx.stroke()
    ctx.move_to(64, 78)
    ctx.line_to(64, 104)
    ctx.stroke()
    circle(ctx, 64, 110, 10)
    ctx.fill()


def icon_manual(ctx):
    for sgn in (-1, 1):
        ctx.move_to(64, 30)
        ctx.curve_to(64 + sgn * 14, 20, 64 + sgn * 34, 18, 64 + sgn * 52, 22)
        ctx.line_to(64 + sgn * 52, 100)
        ctx.curve_to(64 + sgn * 34, 96, 64 + sgn * 14, 98, 64, 108)
        ctx.close_path()
    ctx.fill()
    clear(ctx)
    ctx.set_line_width(6)
    ctx.move_to(64, 28)
    ctx.line_to(64, 112)
    ctx.stroke()
    ctx.set_line_width(4)
    for sgn in (-1, 1):
        for k in range(3):
            y = 42 + 16 * k
            ctx.move_to(64 + sgn * 14, y)
            ctx.line_to(64 + sgn * 40, y - 2)
            ctx.stroke()
    ink(ctx)


def icon_midi(ctx):
    circle(ctx, 64, 64, 52)
    ctx.set_line_width(9)
    ctx.stroke()
    for a in (-90, -45, 0, 45, 90):
        circle(ctx, *polar(64, 66, 30, a), 7.5)
        ctx.fill()
    rounded_rect(ctx, 55, 94, 18, 12, 3)
    ctx.fill()


def icon_save(ctx):
    ctx.move_to(14, 22)
    ctx.arc(22, 22, 8, math.pi, 1.5 * math.pi)
    ctx.line_to(94, 14)
    ctx.line_to(114, 34)
    ctx.arc(106, 106, 8, 0, 0.5 * math.pi)
    ctx.arc(22, 106, 8, 0.5 * math.pi, math.pi)
    ctx.close_path()
    ctx.fill()
    clear(ctx)
    rounded_rect(ctx, 34, 14, 52, 34, 3)
    ctx.fill()
    rounded_rect(ctx, 30, 66, 68, 40, 5)
    ctx.fill()
    ink(ctx)
    rounded_rect(ctx, 68, 20, 12, 22, 2)
    ctx.fill()


def icon_delete(ctx):
    ctx.set_line_width(9)
    ctx.move_to(20, 30)
    ctx.line_to(108, 30)
    ctx.stroke()
    ctx.set_line_width(8)
    ctx.move_to(50, 28)
    ctx.line_to(52, 14)
    ctx.line_to(76, 14)
    ctx.line_to(78, 28)
    ctx.stroke()
    ctx.move_to(30, 42)
    ctx.line_to(98, 42)
    ctx.line_to(92, 110)
    ctx.arc(84, 110, 8, 0, 0.5 * math.pi)
    ctx.arc(44, 110, 8, 0.5 * math.pi, math.pi)
    ctx.close_path()
    ctx.fill()
    clear(ctx)
    ctx.set_line_width(7)
    for x in (50, 64, 78):
        ctx.move_to(x, 56)
        ctx.line_to(x, 102)
        ctx.stroke()
    ink(ctx)


def icon_undo(ctx, mirror=False):
    if mirror:
        ctx.translate(128, 0)
        ctx.scale(-1, 1)
    ctx.set_line_width(11)
    ctx.move_to(40, 44)
    ctx.line_to(74, 44)
    ctx.arc(74, 76, 32, -0.5 * math.pi, 0.5 * math.pi)
    ctx.line_to(44, 108)
    ctx.stroke()
    ctx.move_to(12, 44)
    ctx.line_to(46, 18)
    ctx.line_to(46, 70)
    ctx.close_path()
    ctx.fill()


def icon_redo(ctx):
    icon_undo(ctx, True)


def icon_metronome(ctx):
    ctx.set_line_width(9)
    ctx.move_to(52, 14)
    ctx.line_to(76, 14)
    ctx.line_to(102, 112)
    ctx.line_to(26, 112)
    ctx.close_path()
    ctx.stroke()
    ctx.move_to(36, 88)
    ctx.line_to(92, 88)
    ctx.stroke()
    ctx.set_line_width(8)
    ctx.move_to(64, 88)
    ctx.line_to(100, 30)
    ctx.stroke()
    ctx.save()
    ctx.translate(*(64 + 0.55 * 36, 88 - 0.55 * 58))
    ctx.rotate(math.atan2(36, 58))
    rounded_rect(ctx, -10, -7, 20, 14, 3)
    ctx.restore()
    ctx.fill()


def icon_start_recording(ctx):
    circle(ctx, 64, 64, 52)
    ctx.set_line_width(9)
    ctx.stroke()
    circle(ctx, 64, 64, 30)
    ctx.fill()


def icon_license(ctx):
    ctx.set_line_width(8)
    ctx.move_to(26, 16)
    ctx.line_to(76, 16)
    ctx.line_to(98, 38)
    ctx.line_to(98, 70)
    ctx.move_to(70, 112)
    ctx.line_to(26, 112)
    ctx.close_path()
    ctx.stroke()
    ctx.move_to(74, 16)
    ctx.line_to(74, 40)
    ctx.line_to(98, 40)
    ctx.stroke()
    ctx.set_line_width(7)
    for y, x1 in ((46, 60), (62, 78), (78, 64)):
        ctx.move_to(40, y)
        ctx.line_to(x1, y)
        ctx.stroke()
    circle(ctx, 92, 90, 18)
    ctx.fill()
    ctx.move_to(82, 104)
    ctx.line_to(78, 124)
    ctx.line_to(92, 116)
    ctx.line_to(106, 124)
    ctx.line_to(102, 104)
    ctx.close_path()
    ctx.fill()
    clear(ctx)
    circle(ctx, 92, 90, 9)
    ctx.set_line_width(4)
    ctx.stroke()
    ink(ctx)


def icon_headphones(ctx):
    ctx.set_line_width(11)
    ctx.arc(64, 72, 46, math.pi, 2 * math.pi)
    ctx.stroke()
    for x in (12, 88):
        rounded_rect(ctx, x, 66, 28, 50, 10)
        ctx.fill()


def section_stomp(ctx):
    ctx.set_line_width(7)
    rounded_rect(ctx, 22, 8, 56, 84, 8)
    ctx.stroke()
    for x in (37, 50, 63):
        circle(ctx, x, 26, 5.5)
        ctx.fill()
    circle(ctx, 50, 66, 11)
    ctx.fill()


def section_amp(ctx):
    ctx.set_line_width(7)
    ctx.move_to(36, 26)
    ctx.line_to(38, 14)
    ctx.line_to(62, 14)
    ctx.line_to(64, 26)
    ctx.stroke()
    rounded_rect(ctx, 8, 26, 84, 60, 7)
    ctx.stroke()
    ctx.set_line_width(5)
    ctx.move_to(10, 62)
    ctx.line_to(90, 62)
    ctx.stroke()
    for x in (26, 42, 58, 74):
        circle(ctx, x, 74, 4.5)
        ctx.fill()
    ctx.set_line_width(3.5)
    for y in (36, 44, 52):
        ctx.move_to(20, y)
        ctx.line_to(80, y)
        ctx.stroke()


def section_cab(ctx):
    ctx.set_line_width(7)
    rounded_rect(ctx, 8, 16, 84, 68, 7)
    ctx.stroke()
    for x in (31, 69):
        circle(ctx, x, 50, 15)
        ctx.set_line_width(6)
        ctx.stroke()
        circle(ctx, x, 50, 4.5)
        ctx.fill()


def make_glyphs():
    for name, fn in (("icon_about.png", icon_about), ("icon_settings.png", icon_settings),
                     ("icon_tuner.png", icon_tuner), ("icon_manual.png", icon_manual),
                     ("icon_midi.png", icon_midi), ("icon_save.png", icon_save),
                     ("icon_delete.png", icon_delete), ("icon_undo.png", icon_undo),
                     ("icon_redo.png", icon_redo), ("icon_metronome.png", icon_metronome),
                     ("icon_start recording.png", icon_start_recording),
                     ("icon_license.png", icon_license), ("headphones_3.png", icon_headphones)):
        s, ctx = glyph_surface()
        fn(ctx)
        save_png(s, name)
    for name, fn in (("stomp_icon.png", section_stomp), ("amp_icon.png", section_amp),
                     ("cab_icon.png", section_cab)):
        s, ctx = glyph_surface(100)
        fn(ctx)
        save_png(s, name)


FOLDER_SVG = ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">'
              '<path fill="#000000" d="M2 5.5C2 4.7 2.7 4 3.5 4H9l2 2.5h9.5c.8 0 1.5.7 1.5 1.5v10.5'
              'c0 .8-.7 1.5-1.5 1.5h-17C2.7 20 2 19.3 2 18.5z"/></svg>\n')


def make_folder_svg():
    with open(os.path.join(OUT_DIR, "folder.svg"), "w", newline="\n") as f:
        f.write(FOLDER_SVG)


# ------------------------------------------------------ logos and icons

def vantic_emblem(ctx, x, y, size):
    """Half-octagon shield with a V-shaped wave inside; (x, y) top left."""
    s = size
    ctx.new_path()
    pts = [(0, 0), (1, 0), (1, 0.42), (0.7, 1.0), (0.3, 1.0), (0, 0.42)]
    for px, py in pts:
        ctx.line_to(x + px * s, y + py * s)
    ctx.close_path()
    ctx.set_line_width(s * 0.08)
    ctx.set_line_join(cairo.LINE_JOIN_MITER)
    ctx.stroke()
    ctx.set_line_width(s * 0.11)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.move_to(x + 0.2 * s, y + 0.2 * s)
    ctx.line_to(x + 0.5 * s, y + 0.74 * s)
    ctx.line_to(x + 0.8 * s, y + 0.2 * s)
    ctx.stroke()


def make_logo(rgb, name):
    w, h = 1200, 150
    s, ctx = new_surface(w, h)
    ctx.set_source_rgb(*rgb)
    em = 118
    size = 96
    gap = 46
    tw1 = text_width(ctx, "VANTIC", size, "Lato Black", False, False, 0.16)
    tw2 = text_width(ctx, "DSP", size, "Lato Light", False, False, 0.16)
    total = em + gap + tw1 + size * 0.35 + tw2
    x0 = (w - total) / 2
    vantic_emblem(ctx, x0, (h - em) / 2, em)
    ctx.set_source_rgb(*rgb)
    ctx.new_path()
    text_path(ctx, "VANTIC", x0 + em + gap, h / 2, size, "Lato Black", False, False, "l", 0.16)
    ctx.fill()
    text_path(ctx, "DSP", x0 + em + gap + tw1 + size * 0.35, h / 2, size, "Lato Light", False, False, "l", 0.16)
    ctx.fill()
    save_png(s, name)


def make_logos():
    make_logo((1.0, 1.0, 1.0), "vantic_logo_white.png")
    make_logo((0.0, 0.0, 0.0), "vantic_logo_black.png")


def make_half_octagon():
    # the About window shows the lower middle of this picture across its top
    w, h = 1400, 684
    s, ctx = new_surface(w, h)
    side = w / (1.0 + math.sqrt(2.0))            # a regular octagon of width w
    drop = h - 4

    def shape(c, inset=0.0):
        c.new_path()
        c.move_to(inset, 0)
        c.line_to(w - inset, 0)
        c.line_to(w - inset, side / 2 - inset * 0.4)
        c.line_to(w - (w - side) / 2 + inset * 0.4, drop - inset)
        c.line_to((w - side) / 2 - inset * 0.4, drop - inset)
        c.line_to(inset, side / 2 - inset * 0.4)
        c.close_path()
    shape(ctx)
    ctx.set_source(lin(0, 0, 0, h, [(0.0, (0.10, 0.10, 0.10)), (0.6, (0.135, 0.135, 0.135)),
                                    (1.0, (0.17, 0.17, 0.17))]))
    ctx.fill()
    shape(ctx, 2)
    ctx.set_line_width(4)
    ctx.set_source_rgb(0.29, 0.29, 0.29)
    ctx.stroke()
    shape(ctx, 22)
    ctx.set_line_width(2)
    ctx.set_source_rgba(0.78, 0.78, 0.78, 0.22)
    ctx.stroke()
    save_png(s, "half_octagon.png")


def product_icon(size=1024):
    s, ctx = new_surface(size, size)
    k = size / 1024.0
    ctx.scale(k, k)
    m, r = 64, 190

    def body(c):
        rounded_rect(c, m, m, 1024 - 2 * m, 1024 - 2 * m, r)
    soft_shadow(ctx, size, size, lambda c: (c.scale(k, k), body(c)), 18 * k, 0, 10 * k, 0.5)
    fill_with(ctx, rgb_to_surface(tolex_rgb(1024, 1024, 51, depth=0.06)), body)
    body(ctx)
    ctx.set_source(lin(0, m, 0, 1024 - m, [(0.0, (1, 1, 1, 0.10)), (1.0, (0, 0, 0, 0.3))]))
    ctx.fill()
    rounded_rect(ctx, m + 26, m + 26, 1024 - 2 * m - 52, 1024 - 2 * m - 52, r - 26)
    ctx.set_line_width(10)
    ctx.set_source(lin(0, m, 0, 1024 - m, [(0.0, (0.98, 0.95, 0.86)), (1.0, (0.66, 0.62, 0.52))]))
    ctx.stroke()
    # gold dial plate with a scale and a chicken-head knob
    cx, cy, R = 512, 548, 318
    soft_shadow(ctx, 1024, 1024, lambda c: circle(c, cx, cy, R), 12, 0, 10, 0.7)
    fill_with(ctx, rgb_to_surface(brushed_rgb(2 * R, 2 * R, 52, GOLD, 0.05, 0.12, 120)),
              lambda c: circle(c, cx, cy, R), cx - R, cy - R)
    circle(ctx, cx, cy, R - 3)
    ctx.set_line_width(6)
    ctx.set_source(lin(0, cy - R, 0, cy + R, [(0.0, (1, 1, 1, 0.5)), (1.0, (0, 0, 0, 0.5))]))
    ctx.stroke()
    knob_scale(ctx, cx, cy, 250, 290, -150, 150, INK, None, minor=False)
    draw_chicken_head(ctx, cx, cy, 45.0, 1.75)
    # pilot jewel in the top right corner
    draw_lamp(ctx, 812, 212, 58, True, RED_JEWEL)
    return s


def make_product_icons():
    big = product_icon(1024)
    save_png(big, "icon1024.png")
    rgba = surface_to_rgba(big)
    for n, name in ((512, "icon512.png"), (128, "icon128.png")):
        im = Image.fromarray(rgba, "RGBA").resize((n, n), Image.LANCZOS)
        save_png(np.asarray(im), name)


def make_wordmark():
    w, h = 640, 160
    s, ctx = new_surface(w, h)
    chrome_text(ctx, w, h, "Morvalden", w / 2, h / 2 - 6, 112)
    save_png(s, "Morvalden.png")


# ----------------------------------------------------------------- check
# Sizes the editor relies on, and pixels that tell the states apart.
EXPECTED_SIZES = {
    "vantic_logo_black.png": (1200, 150), "vantic_logo_white.png": (1200, 150),
    "half_octagon.png": (1400, 684),
    "amp_icon.png": (100, 100), "cab_icon.png": (100, 100), "stomp_icon.png": (100, 100),
    "morvalden_bg.png": (AMP_W, AMP_H), "morvalden_boost_switch.png": (89, 89),
    "morvalden_cab.png": (CAB_W, CAB_H), "morvalden_diode.png": (92, 92),
    "morvalden_knob_bottom.png": (KNOB_W, KNOB_H), "morvalden_knob_cap.png": (KNOB_W, KNOB_H),
    "morvalden_knob_marker.png": (KNOB_W, KNOB_H),
    "morvalden_power_amp_bg.png": (PA_W, PA_H), "morvalden_power_amp_big_switch.png": (181, 362),
    "morvalden_power_amp_diode.png": (74, 74),
    "morvalden_power_amp_knob.png": (PA_FRAME_W, PA_FRAME_H * PA_FRAMES),
    "morvalden_switch.png": (FOOT_W, 2 * FOOT_H),
    "Morvalden.png": (640, 160), "icon1024.png": (1024, 1024), "icon128.png": (128, 128),
    "icon512.png": (512, 512),
}
for _n in ("headphones_3", "icon_about", "icon_delete", "icon_license", "icon_manual", "icon_metronome",
           "icon_midi", "icon_redo", "icon_save", "icon_settings", "icon_start recording", "icon_tuner",
           "icon_undo"):
    EXPECTED_SIZES[_n + ".png"] = (GLYPH, GLYPH)


def check():
    """Verifies the written pictures; returns the list of failures."""
    import xml.etree.ElementTree as ET
    bad = []

    def load(name):
        return np.asarray(Image.open(os.path.join(OUT_DIR, name)).convert("RGBA")).astype(int)

    def expect(cond, what):
        if not cond:
            bad.append(what)

    for name, size in EXPECTED_SIZES.items():
        path = os.path.join(OUT_DIR, name)
        if not os.path.exists(path):
            bad.append(f"{name}: missing")
            continue
        with Image.open(path) as im:
            expect(im.format == "PNG" and im.size == size, f"{name}: {im.format} {im.size}, want PNG {size}")

    svg = ET.parse(os.path.join(OUT_DIR, "folder.svg")).getroot()
    fills = [e.get("fill") for e in svg.iter() if e.get("fill")]
    expect(fills and all(f == "#000000" for f in fills), "folder.svg: every fill must be pure black")

    # alpha-mask glyphs: white wherever they are not transparent, and not empty
    for name, size in EXPECTED_SIZES.items():
        if size in ((GLYPH, GLYPH), (100, 100)) and not name.startswith("icon1"):
            a = load(name)
            ink_px = a[..., 3] > 0
            expect(ink_px.mean() > 0.05, f"{name}: (nearly) empty")
            expect((a[..., :3][ink_px] == 255).all(), f"{name}: not pure white")

    def bright(p):
        return p[3] == 255 and min(p[:3]) >= 170

    def dark(p):
        return p[3] == 255 and max(p[:3]) <= 80

    # lamps: lit pictures against the unlit jewels printed in the backgrounds
    amp, pa = load("morvalden_bg.png"), load("morvalden_power_amp_bg.png")
    lamp, pa_lamp = load("morvalden_diode.png"), load("morvalden_power_amp_diode.png")
    expect(lamp[46, 46][0] >= 240 and lamp[46, 46][3] == 255, "amp lamp: lit centre")
    expect(lamp[30, 46][0] >= 220 and lamp[30, 46][1] <= 150, "amp lamp: lit glass is red")
    for (x, y) in ((628, 172), (926, 1456)):
        p = amp[y, x]
        expect(p[0] <= 90 and p[1] <= 20, f"amp background: unlit jewel at ({x}, {y})")
    expect(pa_lamp[37, 37][0] >= 240 and pa_lamp[26, 37][1] >= 100, "power-amp lamp: lit amber")
    expect(pa[825, 1391][0] <= 90, "power-amp background: unlit jewel at (1391, 825)")

    foot = load("morvalden_switch.png")
    expect(bright(foot[90, 174]) and foot[FOOT_H + 90, 174][3] == 0, "foot switch: released cap at (174, 90)")
    expect(foot[130, 174][0] - foot[FOOT_H + 130, 174][0] >= 60, "foot switch: pressed cap is darker")

    big = load("morvalden_power_amp_big_switch.png")
    expect(dark(big[45, 90]) and bright(big[181 + 45, 90]), "big switch: lever up only in the lower half")
    expect(bright(big[136, 90]) and dark(big[181 + 136, 90]), "big switch: lever down only in the upper half")

    boost = load("morvalden_boost_switch.png")
    expect(bright(boost[70, 44]) and dark(amp[1330 + 70, 778 + 44]), "boost: lever down in the picture")
    expect(dark(boost[15, 44]) and bright(amp[1330 + 15, 778 + 44]), "boost: lever up in the background")
    expect((boost[..., 3] == 255).all(), "boost: picture must be opaque to hide the background's lever")

    bottom, cap, marker = (load(n) for n in ("morvalden_knob_bottom.png", "morvalden_knob_cap.png",
                                            "morvalden_knob_marker.png"))
    expect(bright(bottom[45, 153]), "knob skirt: index line at (153, 45)")
    expect(dark(marker[110, 153]) and marker[190, 153][3] == 0, "knob marker: line above the centre only")
    expect(cap[152, 10][3] == 0 and cap[152, 153][3] == 255, "knob cap: opaque centre, clear outside")
    for name, a in (("knob skirt", bottom), ("knob cap", cap)):
        w8 = a[..., 3].astype(float)
        yy, xx = np.mgrid[0:a.shape[0], 0:a.shape[1]]
        cx, cy = (w8 * xx).sum() / w8.sum(), (w8 * yy).sum() / w8.sum()
        expect(abs(cx - (KNOB_W - 1) / 2) < 1.0 and abs(cy - (KNOB_H - 1) / 2) < 1.0,
               f"{name}: centred on the rotation centre ({cx:.2f}, {cy:.2f})")

    strip = load("morvalden_power_amp_knob.png")
    for i in range(PA_FRAMES):
        fr = strip[i * PA_FRAME_H:(i + 1) * PA_FRAME_H]
        x, y = polar(PA_FRAME_W / 2.0, PA_FRAME_H / 2.0, 80, pa_frame_angle(i))
        p = fr[int(round(y)), int(round(x))]
        expect(bright(p), f"power-amp knob frame {i}: pointer at ({x:.0f}, {y:.0f})")
        expect(fr[0:2, :, 3].max() == 0 and fr[-2:, :, 3].max() == 0, f"power-amp knob frame {i}: bleeds")
    expect(dark(strip[82, 166]) and bright(strip[50 * PA_FRAME_H + 82, 166]), "power-amp knob: frame 0 vs 50")

    cab = load("morvalden_cab.png")
    expect(cab[5, 5][3] == 0 and cab[CAB_H - 5, CAB_W - 5][3] == 0 and cab[5, CAB_W // 2][3] == 0,
           "cabinet: transparent surround")
    expect(cab[CAB_H // 2, CAB_W // 2][3] == 255 and cab[CAB_H // 2, 40][3] == 255, "cabinet: opaque body")
    expect(cab[CAB_BODY[1] + CAB_BODY[3] + 8:, :, 3].max() == 0 and cab[:CAB_BODY[1] - 8, :, 3].max() == 0,
           "cabinet: transparent above and below the body")
    expect(amp[AMP_H // 2, AMP_W // 2][3] == 255 and pa[PA_H // 2, PA_W // 2][3] == 255, "fronts: opaque")
    expect(pa[PA_BODY_BOTTOM + 16:, :, 3].max() == 0, "power amp: transparent below the head")
    return bad


# ------------------------------------------------------------------ main

def main(argv):
    if argv == ["--check"]:
        bad = check()
        for b in bad:
            print("FAIL", b)
        print("check:", "ok" if not bad else f"{len(bad)} failure(s)")
        sys.exit(1 if bad else 0)
    check_fonts()
    wanted = set(os.path.splitext(a)[0] for a in argv)
    t0 = time.time()
    for fn, files in PICTURES:
        if wanted and not wanted & set(os.path.splitext(f)[0] for f in files):
            continue
        t = time.time()
        fn()
        sizes = ", ".join(f"{f} ({os.path.getsize(os.path.join(OUT_DIR, f))} B)" for f in files)
        print(f"{time.time() - t:6.2f} s  {sizes}")
    print(f"total {time.time() - t0:.2f} s")


# every picture with the function that draws it (some draw several)
PICTURES = [
    (make_knob_layers, ["morvalden_knob_bottom.png", "morvalden_knob_cap.png", "morvalden_knob_marker.png"]),
    (make_lamps, ["morvalden_diode.png", "morvalden_power_amp_diode.png"]),
    (make_footswitch, ["morvalden_switch.png"]),
    (make_big_switch, ["morvalden_power_amp_big_switch.png"]),
    (make_amp_front, ["morvalden_bg.png", "morvalden_boost_switch.png"]),
    (make_power_amp_knob, ["morvalden_power_amp_knob.png"]),
    (make_power_amp_front, ["morvalden_power_amp_bg.png"]),
    (make_cabinet, ["morvalden_cab.png"]),
    (make_glyphs, ["icon_about.png", "icon_settings.png", "icon_tuner.png", "icon_manual.png",
                   "icon_midi.png", "icon_save.png", "icon_delete.png", "icon_undo.png", "icon_redo.png",
                   "icon_metronome.png", "icon_start recording.png", "icon_license.png", "headphones_3.png",
                   "stomp_icon.png", "amp_icon.png", "cab_icon.png"]),
    (make_folder_svg, ["folder.svg"]),
    (make_logos, ["vantic_logo_white.png", "vantic_logo_black.png"]),
    (make_half_octagon, ["half_octagon.png"]),
    (make_product_icons, ["icon1024.png", "icon512.png", "icon128.png"]),
    (make_wordmark, ["Morvalden.png"]),
]

if __name__ == "__main__":
    main(sys.argv[1:])
