#!/usr/bin/env python3
"""The microphone of the first-sample benchmark, and the hand on the shortcut.

  first_sample_player.py FIFO ULO_VOICE

Writes 16 kHz mono s16le into FIFO (a PulseAudio pipe source) in real time,
5 ms at a time: silence, except for a 1 kHz tone of exactly TONE_MS that
starts in the very chunk written just before a press. Because the tone's end
lies a known time after the press, where it ends in a recording tells which
instant the recording's first sample was heard at, whatever the gain or
resampling on the way. One command per line on standard input:

  tone-key      the tone, and the right Alt pressed and released through XTest
  tone-chord    the tone, and Ctrl+Alt+F pressed and released through XTest
                (a key the desktop's shortcut service holds)
  tone-toggle   the tone, and `ULO_VOICE toggle` started
  tone          the tone alone (the method's own check)
  key, chord    the right Alt, or Ctrl+Alt+F, alone (to stop a dictation)
  toggle        `ULO_VOICE toggle` alone

Each command is answered on standard output with "done" once its action has
been sent. A pipe source delivers nothing while nobody writes, so silence is
written all along: the source's clock is this program's clock.
"""
import math
import os
import queue
import struct
import subprocess
import sys
import threading
import time

RATE = 16_000
CHUNK = 80  # 5 ms
TONE_MS = 1_000
TONE_HZ = 1_000.0
TONE_LEVEL = 0.5 * 32_767
HOLD_MS = 80

# The XTest bindings of the tests' key helper, pressing in this process so
# that no program start lies between the tone and the press.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e", "helpers"))
from xtest_key import x11, xtst  # noqa: E402


class Keyboard:
    """Keys through XTest, on a display opened once, tapped as a finger does:
    pressed in order, then released in reverse order HOLD_MS later (a
    shortcut service may miss a release that comes with the press)."""

    def __init__(self):
        self.display = x11.XOpenDisplay(None) if os.environ.get("DISPLAY") else None
        self.held = []
        self.release_at = 0

    def press(self, keysyms, release_at):
        """Presses the keys (letting go of any still held); `release` lets them go."""
        self.release()
        keycodes = [x11.XKeysymToKeycode(self.display, x11.XStringToKeysym(name)) if self.display else 0
                    for name in keysyms]
        if not all(keycodes):
            sys.exit(f"no X display with the keys {keysyms}")
        for keycode in keycodes:
            xtst.XTestFakeKeyEvent(self.display, keycode, 1, 0)
        x11.XFlush(self.display)
        self.held, self.release_at = keycodes, release_at

    def release(self, now=None):
        """Releases the held keys once the clock `now` passes their time (None: at once)."""
        if not self.held or (now is not None and now < self.release_at):
            return
        for keycode in reversed(self.held):
            xtst.XTestFakeKeyEvent(self.display, keycode, 0, 0)
        x11.XFlush(self.display)
        self.held = []


def read_commands(commands):
    for line in sys.stdin:
        commands.put(line.strip())
    commands.put("quit")


def tone_chunk(start):
    """CHUNK samples of the tone from sample `start` of it, silence past its end."""
    length = RATE * TONE_MS // 1_000
    values = []
    for index in range(start, start + CHUNK):
        value = TONE_LEVEL * math.sin(2 * math.pi * TONE_HZ * index / RATE) if index < length else 0.0
        values.append(int(value))
    return struct.pack(f"<{CHUNK}h", *values)


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    fifo, binary = argv[1], argv[2]
    keyboard = Keyboard()
    commands = queue.Queue()
    threading.Thread(target=read_commands, args=(commands,), daemon=True).start()
    silence = bytes(CHUNK * 2)
    tone_at = None  # the tone's sample to write next, while it plays
    out = open(fifo, "wb", buffering=0)
    started = time.monotonic()
    written = 0
    while True:
        try:
            command = commands.get_nowait()
        except queue.Empty:
            command = None
        if command == "quit":
            return
        if command and command.startswith("tone"):
            tone_at = 0
        try:
            out.write(tone_chunk(tone_at) if tone_at is not None else silence)
        except BrokenPipeError:
            return  # the sound server is gone: the benchmark has ended
        written += CHUNK
        if tone_at is not None:
            tone_at += CHUNK
            if tone_at >= RATE * TONE_MS // 1_000:
                tone_at = None
        keyboard.release(now=written)
        if command in ("tone-key", "key"):
            keyboard.press([b"Alt_R"], release_at=written + RATE * HOLD_MS // 1_000)
        elif command in ("tone-chord", "chord"):
            keyboard.press([b"Control_L", b"Alt_L", b"f"], release_at=written + RATE * HOLD_MS // 1_000)
        elif command in ("tone-toggle", "toggle"):
            # Not waited for: the pipe must not run dry meanwhile.
            subprocess.Popen([binary, "toggle"], stdout=subprocess.DEVNULL)
        if command:
            print("done", flush=True)
        # Never ahead of the clock: what is in the pipe is what is heard now.
        delay = started + written / RATE - time.monotonic()
        if delay > 0:
            time.sleep(delay)


if __name__ == "__main__":
    main(sys.argv)
