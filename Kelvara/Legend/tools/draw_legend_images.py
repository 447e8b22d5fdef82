#!/usr/bin/env python3
"""Draws the pictures of the Legend's component guide as SVG files.

Each picture is a simple schematic on a white 600 x 400 canvas in one style:
dark outlines, steel-grey parts, red for hot CO2 or gas, blue for cold CO2,
teal for water, purple for glycol and amber for oil. The script writes the SVG
files into ../LegendImages/ (ASCII file names) and ../legend.qrc, which ships
them as Qt resources under LegendImages/ with the picture names the guide uses.

Run it again after changing a drawing: python3 Kelvara/Legend/tools/draw_legend_images.py
"""
import math
import os

W, H = 600, 400
INK = "#2b3440"
STEEL = "#c5ced8"
STEEL_DARK = "#8a97a6"
CASING = "#e4e8ee"
HOT = "#d9480f"
COLD = "#1c6fd6"
WATER = "#0c8599"
GLYCOL = "#7048e8"
OIL = "#e8a33d"
AIR = "#5c940d"
COPPER = "#c46a2b"
MAGNET_N = "#e03131"
MAGNET_S = "#1971c2"
CERAMIC = "#ead9bf"
FONT = "DejaVu Sans, Arial, Helvetica, sans-serif"
OVERFLOWS = []


def f(v):
    return ("%.1f" % v).rstrip("0").rstrip(".")


class Svg:
    def __init__(self):
        self.items = []
        self.markers = set()

    def add(self, s):
        self.items.append(s)

    def rect(self, x, y, w, h, fill=STEEL, stroke=INK, sw=2, rx=0, extra=""):
        self.add(f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" rx="{f(rx)}" '
                 f'fill="{fill}" stroke="{stroke}" stroke-width="{f(sw)}"{extra}/>')

    def circle(self, cx, cy, r, fill=STEEL, stroke=INK, sw=2, extra=""):
        self.add(f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" fill="{fill}" stroke="{stroke}" '
                 f'stroke-width="{f(sw)}"{extra}/>')

    def line(self, x1, y1, x2, y2, stroke=INK, sw=2, extra=""):
        self.add(f'<line x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}" stroke="{stroke}" '
                 f'stroke-width="{f(sw)}" stroke-linecap="round"{extra}/>')

    def path(self, d, fill="none", stroke=INK, sw=2, extra=""):
        self.add(f'<path d="{d}" fill="{fill}" stroke="{stroke}" stroke-width="{f(sw)}" '
                 f'stroke-linejoin="round" stroke-linecap="round"{extra}/>')

    def poly(self, pts, fill=STEEL, stroke=INK, sw=2, closed=True):
        d = "M" + " L".join(f"{f(x)} {f(y)}" for x, y in pts) + (" Z" if closed else "")
        self.path(d, fill if closed else "none", stroke, sw)

    def text(self, x, y, s, size=15, anchor="start", fill=INK, weight="normal"):
        # Rough width of the text, to keep every label on the canvas.
        width = 0.58 * size * len(s)
        left = x - {"start": 0, "middle": width / 2, "end": width}[anchor]
        if left < 2 or left + width > W - 2:
            OVERFLOWS.append(s)
        s = s.replace("&", "&amp;").replace("<", "&lt;")
        self.add(f'<text x="{f(x)}" y="{f(y)}" font-family="{FONT}" font-size="{size}" '
                 f'font-weight="{weight}" text-anchor="{anchor}" fill="{fill}">{s}</text>')

    def arrow(self, x1, y1, x2, y2, colour=HOT, sw=4):
        """A flow arrow from (x1, y1) to (x2, y2) with a filled head."""
        ang = math.atan2(y2 - y1, x2 - x1)
        head = 12 + sw
        bx, by = x2 - head * math.cos(ang), y2 - head * math.sin(ang)
        self.line(x1, y1, bx, by, colour, sw)
        left = (bx + 0.5 * head * math.sin(ang), by - 0.5 * head * math.cos(ang))
        right = (bx - 0.5 * head * math.sin(ang), by + 0.5 * head * math.cos(ang))
        self.poly([(x2, y2), left, right], colour, colour, 1)

    def flow(self, pts, colour=HOT, sw=4):
        """A flow along a polyline ending in an arrow head."""
        for (ax, ay), (bx, by) in zip(pts[:-2], pts[1:-1]):
            self.line(ax, ay, bx, by, colour, sw)
        (ax, ay), (bx, by) = pts[-2], pts[-1]
        self.arrow(ax, ay, bx, by, colour, sw)

    def label(self, x, y, s, tx, ty, anchor="start", size=15):
        """A text with a thin leader line to the point (tx, ty), leaving from
        the side of the text that faces the point."""
        tx0 = x + (-8 if anchor == "end" else 8 if anchor == "start" else 0)
        width = 0.58 * size * len(s)
        left = tx0 - {"start": 0, "middle": width / 2, "end": width}[anchor]
        right = left + width
        if tx < left:
            sx, sy = left - 4, y - 5
        elif tx > right:
            sx, sy = right + 4, y - 5
        else:
            sx, sy = (left + right) / 2, (y + 5 if ty > y else y - size - 2)
        self.line(sx, sy, tx, ty, "#66707c", 1.2)
        self.circle(tx, ty, 2.5, "#66707c", "none", 0)
        self.text(tx0, y, s, size, anchor)

    def group(self, transform):
        self.add(f'<g transform="{transform}">')

    def end(self):
        self.add("</g>")

    def svg(self):
        body = "\n".join(self.items)
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">\n'
                f'<rect width="{W}" height="{H}" fill="#ffffff"/>\n{body}\n</svg>\n')


# ---- shared parts -----------------------------------------------------------

def shaft(s, x1, x2, y, h=16):
    s.rect(x1, y - h / 2, x2 - x1, h, STEEL_DARK, INK, 2, 2)
    s.line(x1 - 10, y, x2 + 10, y, "#66707c", 1, ' stroke-dasharray="10 4 2 4"')


def fan(s, cx, cy, r):
    s.circle(cx, cy, r, CASING)
    for k in range(4):
        a = math.radians(45 + 90 * k)
        s.path(f"M{f(cx)} {f(cy)} Q{f(cx + r * 0.9 * math.cos(a - 0.5))} {f(cy + r * 0.9 * math.sin(a - 0.5))} "
               f"{f(cx + r * 0.85 * math.cos(a))} {f(cy + r * 0.85 * math.sin(a))} "
               f"Q{f(cx + r * 0.5 * math.cos(a + 0.3))} {f(cy + r * 0.5 * math.sin(a + 0.3))} {f(cx)} {f(cy)} Z",
               STEEL_DARK, INK, 1.5)
    s.circle(cx, cy, r * 0.15, INK, INK, 1)


def fan_side(s, cx, y, w):
    """A fan seen from the side on top of a unit: ring and blades."""
    s.rect(cx - w / 2, y - 14, w, 14, CASING)
    s.path(f"M{f(cx - w / 2 + 8)} {f(y - 7)} L{f(cx + w / 2 - 8)} {f(y - 7)}", "none", INK, 4)
    s.rect(cx - 6, y - 20, 12, 8, STEEL_DARK, INK, 1.5)


def pche_block(s, x, y, w, h, label=True):
    s.rect(x, y, w, h, STEEL, INK, 2, 3)
    for k in range(1, 8):
        yy = y + h * k / 8
        s.line(x + 4, yy, x + w - 4, yy, COLD if k % 2 else HOT, 1.5)
    if label:
        s.text(x + w, y + h + 20, "PCHE", anchor="end")


def coil(s, x, y, w, h, tubes=5, colour=HOT):
    s.rect(x, y, w, h, CASING, INK, 2)
    for k in range(tubes):
        yy = y + h * (k + 0.5) / tubes
        s.line(x + 6, yy, x + w - 6, yy, colour, 3)
    for k in range(int(w / 8)):
        xx = x + 4 + k * 8
        s.line(xx, y + 3, xx, y + h - 3, "#9aa5b1", 0.8)


def pump(s, cx, cy, r=16, colour=INK):
    s.circle(cx, cy, r, "#ffffff", colour, 2)
    s.poly([(cx - r * 0.55, cy - r * 0.6), (cx - r * 0.55, cy + r * 0.6), (cx + r * 0.75, cy)], colour, colour, 1)


def droplets(s, x, y, w, rows=2):
    for r in range(rows):
        for k in range(int(w / 18)):
            xx = x + 9 + k * 18 + (9 if r % 2 else 0)
            yy = y + r * 14
            if xx < x + w:
                s.path(f"M{f(xx)} {f(yy - 5)} Q{f(xx + 4)} {f(yy + 2)} {f(xx)} {f(yy + 3)} "
                       f"Q{f(xx - 4)} {f(yy + 2)} {f(xx)} {f(yy - 5)} Z", WATER, "none", 0)


def legend_key(s, items, x=20, y=385):
    for colour, name in items:
        s.line(x, y - 5, x + 22, y - 5, colour, 4)
        s.text(x + 28, y, name, 13)
        x += 40 + 8 * len(name)


def gear(s, cx, cy, r, teeth, fill=STEEL, phase=0.0):
    pts = []
    for k in range(teeth * 4):
        a = phase + 2 * math.pi * k / (teeth * 4)
        rr = r if (k % 4) in (1, 2) else r - 10
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    s.poly(pts, fill, INK, 2)
    s.circle(cx, cy, 10, STEEL_DARK)


