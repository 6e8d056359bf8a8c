"""Runs the real program on a script and a machine description, offscreen, in a folder of its own
(docs/scripting.md), as ctest's scripted runs do."""
import glob
import json
import os
import shutil
import subprocess

PROGRAM = os.environ.get("TARNLOK_PROGRAM", "")
TIMEOUT = 600  # seconds a run may take before it counts as hung


class Result:
    def __init__(self, status, output, error, hung=False):
        self.status, self.output, self.error, self.hung = status, output, error, hung

    def messages(self):
        return [line[len("message: "):] for line in self.output.splitlines() if line.startswith("message: ")]


def run_machine(work, name, machine, script):
    """One run in <work>/<name>: the machine (None: the default machine) and the script."""
    folder = os.path.join(work, name)
    shutil.rmtree(folder, ignore_errors=True)
    for sub in ("data", "runtime"):
        os.makedirs(os.path.join(folder, sub))
    os.chmod(os.path.join(folder, "runtime"), 0o700)
    with open(os.path.join(folder, "script.txt"), "w") as out:
        out.write(script)
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(folder, "data"), XDG_RUNTIME_DIR=os.path.join(folder, "runtime"),
               QT_QPA_PLATFORM="offscreen", TARNLOK_SCRIPT=os.path.join(folder, "script.txt"))
    env.pop("TARNLOK_MACHINE", None)
    if machine is not None:
        with open(os.path.join(folder, "machine.json"), "w") as out:
            json.dump(machine, out, indent=1)
        env["TARNLOK_MACHINE"] = os.path.join(folder, "machine.json")
    try:
        done = subprocess.run([PROGRAM], cwd=folder, env=env, capture_output=True, text=True, errors="replace",
                              timeout=TIMEOUT)
    except subprocess.TimeoutExpired as expired:
        return Result(None, expired.stdout or "", expired.stderr or "", hung=True)
    for name, text in (("stdout.txt", done.stdout), ("stderr.txt", done.stderr)):
        with open(os.path.join(folder, name), "w") as out:
            out.write(text)
    return Result(done.returncode, done.stdout, done.stderr)


def default_cards(folder):
    """The folder of the cards the default machine made in a run's data folder."""
    found = glob.glob(os.path.join(folder, "data", "**", "cards", "cf.img"), recursive=True)
    if not found:
        raise RuntimeError(f"the default machine made no cards under {folder}")
    return os.path.dirname(found[0])


def windows_path(path):
    """The host path as the program's Z: drive names it."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")
