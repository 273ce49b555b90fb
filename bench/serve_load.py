#!/usr/bin/env python3
"""Load benchmark of `tavolen serve`: CLIENTS concurrent clients, each a keep-alive connection,
post naphthalene REQUESTS times in all, from PROCESSES client processes (so that Python's lock
does not cap the load); every answer must be 200 and the same document as the first, and the
server must answer its health check after. Prints throughput and latency percentiles.
Usage: serve_load.py [CLIENTS [REQUESTS [PROCESSES [SERVE OPTIONS...]]]] (default 32 clients,
8000 requests, 8 processes); $TAVOLEN_BINARY names the program (default build/tavolen).
Loopback only; the run is bounded by REQUESTS."""

import json
import multiprocessing
import pathlib
import sys
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "serve"))
from lab import Connection, Lab  # noqa: E402

BODY = json.dumps({"smiles": "c1ccc2ccccc2c1"})
HEADERS = {"Content-Type": "application/json"}


def post(connection):
    connection.request("POST", "/api/calc", BODY, HEADERS)
    response = connection.getresponse()
    return response.status, response.read()


def client_process(host, port, clients, each, expected, results):
    """`clients` threads of `each` requests; sends back (latencies, wrong answers)."""
    latencies, wrong, lock = [], [], threading.Lock()

    def client():
        connection = Connection(host, port, timeout=60)
        mine, bad = [], 0
        for _ in range(each):
            start = time.perf_counter()
            status, body = post(connection)
            mine.append(time.perf_counter() - start)
            bad += status != 200 or body != expected
        connection.close()
        with lock:
            latencies.extend(mine)
            wrong.append(bad)

    threads = [threading.Thread(target=client) for _ in range(clients)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    results.put((latencies, sum(wrong)))


def main():
    clients = int(sys.argv[1]) if len(sys.argv) > 1 else 32
    total = int(sys.argv[2]) if len(sys.argv) > 2 else 8000
    processes = min(clients, int(sys.argv[3]) if len(sys.argv) > 3 else 8)
    # Client processes start afresh rather than as copies of this one, which holds the server's
    # pipes.
    context = multiprocessing.get_context("spawn")
    with Lab(*sys.argv[4:]) as lab:
        connection = lab.connection()
        status, expected = post(connection)
        connection.close()
        assert status == 200, expected
        results = context.Queue()
        each = total // clients
        shares = [clients // processes + (i < clients % processes) for i in range(processes)]
        workers = [context.Process(target=client_process,
                                   args=(lab.host, lab.port, share, each, expected, results))
                   for share in shares]
        start = time.perf_counter()
        for worker in workers:
            worker.start()
        gathered = [results.get(timeout=600) for _ in workers]
        seconds = time.perf_counter() - start
        for worker in workers:
            worker.join()
        alive = lab.alive()
    latencies = sorted(latency for part, _ in gathered for latency in part)
    wrong = sum(bad for _, bad in gathered)
    count = len(latencies)
    pick = lambda q: latencies[min(count - 1, int(q * count))] * 1000  # noqa: E731
    print(f"{clients} clients in {processes} processes, {count} naphthalene requests in "
          f"{seconds:.2f} s: {count / seconds:.0f} requests/s; latency p50 {pick(0.5):.2f} ms, "
          f"p99 {pick(0.99):.2f} ms, max {latencies[-1] * 1000:.2f} ms; {wrong} wrong answers; "
          f"server alive after: {alive}")
    return 0 if not wrong and alive else 1


if __name__ == "__main__":
    sys.exit(main())
