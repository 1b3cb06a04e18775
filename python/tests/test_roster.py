"""The roster: its add-ons, identify's answers against transkit identify
--json, and the errors of a load or an identification."""

import io
import json
import subprocess

import pytest

import transkit
from conftest import TRANSKIT


def cli_binary():
    return TRANSKIT


def test_translators_are_the_command_lines_add_ons(cli):
    listed = cli.run("list", check=True).stdout.decode()
    translators = transkit.Roster().translators()
    stems = [t.addon for t in translators]
    assert sorted(stems) == ["Bramble", "Juniper", "Sorrel", "Wicket", "Willow"]
    for translator in translators:
        assert translator.name in listed
        assert translator.version > 0
        assert translator.path.endswith(translator.addon + ".so")
        assert any(f.type == "bits" for f in translator.outputs)
    wicket = next(t for t in translators if t.addon == "Wicket")
    assert any(f.type == "GIF " and f.mime == "image/gif" for f in wicket.inputs)


def test_a_roster_of_named_add_ons_holds_those_alone(samples):
    roster = transkit.Roster(["Wicket"])
    assert [t.addon for t in roster.translators()] == ["Wicket"]
    assert roster.identify(samples / "plain.gif").addon == "Wicket"
    with pytest.raises(transkit.TranslationError) as caught:
        roster.identify(samples / "sunset.png")
    assert caught.value.status_name == "B_NO_TRANSLATOR"


def test_an_add_on_that_cannot_be_loaded_is_an_error():
    with pytest.raises(transkit.TranslationError) as caught:
        transkit.Roster(["NoSuchAddOn"])
    assert "NoSuchAddOn" in str(caught.value)


@pytest.mark.parametrize("name", ["animated.gif", "interlaced.gif", "sunset.png", "sunset.bits",
                                  "xpm-cpp2.xpm", "xpm-transparency.xpm"])
def test_identify_tells_what_identify_json_prints(cli, samples, name):
    line = json.loads(cli.run("identify", "--json", samples / name, check=True).stdout)
    info = transkit.identify(samples / name)
    assert (info.addon, info.type, info.group, info.mime, info.name) == (
        line["addon"], line["type"], line["group"], line["mime"], line["name"])
    known = {"file", "status", "addon", "type", "group", "quality", "capability", "name", "mime"}
    assert info.details == {k: v for k, v in line.items() if k not in known}
    assert info.width == line["width"] and info.frames == line["frames"]
    assert info.loop == line.get("loop")
    # The same from the bytes and from a file object.
    data = (samples / name).read_bytes()
    assert transkit.identify(data) == info
    assert transkit.identify(io.BytesIO(data)) == info


def test_identify_failures_carry_the_status_and_the_command_lines_words(cli, tmp_path, source_dir):
    missing = tmp_path / "missing.gif"
    with pytest.raises(FileNotFoundError) as caught:
        transkit.identify(missing)
    error = caught.value
    assert isinstance(error, transkit.TranslationError) and isinstance(error, OSError)
    assert (error.status_name, error.filename) == ("B_ENTRY_NOT_FOUND", str(missing))
    assert error.errno == 2
    assert str(error) == cli.failure_words(cli.run("identify", missing))

    text = source_dir / "README.md"
    with pytest.raises(transkit.TranslationError) as caught:
        transkit.identify(text)
    assert caught.value.status_name == "B_NO_TRANSLATOR"
    assert caught.value.errno is None
    assert str(caught.value) == cli.run("identify", text).stdout.decode().strip()

    with pytest.raises(IsADirectoryError):
        transkit.identify(tmp_path)


@pytest.mark.parametrize("src, kind", [(42, TypeError), (b"", transkit.TranslationError),
                                       (io.StringIO("text"), TypeError), ("", ValueError)])
def test_sources_that_are_no_image_are_refused_by_kind(src, kind):
    with pytest.raises(kind):
        transkit.identify(src)


def test_limits_are_keywords_and_module_settings(samples, monkeypatch):
    with pytest.raises(transkit.TranslationError) as caught:
        transkit.read(samples / "sunset.png", max_pixels=100)
    assert caught.value.status_name == "B_LIMIT_REACHED"
    assert "pixels" in str(caught.value)
    monkeypatch.setitem(transkit.limits, "max_pixels", 100)
    with pytest.raises(transkit.TranslationError):
        transkit.read(samples / "sunset.png")
    assert transkit.read(samples / "sunset.png", max_pixels=0).shape == (32, 48, 4)
    with pytest.raises(ValueError, match="max_pixels"):
        transkit.read(samples / "sunset.png", max_pixels=-1)


def test_a_file_object_is_read_at_most_max_input_bytes(cli, samples):
    data = (samples / "sunset.png").read_bytes()

    class Endless(io.RawIOBase):
        """A stream that never ends, as /dev/zero behind a pipe."""
        name = "endless"

        def readable(self):
            return True

        def readinto(self, buffer):
            buffer[:] = b"\0" * len(buffer)
            return len(buffer)

    with pytest.raises(transkit.TranslationError) as caught:
        transkit.identify(Endless(), max_input=1000)
    assert caught.value.status_name == "B_LIMIT_REACHED"
    # The command line's words for a stream past the limit, of a keyword.
    assert len(data) > 1000
    result = subprocess.run([str(cli_binary()), "translate", "--max-input", "1000", "--to",
                             "gif", "-", "-"], input=data, capture_output=True)
    assert str(caught.value) == cli.failure_words(result).replace(
        "standard input", "endless").replace("--max-input", "max_input")
    assert transkit.identify(io.BytesIO(data), max_input=len(data)).width == 48
    with pytest.raises(transkit.TranslationError):
        transkit.read(io.BytesIO(data), max_input=len(data) - 1)
