"""How a program that a check started ended, in the words every check uses
for it (tests/sources/Game/process/process_support.sh, how_ended): "status 1",
or for a death by a signal "killed by signal 11, SIGSEGV". A check that reads
a status names it so, so that a death is never told as a number.

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
    from program_status import how_ended
"""
import signal


def how_ended(returncode):
    """The words for a status as subprocess gives it (a negative one for a
    death by a signal) or as a shell gives it (128 + the signal)."""
    number = -returncode if returncode < 0 else returncode - 128 if 128 < returncode < 192 else 0
    if number:
        try:
            name = signal.Signals(number).name
        except ValueError:
            name = "SIG?"
        return "killed by signal %d, %s" % (number, name)
    return "status %d" % returncode