def annulus_sector(cx, cy, r1, r2, a1, a2):
    a1, a2 = math.radians(a1), math.radians(a2)
    large = 1 if (a2 - a1) > math.pi else 0
    p = lambda r, a: f"{f(cx + r * math.cos(a))} {f(cy + r * math.sin(a))}"
    return (f"M{p(r2, a1)} A{f(r2)} {f(r2)} 0 {large} 1 {p(r2, a2)} L{p(r1, a2)} "
            f"A{f(r1)} {f(r1)} 0 {large} 0 {p(r1, a1)} Z")


def stator_ring(s, cx, cy, r_out, r_in, slots=0):
    s.circle(cx, cy, r_out, CASING)
    s.circle(cx, cy, r_in, "#ffffff")
    for k in range(slots):
        a = 2 * math.pi * k / slots
        x1, y1 = cx + (r_in + 2) * math.cos(a), cy + (r_in + 2) * math.sin(a)
        x2, y2 = cx + (r_in + 16) * math.cos(a), cy + (r_in + 16) * math.sin(a)
        s.line(x1, y1, x2, y2, COPPER, 5)


def rotation_arrow(s, cx, cy, r, a1=-60, a2=20, colour=INK):
    a1r, a2r = math.radians(a1), math.radians(a2)
    s.path(f"M{f(cx + r * math.cos(a1r))} {f(cy + r * math.sin(a1r))} A{f(r)} {f(r)} 0 0 1 "
           f"{f(cx + r * math.cos(a2r))} {f(cy + r * math.sin(a2r))}", "none", colour, 2.5)
    tx, ty = cx + r * math.cos(a2r), cy + r * math.sin(a2r)
    d = a2r + math.pi / 2
    s.poly([(tx + 10 * math.cos(d), ty + 10 * math.sin(d)),
            (tx + 5 * math.cos(d - math.pi / 2), ty + 5 * math.sin(d - math.pi / 2)),
            (tx + 5 * math.cos(d + math.pi / 2), ty + 5 * math.sin(d + math.pi / 2))], colour, colour, 1)


def out_of_page(s, cx, cy, r=12, colour=HOT):
    """Flow towards the viewer: a circle with a dot."""
    s.circle(cx, cy, r, "#ffffff", colour, 2.5)
    s.circle(cx, cy, 3.5, colour, colour, 1)


def into_page(s, cx, cy, r=12, colour=COLD):
    s.circle(cx, cy, r, "#ffffff", colour, 2.5)
    d = r * 0.6
    s.line(cx - d, cy - d, cx + d, cy + d, colour, 2.5)
    s.line(cx - d, cy + d, cx + d, cy - d, colour, 2.5)


# ---- 1 Expanders ----------------------------------------------------------------

def radial_inflow_turbine():
    s = Svg()
    cx, cy = 250, 200
    # Volute: a spiral casing around the nozzle ring.
    s.path(f"M{cx} {cy - 170} A170 170 0 1 1 {cx - 150} {cy - 80} L{cx - 150} {cy - 170} Z", CASING, INK, 2)
    s.circle(cx, cy, 125, "#ffffff")
    for k in range(16):
        a = 2 * math.pi * k / 16
        x1, y1 = cx + 115 * math.cos(a), cy + 115 * math.sin(a)
        x2, y2 = cx + 98 * math.cos(a + 0.35), cy + 98 * math.sin(a + 0.35)
        s.line(x1, y1, x2, y2, STEEL_DARK, 5)
    s.circle(cx, cy, 88, STEEL)
    for k in range(12):
        a = 2 * math.pi * k / 12
        s.path(f"M{f(cx + 86 * math.cos(a))} {f(cy + 86 * math.sin(a))} "
               f"Q{f(cx + 55 * math.cos(a + 0.05))} {f(cy + 55 * math.sin(a + 0.05))} "
               f"{f(cx + 30 * math.cos(a + 0.45))} {f(cy + 30 * math.sin(a + 0.45))}", "none", INK, 2.5)
    s.circle(cx, cy, 26, STEEL_DARK)
    out_of_page(s, cx, cy, 13)
    s.flow([(cx - 290 + 60, cy - 140), (cx - 160, cy - 140)], HOT)
    s.text(20, cy - 160, "CO₂ in")
    s.arrow(cx + 20, cy - 105, cx - 40, cy - 78, HOT, 3)
    s.label(450, 90, "Volute", cx + 150, cy - 90)
    s.label(450, 150, "Nozzle vanes", cx + 104, cy - 40)
    s.label(450, 210, "Wheel (rotor)", cx + 60, cy + 25)
    s.label(450, 300, "Exhaust, axial", cx + 14, cy + 8)
    return s


def radial_outflow_turbine():
    s = Svg()
    # Face of the disc: the gas enters near the shaft and crosses rotor and
    # stator rings on its way out to the rim.
    cx, cy = 220, 200
    s.circle(cx, cy, 185, CASING)
    s.circle(cx, cy, 172, "#ffffff")
    # Outer rings first, so that each ring's clear inside leaves the ring beyond it.
    for i, r in reversed(list(enumerate([62, 94, 126, 158]))):
        rotor = i % 2 == 0
        s.circle(cx, cy, r + 11, STEEL if rotor else "#eef1f4", INK, 1.2)
        s.circle(cx, cy, r - 11, "#ffffff", INK, 1.2)
        n = 18 + 6 * i
        for k in range(n):
            a = 2 * math.pi * k / n
            skew = 0.12 if rotor else -0.12
            s.line(cx + (r - 9) * math.cos(a), cy + (r - 9) * math.sin(a),
                   cx + (r + 9) * math.cos(a + skew), cy + (r + 9) * math.sin(a + skew),
                   STEEL_DARK if rotor else INK, 2.5)
    s.circle(cx, cy, 40, STEEL_DARK)
    s.circle(cx, cy, 18, INK)
    for a in (45, 135, 225, 315):
        r = math.radians(a)
        s.arrow(cx + 44 * math.cos(r), cy + 44 * math.sin(r), cx + 196 * math.cos(r), cy + 196 * math.sin(r), HOT, 3.5)
    rotation_arrow(s, cx, cy, 30, -80, 40, "#ffffff")
    s.label(440, 70, "Outlet at the rim", cx + 178, cy - 40)
    s.label(440, 150, "Rotor rings", cx + 126, cy - 6)
    s.label(440, 230, "Stator rings", cx + 158, cy + 30)
    s.label(440, 320, "Inlet near shaft", cx + 40, cy + 20)
    return s


def axial_turbine():
    s = Svg()
    y0 = 200
    # Casing flares towards the outlet as the gas expands.
    s.poly([(60, y0 - 70), (540, y0 - 120), (540, y0 - 104), (60, y0 - 56)], CASING)
    s.poly([(60, y0 + 70), (540, y0 + 120), (540, y0 + 104), (60, y0 + 56)], CASING)
    shaft(s, 40, 560, y0, 40)
    for k in range(4):
        x = 120 + k * 105
        h = 40 + k * 12
        s.poly([(x, y0 - 22 - h), (x + 26, y0 - 22 - h), (x + 18, y0 - 22), (x + 6, y0 - 22)], INK, INK, 1)
        s.poly([(x, y0 + 22 + h), (x + 26, y0 + 22 + h), (x + 18, y0 + 22), (x + 6, y0 + 22)], INK, INK, 1)
        xr = x + 46
        s.poly([(xr + 6, y0 - 22 - h - 4), (xr + 20, y0 - 22 - h - 4), (xr + 28, y0 - 20), (xr, y0 - 20)], STEEL)
        s.poly([(xr + 6, y0 + 22 + h + 4), (xr + 20, y0 + 22 + h + 4), (xr + 28, y0 + 20), (xr, y0 + 20)], STEEL)
    s.arrow(20, y0 - 48, 100, y0 - 48, HOT)
    s.arrow(500, y0 - 80, 580, y0 - 80, "#e8590c", 4)
    s.text(20, 100, "CO₂ in")
    s.text(580, 70, "Out", anchor="end")
    s.label(150, 370, "Nozzle row", 126, y0 + 90, "start")
    s.label(330, 370, "Rotor blades", 276, y0 + 90, "start")
    return s


def impulse_turbine():
    s = Svg()
    cx, cy = 260, 210
    s.circle(cx, cy, 150, "#ffffff", INK, 1.5, ' stroke-dasharray="6 5"')
    s.circle(cx, cy, 118, STEEL)
    for k in range(18):
        a = 2 * math.pi * k / 18
        bx, by = cx + 132 * math.cos(a), cy + 132 * math.sin(a)
        deg = math.degrees(a)
        s.group(f"translate({f(bx)} {f(by)}) rotate({f(deg)})")
        s.path("M-12 -11 Q6 -12 6 0 Q6 12 -12 11 L-6 0 Z", STEEL_DARK, INK, 1.5)
        s.end()
    s.circle(cx, cy, 22, STEEL_DARK)
    # Nozzle aims a jet tangentially at the buckets on the left side.
    s.poly([(20, 40), (110, 58), (110, 74), (20, 92)], CASING)
    s.flow([(112, 66), (cx - 60, 100)], HOT, 5)
    rotation_arrow(s, cx, cy, 70, 200, 290)
    s.label(40, 30, "Nozzle", 60, 60, "start")
    s.label(450, 90, "Buckets", cx + 110, cy - 70)
    s.label(450, 340, "Wheel", cx + 60, cy + 60)
    s.text(120, 125, "Jet")
    return s


