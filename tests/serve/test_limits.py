"""What no client can do to the lab over real sockets: hold its threads with idle, slow or
kept-alive connections, pass the body limit with chunks or gzip, flood it with header lines,
read its build files, or keep it from stopping."""

import gzip
import json
import select
import signal
import socket
import threading
import time

import pytest

from lab import Lab

BENZENE = json.dumps({"smiles": "c1ccccc1"}).encode()
MEBIBYTE = 1024 * 1024


def raw_connection(lab, timeout=10):
    sock = socket.create_connection((lab.host, lab.port), timeout=timeout)
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return sock


def head(path="/api/calc", method="POST", headers=()):
    lines = [f"{method} {path} HTTP/1.1", "Host: 127.0.0.1", *headers]
    return ("\r\n".join(lines) + "\r\n\r\n").encode()


def answer_of(sock):
    """The status and body of the answer on `sock`, read until the server closes it or the
    body it declared has come."""
    data = b""
    while b"\r\n\r\n" not in data:
        piece = sock.recv(65536)
        if not piece:
            break
        data += piece
    head_part, _, body = data.partition(b"\r\n\r\n")
    if not head_part:
        return None, b""
    length = 0
    for line in head_part.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value)
    while len(body) < length:
        piece = sock.recv(65536)
        if not piece:
            break
        body += piece
    return int(head_part.split()[1]), body


def send_until_answered(sock, pieces):
    """Sends the pieces until the server answers (or they run out); the answer's status."""
    sock.setblocking(False)
    try:
        for piece in pieces:
            view = memoryview(piece)
            while view:
                try:
                    view = view[sock.send(view):]
                except BlockingIOError:
                    time.sleep(0.001)
                except (BrokenPipeError, ConnectionResetError):
                    break
            try:
                if sock.recv(1, socket.MSG_PEEK):
                    break
            except BlockingIOError:
                pass
    finally:
        sock.setblocking(True)
    return answer_of(sock)[0]


def timed_health(lab):
    start = time.monotonic()
    with raw_connection(lab, timeout=15) as sock:
        sock.sendall(head("/api/health", "GET"))
        status, _ = answer_of(sock)
    return status, time.monotonic() - start


@pytest.fixture(scope="module")
def small_lab():
    """One calculation at once and none waiting: nine handler threads in all."""
    with Lab("-j", "1", "--queue", "0") as server:
        yield server


def test_idle_slow_and_kept_alive_connections_hold_no_handler_thread(small_lab):
    idle = [raw_connection(small_lab) for _ in range(200)]
    trickling = [raw_connection(small_lab) for _ in range(30)]
    kept_alive = [raw_connection(small_lab) for _ in range(20)]
    try:
        for sock in trickling:
            sock.sendall(b"GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ")
        for sock in kept_alive:
            sock.sendall(head("/api/health", "GET"))
            assert answer_of(sock)[0] == 200
        status, seconds = timed_health(small_lab)
        assert status == 200
        assert seconds < 2
    finally:
        for sock in idle + trickling + kept_alive:
            sock.close()


def test_a_trickled_request_is_cut_off_at_its_deadline(small_lab):
    with raw_connection(small_lab, timeout=30) as sock:
        start = time.monotonic()
        for byte in head("/api/health", "GET", ["X-Slow: " + "a" * 20]):
            if select.select([sock], [], [], 0)[0]:
                break
            sock.sendall(bytes([byte]))
            time.sleep(1)
        status, body = answer_of(sock)
        assert status == 408, body
        assert time.monotonic() - start < 15


def test_a_connection_is_closed_after_its_hundredth_request(small_lab):
    connection = small_lab.connection()
    try:
        for number in range(1, 101):
            connection.request("GET", "/api/health")
            response = connection.getresponse()
            response.read()
            assert response.status == 200
            closing = response.getheader("Connection", "").lower() == "close"
            assert closing == (number == 100), number
    finally:
        connection.close()


def chunk(data):
    return f"{len(data):x}\r\n".encode() + data + b"\r\n"


def test_bodies_are_limited_as_they_come_and_as_they_unpack(small_lab):
    with raw_connection(small_lab) as sock:
        start = head(headers=["Content-Type: application/json", "Transfer-Encoding: chunked"])
        pieces = [start + chunk(b'{"smiles": "')] + [chunk(b"C" * 65536)] * 128
        assert send_until_answered(sock, pieces) == 413
    bomb = gzip.compress(b'{"smiles": "C", "x": "' + b" " * (200 * MEBIBYTE) + b'"}', 9)
    assert len(bomb) < MEBIBYTE
    with raw_connection(small_lab) as sock:
        status = send_until_answered(sock, [head(headers=[
            "Content-Type: application/json", "Content-Encoding: gzip",
            f"Content-Length: {len(bomb)}"]), bomb])
        assert status == 413
    packed = gzip.compress(BENZENE)
    with raw_connection(small_lab) as sock:
        sock.sendall(head(headers=["Content-Type: application/json", "Content-Encoding: gzip",
                                   f"Content-Length: {len(packed)}"]) + packed)
        status, body = answer_of(sock)
        assert status == 200
        assert len(json.loads(body)["atoms"]) == 6


