#!/bin/bash
# drawing_readback.sh WRITER OUT_DIR: writes the sample drawings with WRITER and
# reads them back with Python's XML parser (SVG) and ezdxf (DXF). Exits 77
# (skipped) when ezdxf is missing.
set -eu
writer=$1
out=$2
python=${PYTHON:-/usr/bin/python3}
rm -rf "$out"
mkdir -p "$out"
"$writer" "$out"
"$python" -c "import ezdxf" 2>/dev/null || { echo "ezdxf is not installed: skipped"; exit 77; }
"$python" "$(dirname "$0")/drawing_readback.py" "$out"
