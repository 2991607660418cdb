#!/bin/bash
# The real window's cost under Xvfb: the time from starting the program to its first frame on
# the screen, and what the process holds resident a moment later (from /proc). Give the
# program folder of a build (its data) and one or more kestro executables, for example the one
# before a change and the one after; they take turns, each ROUNDS times (default 3), in a fresh
# X server and user folder, and the medians are printed with each program's ratio to the first.
#
#   bench/window-memory.sh build/data /tmp/before/kestro build/data/kestro
#
# Needs Xvfb and Debian's Python with PIL (which reads the X screen).
set -u

if [ $# -lt 2 ]; then
  echo "usage: $0 PROGRAM_FOLDER KESTRO [KESTRO...]" >&2
  exit 2
fi
data_dir=$(cd "$1" && pwd) || exit 2
shift
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One program folder per executable: the data linked, the executable copied beside it (it
# finds its data beside its own real path).
programs=()
n=0
for exe in "$@"; do
  n=$((n + 1))
  dir="$work/program$n"
  mkdir -p "$dir"
  for entry in "$data_dir"/*; do
    [ "$(basename "$entry")" = kestro ] || ln -s "$entry" "$dir/"
  done
  cp "$exe" "$dir/kestro" || exit 2
  programs+=("$dir")
done

ROUNDS=${ROUNDS:-3} WORK="$work" /usr/bin/python3 - "$@" -- "${programs[@]}" <<'EOF'
import os, signal, statistics, subprocess, sys, tempfile, time
from PIL import ImageGrab

args = sys.argv[1:]
split = args.index("--")
names, folders = args[:split], args[split + 1:]
rounds = int(os.environ["ROUNDS"])
work = os.environ["WORK"]


def start_x():
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = os.read(read_fd, 16).decode().strip()
    os.close(read_fd)
    return xvfb, ":" + number


def proc_status(pid):
    fields = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            fields[key] = value.split()[0] if value.split() else ""
    with open(f"/proc/{pid}/maps") as f:
        gl = sum(1 for line in f if any(s in line for s in ("_dri.so", "libLLVM", "libGLX", "libGL.so")))
    return {
        "rss_kb": int(fields["VmRSS"]),
        "anon_kb": int(fields.get("RssAnon", 0)),
        "file_kb": int(fields.get("RssFile", 0)),
        "threads": int(fields["Threads"]),
        "gl_maps": gl,
    }


def one_run(folder):
    xvfb, display = start_x()
    home = tempfile.mkdtemp(dir=work)
    program = None
    env = dict(os.environ, DISPLAY=display, XDG_DATA_HOME=home, SDL_AUDIODRIVER="dummy")
    env.pop("KESTRO_PLATFORM", None)
    try:
        time.sleep(0.3)  # the server is up once it wrote its number; let it settle
        t0 = time.perf_counter()
        program = subprocess.Popen(["./kestro"], cwd=folder, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shown = None
        while time.perf_counter() - t0 < 60 and program.poll() is None:
            # The bare server's screen is black: the first pixels of the program's frame
            # are the first shown frame.
            if ImageGrab.grab(xdisplay=display).getbbox() is not None:
                shown = time.perf_counter() - t0
                break
            time.sleep(0.005)
        if shown is None:
            raise SystemExit(f"{folder}: no frame appeared")
        time.sleep(2.0)
        status = proc_status(program.pid)
        status["startup_s"] = shown
        program.send_signal(signal.SIGTERM)
        program.wait(timeout=30)
        return status
    finally:
        if program and program.poll() is None:
            program.kill()
        xvfb.terminate()
        xvfb.wait()


results = {folder: [] for folder in folders}
for _ in range(rounds):
    for folder in folders:
        results[folder].append(one_run(folder))

keys = ("startup_s", "rss_kb", "anon_kb", "file_kb", "threads", "gl_maps")
medians = []
for name, folder in zip(names, folders):
    m = {k: statistics.median(r[k] for r in results[folder]) for k in keys}
    medians.append(m)
    print(f"{name}: first frame {m['startup_s'] * 1000:.0f} ms, resident {m['rss_kb'] / 1024:.1f} MB "
          f"(anonymous {m['anon_kb'] / 1024:.1f} MB, files {m['file_kb'] / 1024:.1f} MB), "
          f"{m['threads']:.0f} threads, {m['gl_maps']:.0f} GL driver mappings")
for name, m in zip(names[1:], medians[1:]):
    base = medians[0]
    print(f"{name} against {names[0]}: first frame x{m['startup_s'] / base['startup_s']:.2f}, "
          f"resident x{m['rss_kb'] / base['rss_kb']:.2f}, "
          f"anonymous x{m['anon_kb'] / base['anon_kb']:.2f}, threads x{m['threads'] / base['threads']:.2f}")
EOF
