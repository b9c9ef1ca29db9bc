#!/usr/bin/env python3
"""Writes the maker's logo: a bevelled, faceted Q with a cut stone at its heart.

Every facet is one filled path in one of three tones (lit, mid, dark), chosen from the
facet's facing against a light from the upper left, so the mark reads as struck metal.
The drawing is computed, so the same script always writes the same bytes.

    make_logo.py OUTPUT.svg
"""

import math
import sys

WIDTH, HEIGHT = 850, 865
CX, CY = 425.0, 420.0
SIDES = 16
R_OUTER, R_RIDGE, R_INNER = 405.0, 338.0, 262.0
LIGHT = (-0.6, -0.8)  # towards the light, y pointing down
LIT_ABOVE, DARK_BELOW = 0.38, -0.38

TONES = {"lit": "#fff", "mid": "#999", "dark": "#444"}


def point(radius, angle):
    return (CX + radius * math.cos(angle), CY + radius * math.sin(angle))


def facing_light(normal):
    return normal[0] * LIGHT[0] + normal[1] * LIGHT[1]


def tone_for(normal):
    d = facing_light(normal)
    return "lit" if d > LIT_ABOVE else ("dark" if d < DARK_BELOW else "mid")


def inner_tone_for(normal):
    # Lit or dark only: where the outer slope turns mid-grey, the inner one still
    # contrasts with it, so the ridge never flattens into one tone.
    return "lit" if facing_light(normal) > 0 else "dark"


def path(tone, points):
    coords = " L ".join("%.1f %.1f" % (x, y) for x, y in points)
    return '<path class="%s" d="M %s Z"/>' % (tone, coords)


def ring():
    """Two bevels per side: the outer slope faces out, the inner slope faces the hole."""
    step = 2.0 * math.pi / SIDES
    outer, inner = [], []
    for k in range(SIDES):
        a0, a1 = (k - 0.5) * step - math.pi / 2, (k + 0.5) * step - math.pi / 2
        mid = k * step - math.pi / 2
        facing = (math.cos(mid), math.sin(mid))
        outer.append(path(tone_for(facing), [point(R_OUTER, a0), point(R_OUTER, a1),
                                             point(R_RIDGE, a1), point(R_RIDGE, a0)]))
        inner.append(path(inner_tone_for((-facing[0], -facing[1])),
                          [point(R_RIDGE, a0), point(R_RIDGE, a1),
                           point(R_INNER, a1), point(R_INNER, a0)]))
    return outer + inner


def tail():
    """The Q's stroke: a chisel-pointed bar across the lower right, with its cast shadow."""
    angle = math.radians(45.0)
    d = (math.cos(angle), math.sin(angle))
    n = (d[1], -d[0])  # the bar's upper-right side
    half, start, end = 58.0, 200.0, 520.0

    def at(s, w):
        return (CX + s * d[0] + w * n[0], CY + s * d[1] + w * n[1])

    upper = [at(start, 0), at(start, half), at(end, half), at(end + half, 0)]
    lower = [at(start, 0), at(end + half, 0), at(end, -half), at(start, -half)]
    shadow = [(x + 12.0, y + 16.0) for x, y in
              [at(start, half), at(end, half), at(end + half, 0), at(end, -half), at(start, -half)]]
    return [path("dark", shadow), path("lit", upper), path("dark", lower)]


def stone():
    """A four-facet cut stone at the centre, lit on its upper left."""
    top, right, bottom, left = (CX, CY - 118), (CX + 92, CY), (CX, CY + 118), (CX - 92, CY)
    centre = (CX - 8, CY - 10)  # the crown sits a little towards the light
    return [path("lit", [left, top, centre]), path("mid", [top, right, centre]),
            path("mid", [left, centre, bottom]), path("dark", [centre, right, bottom])]


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    style = "".join(".%s{fill:%s}" % (name, colour) for name, colour in TONES.items())
    body = ring() + tail() + stone()
    svg = ['<svg xmlns="http://www.w3.org/2000/svg" id="quorvane-logo" viewBox="0 0 %d %d">'
           % (WIDTH, HEIGHT), "<style>%s</style>" % style] + body + ["</svg>", ""]
    with open(argv[1], "w", encoding="utf-8") as f:
        f.write("\n".join(svg))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
