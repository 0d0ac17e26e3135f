#!/usr/bin/env python3
"""Writes assets/AnimationSettings.json: the closed figure tracks of the win card dance.

Every track is a list of points in units of the dance area (x 0..1 across, y 0..1 up); the dance
runs from the last point back to the first. Standard library only; run it again after changing a
figure and commit the result.
"""

import json
import math
import os


def circle(cx, cy, rx, ry=None, n=24, start=90.0, rot=0.0):
    ry = rx if ry is None else ry
    pts = []
    for k in range(n):
        a = math.radians(start + 360.0 * k / n)
        x, y = rx * math.cos(a), ry * math.sin(a)
        r = math.radians(rot)
        pts.append((cx + x * math.cos(r) - y * math.sin(r), cy + x * math.sin(r) + y * math.cos(r)))
    return pts


def star(cx, cy, outer, inner, points=5, rot=90.0):
    pts = []
    for k in range(points * 2):
        a = math.radians(rot + 180.0 * k / points)
        r = outer if k % 2 == 0 else inner
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def rect(x0, y0, x1, y1):
    return [(x0, y1), (x1, y1), (x1, y0), (x0, y0)]


def mirror_x(pts):
    return [(1.0 - x, y) for x, y in pts]


def mirror_y(pts):
    return [(x, 1.0 - y) for x, y in pts]


def moved(pts, dx, dy, s=1.0, cx=0.5, cy=0.5):
    return [(cx + (x - cx) * s + dx, cy + (y - cy) * s + dy) for x, y in pts]


def wave(y, amp, phase, n=16):
    """A sine wave across the area and back along a parallel one: a closed band."""
    there = [(0.08 + 0.84 * k / (n - 1), y + amp * math.sin(phase + 2 * math.pi * k / (n - 1))) for k in range(n)]
    back = [(x, yy - 0.04) for x, yy in reversed(there)]
    return there + back


def plus(cx, cy, arm, width):
    a, w = arm, width
    return [(cx - w, cy + a), (cx + w, cy + a), (cx + w, cy + w), (cx + a, cy + w), (cx + a, cy - w),
            (cx + w, cy - w), (cx + w, cy - a), (cx - w, cy - a), (cx - w, cy - w), (cx - a, cy - w),
            (cx - a, cy + w), (cx - w, cy + w)]


def heart(cx, cy, s, n=32):
    pts = []
    for k in range(n):
        t = 2 * math.pi * k / n
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + s * x / 17.0, cy + s * y / 17.0))
    return pts


def maze(cx, cy, size, turns):
    """A square spiral in and the same spiral back out, slightly inside: a closed path."""
    pts, half = [], size
    for k in range(turns):
        h = half * (1 - k / turns)
        pts += [(cx - h, cy + h), (cx + h, cy + h), (cx + h, cy - h), (cx - h * 0.8, cy - h)]
    inner = [(x * 0.96 + cx * 0.04, y * 0.96 + cy * 0.04) for x, y in reversed(pts)]
    return pts + inner


def rose(cx, cy, r, petals, n=72):
    return [(cx + r * math.cos(petals * t) * math.cos(t), cy + r * math.cos(petals * t) * math.sin(t))
            for t in (2 * math.pi * k / n for k in range(n))]


