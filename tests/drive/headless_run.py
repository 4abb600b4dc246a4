#!/usr/bin/env python3
"""A headless run from launch: the real tankbattle against tb_peer, driven and checked by a case folder.

A case folder holds:
  input.txt     the input script (tankbattle --input; format in the README and host/InputScript.h)
  expect.txt    what the run log (tankbattle --log) must show, one regular expression a line:
                  REGEX    some log line matches it, after the line the previous one matched
                  !REGEX   no log line matches it
                blank lines and lines starting with '#' are skipped
  overlay/      optional: files laid over the packaged root for this run (e.g. data/csv/download.csv);
                in them @LOGIN_PORT@ and @GAME_PORT@ become the peer's ports
  peer.script   optional: the peer's script (tb_peer --script)
  update/       optional: the peer is also the update host and serves this folder; the game is
                pointed at its port (TB_UPDATE_PORT)
  update.down   optional: the game is pointed at a loopback port where nothing listens
  args.txt      optional: more tankbattle options, on one line (e.g. --battle 0:11:2001)
  files.txt     optional: "exists PATH" / "absent PATH" / "contains PATH TEXT" / "lacks PATH TEXT" a
                line, PATH relative to the run's work folder (the writable directory is writable/),
                checked after the run; "lacks" holds for a missing file too
  peer-expect.txt  optional: the same rules as expect.txt over what the peer received, one
                "request ID [fields]" line per request in arrival order (tb_peer writes them to its
                standard error when it stops)

The driver starts the peer on free loopback ports, assembles the data root, runs tankbattle with
--input, --log, the asked --screenshot-at files and --frame-ms 2 (frames take wall time, so that
answers and downloads arrive within the frames a case gives them even on a loaded machine), and checks: exit status 0, the log against
expect.txt, no channel user id in the log, every screenshot a PNG of the window's size. It prints
the commands it ran, so a run can be replayed by hand, and keeps everything under --work.
"""
import argparse
import os
import re
import shutil
import socket
import struct
import subprocess
import sys

OPEN_ID = "openid-do-not-log-4711"  # the desktop host's channel user id in these runs


def fail(why):
    print("headless run FAILED: " + why)
    sys.exit(1)


def start_peer(peer, script, work, update_dir=None):
    cmd = [peer, "--listen", "127.0.0.1", "--login-port", "0", "--game-port", "0", "--seconds", "300"]
    if script:
        cmd += ["--script", script]
    if update_dir:
        cmd += ["--update-port", "0", "--update-dir", update_dir]
    print("peer: " + " ".join(cmd))
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=open(os.path.join(work, "peer.err"), "w"), text=True)
    line = p.stdout.readline()
    m = re.search(r"login (\d+), game (\d+)", line)
    if not m:
        p.kill()
        fail("the peer did not start: " + line.strip())
    update_port = None
    if update_dir:
        u = re.search(r"update host on 127.0.0.1: (\d+)", p.stdout.readline())
        if not u:
            p.kill()
            fail("the peer's update host did not start")
        update_port = int(u.group(1))
    return p, int(m.group(1)), int(m.group(2)), update_port


def unused_port():
    """A loopback port that nothing listens on (bound and let go again)."""
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def check_files(work, path):
    for number, raw in enumerate(open(path, encoding="utf-8"), 1):
        rule = raw.split(None, 2)
        if not rule or rule[0].startswith("#"):
            continue
        target = os.path.normpath(os.path.join(work, rule[1]))
        if rule[0] == "exists" and not os.path.exists(target):
            fail("%s:%d: %s is missing" % (path, number, rule[1]))
        if rule[0] == "absent" and os.path.lexists(target):
            fail("%s:%d: %s should not exist" % (path, number, rule[1]))
        if rule[0] in ("contains", "lacks"):
            text = rule[2].rstrip("\n") if len(rule) > 2 else ""
            if not text:
                fail("%s:%d: %s names no text" % (path, number, rule[0]))
            held = open(target, encoding="utf-8", errors="replace").read() if os.path.exists(target) else None
            if rule[0] == "contains" and (held is None or text not in held):
                fail("%s:%d: %s does not hold %r" % (path, number, rule[1], text))
            if rule[0] == "lacks" and held is not None and text in held:
                fail("%s:%d: %s holds %r" % (path, number, rule[1], text))


def assemble(packaged, overlay, dest, ports):
    """dest mirrors packaged (None: nothing) by symbolic links, with the overlay's files in their place."""
    os.makedirs(dest, exist_ok=True)
    names = set(os.listdir(packaged)) if packaged else set()
    over = set(os.listdir(overlay))
    for name in sorted(names - over):
        os.symlink(os.path.abspath(os.path.join(packaged, name)), os.path.join(dest, name))
    for name in sorted(over):
        src = os.path.join(overlay, name)
        below = os.path.join(packaged, name) if packaged else None
        if os.path.isdir(src):
            assemble(below if below and os.path.isdir(below) else None, src, os.path.join(dest, name), ports)
            continue
        data = open(src, "rb").read()
        for key, value in ports.items():
            data = data.replace(key.encode(), str(value).encode())
        open(os.path.join(dest, name), "wb").write(data)