def screw_expander():
    s = Svg()
    s.rect(90, 80, 420, 240, CASING, INK, 2, 16)
    for row, (y, fill) in enumerate([(145, STEEL), (255, STEEL_DARK)]):
        s.rect(120, y - 50, 360, 100, fill, INK, 2, 40)
        for k in range(1, 8):
            x = 130 + k * 40
            if row == 0:
                s.path(f"M{x} {y - 48} Q{x + 22} {y} {x + 44} {y + 48}", "none", INK, 2)
            else:
                s.path(f"M{x + 44} {y - 48} Q{x + 22} {y} {x} {y + 48}", "none", INK, 2)
    shaft(s, 40, 560, 145, 14)
    s.rect(120, 95, 360, 100, "none", INK, 2, 40)
    s.arrow(110, 40, 150, 88, HOT)
    # In at one end, out at the other, where the pockets are largest.
    s.arrow(460, 316, 530, 380, "#e8590c", 6)
    s.text(20, 30, "High pressure in (small port)")
    s.text(470, 392, "Out (large port)", anchor="end")
    s.label(590, 40, "Male rotor", 440, 120, "end")
    s.label(20, 392, "Female rotor", 170, 300, "start")
    return s


def tesla_turbine():
    s = Svg()
    # Side: a stack of thin discs; front: the inward spiral path.
    shaft(s, 30, 290, 200, 18)
    for k in range(9):
        x = 80 + k * 18
        s.rect(x, 60, 7, 280, STEEL, INK, 1.5, 2)
    s.text(150, 370, "Disc stack (side)", anchor="middle")
    cx, cy = 440, 200
    s.circle(cx, cy, 130, STEEL)
    s.circle(cx, cy, 26, "#ffffff")
    for k in range(5):
        a = 2 * math.pi * k / 5
        s.circle(cx + 14 * math.cos(a), cy + 14 * math.sin(a), 4, INK, INK, 1)
    pts = []
    for k in range(60):
        t = k / 59
        a = -math.pi / 2 + t * 2.6 * math.pi
        r = 125 - t * 92
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    s.flow(pts, HOT, 3.5)
    s.arrow(cx - 80, 50, cx - 4, 72, HOT)
    s.text(cx - 90, 40, "Tangential inlet")
    s.text(cx, 370, "Gas spirals inward, exits at centre", anchor="middle")
    return s


# ---- 2 Compressors and pumps -------------------------------------------------------------

def radial_compressor():
    s = Svg()
    cx, cy = 250, 205
    s.path(f"M{cx} {cy - 175} A175 175 0 1 0 {cx + 150} {cy - 90} L{cx + 150} {cy - 175} Z", CASING, INK, 2)
    s.circle(cx, cy, 135, "#ffffff")
    s.circle(cx, cy, 120, "#f4f6f8", INK, 1.5, ' stroke-dasharray="4 4"')
    s.circle(cx, cy, 95, STEEL)
    for k in range(10):
        a = 2 * math.pi * k / 10
        s.path(f"M{f(cx + 30 * math.cos(a))} {f(cy + 30 * math.sin(a))} "
               f"Q{f(cx + 70 * math.cos(a - 0.15))} {f(cy + 70 * math.sin(a - 0.15))} "
               f"{f(cx + 94 * math.cos(a - 0.55))} {f(cy + 94 * math.sin(a - 0.55))}", "none", INK, 2.5)
    s.circle(cx, cy, 30, STEEL_DARK)
    into_page(s, cx, cy, 13)
    s.arrow(cx + 152, cy - 132, cx + 250, cy - 132, COLD)
    s.text(cx + 250, cy - 150, "Out", anchor="end")
    s.label(460, 250, "Impeller", cx + 60, cy + 50)
    s.label(460, 300, "Diffuser", cx + 90, cy + 80)
    s.label(460, 350, "Inlet (eye)", cx + 12, cy + 10)
    rotation_arrow(s, cx, cy, 60, 150, 230)
    return s


def reciprocating_compressor():
    s = Svg()
    # Cylinder with head valves above a piston, rod and crank.
    s.rect(200, 80, 200, 170, CASING, INK, 2)
    s.rect(212, 80, 176, 170, "#eef3fb", INK, 1)
    s.rect(212, 150, 176, 50, STEEL, INK, 2, 3)
    for y in (162, 172):
        s.line(212, y, 388, y, INK, 1.5)
    s.rect(190, 50, 220, 30, STEEL_DARK, INK, 2)
    s.rect(230, 60, 30, 14, "#ffffff", INK, 1.5)
    s.rect(340, 60, 30, 14, "#ffffff", INK, 1.5)
    s.flow([(245, 20), (245, 58)], COLD)
    s.flow([(355, 58), (355, 20), (420, 20)], HOT)
    cx, cy = 300, 320
    s.circle(cx, cy, 60, CASING)
    s.circle(cx, cy, 12, STEEL_DARK)
    px, py = cx + 38, cy - 30
    s.line(300, 190, px, py, STEEL_DARK, 12)
    s.line(cx, cy, px, py, INK, 8)
    s.circle(px, py, 7, INK)
    rotation_arrow(s, cx, cy, 75, -150, -80)
    s.text(170, 25, "Suction")
    s.text(430, 25, "Discharge")
    s.label(450, 170, "Piston", 388, 175)
    s.label(450, 230, "Connecting rod", 322, 250)
    s.label(450, 320, "Crank", cx + 58, cy)
    s.label(20, 140, "Cylinder", 212, 120, "start")
    return s


def plunger_pump():
    s = Svg()
    # Power end on the left, fluid end with two check valves on the right.
    s.rect(30, 130, 200, 140, CASING, INK, 2, 8)
    cx, cy = 110, 200
    s.circle(cx, cy, 48, STEEL)
    s.circle(cx, cy, 10, STEEL_DARK)
    s.line(cx, cy, cx + 30, cy - 35, INK, 8)
    s.line(cx + 30, cy - 35, 250, 200, STEEL_DARK, 10)
    s.rect(250, 186, 180, 28, STEEL, INK, 2, 3)
    s.rect(340, 90, 200, 220, CASING, INK, 2, 6)
    s.rect(340, 176, 150, 48, "#eef3fb", INK, 1.5)
    s.rect(325, 180, 15, 40, INK, INK, 1)
    for y, up in ((120, True), (280, True)):
        s.poly([(490, y - 10), (510, y - 10), (500, y + (10 if up else -10))], STEEL_DARK, INK, 1.5)
    s.line(500, 130, 500, 176, INK, 2)
    s.line(500, 224, 500, 270, INK, 2)
    s.flow([(500, 395), (500, 300)], COLD)
    s.flow([(500, 100), (500, 15)], COLD)
    s.text(488, 385, "Liquid CO₂ in", anchor="end")
    s.text(488, 25, "High pressure out", anchor="end")
    s.label(250, 360, "Plunger", 300, 214, "start")
    s.label(30, 60, "Crank (power end)", 110, 160, "start")
    s.label(250, 100, "Check valves", 490, 118, "start")
    return s


def gear_pump():
    s = Svg()
    s.rect(130, 60, 340, 280, CASING, INK, 2, 60)
    gear(s, 300, 135, 78, 10, STEEL)
    gear(s, 300, 265, 78, 10, STEEL_DARK, math.pi / 20)
    s.flow([(20, 200), (140, 200)], COLD)
    s.flow([(460, 200), (580, 200)], COLD)
    # The liquid rides round the outside of each gear, trapped in the tooth gaps.
    s.path("M208 160 A95 95 0 1 1 392 160", "none", COLD, 3, ' stroke-dasharray="7 5"')
    s.path("M208 240 A95 95 0 1 0 392 240", "none", COLD, 3, ' stroke-dasharray="7 5"')
    s.text(20, 185, "Inlet")
    s.text(580, 185, "Outlet", anchor="end")
    s.text(300, 385, "CO₂ carried round in the tooth gaps", anchor="middle")
    return s


# ---- 3 Heat exchangers -----------------------------------------------------------

def iso_box(s, x, y, w, h, d, front=STEEL, top="#dbe1e8", side=STEEL_DARK):
    s.poly([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], front)
    s.poly([(x, y), (x + d, y - d * 0.6), (x + w + d, y - d * 0.6), (x + w, y)], top)
    s.poly([(x + w, y), (x + w + d, y - d * 0.6), (x + w + d, y + h - d * 0.6), (x + w, y + h)], side)


def pche():
    s = Svg()
    iso_box(s, 150, 130, 260, 170, 70)
    for k in range(1, 12):
        y = 130 + k * 170 / 12
        s.line(150, y, 410, y, "#7e8b99", 1)
    # Half-pipe headers with nozzles.
    for (x, y, colour, text, up) in ((170, 128, HOT, "Hot in", True), (350, 302, HOT, "Hot out", False)):
        s.rect(x, y - 14 if up else y - 2, 60, 16, STEEL_DARK, INK, 2, 8)
        s.flow([(x + 30, y - 70), (x + 30, y - 16)] if up else [(x + 30, y + 14), (x + 30, y + 70)], colour)
        s.text(x + 40, y - 60 if up else y + 70, text)
    s.rect(112, 230, 40, 50, STEEL_DARK, INK, 2, 8)
    s.flow([(20, 255), (110, 255)], COLD)
    s.text(20, 240, "Cold in")
    s.rect(448, 120, 40, 50, STEEL_DARK, INK, 2, 8)
    s.flow([(490, 145), (580, 145)], COLD)
    s.text(580, 130, "Cold out", anchor="end")
    s.text(280, 385, "Diffusion-bonded block of etched plates", anchor="middle")
    return s


