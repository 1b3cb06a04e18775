"""Threads: one roster used by many threads at once gives each the bytes one
thread gets, and a failure in one thread stays that thread's."""

from concurrent.futures import ThreadPoolExecutor

import transkit


def test_threads_share_a_roster(samples):
    roster = transkit.Roster()
    jobs = [(samples / name, to, settings) for name in ["sunset.png", "animated.gif",
                                                         "xpm-cpp2.xpm"]
            for to, settings in [("gif", {"palette": "best"}), ("png", {}), ("webp", {})]] * 6
    serial = [roster.translate(src, to, **settings) for src, to, settings in jobs]
    with ThreadPoolExecutor(8) as pool:
        parallel = list(pool.map(lambda job: roster.translate(job[0], job[1], **job[2]), jobs))
    assert parallel == serial
    arrays = list(ThreadPoolExecutor(8).map(roster.read, [samples / "sunset.png"] * 16))
    assert all((a == arrays[0]).all() for a in arrays)


def test_a_failure_in_one_thread_is_that_threads_own(samples):
    def one(i):
        try:
            return transkit.translate(b"not an image" if i % 2 else samples / "plain.gif", "png")
        except transkit.TranslationError as error:
            return error.status_name
    results = list(ThreadPoolExecutor(8).map(one, range(32)))
    assert results[1::2] == ["B_NO_TRANSLATOR"] * 16
    assert all(isinstance(r, bytes) for r in results[::2])


def test_the_threads_an_add_on_may_use_change_no_byte(samples):
    photo = samples / "sunset.png"
    alone = transkit.translate(photo, "gif", palette="best")
    assert transkit.translate(photo, "gif", palette="best", threads=1) == alone
    assert transkit.translate(photo, "gif", palette="best", threads=3) == alone
    for bad in (0, -1, 2000, 1.5, True):
        try:
            transkit.translate(photo, "gif", threads=bad)
        except (ValueError, TypeError) as error:
            assert "threads" in str(error)
        else:
            raise AssertionError(f"threads={bad!r} was taken")


def test_the_interpreters_lock_is_released_while_the_add_ons_read(samples, tmp_path):
    # A call reading a FIFO waits for its writer; the writer is this thread,
    # which can only run while the call has let go of the interpreter's lock
    # (else the test hangs and ctest's timeout fails it).
    import os
    import threading
    data = (samples / "animated.gif").read_bytes()
    calls = [("translate", lambda p: transkit.translate(p, "png")),
             ("read", transkit.read),
             ("identify", lambda p: transkit.identify(p).frames),
             ("frames", lambda p: len(list(transkit.frames(p))))]
    for name, call in calls:
        fifo = tmp_path / f"{name}.fifo"
        os.mkfifo(fifo)
        got = {}
        reader = threading.Thread(target=lambda: got.setdefault("value", call(str(fifo))))
        reader.start()
        with open(fifo, "wb") as writer:
            writer.write(data)
        reader.join()
        expected = call(samples / "animated.gif")
        if name == "read":
            assert (got["value"] == expected).all()
        else:
            assert got["value"] == expected, name
