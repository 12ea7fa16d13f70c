"""Reads the sample drawings back without the program's readers and checks that
each gives its points within 1e-9 of its unit, 1:1 in millimetres for SVG and
with the right $INSUNITS for DXF."""
import glob
import os
import re
import sys
import xml.etree.ElementTree as ET

import ezdxf

SVG = "{http://www.w3.org/2000/svg}"
MM_PER_UNIT = {"mm": 1.0, "m": 1000.0}
INSUNITS = {"mm": 4, "m": 6, "none": 0}
failures = []


def check(name, what, got, expected):
    if len(got) != len(expected):
        failures.append(f"{name} {what}: {len(got)} points, expected {len(expected)}")
        return
    for i, (g, e) in enumerate(zip(got, expected)):
        if abs(g[0] - e[0]) > 1e-9 or abs(g[1] - e[1]) > 1e-9:
            failures.append(f"{name} {what}: point {i + 1} is {g}, expected {e}")
            return


def svg_points(path, unit):
    root = ET.parse(path).getroot()
    assert root.tag == SVG + "svg", root.tag
    box = [float(v) for v in root.get("viewBox").split()]
    paths = root.findall(SVG + "path")
    assert len(paths) == 1, f"{len(paths)} paths"
    words = paths[0].get("d").replace(",", " ").split()
    assert words[0] == "M" and words[-1] == "Z", "not one closed path"
    numbers = [float(w) for w in words if w not in ("M", "L", "Z")]
    if unit == "none":
        assert root.get("width") is None and root.get("height") is None
        scale = 1.0
    else:
        width, height = root.get("width"), root.get("height")
        assert width.endswith("mm") and height.endswith("mm"), (width, height)
        # 1:1: the page is the viewBox's size in the design's unit, in millimetres.
        for size, extent in ((float(width[:-2]), box[2]), (float(height[:-2]), box[3])):
            assert abs(size - extent * MM_PER_UNIT[unit]) <= 1e-9 * size, (size, extent)
        scale = float(width[:-2]) / box[2] / MM_PER_UNIT[unit]
    return [(numbers[i] * scale, -numbers[i + 1] * scale) for i in range(0, len(numbers), 2)]


def dxf_points(path, unit):
    document = ezdxf.readfile(path)
    assert document.dxfversion == "AC1009", document.dxfversion
    assert document.header.get("$INSUNITS") == INSUNITS[unit], document.header.get("$INSUNITS")
    entities = list(document.modelspace())
    assert len(entities) == 1 and entities[0].dxftype() == "POLYLINE", [e.dxftype() for e in entities]
    polyline = entities[0]
    assert polyline.is_closed and polyline.dxf.layer == "OUTLINE"
    auditor = document.audit()
    assert not auditor.has_errors, auditor.errors
    return [(v.dxf.location[0], v.dxf.location[1]) for v in polyline.vertices]


samples = sorted(glob.glob(os.path.join(sys.argv[1], "*.points")))
assert samples, "no samples written"
for points_file in samples:
    name = os.path.basename(points_file)[: -len(".points")]
    lines = open(points_file).read().split("\n")
    unit = lines[0]
    expected = [tuple(float(v) for v in line.split()) for line in lines[1:] if line]
    stem = points_file[: -len(".points")]
    for what, reader, path in (("svg", svg_points, stem + ".svg"), ("dxf", dxf_points, stem + ".dxf")):
        try:
            check(name, what, reader(path, unit), expected)
        except AssertionError as e:
            failures.append(f"{name} {what}: {e}")
for failure in failures:
    print(failure)
print(f"{len(samples)} samples read back, {len(failures)} failures")
sys.exit(1 if failures else 0)