def pche_cutaway():
    s = Svg()
    # Section through the plates: rows of semicircular channels, hot and cold alternating.
    x0, y0 = 60, 150
    for row in range(5):
        y = y0 + row * 44
        s.rect(x0, y, 300, 44, STEEL, INK, 1.5)
        colour = HOT if row % 2 == 0 else COLD
        for k in range(7):
            cx = x0 + 24 + k * 42
            s.path(f"M{cx - 14} {y} A14 14 0 0 0 {cx + 14} {y} Z", colour, INK, 1.2)
    s.text(210, 130, "Section across the channels", anchor="middle")
    s.label(400, 170, "Hot plate", 352, 160)
    s.label(400, 214, "Cold plate", 352, 204)
    s.label(400, 370, "Diffusion bond", 300, 326)
    # Plan of one zigzag channel.
    s.rect(60, 40, 300, 60, STEEL, INK, 1.5)
    pts = [(60 + k * 30, 58 if k % 2 == 0 else 82) for k in range(11)]
    s.path("M" + " L".join(f"{x} {y}" for x, y in pts), "none", HOT, 6)
    s.text(400, 76, "Zigzag channel (plan)")
    return s


def shell_and_tube():
    s = Svg()
    s.rect(80, 110, 440, 180, CASING, INK, 2, 12)
    s.path("M80 120 Q40 200 80 280", STEEL_DARK, INK, 2)
    s.path("M520 120 Q560 200 520 280", STEEL_DARK, INK, 2)
    s.rect(96, 110, 8, 180, STEEL_DARK, INK, 1.5)
    s.rect(496, 110, 8, 180, STEEL_DARK, INK, 1.5)
    for k in range(7):
        y = 130 + k * 23
        s.line(104, y, 496, y, HOT, 3)
    for k, x in enumerate((180, 270, 360, 440)):
        if k % 2 == 0:
            s.rect(x, 110, 8, 130, STEEL_DARK, INK, 1.5)
        else:
            s.rect(x, 160, 8, 130, STEEL_DARK, INK, 1.5)
    s.flow([(20, 200), (70, 200)], HOT)
    s.flow([(540, 200), (590, 200)], HOT)
    s.rect(130, 80, 30, 30, STEEL_DARK, INK, 2)
    s.rect(460, 290, 30, 30, STEEL_DARK, INK, 2)
    s.flow([(145, 20), (145, 80)], COLD)
    s.flow([(475, 320), (475, 385)], COLD)
    s.path("M150 215 Q220 300 260 220 Q310 140 350 215 Q400 300 450 215", "none", COLD, 3,
           ' stroke-dasharray="8 5"')
    s.text(165, 40, "Shell side in")
    s.text(20, 178, "Tube side")
    s.label(330, 370, "Baffles", 364, 280, "end")
    s.label(560, 80, "Tube bundle", 440, 130, "end")
    return s


def micro_shell_and_tube():
    s = Svg()
    cx, cy = 170, 200
    s.circle(cx, cy, 140, STEEL_DARK)
    s.circle(cx, cy, 126, CASING)
    for i in range(-12, 13):
        for j in range(-12, 13):
            x, y = cx + i * 9.6 + (4.8 if j % 2 else 0), cy + j * 8.4
            if (x - cx) ** 2 + (y - cy) ** 2 < 118 ** 2:
                s.circle(x, y, 3.2, "#ffffff", INK, 0.8)
    s.text(cx, 380, "Tubesheet: hundreds of 1-3 mm tubes", anchor="middle")
    # Side view.
    s.rect(350, 140, 220, 120, CASING, INK, 2, 10)
    for k in range(9):
        y = 152 + k * 12
        s.line(356, y, 564, y, HOT, 1.5)
    s.rect(350, 140, 10, 120, STEEL_DARK, INK, 1.5)
    s.rect(560, 140, 10, 120, STEEL_DARK, INK, 1.5)
    s.flow([(460, 60), (460, 136)], COLD)
    s.text(470, 80, "Shell side")
    s.text(460, 290, "Side view", anchor="middle")
    return s


def brazed_plate():
    s = Svg()
    # A pack of plates seen at an angle, front plate with chevrons and four ports.
    for k in range(5, 0, -1):
        s.rect(150 + k * 12, 40 - k * 6, 220, 320, STEEL if k % 2 else CASING, INK, 1.5, 14)
    s.rect(150, 40, 220, 320, "#dfe5ec", INK, 2, 14)
    for k in range(10):
        y = 110 + k * 20
        s.path(f"M180 {y} L260 {y - 22} L340 {y}", "none", "#7e8b99", 2)
    for (x, y, colour) in ((185, 75, HOT), (335, 75, COLD), (185, 325, COLD), (335, 325, HOT)):
        s.circle(x, y, 18, "#ffffff", colour, 4)
    s.flow([(60, 75), (160, 75)], HOT)
    s.flow([(160, 325), (60, 325)], HOT)
    s.flow([(560, 325), (360, 325)], COLD)
    s.flow([(360, 75), (560, 75)], COLD)
    s.text(20, 60, "CO₂ in")
    s.text(20, 350, "CO₂ out")
    s.text(580, 60, "Water out", anchor="end")
    s.text(580, 350, "Water in", anchor="end")
    s.label(390, 205, "Brazed chevron plates", 330, 190)
    return s


def waste_heat_tube_bank():
    s = Svg()
    # Gas rises through a duct across rows of finned tubes (counterflow to the CO₂).
    s.rect(140, 40, 260, 320, CASING, INK, 2)
    for row in range(5):
        y = 80 + row * 60
        for k in range(5):
            x = 175 + k * 48 + (24 if row % 2 else 0)
            if x < 390:
                s.circle(x, y, 18, "#ffffff", "#7e8b99", 5, ' stroke-dasharray="2 2"')
                s.circle(x, y, 9, STEEL_DARK, INK, 1.5)
    for row in range(4):
        y1, y2 = 80 + row * 60, 140 + row * 60
        x = 400 if row % 2 == 0 else 140
        side = 1 if row % 2 == 0 else -1
        s.path(f"M{x} {y1} A30 30 0 0 {1 if side > 0 else 0} {x} {y2}", "none", COLD, 4)
    s.flow([(560, 80), (420, 80)], COLD)
    s.text(580, 70, "CO₂ in", anchor="end")
    s.flow([(430, 320), (570, 320)], HOT)
    s.text(580, 350, "Hot CO₂ out", anchor="end")
    for x in (200, 270, 340):
        s.arrow(x, 395, x, 362, HOT, 5)
        s.arrow(x, 36, x, 4, "#e8a07a", 5)
    s.text(20, 390, "Exhaust in")
    s.text(20, 24, "To stack")
    s.label(20, 200, "Finned tubes", 157, 200, "start")
    return s


def plate_fin():
    s = Svg()
    # Exploded stack: parting sheets with corrugated fins between.
    x0, y0 = 100, 300
    for layer in range(5):
        y = y0 - layer * 56
        s.poly([(x0, y), (x0 + 300, y), (x0 + 380, y - 40), (x0 + 80, y - 40)], "#dfe5ec", INK, 1.5)
        colour = HOT if layer % 2 == 0 else COLD
        if layer < 4:
            pts = []
            for k in range(21):
                pts.append((x0 + 10 + k * 14, y - 4 if k % 2 == 0 else y - 30))
            s.path("M" + " L".join(f"{f(x)} {f(yy)}" for x, yy in pts), "none", colour, 2)
    s.arrow(20, 285, 90, 285, HOT)
    s.arrow(20, 173, 90, 173, HOT)
    s.arrow(470, 240, 430, 200, COLD)
    s.arrow(470, 128, 430, 88, COLD)
    s.label(500, 340, "Parting sheet", 400, 300, "end")
    s.label(240, 30, "Corrugated fins", 280, 96, "end")
    return s


def amhx():
    s = Svg()
    # Printed core with a smooth lattice and a grown-in header.
    s.rect(180, 90, 260, 220, CASING, INK, 2, 10)
    for k in range(9):
        y = 110 + k * 22
        d = "M190 %d" % y + "".join(" q15 -12 30 0 t30 0" for _ in range(4))
        s.path(d, "none", HOT if k % 2 == 0 else COLD, 2.5)
    s.path("M180 130 C120 130 110 200 60 200 L60 230 C130 230 130 280 180 280 Z", STEEL_DARK, INK, 2)
    s.path("M440 130 C500 130 510 200 560 200 L560 230 C490 230 490 280 440 280 Z", STEEL_DARK, INK, 2)
    s.flow([(10, 215), (60, 215)], HOT)
    s.flow([(560, 215), (595, 215)], HOT)
    s.text(310, 360, "Printed lattice core with integral headers", anchor="middle")
    # Laser spot above the core.
    s.poly([(300, 20), (320, 20), (316, 46), (304, 46)], STEEL_DARK, INK, 1.5)
    s.line(310, 46, 330, 88, "#f03e3e", 2, ' stroke-dasharray="5 3"')
    s.text(330, 36, "Laser powder-bed fusion")
    return s


