"""A started `tavolen serve` on a free loopback port, for the API, fuzz and browser tests and the
load benchmark. The program comes from $TAVOLEN_BINARY (tavolen, which runs tavolen-serve)."""

import http.client
import json
import os
import pathlib
import re
import signal
import socket
import subprocess
import time

SOURCE = pathlib.Path(__file__).resolve().parents[2]


def tavolen_binary():
    return os.environ.get("TAVOLEN_BINARY", str(SOURCE / "build" / "tavolen"))


class Connection(http.client.HTTPConnection):
    """http.client writes a request's head and its body apart (a browser does not): without
    TCP_NODELAY the body waits for the server's delayed acknowledgement of the head, 40 ms."""

    def connect(self):
        super().connect()
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)


class Lab:
    """One server process; its URL is known once it has said where it listens."""

    def __init__(self, *options, env=None):
        self.process = subprocess.Popen([tavolen_binary(), "serve", "--port", "0", *options],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                        env=env)
        self.start_lines = []
        line = self.process.stdout.readline()
        self.start_lines.append(line)
        found = re.search(r"http://([^/]+):(\d+)/", line)
        if not found:
            self.process.kill()
            raise RuntimeError(f"the server said no address: {line!r} {self.process.stderr.read()}")
        self.host, self.port = found.group(1), int(found.group(2))
        self.url = f"http://{self.host}:{self.port}"

    def connection(self, timeout=60):
        # http.client takes no proxy from the environment: the test talks to this machine only.
        return Connection(self.host, self.port, timeout=timeout)

    def request(self, method, path, body=None, headers=None, connection=None):
        """(status, headers, body bytes) of one request."""
        own = connection is None
        connection = connection or self.connection()
        try:
            connection.request(method, path, body=body, headers=headers or {})
            response = connection.getresponse()
            return response.status, dict(response.getheaders()), response.read()
        finally:
            if own:
                connection.close()

    def calc(self, payload, connection=None):
        """(status, JSON answer) of POST /api/calc; `payload` a dict or the body's text."""
        body = payload if isinstance(payload, (str, bytes)) else json.dumps(payload)
        status, _, answer = self.request("POST", "/api/calc", body,
                                         {"Content-Type": "application/json"}, connection)
        return status, json.loads(answer)

    def alive(self):
        status, _, body = self.request("GET", "/api/health")
        return status == 200 and json.loads(body)["status"] == "ok"

    def stop(self, timeout=30):
        """Sends SIGTERM and returns the exit status."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            return self.process.wait(timeout=timeout)
        finally:
            self.process.stdout.close()
            self.process.stderr.close()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        if self.process.poll() is None:
            self.stop()


def wait_until(condition, seconds=10.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.05)
    return False
