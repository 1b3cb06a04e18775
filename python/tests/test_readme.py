"""The README's Python section: its Python examples run, in order, in a
directory holding the files they name (made from samples/), and what they
write is checked."""

import re
import shutil
import subprocess
import sys

import transkit
from conftest import SOURCE_DIR


def examples():
    text = (SOURCE_DIR / "README.md").read_text()
    section = re.search(r"^## Python\n(.*?)^## ", text, re.S | re.M).group(1)
    blocks, block = [], []
    for line in section.splitlines() + [""]:
        if re.match(r"^( {4}| {6})\S", line) or (block and line.startswith("    ")):
            block.append(line)
        elif block:
            blocks.append(block)
            block = []
    code = []
    for lines in blocks:
        indent = len(lines[0]) - len(lines[0].lstrip())
        body = "\n".join(line[indent:] for line in lines)
        if re.match(r"(import|from) ", body):
            code.append(body)
    return code


def test_the_python_examples_run(samples, tmp_path):
    code = examples()
    assert len(code) >= 2
    (tmp_path / "icons").mkdir()
    shutil.copy(samples / "sunset.png", tmp_path / "photo.png")
    shutil.copy(samples / "animated.gif", tmp_path / "anim.gif")
    for name in ["xpm-named-colors.xpm", "xpm-cpp2.xpm", "plain.gif"]:
        shutil.copy(samples / name, tmp_path / "icons" / name)
    for body in code:
        result = subprocess.run([sys.executable, "-c", body], cwd=tmp_path, capture_output=True,
                                text=True)
        assert result.returncode == 0, body + "\n" + result.stderr
    assert transkit.identify(tmp_path / "photo.gif").addon == "Wicket"
    flipped = list(transkit.frames(tmp_path / "flipped.gif"))
    original = list(transkit.frames(tmp_path / "anim.gif"))
    assert len(flipped) == len(original) and flipped[1].delay == 80
    assert sorted(p.name for p in (tmp_path / "out").iterdir()) == [
        "plain.png", "xpm-cpp2.png", "xpm-named-colors.png"]
    assert transkit.identify(tmp_path / "icon.gif").type == "GIF "