def pdcc():
    s = Svg()
    iso_box(s, 140, 120, 280, 180, 70, CERAMIC, "#f3e8d6", "#d2bc98")
    for k in range(6):
        y = 142 + k * 28
        for j in range(7):
            x = 164 + j * 38
            s.rect(x, y, 24, 12, HOT if k % 2 == 0 else COLD, INK, 1, 6)
    for k in range(12):
        s.line(150 + k * 22, 298, 170 + k * 22, 124, "#b59a70", 0.8)
    s.label(480, 350, "Ceramic matrix", 380, 290, "end")
    s.label(140, 370, "Fibres", 190, 296, "start")
    s.label(480, 60, "Flow channels", 410, 150, "end")
    s.text(20, 40, "Rated about 1,100 °C")
    return s


# ---- 4 Generators ------------------------------------------------------------

def pm_generator():
    s = Svg()
    cx, cy = 220, 200
    stator_ring(s, cx, cy, 170, 110, 24)
    s.circle(cx, cy, 100, "#ffffff", "#66707c", 1.5)   # sleeve
    for k in range(4):
        s.path(annulus_sector(cx, cy, 60, 95, k * 90 + 4, k * 90 + 86),
               MAGNET_N if k % 2 == 0 else MAGNET_S, INK, 1.5)
        a = math.radians(k * 90 + 45)
        s.text(cx + 78 * math.cos(a), cy + 78 * math.sin(a) + 6, "N" if k % 2 == 0 else "S", 18, "middle",
               "#ffffff", "bold")
    s.circle(cx, cy, 58, STEEL)
    s.circle(cx, cy, 26, STEEL_DARK)
    s.label(430, 80, "Stator winding", cx + 125, cy - 40)
    s.label(430, 160, "Retaining sleeve", cx + 98, cy + 10)
    s.label(430, 240, "Magnets", cx + 70, cy + 50)
    s.label(430, 320, "Shaft", cx + 20, cy + 14)
    return s


def axial_flux():
    s = Svg()
    y0 = 200
    shaft(s, 40, 560, y0, 24)
    for x, fill in ((190, STEEL), (360, STEEL)):
        s.rect(x, 40, 40, 320, fill, INK, 2, 4)
        for k in range(4):
            y = 60 + k * 75
            s.rect(x + (40 if x == 190 else -12), y, 12, 50, MAGNET_N if k % 2 == 0 else MAGNET_S, INK, 1.5)
    s.rect(260, 70, 70, 260, CASING, INK, 2, 4)
    for k in range(5):
        s.rect(270, 85 + k * 48, 50, 30, COPPER, INK, 1.2, 3)
    for y in (85, 160, 235, 310):
        s.arrow(236, y, 354, y, "#66707c", 2)
    s.label(430, 60, "Magnet rotor discs", 400, 80)
    s.label(470, 360, "Stator coils", 320, 300)
    s.text(295, 390, "Flux runs parallel to the shaft", anchor="middle")
    return s


def wound_field():
    s = Svg()
    cx, cy = 200, 200
    stator_ring(s, cx, cy, 170, 118, 24)
    for k in range(4):
        a = k * 90
        s.group(f"rotate({a} {cx} {cy})")
        s.rect(cx - 22, cy - 108, 44, 80, STEEL, INK, 2, 3)
        s.rect(cx - 34, cy - 92, 12, 50, COPPER, INK, 1.5)
        s.rect(cx + 22, cy - 92, 12, 50, COPPER, INK, 1.5)
        s.end()
    s.circle(cx, cy, 34, STEEL_DARK)
    # Brushless exciter on the same shaft, drawn beside.
    s.rect(420, 150, 90, 100, CASING, INK, 2, 6)
    s.text(465, 140, "Exciter", anchor="middle")
    s.rect(440, 175, 50, 50, COPPER, INK, 1.5, 4)
    s.line(cx + 34, cy, 420, cy, STEEL_DARK, 10)
    s.label(430, 330, "Field winding", cx + 40, cy + 70)
    s.label(430, 60, "Stator", cx + 120, cy - 90)
    return s


def switched_reluctance():
    s = Svg()
    cx, cy = 220, 200
    s.circle(cx, cy, 175, CASING)
    s.circle(cx, cy, 145, "#ffffff")
    for k in range(6):
        s.group(f"rotate({k * 60} {cx} {cy})")
        s.rect(cx - 20, cy - 146, 40, 56, CASING, INK, 2)
        s.rect(cx - 30, cy - 138, 10, 36, COPPER, INK, 1.5)
        s.rect(cx + 20, cy - 138, 10, 36, COPPER, INK, 1.5)
        s.end()
    pts = []
    for k in range(4):
        a0 = math.radians(k * 90 + 45)
        for da, r in ((-0.3, 50), (-0.22, 86), (0.22, 86), (0.3, 50)):
            pts.append((cx + r * math.cos(a0 + da), cy + r * math.sin(a0 + da)))
    s.poly(pts, STEEL, INK, 2)
    s.circle(cx, cy, 22, STEEL_DARK)
    s.label(430, 80, "Stator coils", cx + 100, cy - 80)
    s.label(430, 300, "Iron rotor", cx + 55, cy + 45)
    s.text(420, 350, "No magnets,", 13)
    s.text(420, 368, "no rotor winding", 13)
    return s


# ---- 5 Bearings ----------------------------------------------------------------

def foil_journal():
    s = Svg()
    cx, cy = 220, 200
    s.circle(cx, cy, 160, CASING)
    s.circle(cx, cy, 130, "#ffffff")
    pts = []
    for k in range(721):
        a = 2 * math.pi * k / 720
        r = 121 + 7 * abs(math.sin(a * 14))
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    s.path("M" + " L".join(f"{f(x)} {f(y)}" for x, y in pts) + " Z", "none", STEEL_DARK, 2.5)
    s.circle(cx, cy, 118, "none", INK, 2.5)
    s.circle(cx + 6, cy - 4, 104, STEEL)
    s.circle(cx + 6, cy - 4, 30, STEEL_DARK)
    rotation_arrow(s, cx + 6, cy - 4, 60)
    s.label(430, 80, "Bearing sleeve", cx + 140, cy - 70)
    s.label(430, 150, "Bump foil", cx + 120, cy - 30)
    s.label(430, 220, "Top foil", cx + 117, cy + 12)
    s.label(430, 290, "CO₂ film", cx + 112, cy + 30)
    s.label(430, 350, "Shaft", cx + 60, cy + 60)
    return s


def foil_thrust():
    s = Svg()
    cx, cy = 210, 200
    s.circle(cx, cy, 170, CASING)
    s.circle(cx, cy, 60, "#ffffff")
    for k in range(6):
        a1, a2 = k * 60 + 6, k * 60 + 54
        s.path(annulus_sector(cx, cy, 68, 160, a1, a2), STEEL, INK, 2)
        for j in range(1, 5):
            a = math.radians(a1 + (a2 - a1) * j / 5)
            s.line(cx + 74 * math.cos(a), cy + 74 * math.sin(a), cx + 154 * math.cos(a),
                   cy + 154 * math.sin(a), STEEL_DARK, 1.2)
    s.circle(cx, cy, 36, STEEL_DARK)
    # Side view: collar on the shaft against the pads.
    s.rect(440, 180, 150, 40, STEEL_DARK, INK, 2)
    s.rect(490, 90, 20, 220, STEEL, INK, 2)
    s.rect(470, 100, 16, 80, CASING, INK, 1.5)
    s.rect(470, 220, 16, 80, CASING, INK, 1.5)
    s.text(515, 340, "Collar (side)", anchor="middle")
    s.label(20, 392, "Foil pads on bump springs", cx - 40, cy + 120, "start")
    return s


def hydrostatic():
    s = Svg()
    cx, cy = 220, 200
    s.circle(cx, cy, 160, CASING)
    s.circle(cx, cy, 112, "#ffffff")
    s.circle(cx, cy, 104, STEEL)
    s.circle(cx, cy, 28, STEEL_DARK)
    for k in range(4):
        a = math.radians(k * 90 + 45)
        s.path(annulus_sector(cx, cy, 104, 122, k * 90 + 25, k * 90 + 65), "#d0e2f7", INK, 1.5)
        x1, y1 = cx + 200 * math.cos(a), cy + 200 * math.sin(a)
        x2, y2 = cx + 124 * math.cos(a), cy + 124 * math.sin(a)
        s.arrow(x1, y1, x2, y2, COLD, 3)
    s.label(420, 40, "Orifice supply", cx + 150, cy - 150, "start")
    s.label(420, 200, "Pockets", cx + 84, cy - 80)
    s.label(420, 330, "Film at standstill", cx + 104, cy + 10)
    return s


def hybrid_gas_bearing():
    s = Svg()
    cx, cy = 220, 200
    s.circle(cx, cy, 160, CASING)
    s.circle(cx, cy, 112, "#ffffff")
    s.circle(cx + 5, cy + 4, 102, STEEL)
    s.circle(cx + 5, cy + 4, 28, STEEL_DARK)
    for k in range(2):
        s.path(annulus_sector(cx, cy, 108, 122, k * 180 + 250, k * 180 + 290), "#d0e2f7", INK, 1.5)
        a = math.radians(k * 180 + 270)
        s.arrow(cx + 200 * math.cos(a), cy + 200 * math.sin(a), cx + 124 * math.cos(a),
                cy + 124 * math.sin(a), COLD, 3)
    rotation_arrow(s, cx + 5, cy + 4, 60)
    s.path(f"M{cx - 100} {cy + 40} A110 110 0 0 0 {cx + 40} {cy + 110}", "none", HOT, 4,
           ' stroke-dasharray="6 4"')
    s.label(420, 60, "Start-up supply", cx + 10, cy - 170, "start")
    s.label(420, 320, "Wedge film at speed", cx + 20, cy + 110)
    return s


