#!/usr/bin/env python3
"""The real program in a real X window, played with real key presses.

Starts Xvfb on a free display, runs the game with a fresh data folder and no
sound, walks it through the title, the prologue, a few seconds of play, the
pause panel, the controls and settings screens and fullscreen and back, then
closes the window the way a window manager would (WM_DELETE_WINDOW). Checks
that the game kept running, left with status 0, remembered the prologue, and
that screenshots of the title, the play and the pause panel show the right
colours at a few fixed points.

usage: real_window.py VEXTARIS_EXE [SHOTS_DIR]
Exits 77 (skipped) when Xvfb, xdotool or xwd is missing.
"""
import ctypes
import json
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

SKIP = 77
TITLE = "Vextaris KORVANE"
W, H = 960, 680
SCREEN = "1280x800x24"
SCREEN_SIZE = (1280, 800)

BACKDROP = 0x040807
JADE = 0x009A44  # the first sector's accent: the HUD frame
CARD = 0x091810  # a panel card's fill

_libc = ctypes.CDLL(None, use_errno=True)


def _die_with_parent():
    # Xvfb and the game go when this script goes, even when it is killed.
    _libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


class Failure(Exception):
    pass


def log(msg):
    print(f"[{time.monotonic() - T0:5.1f}s] {msg}", flush=True)


# --- the X server -----------------------------------------------------------