def test_a_flood_of_header_lines_is_refused(small_lab):
    with raw_connection(small_lab) as sock:
        flood = (b"X-Flood: a\r\n" * 1000) + b"\r\n"
        status = send_until_answered(sock, [b"GET /api/health HTTP/1.1\r\n", flood])
        assert status == 431


@pytest.mark.parametrize("content_type,status", [
    ("APPLICATION/JSON", 200),
    ("application/json; charset=utf-8", 200),
    ("application/jsonfoo", 415),
    ("application/json; charset=latin1", 415),
])
def test_the_content_type_is_read_whole_in_any_case(small_lab, content_type, status):
    got, _, _ = small_lab.request("POST", "/api/calc", BENZENE, {"Content-Type": content_type})
    assert got == status


@pytest.mark.parametrize("path,status", [
    ("/CMakeLists.txt", 404),
    ("/package.json", 404),
    ("/package-lock.json", 404),
    ("/install_editor.cmake", 404),
    ("/index.html%00.js", 400),
    ("/lab.js", 200),
    ("/", 200),
])
def test_only_the_pages_files_are_served(small_lab, path, status):
    got, headers, _ = small_lab.request("GET", path)
    assert got == status
    if status == 400:
        assert "javascript" not in headers.get("Content-Type", "")


def test_sigterm_stops_at_once_with_a_trickling_client_connected():
    server = Lab("-j", "1")
    sock = raw_connection(server)
    sock.sendall(b"GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ")
    idle = raw_connection(server)
    time.sleep(0.2)
    start = time.monotonic()
    assert server.stop(timeout=10) == 0
    assert time.monotonic() - start < 5
    sock.close()
    idle.close()


def test_sigterm_answers_or_turns_away_every_request_queued():
    server = Lab("-j", "1", "--queue", "4")
    long_polyene = json.dumps({"smiles": "C=C" * 100, "pictures": True}).encode()
    statuses = []
    lock = threading.Lock()

    def client():
        try:
            with raw_connection(server, timeout=30) as sock:
                sock.sendall(head(headers=["Content-Type: application/json",
                                           f"Content-Length: {len(long_polyene)}"])
                             + long_polyene)
                status, _ = answer_of(sock)
        except OSError:
            status = None
        with lock:
            statuses.append(status)

    # Slow clients first, which held handler threads while they sent; the others queued
    # behind them.
    trickling = [raw_connection(server) for _ in range(10)]
    for sock in trickling:
        sock.sendall(b"GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ")
    clients = [threading.Thread(target=client) for _ in range(30)]
    for thread in clients:
        thread.start()
    time.sleep(0.5)
    start = time.monotonic()
    server.process.send_signal(signal.SIGTERM)
    for thread in clients:
        thread.join(timeout=30)
    assert server.stop(timeout=30) == 0
    assert time.monotonic() - start < 20  # the running calculation's time, on a loaded machine
    assert len(statuses) == 30
    assert set(statuses) <= {200, 503}, statuses
    for sock in trickling:
        sock.close()


@pytest.mark.parametrize("payload,atoms", [
    ({"smiles": "c1ccccc1" + "C" * 65530, "pictures": True}, 65536),
    ({"smiles": "c1ccccc1" + ".C" * 3000}, 3006),
    ({"smiles": "[CH3][CH2]" * 600}, 1200),
    ({"molfile": "big\n  test\n\n  0  0  0  0  0  0  0  0  0  0999 V3000\n"
                 "M  V30 BEGIN CTAB\nM  V30 COUNTS 5000 0 0 0 0\n"}, 5000),
])
def test_a_structure_past_the_lab_is_refused_before_it_is_read(small_lab, payload, atoms):
    status, document = small_lab.calc(payload)
    assert status == 422
    assert document["error"] == (f"the molecule has {atoms} atoms, more than the 1000 the lab "
                                 "reads for --max-atoms 300")
    assert small_lab.alive()


def test_pictures_of_a_molecule_past_the_drawn_atoms_are_refused_and_the_server_lives():
    with Lab("-j", "1", "--max-atoms", "1000") as server:
        status, document = server.calc({"smiles": "c1ccccc1" + "C" * 1495, "pictures": True})
        assert status == 200
        assert document["pictures"]["error"] == (
            "pictures not drawn: the molecule has 1501 atoms, more than 1000 to draw")
        assert server.alive()


def test_a_smiles_with_a_line_break_is_refused_not_cut(small_lab):
    status, document = small_lab.calc({"smiles": "c1ccccc1\nC=C"})
    assert status == 422
    assert document["error"] == "the SMILES holds a line break: one SMILES is one line"
