# The check that the install tests feed on standard input to the interpreter
# they installed the module for: transkit is imported from under ROOT, its
# add-ons are the ones installed under ROOT, and it reads a sample (and with
# --translate also writes a PNG of one).
# Usage: PYTHON - ROOT SAMPLES_DIR [--translate] < installed_module_check.py
import sys
import transkit
root, samples = sys.argv[1], sys.argv[2]
assert transkit.__file__.startswith(root), transkit.__file__
paths = [t.path for t in transkit.Roster().translators()]
assert len(paths) == 5 and all(p.startswith(root) for p in paths), paths
assert transkit.read(samples + "/sunset.png").shape == (32, 48, 4)
if "--translate" in sys.argv[3:]:
    assert transkit.translate(samples + "/plain.gif", "png")[:4] == b"\x89PNG"