def tracks():
    t = {}
    t["TriangleUp"] = [(0.5, 0.88), (0.12, 0.22), (0.88, 0.22)]
    t["TriangleDown"] = [(0.5, 0.12), (0.88, 0.78), (0.12, 0.78)]
    arrow = [(0.06, 0.5), (0.24, 0.68), (0.24, 0.57), (0.42, 0.57), (0.42, 0.43), (0.24, 0.43), (0.24, 0.32)]
    t["LeftArrow"] = arrow
    t["RightArrow"] = mirror_x(arrow)
    t["CenterCircl"] = circle(0.5, 0.5, 0.12, 0.1)
    t["Perimetre"] = rect(0.06, 0.06, 0.94, 0.94)
    t["Star"] = star(0.5, 0.5, 0.42, 0.17)
    t["Perimetre2"] = rect(0.18, 0.18, 0.82, 0.82)
    t["Perimetre3"] = rect(0.3, 0.3, 0.7, 0.7)
    t["Perimetre4"] = rect(0.4, 0.4, 0.6, 0.6)
    corner = [(0.06, 0.94), (0.44, 0.94), (0.06, 0.56)]
    t["PerTraingles1"] = corner
    t["PerTraingles2"] = mirror_x(mirror_y(corner))
    t["PerTraingles3"] = mirror_x(corner)
    t["PerTraingles4"] = mirror_y(corner)
    for k in range(4):
        y0 = 0.08 + 0.22 * k
        saw = [(0.08 + 0.14 * j, y0 + (0.16 if j % 2 else 0.0)) for j in range(7)]
        t["ScheduleTraingles%d" % (k + 1)] = saw + [(0.92, y0), (0.08, y0 - 0.001)]
    t["ScheduleUp"] = wave(0.68, 0.12, 0.0)
    t["ScheduleDown"] = wave(0.34, 0.12, math.pi)
    t["OECDCircl"] = circle(0.5, 0.5, 0.4, 0.38)
    t["OECDArrow1"] = [(0.5, 0.82), (0.66, 0.62), (0.55, 0.62), (0.55, 0.5), (0.45, 0.5), (0.45, 0.62), (0.34, 0.62)]
    t["OECDArrow2"] = mirror_y(t["OECDArrow1"])
    t["VerLine"] = [(0.5, 0.08), (0.5, 0.92)]
    t["HorLine"] = [(0.08, 0.5), (0.92, 0.5)]
    mount = [(0.06, 0.55), (0.22, 0.86), (0.38, 0.62), (0.5, 0.94), (0.62, 0.62), (0.78, 0.86), (0.94, 0.55)]
    t["MountUp"] = mount
    t["MountDown"] = mirror_y(mount)
    fountain = [(0.5, 0.12)]
    for k in range(1, 12):
        a = k / 12
        fountain.append((0.5 - 0.42 * math.sin(math.pi * a), 0.12 + 0.8 * a * (1.4 - a)))
    fountain += [(0.5, 0.62)] + [(1 - x, y) for x, y in reversed(fountain[1:])]
    t["Fountain"] = fountain
    blade = [(0.5, 0.52), (0.36, 0.9), (0.64, 0.9)]
    big = [(0.5, 0.5), (0.28, 0.96), (0.72, 0.96)]
    for k in range(4):
        rot = math.radians(90 * k)
        for name, shape in (("MalteseCross", blade), ("BigMalCross", big)):
            t["%s%d" % (name, k + 1)] = [
                (0.5 + (x - 0.5) * math.cos(rot) - (y - 0.5) * math.sin(rot),
                 0.5 + (x - 0.5) * math.sin(rot) + (y - 0.5) * math.cos(rot)) for x, y in shape]
    t["CirclVerHor1"] = circle(0.5, 0.5, 0.36)
    t["CirclVer2"] = circle(0.5, 0.5, 0.14, 0.4)
    t["CirclHor3"] = circle(0.5, 0.5, 0.42, 0.14)
    t["WennaLeft1"] = circle(0.36, 0.56, 0.24)
    t["WennaRight2"] = circle(0.64, 0.56, 0.24)
    t["WennaCentr3"] = circle(0.5, 0.36, 0.24)
    t["WennaHor4"] = circle(0.5, 0.5, 0.44, 0.08)
    t["CirclLines1"] = circle(0.5, 0.5, 0.16)
    for k in range(8):
        a = math.radians(90 + 45 * k)
        t["CirclLines%d" % (k + 2)] = circle(0.5 + 0.36 * math.cos(a), 0.5 + 0.36 * math.sin(a), 0.07, n=12)
    for k in range(3):
        t["Atom%d" % (k + 1)] = circle(0.5, 0.5, 0.42, 0.12, n=28, rot=60 * k)
    t["Atom4"] = circle(0.5, 0.5, 0.06, n=12)
    t["Triquctrum1"] = circle(0.5, 0.5, 0.4)
    for k in range(3):
        a = 90 + 120 * k
        cx, cy = 0.5 + 0.16 * math.cos(math.radians(a)), 0.5 + 0.16 * math.sin(math.radians(a))
        t["Triquctrum%d" % (k + 2)] = circle(cx, cy, 0.2, 0.09, n=20, rot=a)
    t["Circulation"] = rose(0.5, 0.5, 0.42, 2)
    for k, (cx, cy) in enumerate(((0.28, 0.72), (0.72, 0.72), (0.72, 0.28), (0.28, 0.28))):
        t["FourSquare%d" % (k + 1)] = rect(cx - 0.18, cy - 0.18, cx + 0.18, cy + 0.18)
    t["QuadroStar1"] = star(0.5, 0.5, 0.44, 0.2, points=8)
    t["QuadroStar2"] = [(0.5, 0.78), (0.78, 0.5), (0.5, 0.22), (0.22, 0.5)]
    t["QuadroStar3"] = rect(0.4, 0.4, 0.6, 0.6)
    t["Labirint1"] = maze(0.5, 0.5, 0.42, 3)
    t["Labirint2"] = [(1 - x, 1 - y) for x, y in maze(0.5, 0.5, 0.36, 3)]
    t["Magendovid1"] = [(0.5, 0.9), (0.15, 0.3), (0.85, 0.3)]
    t["Magendovid2"] = [(0.5, 0.1), (0.85, 0.7), (0.15, 0.7)]
    t["Hurt1"] = heart(0.5, 0.5, 0.42)
    t["Hurt2"] = heart(0.5, 0.52, 0.2)
    t["Peak1"] = [(0.06, 0.2), (0.25, 0.62), (0.38, 0.42), (0.5, 0.86), (0.62, 0.42), (0.75, 0.62),
                  (0.94, 0.2)]
    t["Peak2"] = [(0.5, 0.94), (0.44, 0.8), (0.56, 0.8)]
    t["Cross1"] = plus(0.5, 0.5, 0.2, 0.06)
    t["Cross2"] = plus(0.2, 0.8, 0.12, 0.04)
    t["Cross3"] = plus(0.8, 0.8, 0.12, 0.04)
    t["Cross4"] = plus(0.5, 0.16, 0.12, 0.04)
    t["ThreeCross"] = [(0.45, 0.94), (0.55, 0.94), (0.55, 0.86), (0.68, 0.86), (0.68, 0.8), (0.55, 0.8),
                       (0.55, 0.7), (0.8, 0.7), (0.8, 0.62), (0.55, 0.62), (0.55, 0.42), (0.7, 0.46),
                       (0.7, 0.38), (0.55, 0.34), (0.55, 0.06), (0.45, 0.06), (0.45, 0.31), (0.3, 0.27),
                       (0.3, 0.35), (0.45, 0.39), (0.45, 0.62), (0.2, 0.62), (0.2, 0.7), (0.45, 0.7),
                       (0.45, 0.8), (0.32, 0.8), (0.32, 0.86), (0.45, 0.86)]
    return {name: [[round(x, 4), round(y, 4)] for x, y in pts] for name, pts in t.items()}


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "assets", "AnimationSettings.json")
    with open(out, "w", encoding="utf-8") as f:
        json.dump({"tracks": tracks()}, f, indent=None, separators=(",", ":"), sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
