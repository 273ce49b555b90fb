#!/usr/bin/env python3
"""Load benchmark of `tavolen serve`: CLIENTS concurrent clients (keep-alive connections) post
naphthalene REQUESTS times in all; every answer must be 200 and the same document as the first,
and the server must answer its health check after. Prints throughput and latency percentiles.
Usage: serve_load.py [CLIENTS] [REQUESTS] [SERVE OPTIONS...] (default 32 clients, 4000 requests);
$TAVOLEN_BINARY names the program (default build/tavolen). Loopback only."""

import json
import pathlib
import sys
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "serve"))
from lab import Lab  # noqa: E402

BODY = json.dumps({"smiles": "c1ccc2ccccc2c1"})


def main():
    clients = int(sys.argv[1]) if len(sys.argv) > 1 else 32
    total = int(sys.argv[2]) if len(sys.argv) > 2 else 4000
    with Lab(*sys.argv[3:]) as lab:
        _, expected = lab.calc(BODY)
        latencies, wrong, lock = [], [], threading.Lock()
        each = total // clients

        def client():
            connection = lab.connection()
            mine = []
            for _ in range(each):
                start = time.perf_counter()
                status, answer = lab.calc(BODY, connection)
                mine.append(time.perf_counter() - start)
                if status != 200 or answer != expected:
                    with lock:
                        wrong.append(status)
            connection.close()
            with lock:
                latencies.extend(mine)

        threads = [threading.Thread(target=client) for _ in range(clients)]
        start = time.perf_counter()
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        seconds = time.perf_counter() - start
        alive = lab.alive()
    latencies.sort()
    count = len(latencies)
    pick = lambda q: latencies[min(count - 1, int(q * count))] * 1000  # noqa: E731
    print(f"{clients} clients, {count} naphthalene requests in {seconds:.2f} s: "
          f"{count / seconds:.0f} requests/s; latency p50 {pick(0.5):.2f} ms, "
          f"p99 {pick(0.99):.2f} ms, max {latencies[-1] * 1000:.2f} ms; "
          f"{len(wrong)} wrong answers; server alive after: {alive}")
    return 0 if not wrong and alive else 1


if __name__ == "__main__":
    sys.exit(main())
