#!/usr/bin/env python3
"""Draws the game's four pictures as BMP files and its menu icon as PNG files,
the page's icons (at the sizes browsers ask a web app for) among them.

    make_assets.py              the pictures into assets/, the icons into packaging/icons/
                                and the page's into packaging/icons/web/
    make_assets.py OUTDIR       all into OUTDIR (the page's icons into OUTDIR/web)
"""
import math
import os
import random
import struct
import sys
import zlib

WIDTH, HEIGHT = 1035, 615
KEY = (255, 0, 255)  # see-through colour of the sprites, for blits that key on a colour


# --- BMP writing -------------------------------------------------------------

def file_header(pixel_offset, total):
    return b"BM" + struct.pack("<IHHI", total, 0, 0, pixel_offset)


def info_header(w, h, bits, coding, image_bytes, colours=0, size=40):
    return struct.pack("<IiiHHIIiiII", size, w, h, 1, bits, coding, image_bytes,
                       2835, 2835, colours, 0)


def palette_bytes(palette):
    return b"".join(bytes((b, g, r, 0)) for r, g, b in palette)


def write(path, headers, pixels):
    offset = 14 + len(headers)
    with open(path, "wb") as f:
        f.write(file_header(offset, offset + len(pixels)) + headers + pixels)


def write_bmp24(path, w, h, rgb):
    """rgb: bytes of w*h RGB triples, top row first; stored bottom-up, as usual."""
    pad = b"\0" * (-3 * w % 4)
    rows = []
    for y in range(h - 1, -1, -1):
        row = bytearray(rgb[3 * w * y:3 * w * (y + 1)])
        row[0::3], row[2::3] = row[2::3], row[0::3]
        rows.append(bytes(row) + pad)
    data = b"".join(rows)
    write(path, info_header(w, h, 24, 0, len(data)), data)


def write_bmp8(path, w, h, palette, index):
    """index: w*h palette indices, top row first; stored bottom-up, since some
    image loaders refuse top-down bitmaps."""
    pad = b"\0" * (-w % 4)
    data = b"".join(bytes(index[w * y:w * (y + 1)]) + pad for y in range(h - 1, -1, -1))
    write(path, info_header(w, h, 8, 0, len(data), len(palette)) + palette_bytes(palette), data)


def write_bmp32_v5(path, w, h, rgba):
    """rgba: list of (r, g, b, a), top row first; BI_BITFIELDS in a 124-byte header."""
    data = b"".join(bytes((b, g, r, a)) for y in range(h - 1, -1, -1)
                    for r, g, b, a in rgba[w * y:w * (y + 1)])
    header = info_header(w, h, 32, 3, len(data), size=124)
    header += struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    header += struct.pack("<I36x12xIIII", 0x73524742, 4, 0, 0, 0)  # 'sRGB', LCS_GM_IMAGES
    assert len(header) == 124
    write(path, header, data)


def rle4_row(row):
    """One row in RLE4: runs of one index as encoded pairs, mixed stretches as absolute runs."""
    out = bytearray()
    i, n = 0, len(row)
    while i < n:
        run = 1
        while i + run < n and run < 255 and row[i + run] == row[i]:
            run += 1
        if run >= 3 or i + run == n:
            out += bytes((run, row[i] << 4 | row[i]))
            i += run
            continue
        j = i
        while j < n and j - i < 254 and not (j + 2 < n and row[j] == row[j + 1] == row[j + 2]):
            j += 1
        lit = row[i:j]
        if len(lit) < 3:
            out += b"".join(bytes((1, v << 4 | v)) for v in lit)
        else:
            packed = bytes(lit[k] << 4 | (lit[k + 1] if k + 1 < len(lit) else 0)
                           for k in range(0, len(lit), 2))
            out += bytes((0, len(lit))) + packed + b"\0" * (len(packed) % 2)
        i = j
    return out