def start_xvfb():
    """Xvfb on the first free display of :100-:149, as (process, display)."""
    for n in range(100, 150):
        if os.path.exists(f"/tmp/.X{n}-lock") or os.path.exists(f"/tmp/.X11-unix/X{n}"):
            continue
        proc = subprocess.Popen(
            ["Xvfb", f":{n}", "-screen", "0", SCREEN, "-nolisten", "tcp", "-noreset"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and proc.poll() is None:
            if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                try:
                    with socket.socket(socket.AF_UNIX) as s:
                        s.connect(f"/tmp/.X11-unix/X{n}")
                    return proc, f":{n}"
                except OSError:
                    pass
            time.sleep(0.05)
        # Lost the display to someone else (or it never came up): try the next.
        stop(proc)
    raise Failure("no free display in :100-:149 for Xvfb")


def stop(proc):
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(3)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


class XConnection:
    """Just enough of the X protocol to hand a window a close request."""

    def __init__(self, display):
        self.sock = socket.socket(socket.AF_UNIX)
        self.sock.connect(f"/tmp/.X11-unix/X{display.lstrip(':')}")
        # Little-endian, protocol 11.0, no authorisation (Xvfb runs without).
        self.sock.sendall(struct.pack("<BxHHHHxx", 0x6C, 11, 0, 0, 0))
        head = self._read(8)
        if head[0] != 1:
            raise Failure("the X server refused the connection")
        self._read(struct.unpack_from("<H", head, 6)[0] * 4)

    def _read(self, n):
        b = b""
        while len(b) < n:
            chunk = self.sock.recv(n - len(b))
            if not chunk:
                raise Failure("the X server hung up")
            b += chunk
        return b

    def _reply(self):
        r = self._read(32)
        if r[0] == 0:
            raise Failure(f"X error {r[1]}")
        return r + self._read(struct.unpack_from("<I", r, 4)[0] * 4)

    def atom(self, name):
        n = name.encode()
        pad = (4 - len(n) % 4) % 4
        self.sock.sendall(struct.pack("<BBHHxx", 16, 0, 2 + (len(n) + pad) // 4, len(n)) + n + b"\0" * pad)
        return struct.unpack_from("<I", self._reply(), 8)[0]

    def close_window(self, window):
        protocols, delete = self.atom("WM_PROTOCOLS"), self.atom("WM_DELETE_WINDOW")
        event = struct.pack("<BBHII5I", 33, 32, 0, window, protocols, delete, 0, 0, 0, 0)
        self.sock.sendall(struct.pack("<BBHII", 25, 0, 11, window, 0) + event)
        # A round trip: the request has been handled once this answers.
        self.sock.sendall(struct.pack("<BxH", 43, 1))
        self._reply()

    def close(self):
        self.sock.close()


# --- screenshots --------------------------------------------------------------


def parse_xwd(data):
    """An XWD image as (width, height, pixel(x, y) -> 0xRRGGBB)."""
    if len(data) < 100:
        raise Failure("xwd gave no picture")
    h = struct.unpack(">25I", data[:100])
    header_size, fmt, depth, width, height = h[0], h[2], h[3], h[4], h[5]
    byte_order, bpp, bpl = h[7], h[11], h[12]
    masks = h[14:17]
    ncolors = h[19]
    if fmt != 2 or bpp not in (24, 32):
        raise Failure(f"unexpected XWD image: format {fmt}, depth {depth}, {bpp} bits per pixel")
    start = header_size + 12 * ncolors
    step = bpp // 8
    order = "little" if byte_order == 0 else "big"

    def shift(m):
        return (m & -m).bit_length() - 1

    shifts = [shift(m) for m in masks]

    def pixel(x, y):
        i = start + y * bpl + x * step
        v = int.from_bytes(data[i:i + step], order)
        r, g, b = ((v & m) >> s for m, s in zip(masks, shifts))
        return r << 16 | g << 8 | b

    return width, height, pixel


# --- the game -----------------------------------------------------------------


class Game:
    def __init__(self, exe, display, data_dir, log_path):
        env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
                   VEXTARIS_DATA_DIR=data_dir)
        env.pop("VEXTARIS_RENDER", None)
        self.env = env
        self.log = open(log_path, "wb")
        self.proc = subprocess.Popen([exe], env=env, stdout=self.log, stderr=subprocess.STDOUT,
                                     preexec_fn=_die_with_parent)
        self.window = None

    def xdotool(self, *args, check=True):
        r = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=10)
        if check and r.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)}: {r.stderr.strip()}")
        return r.stdout

    def alive(self, when):
        if self.proc.poll() is not None:
            raise Failure(f"the game stopped {when} with status {self.proc.returncode}")

    def wait_window(self, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.alive("before its window appeared")
            ids = self.xdotool("search", "--onlyvisible", "--name", "Vextaris", check=False).split()
            if ids:
                self.window = ids[0]
                return
            time.sleep(0.2)
        raise Failure(f"no window named Vextaris within {timeout} s")

    def geometry(self):
        out = self.xdotool("getwindowgeometry", "--shell", self.window)
        g = dict(line.split("=", 1) for line in out.split())
        return int(g["WIDTH"]), int(g["HEIGHT"])

    def key(self, *keys, pause=0.5):
        for k in keys:
            self.xdotool("key", "--window", self.window, "--delay", "80", k)
            time.sleep(pause)
        self.alive(f"after the key {keys[-1]}")

    def hold(self, keys, seconds):
        self.xdotool("keydown", "--window", self.window, *keys)
        time.sleep(seconds)
        self.xdotool("keyup", "--window", self.window, *keys)
        self.alive(f"while {'+'.join(keys)} was held")

    def shot(self):
        r = subprocess.run(["xwd", "-silent", "-id", self.window], env=self.env, capture_output=True, timeout=10)
        if r.returncode != 0:
            raise Failure(f"xwd: {r.stderr.decode(errors='replace').strip()}")
        return r.stdout


def expect_pixels(game, what, points, shots_dir, tries=6):
    """Screenshots until every point shows its colour; the last one is kept."""
    for attempt in range(tries):
        data = game.shot()
        width, height, pixel = parse_xwd(data)
        wrong = []
        for (x, y), want, name in points:
            got = pixel(x, y) if x < width and y < height else None
            if got != want:
                wrong.append(f"{name} at ({x},{y}): want #{want:06x}, got "
                             + ("outside the picture" if got is None else f"#{got:06x}"))
        if not wrong or attempt == tries - 1:
            if shots_dir:
                with open(os.path.join(shots_dir, f"{what}.xwd"), "wb") as f:
                    f.write(data)
            if not wrong:
                log(f"{what}: picture checked")
                return
        time.sleep(0.7)
    raise Failure(f"{what} ({width}x{height}): " + "; ".join(wrong))


def play(exe, shots_dir):
    xvfb, display = start_xvfb()
    data_dir = tempfile.mkdtemp(prefix="vextaris-e2e-")
    game = None
    try:
        log(f"Xvfb on {display}")
        # The pointer away from the window, where it hovers over nothing.
        subprocess.run(["xdotool", "mousemove", "0", "0"], env=dict(os.environ, DISPLAY=display), check=True)
        game = Game(exe, display, data_dir, os.path.join(data_dir, "game.log"))
        game.wait_window()
        size = game.geometry()
        log(f"window {game.window}, {size[0]}x{size[1]}")
        if size != (W, H):
            raise Failure(f"the window is {size[0]}x{size[1]}, not {W}x{H}")
        time.sleep(2)
        game.alive("on the title")
        expect_pixels(game, "title", TITLE_POINTS, shots_dir)

        # Enter on the title opens the prologue; Escape skips it once it has been up a moment.
        game.key("Return", pause=1.5)
        game.key("Escape", pause=1.5)
        player = os.path.join(data_dir, "player.json")
        with open(player) as f:
            if json.load(f).get("intro_seen") is not True:
                raise Failure(f"player.json does not mark the prologue as seen: {open(player).read()}")

        # Fire and weave for a few seconds.
        game.hold(["space", "Left"], 1.5)
        game.hold(["space", "Right"], 1.5)
        game.hold(["space"], 1.0)
        expect_pixels(game, "play", PLAY_POINTS, shots_dir)

        game.key("p", pause=1.0)
        expect_pixels(game, "pause", PAUSE_POINTS, shots_dir)
        game.key("p", pause=1.0)
        game.hold(["space", "Left"], 1.0)

        # From play to the title: pause, then Escape.
        game.key("p", pause=1.0)
        game.key("Escape", pause=1.0)
        expect_pixels(game, "title again", TITLE_POINTS, shots_dir)
        # The controls, then the settings: the second and the third button.
        game.key("Down", "Return", pause=1.0)
        expect_pixels(game, "controls", CONTROLS_POINTS, shots_dir)
        game.key("Escape", pause=1.0)
        game.key("Down", "Down", "Return", pause=1.0)
        expect_pixels(game, "settings", SETTINGS_POINTS, shots_dir)
        game.key("Escape", pause=1.0)

        # Fullscreen and back. No window manager runs here to do it, so the
        # window covers the screen itself, the picture laid out for it: at 1:1
        # in the middle, the buttons at the bottom in view.
        game.key("F11", pause=1.5)
        size = game.geometry()
        if size != SCREEN_SIZE:
            raise Failure(f"fullscreen, the window is {size[0]}x{size[1]}, not the screen's "
                          f"{SCREEN_SIZE[0]}x{SCREEN_SIZE[1]}")
        dx, dy = (SCREEN_SIZE[0] - W) // 2, (SCREEN_SIZE[1] - H) // 2
        expect_pixels(game, "title fullscreen",
                      [((x + dx, y + dy), c, name) for (x, y), c, name in TITLE_POINTS], shots_dir)
        game.key("F11", pause=1.5)
        size = game.geometry()
        if size != (W, H):
            raise Failure(f"back from fullscreen, the window is {size[0]}x{size[1]}, not {W}x{H}")
        expect_pixels(game, "title after fullscreen", TITLE_POINTS, shots_dir)

        x = XConnection(display)
        try:
            x.close_window(int(game.window))
        finally:
            x.close()
        try:
            status = game.proc.wait(15)
        except subprocess.TimeoutExpired:
            raise Failure("the game did not leave within 15 s of the close request")
        if status != 0:
            raise Failure(f"the game left with status {status}")
        log("closed with status 0")
    except Failure:
        if game:
            game.log.flush()
            sys.stdout.write(open(os.path.join(data_dir, "game.log"), errors="replace").read())
        raise
    finally:
        if game:
            stop(game.proc)
            game.log.close()
        stop(xvfb)
        shutil.rmtree(data_dir, ignore_errors=True)


# Window pixels (the window is the logical picture at 1:1).
# The title's veil leaves rows 4k and 4k+1 all backdrop; its second button's frame is jade.
TITLE_POINTS = [((4, 676), BACKDROP, "backdrop"), ((956, 340), BACKDROP, "backdrop"),
                ((306, 345), JADE, "second button's frame")]
PLAY_POINTS = [((480, 13), JADE, "HUD frame top"), ((47, 42), JADE, "HUD frame left")]
PAUSE_POINTS = [((480, 13), JADE, "HUD frame top"), ((241, 300), JADE, "pause card border"),
                ((245, 300), CARD, "pause card")]
# Neither screen has the title's buttons: the controls show the backdrop of
# their card where they were, the settings a button of their card (EFECTOS
# REDUCIDOS). Both lie over the sky under the veil, which keeps row 676 all
# backdrop, as on the title.
CONTROLS_POINTS = [((306, 345), BACKDROP, "backdrop"), ((4, 676), BACKDROP, "backdrop")]
SETTINGS_POINTS = [((306, 400), CARD, "settings button"), ((4, 676), BACKDROP, "backdrop")]


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    missing = [t for t in ("Xvfb", "xdotool", "xwd") if shutil.which(t) is None]
    if missing:
        print(f"SKIP: {', '.join(missing)} not installed (scripts/setup.sh installs them)")
        return SKIP
    shots_dir = sys.argv[2] if len(sys.argv) > 2 else None
    if shots_dir:
        os.makedirs(shots_dir, exist_ok=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        play(sys.argv[1], shots_dir)
    except Failure as e:
        print(f"FAIL: {e}")
        return 1
    log("passed")
    return 0


T0 = time.monotonic()
if __name__ == "__main__":
    sys.exit(main())
