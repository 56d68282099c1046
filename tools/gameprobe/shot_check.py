"""What the checks that run gameprobe and read its shots share: fresh user
folders for a run, and the binary PPM pictures (P6) the shots are written as."""
import os
import tempfile


def probe_folders(work):
    """A fresh data folder under WORK and a private runtime folder: returns the
    home to run in, the runtime folder (the caller removes it) and the
    environment for gameprobe (no sound device, no dialogs)."""
    os.makedirs(work, exist_ok=True)
    home = tempfile.mkdtemp(dir=work)
    run = tempfile.mkdtemp()
    os.chmod(run, 0o700)
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(home, "data"), XDG_RUNTIME_DIR=run,
               SDL_AUDIODRIVER="dummy", VEXO_NO_DIALOGS="1")
    return home, run, env


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    at += 1
    return int(fields[1]), int(fields[2]), data[at:]
