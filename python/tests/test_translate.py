"""translate and write: the command line's bytes for the same settings, from
every kind of source; settings checked against the add-ons' vocabulary; a
destination that appears whole or not at all."""

import io
import os
import warnings

import numpy
import pytest

import transkit

# (source, type, the module's settings, the same as --set).
CASES = [
    ("sunset.png", "gif", {}, []),
    ("sunset.png", "gif", {"palette": "best", "dither": True}, ["palette=best", "dither=true"]),
    ("sunset.png", "gif", {"transparency": "chromakey", "chromakey": (255, 0, 255)},
     ["transparency=chromakey", "chromakey=255,0,255"]),
    ("sunset.png", "jpeg", {"quality": 60}, ["quality=60"]),
    ("sunset.png", "webp", {"lossless": True}, ["lossless=true"]),
    ("plain.gif", "xpm", {}, []),
    ("xpm-cpp2.xpm", "png", {}, []),
    ("animated.gif", "webp", {}, []),
    ("animated.gif", "apng", {}, []),
    ("plain.gif", "gif", {"interlace": True}, ["interlace=yes"]),
]


@pytest.mark.parametrize("name, to, settings, sets", CASES)
def test_the_bytes_are_the_command_lines(cli, samples, tmp_path, name, to, settings, sets):
    expected = tmp_path / "cli.out"
    cli.run("translate", "--to", to, *sum((["--set", s] for s in sets), []), samples / name,
            expected, check=True)
    want = expected.read_bytes()
    source = samples / name
    assert transkit.translate(source, to, **settings) == want
    assert transkit.translate(str(source), to, **settings) == want
    assert transkit.translate(source.read_bytes(), to, **settings) == want
    with open(source, "rb") as stream:
        assert transkit.translate(stream, to, **settings) == want
    out = tmp_path / "module.out"
    assert transkit.translate(source, to, out, **settings) is None
    assert out.read_bytes() == want
    buffer = io.BytesIO()
    transkit.translate(source, to, buffer, **settings)
    assert buffer.getvalue() == want


@pytest.mark.parametrize("settings, kind, words", [
    ({"threshold": 900}, ValueError, "setting threshold: 900 is out of range"),
    ({"palette": "bestest"}, ValueError, "'bestest' is not websafe, greyscale, optimized"),
    ({"nosuch": 1}, ValueError, "no loaded add-on has a setting 'nosuch'"),
    ({"dither": "maybe"}, ValueError, "dither"),
    ({"dither": 1.5}, TypeError, "setting 'dither' takes"),
    ({"chromakey": (1, 2)}, TypeError, "chromakey"),
])
def test_settings_are_checked_against_the_add_ons_vocabulary(samples, tmp_path, settings, kind,
                                                             words):
    out = tmp_path / "out.gif"
    with pytest.raises(kind, match=words):
        transkit.translate(samples / "sunset.png", "gif", out, **settings)
    assert not out.exists()


def test_the_vocabulary_is_the_add_ons_own():
    keys = {(s["addon"], s["key"]): s for s in transkit.default_roster().settings()}
    assert keys[("Wicket", "palette")]["names"][-1] == "best"
    assert keys[("Juniper", "quality")]["range"] is not None


def test_a_failure_leaves_the_destination_as_it_was(cli, samples, tmp_path):
    out = tmp_path / "kept.gif"
    out.write_bytes(b"what the user had")
    damaged = (samples / "plain.gif").read_bytes()[:20]
    with pytest.raises(transkit.TranslationError) as caught:
        transkit.translate(damaged, "png", out)
    assert out.read_bytes() == b"what the user had"
    assert os.listdir(tmp_path) == ["kept.gif"]
    assert caught.value.filename == "<bytes>"
    # The words are the command line's, of the same data.
    (tmp_path / "damaged.gif").write_bytes(damaged)
    result = cli.run("translate", "--to", "png", tmp_path / "damaged.gif", tmp_path / "new.png")
    assert result.returncode == 1
    assert str(caught.value) == cli.failure_words(result).replace(
        str(tmp_path / "damaged.gif"), "<bytes>")
    assert not (tmp_path / "new.png").exists()
    os.remove(tmp_path / "damaged.gif")
    # A destination in a directory that is not there.
    with pytest.raises(FileNotFoundError):
        transkit.translate(samples / "plain.gif", "png", tmp_path / "no" / "such.png")
    assert os.listdir(tmp_path) == ["kept.gif"]


def test_the_source_as_its_own_destination_is_refused(samples, tmp_path):
    copy = tmp_path / "a.gif"
    copy.write_bytes((samples / "plain.gif").read_bytes())
    with pytest.raises(ValueError, match="same file"):
        transkit.translate(copy, "gif", copy, interlace=True)
    assert copy.read_bytes() == (samples / "plain.gif").read_bytes()


def test_max_output_stops_the_output_and_writes_nothing(samples, tmp_path):
    out = tmp_path / "big.png"
    with pytest.raises(transkit.TranslationError) as caught:
        transkit.translate(samples / "sunset.png", "png", out, max_output=100)
    assert caught.value.status_name == "B_LIMIT_REACHED"
    assert not out.exists()
    with pytest.raises(transkit.TranslationError):
        transkit.translate(samples / "sunset.png", "png", max_output=100)


def test_an_unknown_type_and_a_bad_destination_are_refused(samples):
    with pytest.raises(ValueError, match="not a type code: 'tiffany'"):
        transkit.translate(samples / "plain.gif", "tiffany")
    with pytest.raises(TypeError, match="destination"):
        transkit.translate(samples / "plain.gif", "png", 42)


def test_an_output_of_damaged_data_is_kept_with_a_warning(cli, samples, tmp_path):
    # A JPEG cut short: libjpeg makes what it can, and transkit keeps it.
    whole = transkit.translate(samples / "sunset.png", "jpeg")
    cut = whole[: len(whole) * 2 // 3]
    (tmp_path / "cut.jpg").write_bytes(cut)
    result = cli.run("translate", "--to", "png", tmp_path / "cut.jpg", tmp_path / "cli.png")
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        out = transkit.translate(cut, "png")
    assert result.returncode == 1
    assert out == (tmp_path / "cli.png").read_bytes()
    assert any(issubclass(w.category, transkit.TranslationWarning) for w in caught)


def test_write_takes_rgba_rgb_and_grey_arrays(samples):
    rgba = transkit.read(samples / "sunset.png")
    for array, expected in [
            (rgba, rgba),
            (numpy.ascontiguousarray(rgba[:, :, :3]), None),
            (rgba[:, :, 1], None),
            (rgba[:, :, 1:2], None),
            (rgba[::2, ::3], rgba[::2, ::3]),
    ]:
        back = transkit.read(transkit.write(array, None, to="png"))
        if expected is None:
            grey = array.reshape(array.shape[0], array.shape[1], -1)
            channels = numpy.repeat(grey, 3, axis=2) if grey.shape[2] == 1 else grey
            assert (back[:, :, :3] == channels).all()
            assert (back[:, :, 3] == 255).all()
        else:
            assert (back == expected).all()
