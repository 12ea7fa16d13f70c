"""Checks of tarnwick-solve's files, read the way other tools read them.

  solve_cli_check.py json REPORT.json TABLE.txt|-
      the JSON parses, has the documented shape, and holds the table's numbers
      (when a table is given)
  solve_cli_check.py matrices REPORT.json DIR
      K.mtx and M.mtx of DIR, solved densely, give the reported frequencies
  solve_cli_check.py vtk REPORT.json FILE.vtk DIR
      the VTK file reads with meshio: the report's points and tetrahedra, one
      vector array per mode, each the shape of its mode for the matrices of DIR
  solve_cli_check.py vtk-reader REPORT.json FILE.vtk OUTLINE THICKNESS
      the VTK file reads with VTK's own reader: the report's tetrahedra (linear,
      or VTK's quadratic tetrahedron on the corner and edge nodes in VTK's node
      order), every cell's volume positive, the volumes adding up to the
      outline's area times the thickness, and one smooth vector array per mode
      on every point
"""
import json
import math
import re
import sys

import numpy

FREQUENCY_FACTOR = 14410.828025477706  # the program's hertz per sqrt(eigenvalue)


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def load_report(path):
    with open(path) as f:
        return json.load(f)


def check_json(report, table_path):
    for key in ("units", "a4", "mesh", "modes", "solver"):
        if key not in report:
            fail("no key " + key)
    if report["units"] not in ("model", "hz"):
        fail("units " + repr(report["units"]))
    mesh = report["mesh"]
    if mesh["unknowns"] != 3 * mesh["points"] or mesh["tetrahedra"] <= 0:
        fail("mesh " + repr(mesh))
    modes = report["modes"]
    if [m["index"] for m in modes] != list(range(1, len(modes) + 1)):
        fail("mode indices")
    previous = 0.0
    for m in modes:
        if not m["frequency"] > previous:
            fail("frequencies not ascending")
        previous = m["frequency"]
        if not re.fullmatch(r"[A-G]#?-?[0-9]+", m["note"]):
            fail("note " + repr(m["note"]))
        if not -50.0 <= m["cents"] < 50.0:
            fail("cents " + repr(m["cents"]))
        if abs(m["ratio"] - m["frequency"] / modes[0]["frequency"]) > 1e-12 * m["ratio"]:
            fail("ratio of mode %d" % m["index"])
        if not re.fullmatch(r"(bending|torsion|in-plane bending|longitudinal) [1-9][0-9]*|unclassified", m["type"]):
            fail("type " + repr(m["type"]))
    solver = report["solver"]
    if solver["name"] not in ("cholesky", "ilu") or solver["steps"] < len(modes) or solver["seconds"] < 0:
        fail("solver " + repr(solver))
    if table_path == "-":
        return
    # The table holds the same numbers, rounded.
    with open(table_path) as f:
        table = f.read()
    if ("mesh: %d points, %d tetrahedra, %d unknowns" % (mesh["points"], mesh["tetrahedra"], mesh["unknowns"])) not in table:
        fail("table mesh line")
    for m in modes:
        row = "%4d  %12.4f  %-5s  %6s  %6.4f  %s\n" % (m["index"], m["frequency"], m["note"], "%+.1f" % m["cents"],
                                                    m["ratio"], m["type"])
        if row not in table:
            fail("table has no row " + repr(row))


def read_matrix_market(path):
    with open(path) as f:
        header = f.readline().split()
        if header != ["%%MatrixMarket", "matrix", "coordinate", "real", "symmetric"]:
            fail(path + ": header " + repr(header))
        rows, cols, count = (int(v) for v in f.readline().split())
        dense = numpy.zeros((rows, cols))
        for _ in range(count):
            i, j, value = f.readline().split()
            i, j = int(i) - 1, int(j) - 1
            if i < j:
                fail(path + ": entry above the diagonal")
            dense[i, j] = dense[j, i] = float(value)
    return dense


