#!/usr/bin/env python3
"""Soak benchmark of `tavolen serve` under attack: CLIENTS clients for SECONDS seconds, some of
them ordinary (the page, the health check, naphthalene's calculation) and the rest sending the
worst requests known (a 65,536-atom chain and a 4,000-atom one with pictures, many fragments,
chunked and gzip bodies past the limit, a flood of header lines, a NUL in a path, nesting past
the limit, heads trickled a byte at a time, sockets opened and left idle). Prints whether every
ordinary request was answered right, the health check's latency percentiles and the server's
memory against its idle size; exits 1 when an ordinary answer was wrong, the health check's 99th
percentile is 100 ms or more, or the memory grew past twice the idle size.
Usage: serve_soak.py [SECONDS [CLIENTS [ATTACKERS [SERVE OPTIONS...]]]] (default 60 s, 64 clients
of which 16 attack); $TAVOLEN_BINARY names the program (default build/tavolen). Loopback only."""

import gzip
import json
import multiprocessing
import os
import pathlib
import socket
import sys
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "serve"))
from lab import Connection, Lab  # noqa: E402

NAPHTHALENE = json.dumps({"smiles": "c1ccc2ccccc2c1"})
JSON = {"Content-Type": "application/json"}
IDLE_SOCKETS = 200


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def server_pid(lab):
    """The process that serves: tavolen runs tavolen-serve in its place or as its child."""
    pid = lab.process.pid
    try:
        children = pathlib.Path(f"/proc/{pid}/task/{pid}/children").read_text().split()
    except OSError:
        children = []
    return int(children[0]) if children else pid


def raw(host, port, timeout=30):
    sock = socket.create_connection((host, port), timeout=timeout)
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return sock


def status_of(sock):
    """The status of the answer on `sock`, or None when the server closed it unanswered."""
    data = b""
    try:
        while b"\r\n" not in data:
            piece = sock.recv(4096)
            if not piece:
                break
            data += piece
    except OSError:
        return None
    return int(data.split()[1]) if data.startswith(b"HTTP/1.1 ") else None


def send_then_status(host, port, pieces):
    with raw(host, port) as sock:
        try:
            for piece in pieces:
                sock.sendall(piece)
        except OSError:
            pass  # refused before the whole request was sent: its answer is waiting
        return status_of(sock)


def head(path="/api/calc", method="POST", headers=()):
    lines = [f"{method} {path} HTTP/1.1", "Host: 127.0.0.1", *headers]
    return ("\r\n".join(lines) + "\r\n\r\n").encode()


def post_json(host, port, payload):
    body = json.dumps(payload).encode()
    return send_then_status(host, port, [head(headers=[
        "Content-Type: application/json", f"Content-Length: {len(body)}",
        "Connection: close"]) + body])


def attacks(bomb):
    """Each worst request: its name and a function of (host, port) giving its status."""
    chunk = b"10000\r\n" + b"C" * 0x10000 + b"\r\n"
    return [
        ("65,536-atom chain with pictures",
         lambda h, p: post_json(h, p, {"smiles": "c1ccccc1" + "C" * 65530, "pictures": True})),
        ("4,000-atom chain with pictures",
         lambda h, p: post_json(h, p, {"smiles": "c1ccccc1" + "C" * 3994, "pictures": True})),
        ("3,000 fragments with pictures",
         lambda h, p: post_json(h, p, {"smiles": "c1ccccc1" + ".C" * 3000, "pictures": True})),
        ("chunked body of 8 MiB",
         lambda h, p: send_then_status(h, p, [head(headers=[
             "Content-Type: application/json", "Transfer-Encoding: chunked"])] + [chunk] * 128)),
        ("gzip body unpacking to 64 MiB",
         lambda h, p: send_then_status(h, p, [head(headers=[
             "Content-Type: application/json", "Content-Encoding: gzip",
             f"Content-Length: {len(bomb)}"]), bomb])),
        ("10,000 header lines",
         lambda h, p: send_then_status(h, p, [b"GET /api/health HTTP/1.1\r\n",
                                              b"X-Flood: a\r\n" * 10000, b"\r\n"])),
        ("NUL in the path",
         lambda h, p: send_then_status(h, p, [head("/index.html%00.js", "GET")])),
        ("nesting past the limit",
         lambda h, p: send_then_status(h, p, [head(headers=[
             "Content-Type: application/json", "Content-Length: 200000"]),
             b"[" * 100000 + b"]" * 100000])),
        ("head trickled a byte every 2 s", trickle),
    ]


def trickle(host, port):
    with raw(host, port, timeout=60) as sock:
        try:
            for byte in b"GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + b"a" * 60:
                sock.sendall(bytes([byte]))
                time.sleep(2)
        except OSError:
            pass
        return status_of(sock)


def ordinary_client(host, port, end, expected_calc, page, out):
    """Asks for the page, the health check and the calculation in turn over one kept-alive
    connection (a new one when the server closes it); counts every answer that is not right."""
    health, wrong, done = [], [], 0
    connection = Connection(host, port, timeout=60)
    asks = [("GET", "/", None, {}, page), ("GET", "/api/health", None, {}, None),
            ("POST", "/api/calc", NAPHTHALENE, JSON, expected_calc)]
    turn = 0
    while time.monotonic() < end:
        method, path, body, headers, expected = asks[turn % len(asks)]
        turn += 1
        start = time.perf_counter()
        try:
            connection.request(method, path, body, headers)
            response = connection.getresponse()
            answer = response.read()
            status = response.status
            if response.getheader("Connection", "").lower() == "close":
                connection.close()
                connection = Connection(host, port, timeout=60)
        except OSError as error:
            status, answer = None, str(error).encode()
            connection.close()
            connection = Connection(host, port, timeout=60)
        seconds = time.perf_counter() - start
        done += 1
        if path == "/api/health":
            health.append(seconds)
            right = status == 200 and json.loads(answer)["status"] == "ok"
        else:
            right = status == 200 and answer == expected
        if not right:
            wrong.append(f"{method} {path}: {status} {answer[:80]!r}")
    connection.close()
    out.put(("ordinary", done, health, wrong))


