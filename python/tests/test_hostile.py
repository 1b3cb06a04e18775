"""The hostile corpus (the fuzz seeds and the real files of tests/fixtures)
through the module: every file behaves as through the command line, the
same output or the same words of failure, and nothing but a
TranslationError ever comes out."""

import warnings

import pytest

import transkit
from conftest import SOURCE_DIR

CORPORA = ["apng", "bramble", "gifowndecoder", "juniper", "kmedreader", "sorrel", "wicket",
           "willow"]
FILES = sorted(
    [p for corpus in CORPORA for p in (SOURCE_DIR / "fuzz" / "corpus" / corpus).iterdir()]
    + list((SOURCE_DIR / "tests" / "fixtures").glob("*/*")))


def test_the_corpus_is_there():
    assert len(FILES) > 50


@pytest.mark.parametrize("path", FILES, ids=lambda p: f"{p.parent.name}/{p.name}")
def test_a_hostile_file_behaves_as_through_the_command_line(cli, tmp_path, path):
    out_cli = tmp_path / "cli.png"
    result = cli.run("translate", "--to", "png", path, out_cli)
    out = tmp_path / "module.png"
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", transkit.TranslationWarning)
        try:
            transkit.translate(path, "png", out)
            error = None
        except transkit.TranslationError as caught:
            error = caught
    if out_cli.exists():
        assert error is None, str(error)
        assert out.read_bytes() == out_cli.read_bytes()
    else:
        assert result.returncode == 1
        assert error is not None and not out.exists()
        assert str(error) == cli.failure_words(result)
        assert error.filename == str(path)
    # The bytes through read, identify and frames: an image or a TranslationError.
    data = path.read_bytes()
    for call in (transkit.read, transkit.identify, lambda d: list(transkit.frames(d))):
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", transkit.TranslationWarning)
            try:
                call(data)
            except transkit.TranslationError as caught:
                assert caught.filename == "<bytes>" and caught.status < 0


SANDBOX_FILES = [p for p in FILES if p.parent.name in ("gifowndecoder", "sorrel", "juniper")]


def test_the_sandboxed_roster_gives_the_same_answers(tmp_path):
    sandboxed = transkit.Roster(sandboxed=True)
    plain = transkit.Roster()
    for path in SANDBOX_FILES:
        answers = []
        for roster in (plain, sandboxed):
            with warnings.catch_warnings():
                warnings.simplefilter("ignore", transkit.TranslationWarning)
                try:
                    answers.append(roster.translate(path, "png"))
                except transkit.TranslationError as error:
                    answers.append((error.status_name, str(error)))
        assert answers[0] == answers[1], path