def tilting_pad(oil=False):
    s = Svg()
    cx, cy = 220, 200
    s.circle(cx, cy, 165, CASING)
    s.circle(cx, cy, 140, OIL if oil else "#ffffff", INK, 2)
    if oil:
        s.circle(cx, cy, 140, "#fff4dc", INK, 2)
    for k in range(5):
        a1, a2 = k * 72 + 10, k * 72 + 62
        s.path(annulus_sector(cx, cy, 96, 122, a1, a2), STEEL, INK, 2)
        a = math.radians((a1 + a2) / 2)
        px, py = cx + 122 * math.cos(a), cy + 122 * math.sin(a)
        s.poly([(px, py), (cx + 140 * math.cos(a - 0.06), cy + 140 * math.sin(a - 0.06)),
                (cx + 140 * math.cos(a + 0.06), cy + 140 * math.sin(a + 0.06))], INK, INK, 1)
        if oil:
            b = math.radians(a2 + 5)
            s.arrow(cx + 150 * math.cos(b), cy + 150 * math.sin(b), cx + 100 * math.cos(b),
                    cy + 100 * math.sin(b), OIL, 3)
    s.circle(cx, cy, 90, STEEL_DARK if oil else STEEL)
    s.circle(cx, cy, 26, INK)
    rotation_arrow(s, cx, cy, 55, -60, 20, "#ffffff")
    s.label(420, 80, "Pivoting pads", cx + 105, cy - 45)
    s.label(420, 180, "Pivots", cx + 136, cy + 10)
    if oil:
        s.label(420, 280, "Oil feed", cx + 70, cy + 120)
        s.label(420, 350, "Shaft", cx + 60, cy + 40)
    else:
        s.label(420, 280, "CO₂ film 10-20 µm", cx + 92, cy + 30)
        s.label(420, 350, "Shaft", cx + 50, cy + 50)
    return s


def hybrid_ball_bearing():
    s = Svg()
    cx, cy = 200, 200
    s.circle(cx, cy, 170, STEEL)
    s.circle(cx, cy, 140, "#ffffff")
    s.circle(cx, cy, 100, STEEL)
    s.circle(cx, cy, 72, "#ffffff")
    for k in range(14):
        a = 2 * math.pi * k / 14
        s.circle(cx + 120 * math.cos(a), cy + 120 * math.sin(a), 17, "#343a40", INK, 1.5)
    # Section: angular contact.
    x0, y0 = 470, 200
    s.rect(x0 - 70, y0 - 110, 140, 40, STEEL, INK, 2)
    s.rect(x0 - 70, y0 + 70, 140, 40, STEEL, INK, 2)
    s.circle(x0, y0 - 50, 22, "#343a40")
    s.circle(x0, y0 + 50, 22, "#343a40")
    s.line(x0 - 30, y0 - 90, x0 + 30, y0 - 10, MAGNET_N, 2, ' stroke-dasharray="6 4"')
    s.text(x0, y0 + 150, "Contact angle (section)", 13, "middle")
    s.label(20, 390, "Si3N4 balls", cx - 20, cy + 118, "start")
    s.label(20, 30, "Steel races", cx - 60, cy - 150, "start")
    return s


def amb():
    s = Svg()
    cx, cy = 200, 200
    s.circle(cx, cy, 170, CASING)
    s.circle(cx, cy, 130, "#ffffff")
    for k in range(8):
        s.group(f"rotate({k * 45 + 22.5} {cx} {cy})")
        s.rect(cx - 14, cy - 132, 28, 52, CASING, INK, 2)
        s.rect(cx - 24, cy - 122, 10, 34, COPPER, INK, 1.2)
        s.rect(cx + 14, cy - 122, 10, 34, COPPER, INK, 1.2)
        s.end()
    s.circle(cx, cy, 72, STEEL)
    s.circle(cx, cy, 24, STEEL_DARK)
    for a in (0, 90):
        r = math.radians(a)
        s.rect(cx + 100 * math.cos(r) - 8, cy - 100 * math.sin(r) - 8, 16, 16, "#2f9e44", INK, 1.5)
    s.rect(420, 150, 150, 100, "#f1f3f5", INK, 2, 8)
    s.text(495, 195, "Controller", 15, "middle")
    s.text(495, 215, "and amplifiers", 13, "middle")
    s.path(f"M{cx + 108} {cy} L420 {cy}", "none", "#2f9e44", 2, ' stroke-dasharray="5 4"')
    s.path(f"M420 230 L380 230 L380 330 L{cx} 330 L{cx} {cy + 132}", "none", COPPER, 2)
    s.label(420, 60, "Electromagnets", cx + 90, cy - 90, "start")
    s.label(420, 110, "Position sensors", cx + 108, cy - 8, "start")
    s.text(20, 390, "Air gap 0.3-0.5 mm, no contact", 13)
    return s


def squeeze_film():
    s = Svg()
    # Section through the housing, oil film, outer race, balls and shaft.
    s.rect(60, 60, 480, 60, CASING, INK, 2)
    s.rect(60, 280, 480, 60, CASING, INK, 2)
    s.rect(200, 120, 200, 10, OIL, INK, 1)
    s.rect(200, 270, 200, 10, OIL, INK, 1)
    s.rect(200, 130, 200, 32, STEEL, INK, 2)
    s.rect(200, 238, 200, 32, STEEL, INK, 2)
    for y in (180, 220):
        pass
    s.circle(300, 180, 22, STEEL_DARK)
    s.circle(300, 220, 22, STEEL_DARK)
    shaft(s, 40, 560, 200, 20)
    s.rect(190, 110, 10, 60, STEEL_DARK, INK, 1.5)
    s.rect(400, 110, 10, 60, STEEL_DARK, INK, 1.5)
    s.arrow(300, 20, 300, 60, OIL, 3)
    s.text(310, 30, "Oil feed")
    s.label(320, 385, "Squeeze film 0.1-0.2 mm", 390, 275, "start")
    s.label(20, 380, "Outer race (floats)", 220, 255, "start")
    s.label(450, 160, "Ball bearing", 320, 186, "start")
    return s


def hybrid_foil_magnetic():
    s = Svg()
    cx, cy = 220, 200
    s.circle(cx, cy, 175, CASING)
    s.circle(cx, cy, 140, "#ffffff")
    for k in range(8):
        s.group(f"rotate({k * 45 + 22.5} {cx} {cy})")
        s.rect(cx - 12, cy - 142, 24, 26, CASING, INK, 1.5)
        s.rect(cx - 20, cy - 138, 8, 18, COPPER, INK, 1)
        s.rect(cx + 12, cy - 138, 8, 18, COPPER, INK, 1)
        s.end()
    pts = []
    for k in range(721):
        a = 2 * math.pi * k / 720
        r = 104 + 6 * abs(math.sin(a * 14))
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    s.circle(cx, cy, 114, "none", INK, 2)
    s.path("M" + " L".join(f"{f(x)} {f(y)}" for x, y in pts) + " Z", "none", STEEL_DARK, 2)
    s.circle(cx, cy, 101, "none", INK, 2)
    s.circle(cx, cy, 92, STEEL)
    s.circle(cx, cy, 26, STEEL_DARK)
    s.label(430, 80, "Magnet poles", cx + 90, cy - 90)
    s.label(430, 200, "Foil bearing", cx + 108, cy + 10)
    s.label(440, 320, "Shaft", cx + 60, cy + 50)
    return s


def catch_bearing():
    s = Svg()
    # The shaft inside a ball bearing with a visible clearance, beside the AMB.
    y0 = 200
    shaft(s, 40, 560, y0, 60)
    # The magnetic bearing's gap (12) is twice the catch bearing's (6).
    s.rect(120, 108, 130, 50, CASING, INK, 2)
    s.rect(120, 242, 130, 50, CASING, INK, 2)
    for x in (135, 165, 195, 225):
        s.rect(x, 142, 14, 16, COPPER, INK, 1)
        s.rect(x, 242, 14, 16, COPPER, INK, 1)
    s.text(185, 95, "Magnetic bearing", 14, "middle")
    s.rect(360, 100, 120, 40, STEEL, INK, 2)
    s.rect(360, 260, 120, 40, STEEL, INK, 2)
    s.circle(420, 152, 12, STEEL_DARK)
    s.circle(420, 248, 12, STEEL_DARK)
    s.rect(360, 164, 120, 6, "#ffffff", "#f03e3e", 1.5)
    s.text(420, 85, "Catch bearing", 14, "middle")
    s.label(560, 370, "Clearance about half the magnetic gap", 420, 168, "end")
    return s


# ---- 6 Cooling - primary heat rejection ------------------------------------------------

