"""convert: the outputs transkit convert writes, named as it names them,
with a result per file, a progress callback, and clashes refused before
anything is written."""

import os
import shutil

import pytest

import transkit


@pytest.fixture
def tree(samples, source_dir, tmp_path):
    root = tmp_path / "in"
    (root / "sub").mkdir(parents=True)
    for name in ["plain.gif", "animated.gif", "xpm-cpp2.xpm"]:
        shutil.copy(samples / name, root / name)
    shutil.copy(source_dir / "tests/fixtures/png/git-logo.png", root / "sub" / "logo.png")
    (root / "sub" / "broken.gif").write_bytes((samples / "plain.gif").read_bytes()[:60])
    return root


def files_under(root):
    return sorted(str(p.relative_to(root)) for p in root.rglob("*") if p.is_file())


def test_convert_writes_what_transkit_convert_writes(cli, tree, tmp_path):
    cli.run("convert", "--to", "webp", "--recursive", "-o", tmp_path / "cli", "--set",
            "quality=50", tree)
    calls = []
    report = transkit.convert(tree, "webp", tmp_path / "py", recursive=True, jobs=3, quality=50,
                              progress=lambda result, done, total: calls.append((done, total)))
    assert files_under(tmp_path / "py") == files_under(tmp_path / "cli")
    for name in files_under(tmp_path / "cli"):
        assert (tmp_path / "py" / name).read_bytes() == (tmp_path / "cli" / name).read_bytes()
    assert len(report) == 5 and report.converted == 4
    assert calls == [(i, 5) for i in range(1, 6)]
    [failed] = report.failed
    assert failed.input == str(tree / "sub" / "broken.gif") and failed.status < 0
    words = cli.failure_words(cli.run("translate", "--to", "webp", failed.input, tmp_path / "x"))
    assert failed.message == words
    assert not os.path.exists(failed.output)
    ok = next(r for r in report if r.input.endswith("plain.gif"))
    assert ok.ok and ok.bytes_out == os.path.getsize(ok.output)


def test_without_recursive_a_directory_gives_its_own_files(tree, tmp_path):
    report = transkit.convert([tree], "png", tmp_path / "out")
    assert sorted(os.path.basename(r.output) for r in report) == [
        "animated.png", "plain.png", "xpm-cpp2.png"]


def test_clashing_outputs_are_refused_before_anything_is_written(tree, tmp_path):
    (tree / "plain.png").write_bytes(b"")
    with pytest.raises(ValueError, match="would both become"):
        transkit.convert(tree, "xpm", tmp_path / "out")
    assert not (tmp_path / "out").exists()


def test_a_missing_input_is_a_result_and_bad_jobs_an_error(tmp_path):
    report = transkit.convert([tmp_path / "nothing.gif"], "png", tmp_path / "out")
    [result] = report
    assert not result.ok and result.status_name == "B_ENTRY_NOT_FOUND"
    with pytest.raises(ValueError, match="jobs"):
        transkit.convert([tmp_path], "png", tmp_path / "out", jobs=0)


def test_skip_existing_passes_over_outputs_not_older_as_the_command_line(cli, tree, tmp_path):
    first = transkit.convert(tree, "png", tmp_path / "out")
    assert first.converted == 3 and first.skipped == 0
    stale = tmp_path / "out" / "plain.png"
    stale.write_bytes(b"stale but newer")
    empty = tmp_path / "out" / "animated.png"
    empty.write_bytes(b"")
    again = transkit.convert(tree, "png", tmp_path / "out", skip_existing=True)
    assert stale.read_bytes() == b"stale but newer"
    assert empty.stat().st_size > 0
    assert (again.converted, again.skipped) == (1, 2)
    assert next(r for r in again if r.output == str(stale)).skipped
    # The command line passes over the same ones.
    empty.write_bytes(b"")
    result = cli.run("convert", "--to", "png", "-o", tmp_path / "out", "--skip-existing", tree)
    assert result.returncode == 0
    assert stale.read_bytes() == b"stale but newer" and empty.stat().st_size > 0


def test_fail_fast_hands_out_no_more_files_after_a_failure(samples, tmp_path):
    folder = tmp_path / "in"
    folder.mkdir()
    (folder / "a-broken.gif").write_bytes((samples / "plain.gif").read_bytes()[:60])
    for i in range(6):
        shutil.copy(samples / "plain.gif", folder / f"b{i}.gif")
    report = transkit.convert(folder, "png", tmp_path / "out", jobs=1, fail_fast=True)
    assert [r.status_name for r in report][1:] == ["B_CANCELED"] * 6
    assert not report.results[0].ok
    assert not (tmp_path / "out").exists() or not any((tmp_path / "out").iterdir())
    kept_going = transkit.convert(folder, "png", tmp_path / "out", jobs=1, sync=False)
    assert kept_going.converted == 6


def test_threads_writing_into_one_new_folder_all_find_it(samples, tmp_path):
    # Each output folder is made once; a thread that finds it named by
    # another must not write before it exists.
    root = tmp_path / "many"
    for folder in range(8):
        (root / f"f{folder}").mkdir(parents=True)
        for i in range(6):
            shutil.copy(samples / "plain.gif", root / f"f{folder}" / f"p{i}.gif")
    report = transkit.convert(root, "png", tmp_path / "out", recursive=True, jobs=16)
    assert [r.message for r in report.failed] == []
    assert report.converted == 48