def check_log(log_lines, expect_path):
    at = 0
    for number, raw in enumerate(open(expect_path, encoding="utf-8"), 1):
        rule = raw.rstrip("\n")
        if not rule.strip() or rule.startswith("#"):
            continue
        if rule.startswith("!"):
            rx = re.compile(rule[1:])
            for line in log_lines:
                if rx.search(line):
                    fail("%s:%d: the log holds %r" % (expect_path, number, line))
            continue
        rx = re.compile(rule)
        while at < len(log_lines) and not rx.search(log_lines[at]):
            at += 1
        if at == len(log_lines):
            fail("%s:%d: no log line (after the previous match) matches %r" % (expect_path, number, rule))
        at += 1


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tankbattle", required=True)
    ap.add_argument("--peer", required=True)
    ap.add_argument("--packaged", required=True)
    ap.add_argument("--case", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--frames", type=int, default=120)
    ap.add_argument("--size", default="1136x640")
    ap.add_argument("--screenshot-at", action="append", default=[], metavar="N:NAME")
    a = ap.parse_args()

    case = os.path.abspath(a.case)
    work = os.path.abspath(a.work)
    if os.path.lexists(work):
        shutil.rmtree(work)
    os.makedirs(work)
    width, height = (int(v) for v in a.size.split("x"))

    script = os.path.join(case, "peer.script")
    update_dir = os.path.join(case, "update")
    peer, login_port, game_port, update_port = start_peer(
        a.peer, script if os.path.exists(script) else None, work, update_dir if os.path.isdir(update_dir) else None)
    if os.path.exists(os.path.join(case, "update.down")):
        update_port = unused_port()
    try:
        data = a.packaged
        overlay = os.path.join(case, "overlay")
        if os.path.isdir(overlay):
            data = os.path.join(work, "data-root")
            assemble(a.packaged, overlay, data, {"@LOGIN_PORT@": login_port, "@GAME_PORT@": game_port})
        log = os.path.join(work, "run.log")
        shots = []
        cmd = [a.tankbattle, "--headless", "--frames", str(a.frames), "--frame-ms", "2", "--width", str(width), "--height", str(height),
               "--data", data, "--writable", os.path.join(work, "writable"), "--input", os.path.join(case, "input.txt"),
               "--log", log, "--screenshot", os.path.join(work, "last.png")]
        shots.append(os.path.join(work, "last.png"))
        extra = os.path.join(case, "args.txt")
        if os.path.exists(extra):
            cmd += open(extra, encoding="utf-8").read().split()
        for spec in a.screenshot_at:
            frame, name = spec.split(":", 1)
            shots.append(os.path.join(work, name))
            cmd += ["--screenshot-at", frame + ":" + shots[-1]]
        # The phone remote's socket (--tv-controller) on a free port, never the fixed one.
        env = dict(os.environ, TB_LOGIN_USER=OPEN_ID, SDL_AUDIODRIVER="dummy", TB_TV_REMOTE_PORT="0")
        prefix = "TB_LOGIN_USER=%s TB_TV_REMOTE_PORT=0" % OPEN_ID
        if update_port:
            env["TB_UPDATE_PORT"] = str(update_port)
            prefix += " TB_UPDATE_PORT=%d" % update_port
        print("run: %s %s" % (prefix, " ".join(cmd)))
        try:
            r = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=240)
        except subprocess.TimeoutExpired:
            fail("tankbattle did not finish within 240 s")
        sys.stdout.write(r.stdout)
        if r.returncode != 0:
            fail("tankbattle exited with status %d" % r.returncode)
        if not os.path.exists(log):
            fail("no log at " + log)
        lines = open(log, encoding="utf-8", errors="replace").read().splitlines()
        print("log: %s (%d lines)" % (log, len(lines)))
        check_log(lines, os.path.join(case, "expect.txt"))
        files = os.path.join(case, "files.txt")
        if os.path.exists(files):
            check_files(work, files)
        for line in lines:
            if OPEN_ID in line:
                fail("the log holds the channel user id: %r" % line)
        for shot in shots:
            size = png_size(shot) if os.path.exists(shot) else None
            if size != (width, height):
                fail("%s is not a %dx%d PNG (%s)" % (shot, width, height, size))
            print("screenshot: " + shot)
    finally:
        peer.terminate()
        try:
            peer.wait(timeout=10)
        except subprocess.TimeoutExpired:
            peer.kill()
    peer_expect = os.path.join(case, "peer-expect.txt")
    if os.path.exists(peer_expect):
        record = open(os.path.join(work, "peer.err"), encoding="utf-8", errors="replace").read().splitlines()
        check_log(record, peer_expect)
    print("headless run passed")


if __name__ == "__main__":
    main()