def air_cooled_gas_cooler():
    s = Svg()
    coil(s, 80, 200, 440, 70, 4, HOT)
    for x in (190, 410):
        fan_side(s, x, 200, 160)
    s.rect(95, 270, 12, 90, STEEL_DARK, INK, 1.5)
    s.rect(466, 270, 12, 90, STEEL_DARK, INK, 1.5)
    for x in (150, 250, 350, 450):
        s.arrow(x, 380, x, 290, AIR, 4)
        s.arrow(x - 20, 170, x - 20, 90, "#e8a07a", 4)
    s.flow([(20, 215), (78, 215)], HOT)
    s.flow([(522, 255), (590, 255)], COLD)
    s.text(20, 200, "Hot CO₂")
    s.text(590, 285, "Cooled CO₂", anchor="end")
    s.text(300, 60, "Warm air out", anchor="middle")
    s.text(300, 395, "Ambient air", anchor="middle")
    return s


def adiabatic_cooler():
    s = Svg()
    # A V-coil with wetted pads in front of each side.
    s.poly([(120, 80), (160, 80), (300, 330), (280, 330)], CASING)
    s.poly([(480, 80), (440, 80), (300, 330), (320, 330)], CASING)
    for k in range(6):
        t = k / 6
        s.line(140 - 6 + t * 150, 90 + t * 230, 160 + t * 140, 90 + t * 230, HOT, 3)
        s.line(466 - t * 150, 90 + t * 230, 440 - t * 140, 90 + t * 230, HOT, 3)
    s.poly([(70, 80), (95, 80), (255, 350), (230, 350)], "#a5d8ff", INK, 1.5)
    s.poly([(530, 80), (505, 80), (345, 350), (370, 350)], "#a5d8ff", INK, 1.5)
    fan_side(s, 300, 80, 260)
    s.arrow(20, 250, 120, 250, AIR)
    s.arrow(580, 250, 480, 250, AIR)
    s.arrow(300, 40, 300, 4, "#e8a07a", 4)
    droplets(s, 90, 40, 120)
    s.label(20, 380, "Wetted pads", 160, 300, "start")
    s.label(580, 380, "CO₂ coil", 410, 200, "end")
    s.text(20, 235, "Hot air")
    return s


def wet_tower():
    s = Svg()
    pche_block(s, 40, 150, 110, 100)
    s.flow([(62, 60), (62, 148)], HOT)
    s.flow([(62, 252), (62, 340)], COLD)
    s.text(72, 80, "CO₂")
    # Tower: fan on top, fill, sprays and basin.
    s.poly([(300, 60), (540, 60), (560, 330), (280, 330)], CASING)
    fan_side(s, 420, 60, 160)
    s.rect(300, 170, 240, 70, "#f1f3f5", INK, 1.5)
    for k in range(12):
        s.line(310 + k * 19, 172, 320 + k * 19, 238, "#adb5bd", 1.5)
    droplets(s, 300, 130, 240)
    droplets(s, 300, 260, 240)
    s.rect(270, 300, 300, 40, "#c5f6fa", INK, 2)
    s.flow([(150, 220), (220, 220), (220, 130), (300, 130)], WATER)
    s.flow([(300, 320), (200, 320), (200, 240), (152, 240)], WATER)
    pump(s, 200, 290, 14, WATER)
    for x in (280, 560):
        s.arrow(x + (-40 if x < 400 else 40), 210, x + (-4 if x < 400 else 4) * -1 + (0), 210, AIR, 3)
    s.arrow(420, 36, 420, 4, "#e8a07a", 4)
    s.text(420, 380, "Evaporative cooling tower", anchor="middle")
    return s


def glycol_dry_cooler():
    s = Svg()
    pche_block(s, 40, 150, 110, 100, False)
    s.text(100, 140, "PCHE / plate")
    s.flow([(62, 60), (62, 148)], HOT)
    s.flow([(62, 252), (62, 340)], COLD)
    s.text(72, 80, "CO₂")
    coil(s, 340, 200, 220, 60, 3, GLYCOL)
    for x in (395, 505):
        fan_side(s, x, 200, 100)
    for x in (370, 450, 530):
        s.arrow(x, 340, x, 270, AIR, 3)
    s.flow([(150, 170), (340, 170), (340, 210)], GLYCOL)
    s.flow([(560, 250), (580, 250), (580, 320), (150, 320), (150, 235)], GLYCOL)
    pump(s, 260, 320, 15, GLYCOL)
    s.text(245, 160, "Water-glycol loop", 14, "middle")
    s.text(450, 120, "Dry cooler", 15, "middle")
    return s


def evaporative_fluid_cooler():
    s = Svg()
    pche_block(s, 40, 150, 110, 100)
    s.flow([(62, 60), (62, 148)], HOT)
    s.flow([(62, 252), (62, 340)], COLD)
    s.text(72, 80, "CO₂")
    s.rect(300, 70, 260, 270, CASING, INK, 2)
    fan_side(s, 430, 70, 150)
    coil(s, 330, 170, 200, 70, 4, WATER)
    droplets(s, 330, 130, 200)
    s.rect(300, 300, 260, 40, "#c5f6fa", INK, 2)
    s.path("M540 320 L580 320 L580 110 L540 110", "none", "#66707c", 2)
    pump(s, 580, 220, 12, "#66707c")
    s.flow([(150, 180), (250, 180), (250, 200), (330, 200)], WATER)
    s.flow([(330, 225), (230, 225), (230, 232), (152, 232)], WATER)
    s.text(430, 380, "Closed-circuit fluid cooler", anchor="middle")
    s.text(240, 170, "Clean closed loop", 13, "middle")
    return s


def once_through():
    s = Svg()
    pche_block(s, 250, 90, 120, 100)
    s.flow([(190, 110), (248, 110)], HOT)
    s.flow([(372, 170), (440, 170)], COLD)
    s.text(150, 100, "CO₂ in")
    s.text(450, 176, "CO₂ out")
    # Water body below, intake with screen and pump, warmer return.
    s.path("M0 300 Q50 290 100 300 T200 300 T300 300 T400 300 T500 300 T600 300 L600 400 L0 400 Z",
           "#c5f6fa", WATER, 2)
    s.flow([(120, 360), (120, 170), (248, 170)], WATER)
    s.rect(108, 330, 24, 40, "none", INK, 1.5, 0)
    for k in range(4):
        s.line(108, 336 + k * 9, 132, 336 + k * 9, INK, 1)
    pump(s, 120, 240, 15, WATER)
    s.flow([(372, 110), (500, 110), (500, 350)], "#e8590c")
    s.text(20, 230, "Intake pump")
    s.text(20, 390, "Sea, river or lake", 14)
    s.text(510, 240, "Warmer")
    s.text(510, 258, "return")
    return s


# ---- 7 and 8 Trim and heat recovery -----------------------------------------------

def co2_line_with_trim(s, y=320, x_trim=440):
    s.flow([(20, y), (x_trim - 40, y)], HOT, 4)
    s.rect(x_trim - 40, y - 30, 80, 60, STEEL, INK, 2, 4)
    s.text(x_trim, y + 50, "Trim cooler", 14, "middle")
    s.flow([(x_trim + 40, y), (590, y)], COLD, 4)
    s.text(590, y - 12, "To compressor", 13, "end")
    s.text(20, y - 12, "CO₂ from main cooler", 13)


def libr_chiller():
    s = Svg()
    s.rect(120, 40, 300, 200, CASING, INK, 2, 8)
    for (x, y, name) in ((130, 50, "Generator"), (275, 50, "Condenser"), (130, 145, "Absorber"),
                         (275, 145, "Evaporator")):
        s.rect(x, y, 135, 85, "#ffffff", INK, 1.5, 30)
        s.text(x + 67, y + 48, name, 13, "middle")
    s.flow([(20, 80), (128, 80)], HOT)
    s.text(20, 66, "Waste heat", 13)
    s.text(20, 104, "80-120 °C", 13)
    s.flow([(420, 200), (452, 200), (452, 288)], COLD, 3)
    s.flow([(428, 288), (428, 220), (420, 220)], COLD, 3)
    s.text(464, 240, "Chilled water", 13)
    s.text(270, 262, "LiBr-water absorption chiller", 13, "middle")
    co2_line_with_trim(s, 320, 440)
    return s


def electric_chiller():
    s = Svg()
    s.rect(120, 40, 300, 200, CASING, INK, 2, 8)
    s.rect(140, 60, 260, 40, "#ffffff", INK, 1.5, 6)
    s.text(270, 86, "Condenser", 13, "middle")
    s.rect(140, 180, 260, 40, "#ffffff", INK, 1.5, 6)
    s.text(270, 206, "Evaporator", 13, "middle")
    s.circle(360, 140, 24, STEEL)
    s.text(360, 146, "M", 16, "middle", INK, "bold")
    s.poly([(170, 128), (190, 140), (170, 152)], INK, INK, 1)
    s.poly([(210, 128), (190, 140), (210, 152)], INK, INK, 1)
    s.line(190, 100, 190, 128, INK, 2)
    s.line(190, 152, 190, 180, INK, 2)
    s.line(360, 100, 360, 116, INK, 2)
    s.line(360, 164, 360, 180, INK, 2)
    s.path("M60 110 L80 140 L66 140 L86 176 L50 130 L66 130 Z", "#fab005", INK, 1.5)
    s.text(40, 200, "Electric", 13)
    s.text(40, 216, "drive", 13)
    s.flow([(420, 200), (452, 200), (452, 288)], COLD, 3)
    s.flow([(428, 288), (428, 220), (420, 220)], COLD, 3)
    s.text(464, 240, "Chilled water", 13)
    s.label(230, 268, "Expansion valve", 190, 150, "start")
    co2_line_with_trim(s, 320, 440)
    return s