def write_bmp4_rle(path, w, h, palette, index):
    rows = [rle4_row(index[w * y:w * (y + 1)]) for y in range(h - 1, -1, -1)]
    data = b"\0\0".join(rows) + b"\0\1"
    write(path, info_header(w, h, 4, 2, len(data), len(palette)) + palette_bytes(palette), data)


def write_png(path, w, h, rgba):
    """rgba: bytes of w*h RGBA quadruples, top row first; 8 bits a channel, no filter."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(rgba[4 * w * y:4 * w * (y + 1)]) for y in range(h))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


# --- small drawing helpers -----------------------------------------------------

def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def smooth(a, b, v):
    t = clamp((v - a) / (b - a))
    return t * t * (3 - 2 * t)


def mix(c, d, t):
    return tuple(p + (q - p) * t for p, q in zip(c, d))


def noise1d(seed, period, octaves):
    """Fractal value noise along x, in -1..1."""
    rng = random.Random(seed)
    layers = []
    for o in range(octaves):
        p = period / 2 ** o
        layers.append((p, [rng.uniform(-1, 1) for _ in range(int(WIDTH / p) + 3)], 0.5 ** o))
    total = sum(a for _, _, a in layers)

    def at(x):
        v = 0.0
        for p, knots, a in layers:
            i, f = divmod(x / p, 1)
            i = int(i)
            f = f * f * (3 - 2 * f)
            v += a * (knots[i] + (knots[i + 1] - knots[i]) * f)
        return v / total
    return at


def noise2d(seed, sx, sy, octaves, step=4):
    """Fractal value noise in 0..1, sampled on a coarse grid and read back bilinearly."""
    rng = random.Random(seed)
    lattices = [[[rng.random() for _ in range(int(WIDTH * 2 ** o / sx) + 3)]
                 for _ in range(int(HEIGHT * 2 ** o / sy) + 3)] for o in range(octaves)]

    def fbm(x, y):
        v = t = 0.0
        for o, lat in enumerate(lattices):
            u, w = x * 2 ** o / sx, y * 2 ** o / sy
            i, j = int(u), int(w)
            fu, fw = u - i, w - j
            fu, fw = fu * fu * (3 - 2 * fu), fw * fw * (3 - 2 * fw)
            top = lat[j][i] + (lat[j][i + 1] - lat[j][i]) * fu
            bot = lat[j + 1][i] + (lat[j + 1][i + 1] - lat[j + 1][i]) * fu
            a = 0.5 ** o
            v += a * (top + (bot - top) * fw)
            t += a
        return v / t

    gw, gh = WIDTH // step + 2, HEIGHT // step + 2
    grid = [[fbm(gx * step, gy * step) for gx in range(gw)] for gy in range(gh)]

    def at(x, y):
        u, w = x / step, y / step
        i, j = int(u), int(w)
        fu, fw = u - i, w - j
        r0, r1 = grid[j], grid[j + 1]
        top = r0[i] + (r0[i + 1] - r0[i]) * fu
        return top + (r1[i] + (r1[i + 1] - r1[i]) * fu - top) * fw
    return at


def coverage(mask, w, polygon, sub=4):
    """Adds a polygon's anti-aliased coverage (0..255) to mask, by sub x sub samples a pixel."""
    xs = [p[0] for p in polygon]
    ys = [p[1] for p in polygon]
    edges = list(zip(polygon, polygon[1:] + polygon[:1]))
    h = len(mask) // w
    for y in range(max(0, int(min(ys))), min(h, int(max(ys)) + 1)):
        hits = [0] * w
        for s in range(sub):
            sy = y + (s + 0.5) / sub
            cross = sorted(x0 + (sy - y0) * (x1 - x0) / (y1 - y0)
                           for (x0, y0), (x1, y1) in edges if (y0 <= sy) != (y1 <= sy))
            for a, b in zip(cross[0::2], cross[1::2]):
                for x in range(max(0, int(a)), min(w, int(b) + 1)):
                    for t in range(sub):
                        if a <= x + (t + 0.5) / sub < b:
                            hits[x] += 1
        for x in range(int(min(xs)), int(max(xs)) + 1):
            if 0 <= x < w and hits[x]:
                mask[y * w + x] = min(255, mask[y * w + x] + hits[x] * 255 // (sub * sub))


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def quad_line(x0, y0, x1, y1, width):
    dx, dy = x1 - x0, y1 - y0
    k = width / 2 / math.hypot(dx, dy)
    nx, ny = -dy * k, dx * k
    return [(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)]


# --- the pictures -----------------------------------------------------------------

SKY = [(0, (9, 12, 30)), (170, (22, 25, 56)), (310, (44, 36, 74)),
       (400, (92, 54, 80)), (455, (178, 98, 78)), (490, (232, 156, 104))]
GLOW = (800, 470)  # the sun, just under the horizon, right of the texts


def sky_colour(y):
    for (y0, c0), (y1, c1) in zip(SKY, SKY[1:]):
        if y <= y1:
            return mix(c0, c1, smooth(y0, y1, y) if y > y0 else 0.0)
    return SKY[-1][1]


def silhouettes(w, h):
    """Coverage masks of the far ridge (with its watchtower), the middle ridge (with a tank)
    and the near hill that the input box and the bar stand on."""
    far_n, mid_n, near_n = noise1d(11, 260, 6), noise1d(12, 200, 5), noise1d(13, 300, 5)

    def far(x):  # a saddle where the tank shows against the glow, a peak for the tower
        return 405 + 40 * far_n(x) + 50 * smooth(520, 660, x) * (1 - smooth(700, 790, x)) \
            - 62 * math.exp(-((x - 880) / 70) ** 2)

    def mid(x):
        return 470 + 14 * mid_n(x) - 26 * math.exp(-((x - 660) / 60) ** 2)

    def near(x):
        return 262 + 30 * near_n(x) + 0.10 * x + 240 * smooth(300, 820, x)

    masks = []
    for crest in (far, mid, near):
        m = bytearray(w * h)
        for x in range(w):
            top = crest(x + 0.5)
            for y in range(max(0, int(top)), h):
                m[y * w + x] = int(255 * clamp(y + 1 - top))
        masks.append((m, crest))

    far_mask, far_crest = masks[0]
    tx, base = 880, far_crest(880) + 6
    top = base - 92
    tower = [quad_line(tx - 13, base, tx - 6, top + 14, 2.2), quad_line(tx + 13, base, tx + 6, top + 14, 2.2)]
    for a, b in ((base, base - 26), (base - 26, base - 50), (base - 50, top + 14)):
        wa, wb = 13 - 7 * (base - a) / (base - top - 14), 13 - 7 * (base - b) / (base - top - 14)
        tower += [quad_line(tx - wa, a, tx + wb, b, 1.2), quad_line(tx + wa, a, tx - wb, b, 1.2)]
    tower += [rect(tx - 10, top + 4, tx + 10, top + 16), [(tx - 13, top + 5), (tx, top - 4), (tx + 13, top + 5)],
              quad_line(tx, top - 4, tx, top - 16, 1.0), rect(tx - 12, top + 14, tx + 12, top + 16)]
    for p in tower:
        coverage(far_mask, w, p)

    mid_mask, mid_crest = masks[1]
    tx, ty = 640, mid_crest(660) + 3
    tank = [[(tx, ty), (tx + 4, ty - 7), (tx + 46, ty - 7), (tx + 52, ty)],
            [(tx + 12, ty - 7), (tx + 16, ty - 14), (tx + 32, ty - 14), (tx + 36, ty - 7)],
            quad_line(tx + 14, ty - 11, tx - 16, ty - 13, 2.0), rect(tx + 22, ty - 17, tx + 27, ty - 13)]
    for p in tank:
        coverage(mid_mask, w, p)

    near_mask, near_crest = masks[2]
    rng = random.Random(14)
    for x in sorted(rng.uniform(300, 560) for _ in range(14)):
        tall, foot = rng.uniform(9, 20), near_crest(x) + 3
        for k in range(3):
            y0, half = foot - tall * k / 3, tall * (0.3 - 0.07 * k)
            coverage(near_mask, w, [(x - half, y0), (x, y0 - tall * 0.55), (x + half, y0)])
    return masks


def background():
    w, h = WIDTH, HEIGHT
    layers = silhouettes(w, h)
    clouds, mist, grain = noise2d(21, 260, 36, 4), noise2d(22, 180, 40, 4), random.Random(23)
    stars = {}
    for _ in range(420):
        x, y = grain.randrange(w), int(grain.random() ** 1.6 * 300)
        stars[y * w + x] = grain.random() ** 2 * 150 * (1 - y / 320)
    moon = (955, 74, 15)

    # Per layer, far to near: colour, how much of the sky it takes on, how much mist pools
    # below its crest. The near hill takes neither, so the texts on it keep their contrast.
    looks = (((44, 36, 64), 0.3, 0.7), ((30, 26, 44), 0.2, 0.47), ((22, 20, 34), 0.0, 0.0))
    out = bytearray(3 * w * h)
    for y in range(h):
        base = sky_colour(y)
        fog = mix((120, 92, 112), (226, 210, 198), smooth(440, 600, y))
        for x in range(w):
            gx, gy = (x - GLOW[0]) / 420, (y - GLOW[1]) / 300
            glow = math.exp(-(gx * gx + gy * gy) * 2.2)
            c = mix(base, (238, 150, 92), glow * 0.55)
            if 120 < y < 470:  # thin dusk clouds, dark above and lit from below near the glow
                d = smooth(0.5, 0.75, clouds(x, y)) * smooth(120, 220, y)
                c = mix(c, mix((30, 26, 48), (190, 110, 90), glow), d * 0.7)
            s = stars.get(y * w + x)
            if s:
                c = tuple(v + s for v in c)
            dm = math.hypot(x - moon[0], y - moon[1])
            if dm < moon[2] + 1.5 and math.hypot(x - moon[0] - 7, y - moon[1] + 4) > moon[2]:
                c = mix(c, (236, 228, 200), clamp(moon[2] + 0.5 - dm))
            wisp = (mist(x, y) - 0.5) * 70
            ground = smooth(455, 545, y + wisp)
            for (mask, crest), (tint, haze, valley) in zip(layers, looks):
                a = mask[y * w + x]
                if a:
                    top = crest(x)
                    rim = 1 - smooth(0, 4, y - top) if y > top else 0.0  # structures above the crest stay dark
                    rock = mix(tint, mix(base, (238, 150, 92), glow), haze + 0.3 * glow * rim)
                    f = max(ground, valley * smooth(top + 20, top + 110, y + wisp))
                    c = mix(c, mix(rock, fog, f), a / 255)
            n = (grain.random() + grain.random() - 1) * 4
            i = 3 * (y * w + x)
            out[i:i + 3] = bytes(int(clamp(v + n, 0, 255)) for v in c)
    return w, h, out


def median_cut(colours, count):
    boxes = [colours]
    while len(boxes) < count:
        boxes.sort(key=lambda b: max(max(c[k] for c in b) - min(c[k] for c in b) for k in range(3)))
        box = boxes.pop()
        if len(box) < 2:
            boxes.append(box)
            break
        k = max(range(3), key=lambda k: max(c[k] for c in box) - min(c[k] for c in box))
        box = sorted(box, key=lambda c: c[k])
        boxes += [box[:len(box) // 2], box[len(box) // 2:]]
    return [tuple(sum(c[k] for c in b) // len(b) for k in range(3)) for b in boxes]


def tri(bg, left=10, top=280, size=40):
    """The pointer left of the input box. Its backdrop is the background's own pixels at the
    spot where it is drawn, so that the unmasked blit leaves no visible square."""
    w, _, rgb = bg
    edge, mask, light = bytearray(size * size), bytearray(size * size), bytearray(size * size)
    coverage(edge, size, [(6, 3.5), (38, 20), (6, 36.5)])
    coverage(mask, size, [(9, 8), (33, 20), (9, 32)])
    coverage(light, size, [(9, 8), (33, 20), (9, 20)])  # upper facet, as if lit from above
    pixels = []
    for y in range(size):
        for x in range(size):
            i = 3 * ((top + y) * w + left + x)
            c = tuple(rgb[i:i + 3])
            c = mix(c, (12, 10, 16), edge[y * size + x] / 255)
            fill = mix((255, 127, 39), (255, 186, 110), light[y * size + x] / 255 * 0.8)
            c = mix(c, fill, mask[y * size + x] / 255)
            pixels.append(tuple(int(v) for v in c))
    palette = median_cut(sorted(set(pixels)), 64)  # under 256 entries; biClrUsed says how many
    lookup = {}
    index = bytearray()
    for p in pixels:
        if p not in lookup:
            lookup[p] = min(range(len(palette)), key=lambda k: sum((a - b) ** 2 for a, b in zip(p, palette[k])))
        index.append(lookup[p])
    return size, size, palette, index


def tank_shapes(damaged):
    """The sprite as (colour role, polygon) pairs, painted in order, facing right."""
    wheels = [(12 + 10 * k, 33) for k in range(5)]
    shapes = [("track", rect(5, 28, 59, 38)), ("track", [(3, 30), (5, 28), (5, 38), (3, 35)]),
              ("track", [(59, 28), (61, 30), (61, 35), (59, 38)])]
    for cx, cy in wheels:
        shapes.append(("wheel", [(cx + 3.5 * math.cos(a * math.pi / 4), cy + 3.5 * math.sin(a * math.pi / 4))
                                 for a in range(8)]))
        shapes.append(("hub", rect(cx - 1, cy - 1, cx + 1, cy + 1)))
    shapes += [("hull", [(2, 27), (9, 20), (57, 20), (62, 27)]), ("shade", rect(2, 25, 62, 28)),
               ("light", rect(10, 20, 56, 21))]
    turret = [[(18, 20), (22, 12), (42, 12), (46, 20)], [(22, 12), (42, 12), (43, 14), (21, 14)],
              [(26, 9), (33, 9), (33, 12), (26, 12)]]
    barrel = [(40, 14), (63, 14), (63, 16), (40, 17)]
    if damaged:  # the hit has lifted the turret off its ring and the gun hangs
        turret = [[(x + 2, y - 3 + (x - 18) * 0.12) for x, y in part] for part in turret]
        barrel = [(40, 14), (63, 21), (63, 23), (40, 17)]
    shapes += [("hull", turret[0]), ("light", turret[1]), ("barrel", turret[2]), ("barrel", barrel)]
    if damaged:
        shapes += [("key", rect(30, 28, 37, 38)), ("hole", [(24, 22), (29, 21), (28, 26), (23, 25)]),
                   ("hole", [(40, 15), (43, 14), (43, 18)]), ("soot", [(34, 20), (52, 20), (48, 24), (38, 25)]),
                   ("smoke2", [(16, 2), (24, 0), (30, 4), (26, 9), (18, 9)]),
                   ("smoke", [(20, 6), (28, 3), (34, 7), (30, 11), (22, 11)]),
                   ("fire", [(22, 12), (25, 5), (27, 9), (30, 3), (33, 11), (29, 13)]),
                   ("flame", [(25, 12), (27, 8), (29, 10), (30, 7), (31, 12)])]
    return shapes


TANK_COLOURS = {"track": (38, 38, 34), "wheel": (92, 94, 82), "hub": (30, 30, 26), "hull": (88, 104, 58),
                "shade": (60, 72, 40), "light": (132, 150, 92), "barrel": (70, 84, 46)}
WRECK_COLOURS = {"key": KEY, "track": (30, 28, 26), "wheel": (70, 66, 60), "hub": (20, 18, 16),
                 "hull": (74, 66, 52), "shade": (46, 40, 32), "light": (104, 94, 76), "barrel": (58, 52, 42),
                 "hole": (12, 10, 8), "soot": (34, 30, 26), "smoke2": (88, 86, 84), "smoke": (128, 124, 118),
                 "fire": (232, 96, 24), "flame": (255, 214, 80)}


def tank(damaged, w=64, h=40):
    """A sprite: colour indices into the returned palette, index 0 the colour key.
    Edges are hard (coverage above half), since a colour key cannot blend."""
    colours = WRECK_COLOURS if damaged else TANK_COLOURS
    palette = [KEY] + [c for role, c in colours.items() if role != "key"]
    index = bytearray(w * h)
    for role, poly in tank_shapes(damaged):
        m = bytearray(w * h)
        coverage(m, w, poly)
        value = palette.index(colours[role])
        for i, a in enumerate(m):
            if a >= 128:
                index[i] = value
    return w, h, palette, index


ICON_SIZES = (16, 24, 32, 48, 128, 256)
WEB_ICON_SIZES = (72, 96, 144, 180, 192, 512)
ICON_VIEW = (560, 330, 240)  # left, top and side of the background square behind the icon's tank


def icon(bg, size):
    """The menu icon: the intact tank, large, on the dusk hills of the background, in a
    rounded square. Each pixel averages 4 x 4 samples of the background and of the tank's
    polygons, so every size is drawn from the same shapes rather than scaled from another."""
    w, _, rgb = bg
    left, top, side = ICON_VIEW
    sub = 4
    out = bytearray(4 * size * size)
    scale = 0.86 * size / 64
    ox, oy = (size - 64 * scale) / 2, size * 0.93 - 38 * scale
    layers = []
    for role, poly in tank_shapes(False):
        m = bytearray(size * size)
        coverage(m, size, [(ox + x * scale, oy + y * scale) for x, y in poly])
        layers.append((TANK_COLOURS[role], m))
    radius, inset = size / 6, size / 32
    shape = bytearray(size * size)
    corner = [(inset + radius - radius * math.cos(a * math.pi / 32), inset + radius - radius * math.sin(a * math.pi / 32))
              for a in range(17)]
    outline = corner + [(size - x, y) for x, y in reversed(corner)]
    outline += [(x, size - y) for x, y in reversed(outline)]
    coverage(shape, size, outline)
    for y in range(size):
        for x in range(size):
            acc = [0, 0, 0]
            for sy in range(sub):
                for sx in range(sub):
                    bx = int(left + (x + (sx + 0.5) / sub) * side / size)
                    by = int(top + (y + (sy + 0.5) / sub) * side / size)
                    i = 3 * (by * w + bx)
                    for k in range(3):
                        acc[k] += rgb[i + k]
            c = tuple(v / sub / sub for v in acc)
            for colour, m in layers:
                c = mix(c, colour, m[y * size + x] / 255)
            i = 4 * (y * size + x)
            out[i:i + 4] = bytes([int(v + 0.5) for v in c] + [shape[y * size + x]])
    return size, size, out


def main():
    outdir = sys.argv[1] if len(sys.argv) > 1 else "assets"
    icondir = sys.argv[1] if len(sys.argv) > 1 else os.path.join("packaging", "icons")
    os.makedirs(outdir, exist_ok=True)
    os.makedirs(os.path.join(icondir, "web"), exist_ok=True)
    bg = background()
    for size in ICON_SIZES:
        write_png(os.path.join(icondir, "kestravon-%d.png" % size), *icon(bg, size))
    for size in WEB_ICON_SIZES:
        write_png(os.path.join(icondir, "web", "kestravon-%d.png" % size), *icon(bg, size))
    write_bmp24(os.path.join(outdir, "background.bmp"), *bg)
    write_bmp8(os.path.join(outdir, "tri.bmp"), *tri(bg))
    w, h, palette, index = tank(False)
    write_bmp32_v5(os.path.join(outdir, "tank.mox"), w, h,
                   [palette[i] + ((0,) if i == 0 else (255,)) for i in index])
    write_bmp4_rle(os.path.join(outdir, "tankdef.mox"), *tank(True))


if __name__ == "__main__":
    main()