def check_matrices(report, directory):
    k = read_matrix_market(directory + "/K.mtx")
    m = read_matrix_market(directory + "/M.mtx")
    if numpy.count_nonzero(m - numpy.diag(numpy.diag(m))) != 0:
        fail("M is not diagonal")
    if k.shape[0] != report["mesh"]["unknowns"]:
        fail("K has %d rows" % k.shape[0])
    scale = 1.0 / numpy.sqrt(numpy.diag(m))
    eigenvalues = numpy.linalg.eigvalsh(scale[:, None] * k * scale[None, :])
    elastic = eigenvalues[6:]  # the six rigid-body modes first
    if not abs(eigenvalues[5]) < 1e-8 * elastic[0]:
        fail("the sixth eigenvalue %g is not a rigid-body mode" % eigenvalues[5])
    for i, mode in enumerate(report["modes"]):
        expected = math.sqrt(elastic[i]) * FREQUENCY_FACTOR
        if abs(mode["frequency"] - expected) > 1e-8 * expected:
            fail("mode %d: %.17g, dense %.17g" % (i + 1, mode["frequency"], expected))
    nodes = numpy.loadtxt(directory + "/nodes.txt", ndmin=2)
    count = nodes.shape[0]
    if nodes.shape != (report["mesh"]["points"], 3):
        fail("nodes.txt holds %r" % (nodes.shape,))
    # The nodes number the unknowns as K does: a rotation of the listed nodes
    # is a rigid-body motion, which K does not resist.
    x, y = nodes[:, 0], nodes[:, 1]
    rotation = numpy.zeros(3 * count)
    rotation[0::3], rotation[1::3] = -y, x
    if numpy.linalg.norm(k @ rotation) > 1e-9 * numpy.abs(k).max() * numpy.linalg.norm(rotation):
        fail("K resists a rotation of nodes.txt")
    tets = numpy.loadtxt(directory + "/tets.txt", dtype=int, ndmin=2)
    if tets.shape != (report["mesh"]["tetrahedra"], 4) or tets.min() != 0 or tets.max() != count - 1:
        fail("tets.txt " + repr(tets.shape))


def check_vtk(report, path, directory):
    import meshio

    grid = meshio.read(path)
    if grid.points.shape != (report["mesh"]["points"], 3):
        fail("points " + repr(grid.points.shape))
    cells = [c for c in grid.cells if c.type == "tetra"]
    if len(cells) != 1 or cells[0].data.shape != (report["mesh"]["tetrahedra"], 4):
        fail("cells " + repr([(c.type, c.data.shape) for c in grid.cells]))
    names = sorted(grid.point_data)
    if names != ["mode_%d" % (i + 1) for i in range(len(report["modes"]))]:
        fail("point arrays " + repr(names))
    for name in names:
        shape = grid.point_data[name]
        if shape.shape != grid.points.shape or not numpy.all(numpy.isfinite(shape)) or not numpy.any(shape):
            fail(name + " is not a vector per point")
    # Each shape is its mode: K u = lambda M u with the reported frequency. The
    # frequency converges about twice as fast as the shape (to 1e-9 against
    # about 1e-5 for the slowest mode), and a wrong order or scale is off by 1.
    k = read_matrix_market(directory + "/K.mtx")
    m = numpy.diag(read_matrix_market(directory + "/M.mtx"))
    for i, mode in enumerate(report["modes"]):
        u = grid.point_data["mode_%d" % (i + 1)].reshape(-1)
        lam = (mode["frequency"] / FREQUENCY_FACTOR) ** 2
        if numpy.linalg.norm(k @ u - lam * m * u) > 1e-4 * numpy.linalg.norm(k @ u):
            fail("mode_%d is not the shape of mode %d" % (i + 1, i + 1))


def read_outline(path):
    points = []
    with open(path) as f:
        for line in f:
            line = line.split("#")[0].split()
            if line:
                points.append((float(line[0]), float(line[1])))
    return points


def polygon_area(points):
    return abs(sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]))) / 2.0