def cold_storage():
    s = Svg()
    s.rect(220, 40, 140, 200, CASING, INK, 2, 14)
    s.rect(228, 110, 124, 122, "#a5d8ff", "none", 0, 8)
    for k in range(6):
        x, y = 238 + (k % 3) * 38, 130 + (k // 3) * 46
        s.rect(x, y, 28, 28, "#e7f5ff", "#74c0fc", 1.5, 3)
    s.text(290, 30, "Chilled water / ice tank", 14, "middle")
    # Night: moon and chiller charging. Day: sun and discharge to the trim cooler.
    s.path("M70 60 A28 28 0 1 0 100 100 A22 22 0 1 1 70 60 Z", "#ffd43b", INK, 1.5)
    s.text(40, 140, "Night: charge", 13)
    s.flow([(110, 180), (218, 180)], COLD, 3)
    s.circle(520, 80, 22, "#ffd43b", INK, 1.5)
    for k in range(8):
        a = 2 * math.pi * k / 8
        s.line(520 + 28 * math.cos(a), 80 + 28 * math.sin(a), 520 + 38 * math.cos(a), 80 + 38 * math.sin(a),
               "#f59f00", 2.5)
    s.text(470, 140, "Day: discharge", 13)
    s.flow([(362, 200), (452, 200), (452, 288)], COLD, 3)
    s.flow([(428, 288), (428, 220), (362, 220)], COLD, 3)
    co2_line_with_trim(s, 320, 440)
    return s


def split_chp():
    s = Svg()
    y = 250
    s.flow([(20, y), (110, y)], HOT)
    s.text(20, y - 14, "CO₂ in", 13)
    s.rect(110, y - 40, 120, 80, STEEL, INK, 2, 4)
    s.text(170, y + 60, "CHP precooler", 14, "middle")
    s.flow([(230, y), (370, y)], "#f08c00")
    s.rect(370, y - 40, 100, 80, STEEL, INK, 2, 4)
    s.text(420, y + 60, "Trim cooler", 14, "middle")
    s.flow([(470, y), (590, y)], COLD)
    s.text(590, y - 14, "To compressor", 13, "end")
    # Heat user: a house with district-heating supply and return.
    s.poly([(120, 120), (170, 70), (220, 120), (220, 160), (120, 160)], "#fff4e6", INK, 2)
    s.rect(158, 130, 24, 30, "#ffffff", INK, 1.5)
    s.flow([(150, y - 42), (150, 162)], "#e8590c", 3)
    s.flow([(192, 162), (192, y - 42)], WATER, 3)
    s.text(232, 110, "Heat user", 13)
    s.text(232, 128, "60-80 °C water", 13)
    fan(s, 420, 120, 36)
    s.line(420, 156, 420, y - 40, "#66707c", 2, ' stroke-dasharray="5 4"')
    s.text(470, 110, "Reject the rest", 13)
    s.text(470, 126, "to ambient", 13)
    return s


def night_sky():
    s = Svg()
    s.rect(14, 14, 572, 236, "#1b2a4a", "none", 0, 12)
    for (x, y) in ((40, 70), (130, 80), (220, 30), (330, 60), (420, 25), (510, 70), (560, 30), (280, 110),
                   (80, 130), (470, 130)):
        s.circle(x, y, 2, "#ffffff", "none", 0)
    s.path("M520 40 A26 26 0 1 0 548 76 A20 20 0 1 1 520 40 Z", "#ffe066", "none", 0)
    # Tilted panels with the heat radiating to the sky.
    for k in range(3):
        x = 70 + k * 150
        s.poly([(x, 300), (x + 120, 270), (x + 120, 285), (x, 315)], "#dee2e6", INK, 2)
        s.line(x + 60, 300, x + 60, 340, INK, 2)
        for j in range(2):
            xx = x + 35 + j * 50
            s.path(f"M{xx} 270 q-8 -15 0 -30 t0 -30 t0 -30", "none", "#ff8787", 2.5)
    s.line(14, 340, 586, 340, INK, 2)
    s.flow([(40, 370), (560, 370)], WATER, 3)
    s.text(300, 392, "Water loop to the precooler or cold store", 13, "middle")
    s.text(30, 44, "Clear night sky, 8-13 µm window", 14, "start", "#ffffff")
    return s


# ---- the set --------------------------------------------------------------------

PICTURES = {
    "05_Radial_Inflow_Turbine": radial_inflow_turbine,
    "02_Radial_Outflow_Turbine": radial_outflow_turbine,
    "06_Axial_Turbine": axial_turbine,
    "04_Impulse_Turbine": impulse_turbine,
    "01_Screw_Expander": screw_expander,
    "03_Tesla_Disk_Turbine": tesla_turbine,
    "04_High_Speed_Radial_Outflow_CO₂_Compressor": radial_compressor,
    "01_CO₂_Gas_Compressor": reciprocating_compressor,
    "02_CO₂_Plunger_Pump_Cutaway": plunger_pump,
    "03_Dense_Phase_CO₂_Gear_Pump_Cutaway": gear_pump,
    "05_Printed_Circuit_Heat_Exchanger_PCHE": pche,
    "02_Printed_Circuit_Heat_Exchanger_Cutaway": pche_cutaway,
    "01_Shell_and_Tube_Cutaway": shell_and_tube,
    "07_Micro_Shell_and_Tube_Heat_Exchanger_MSTE": micro_shell_and_tube,
    "03_Brazed_Plate_Heat_Exchanger_Cutaway": brazed_plate,
    "04_Waste_Heat_to_Supercritical_CO₂_Tube_Exchanger_Cutaway": waste_heat_tube_bank,
    "06_Plate_Fin_Heat_Exchanger_PFHE": plate_fin,
    "08_Additive_Manufacturing_Heat_Exchanger_AMHX": amhx,
    "09_Polymer_Derived_Ceramic_Composite_Heat_Exchanger_PDCC": pdcc,
    "01_Permanent_Magnet_High_Speed_Generator": pm_generator,
    "04_Axial_Flux_High_Speed_Generator": axial_flux,
    "03_Wound_Field_High_Speed_Generator": wound_field,
    "02_Switched_Reluctance_High_Speed_Generator": switched_reluctance,
    "01A_CO₂_Gas_Foil_Journal_Bearing": foil_journal,
    "01B_CO₂_Gas_Foil_Thrust_Bearing": foil_thrust,
    "02_Externally_Pressurized_CO₂_Hydrostatic_Gas_Bearing": hydrostatic,
    "03_Hybrid_CO₂_Gas_Bearing": hybrid_gas_bearing,
    "04_CO₂_Tilting_Pad_Gas_Bearing": lambda: tilting_pad(False),
    "05_Si3N4_Hybrid_Ceramic_Angular_Contact_Ball_Bearing": hybrid_ball_bearing,
    "06_Active_Magnetic_Bearing_AMB": amb,
    "07_Oil_Lubricated_Tilting_Pad_Hydrodynamic_Bearing": lambda: tilting_pad(True),
    "08_Squeeze_Film_Damped_Ball_Bearing": squeeze_film,
    "09_Hybrid_Foil_Magnetic_Bearing": hybrid_foil_magnetic,
    "10_Auxiliary_Catch_Bearing": catch_bearing,
    "01_Direct_Air_Cooled_CO₂_Gas_Cooler": air_cooled_gas_cooler,
    "02_Adiabatic_Hybrid_Direct_CO₂_Gas_Cooler": adiabatic_cooler,
    "03_PCHE_Precooler_and_Wet_Cooling_Tower": wet_tower,
    "04_Closed_Glycol_Loop_and_Dry_Cooler": glycol_dry_cooler,
    "05_PCHE_and_Closed_Circuit_Evaporative_Fluid_Cooler": evaporative_fluid_cooler,
    "06_Once_Through_Water_Cooled_PCHE": once_through,
    "07_LiBr_Absorption_Chiller_Trim_Cooler": libr_chiller,
    "09_Electric_Vapor_Compression_Chiller_Trim_Cooler": electric_chiller,
    "10_Cold_Thermal_Storage_Cooling": cold_storage,
    "08_Split_CHP_Precooler_and_Trim_Cooler": split_chp,
    "11_Night_Sky_Radiative_Cooler": night_sky,
}


def file_name(picture):
    return picture.replace("₂", "2") + ".svg"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    entries = []
    for picture, draw in PICTURES.items():
        name = file_name(picture)
        OVERFLOWS.clear()
        drawing = draw().svg()
        for text in OVERFLOWS:
            print(f"{picture}: text leaves the canvas: {text}")
        with open(os.path.join(here, "..", "LegendImages", name), "w", encoding="utf-8") as out:
            out.write(drawing)
        entries.append(f'    <file alias="LegendImages/{picture}.svg">LegendImages/{name}</file>')
    qrc = ("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n"
           "  <!-- The Legend's component pictures, written by tools/draw_legend_images.py. -->\n"
           "  <qresource prefix=\"/\">\n" + "\n".join(entries) + "\n  </qresource>\n</RCC>\n")
    with open(os.path.join(here, "..", "legend.qrc"), "w", encoding="utf-8") as out:
        out.write(qrc)
    print(f"{len(PICTURES)} pictures written")


if __name__ == "__main__":
    main()
