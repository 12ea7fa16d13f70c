#!/usr/bin/env python3
"""Draws data/cancel.ppm, the picture of the reset button: a circular arrow
on a pale panel with a dark frame, as a 256 x 256 plain-text pixmap written one
image row per text line, every value followed by one space.

Usage: python3 scripts/make_cancel_ppm.py [output path]
"""
import math
import sys

SIZE = 256
BACKGROUND = (224, 236, 248)
FRAME = (64, 64, 64)
ARROW = (176, 32, 32)
FRAME_WIDTH = 8
CENTRE = 127.5
RING_INNER, RING_OUTER = 52.0, 84.0
GAP_FROM, GAP_TO = -20.0, 50.0  # degrees, counter-clockwise from +x, y up


def in_ring(x, y):
    dx, dy = x - CENTRE, CENTRE - y
    r = math.hypot(dx, dy)
    if not RING_INNER <= r <= RING_OUTER:
        return False
    angle = math.degrees(math.atan2(dy, dx))
    return not GAP_FROM <= angle <= GAP_TO


def in_arrow_head(x, y):
    # A triangle at the ring's end at GAP_TO, pointing clockwise into the gap.
    a = math.radians(GAP_TO)
    mid = (RING_INNER + RING_OUTER) / 2
    cx, cy = CENTRE + mid * math.cos(a), CENTRE - mid * math.sin(a)
    tangent = (math.sin(a), math.cos(a))  # clockwise direction in image coordinates
    normal = (math.cos(a), -math.sin(a))
    half = 30.0
    tip = (cx + tangent[0] * 34, cy + tangent[1] * 34)
    base1 = (cx + normal[0] * half, cy + normal[1] * half)
    base2 = (cx - normal[0] * half, cy - normal[1] * half)

    def side(p, q, r):
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])

    s1, s2, s3 = side(base1, base2, (x, y)), side(base2, tip, (x, y)), side(tip, base1, (x, y))
    return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)


def colour(x, y):
    if min(x, y, SIZE - 1 - x, SIZE - 1 - y) < FRAME_WIDTH:
        return FRAME
    if in_ring(x, y) or in_arrow_head(x, y):
        return ARROW
    return BACKGROUND


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "data/cancel.ppm"
    with open(path, "w", newline="\n") as out:
        out.write("P3\n%d %d\n255\n" % (SIZE, SIZE))
        for y in range(SIZE):
            out.write("".join("%d %d %d " % colour(x, y) for x in range(SIZE)) + "\n")


if __name__ == "__main__":
    main()