def check_vtk_reader(report, path, outline_path, thickness):
    from vtkmodules.util.numpy_support import vtk_to_numpy
    from vtkmodules.vtkFiltersVerdict import vtkCellSizeFilter
    from vtkmodules.vtkIOLegacy import vtkUnstructuredGridReader

    reader = vtkUnstructuredGridReader()
    reader.SetFileName(path)
    reader.ReadAllVectorsOn()
    reader.Update()
    grid = reader.GetOutput()
    mesh = report["mesh"]
    quadratic = mesh["order"] == 2
    points = mesh["points"] + mesh["edge_nodes"]
    if grid.GetNumberOfPoints() != points or grid.GetNumberOfCells() != mesh["tetrahedra"]:
        fail("%d points, %d cells" % (grid.GetNumberOfPoints(), grid.GetNumberOfCells()))
    cell_type = 24 if quadratic else 10  # VTK_QUADRATIC_TETRA, VTK_TETRA
    types = {grid.GetCellType(c) for c in range(grid.GetNumberOfCells())}
    if types != {cell_type}:
        fail("cell types %r, expected %d" % (sorted(types), cell_type))
    xyz = vtk_to_numpy(grid.GetPoints().GetData())
    # Every edge as VTK defines the cell: its mid node (the edge's third
    # point) halfway between its corners, so the edge nodes are in VTK's order.
    edges = []
    if quadratic:
        for c in range(grid.GetNumberOfCells()):
            cell = grid.GetCell(c)
            for e in range(cell.GetNumberOfEdges()):
                ids = cell.GetEdge(e).GetPointIds()
                edges.append([ids.GetId(0), ids.GetId(1), ids.GetId(2)])
        edges = numpy.array(edges)
        if edges[:, 2].min() < mesh["points"] or edges[:, :2].max() >= mesh["points"]:
            fail("edge nodes are not numbered after the corners")
        if set(edges[:, 2]) != set(range(mesh["points"], points)):
            fail("not every edge node lies on an edge")
        size = numpy.ptp(xyz, axis=0).max()
        off = numpy.abs(xyz[edges[:, 2]] - 0.5 * (xyz[edges[:, 0]] + xyz[edges[:, 1]])).max()
        if off > 1e-12 * size:
            fail("an edge node is %g off its edge's midpoint" % off)
    # Volumes as VTK computes them (a quadratic cell by its subdivision into
    # the linear tetrahedra of its ten nodes).
    sizes = vtkCellSizeFilter()
    sizes.SetInputData(grid)
    sizes.ComputeVertexCountOff()
    sizes.ComputeLengthOff()
    sizes.ComputeAreaOff()
    sizes.ComputeVolumeOn()
    sizes.Update()
    volumes = vtk_to_numpy(sizes.GetOutput().GetCellData().GetArray("Volume"))
    if not volumes.min() > 0.0:
        fail("a cell of volume %g" % volumes.min())
    expected = polygon_area(read_outline(outline_path)) * float(thickness)
    if abs(volumes.sum() - expected) > 1e-9 * expected:
        fail("total volume %.17g, area x thickness %.17g" % (volumes.sum(), expected))
    # One vector per point and mode; at the edge nodes the shape is close to
    # the mean of its edge's corners (a smooth mode on short edges), which an
    # edge node's value taken from another node is not.
    data = grid.GetPointData()
    names = sorted(data.GetArrayName(i) for i in range(data.GetNumberOfArrays()))
    if names != ["mode_%d" % (i + 1) for i in range(len(report["modes"]))]:
        fail("point arrays " + repr(names))
    for name in names:
        shape = vtk_to_numpy(data.GetArray(name))
        if shape.shape != (points, 3) or not numpy.all(numpy.isfinite(shape)):
            fail(name + " is not a vector per point")
        if quadratic:
            scale = numpy.abs(shape).max()
            off = numpy.abs(shape[edges[:, 2]] - 0.5 * (shape[edges[:, 0]] + shape[edges[:, 1]])).max()
            if not scale > 0.0 or off > 0.05 * scale:
                fail("%s at the edge nodes is %g off its corners' mean (largest value %g)" % (name, off, scale))


def main():
    what, report_path = sys.argv[1:3]
    report = load_report(report_path)
    {"json": check_json, "matrices": check_matrices, "vtk": check_vtk, "vtk-reader": check_vtk_reader}[what](report, *sys.argv[3:])


main()