def attacker(host, port, end, bomb, first, out):
    statuses = {}
    kinds = attacks(bomb)
    turn = first
    while time.monotonic() < end:
        name, attack = kinds[turn % len(kinds)]
        turn += 1
        try:
            status = attack(host, port)
        except OSError:
            status = None
        statuses.setdefault(name, {}).setdefault(status, 0)
        statuses[name][status] += 1
    out.put(("attack", statuses))


def client_process(host, port, end, ordinary, attackers, first, expected_calc, page, bomb,
                   results):
    local = []
    lock = threading.Lock()

    class Sink:
        def put(self, item):
            with lock:
                local.append(item)

    sink = Sink()
    threads = [threading.Thread(target=ordinary_client,
                                args=(host, port, end, expected_calc, page, sink))
               for _ in range(ordinary)]
    threads += [threading.Thread(target=attacker, args=(host, port, end, bomb, first + i, sink))
                for i in range(attackers)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    results.put(local)


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))] if ordered else 0.0


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 60
    clients = int(sys.argv[2]) if len(sys.argv) > 2 else 64
    attackers = int(sys.argv[3]) if len(sys.argv) > 3 else 16
    options = sys.argv[4:]
    bomb = gzip.compress(b'{"smiles": "C", "x": "' + b" " * (64 << 20) + b'"}', 9)
    multiprocessing.set_start_method("spawn")
    with Lab(*options) as lab:
        pid = server_pid(lab)
        status, _, page = lab.request("GET", "/")
        status, _, expected_calc = lab.request("POST", "/api/calc", NAPHTHALENE, JSON)
        assert status == 200
        lab.alive()
        time.sleep(1)
        idle = rss_kib(pid)
        idle_sockets = [raw(lab.host, lab.port) for _ in range(IDLE_SOCKETS)]
        end = time.monotonic() + seconds
        processes_count = min(8, clients)
        results = multiprocessing.Queue()
        processes = []
        ordinary_total = clients - attackers
        for index in range(processes_count):
            ordinary = ordinary_total // processes_count + (index < ordinary_total %
                                                             processes_count)
            attacking = attackers // processes_count + (index < attackers % processes_count)
            process = multiprocessing.Process(
                target=client_process,
                args=(lab.host, lab.port, end, ordinary, attacking, index * 3, expected_calc,
                      page, bomb, results))
            process.start()
            processes.append(process)
        peak = idle
        while time.monotonic() < end + 1:
            peak = max(peak, rss_kib(pid))
            time.sleep(0.25)
        items = []
        for _ in processes:
            items.extend(results.get(timeout=seconds + 120))
        for process in processes:
            process.join()
        peak = max(peak, rss_kib(pid))
        for sock in idle_sockets:
            sock.close()
        alive = lab.alive()
        stop_start = time.monotonic()
        stopped = lab.stop()
        stop_seconds = time.monotonic() - stop_start

    done = sum(item[1] for item in items if item[0] == "ordinary")
    health = [s for item in items if item[0] == "ordinary" for s in item[2]]
    wrong = [w for item in items if item[0] == "ordinary" for w in item[3]]
    statuses = {}
    for item in items:
        if item[0] == "attack":
            for name, counts in item[1].items():
                for status, count in counts.items():
                    statuses.setdefault(name, {}).setdefault(status, 0)
                    statuses[name][status] += count
    p50, p99 = percentile(health, 0.50) * 1000, percentile(health, 0.99) * 1000
    ratio = peak / idle if idle else float("inf")
    print(f"soak: {seconds:.0f} s, {clients} clients ({attackers} attacking), "
          f"{IDLE_SOCKETS} idle sockets, serve {' '.join(options) or '(defaults)'}, "
          f"{os.cpu_count()} cores")
    print(f"ordinary requests: {done - len(wrong)} of {done} answered right")
    for line in wrong[:10]:
        print(f"  wrong: {line}")
    print(f"health check: {len(health)} answers, p50 {p50:.1f} ms, p99 {p99:.1f} ms, "
          f"max {max(health, default=0) * 1000:.1f} ms")
    print(f"server memory: idle {idle / 1024:.1f} MiB, peak {peak / 1024:.1f} MiB "
          f"({ratio:.2f}x idle)")
    for name, counts in statuses.items():
        shown = ", ".join(f"{status}: {count}" for status, count in sorted(
            counts.items(), key=lambda pair: (pair[0] is None, pair[0] or 0)))
        print(f"  {name}: {shown}")
    print(f"after: health {'ok' if alive else 'NOT ANSWERED'}, SIGTERM exit {stopped} in "
          f"{stop_seconds:.2f} s")
    good = not wrong and done > 0 and p99 < 100 and ratio <= 2 and alive and stopped == 0
    print("soak: " + ("passed" if good else "FAILED"))
    return 0 if good else 1


if __name__ == "__main__":
    sys.exit(main())
