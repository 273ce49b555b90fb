#!/usr/bin/env python3
"""Load benchmark of `tavolen serve`: CLIENTS concurrent clients, each a keep-alive connection,
post naphthalene REQUESTS times in all, from PROCESSES client processes (so that Python's lock
does not cap the load); every answer must be 200 and the same document as the first, and the
server must answer its health check after. Prints throughput and latency percentiles.
Usage: serve_load.py [CLIENTS [REQUESTS [PROCESSES [SERVE OPTIONS...]]]] (default 32 clients,
8000 requests, 8 processes); $TAVOLEN_BINARY names the program (default build/tavolen).
Loopback only; the run is bounded by REQUESTS.

serve_load.py class [ROUNDS]: the lab as a class uses it, with a browser's request headers
(Accept-Encoding: gzip, deflate, br, zstd): C60 with its pictures, one client, coded against
uncompressed (the medians of ROUNDS requests each, taken in turn; default 15); 16 clients on C60 with pictures,
coded against uncompressed (requests a second); and, in headless Chromium (Selenium), the time
from a slider step on coronene to its levels redrawn on the page."""

import json
import multiprocessing
import pathlib
import statistics
import sys
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "serve"))
from lab import Connection, Lab  # noqa: E402

BODY = json.dumps({"smiles": "c1ccc2ccccc2c1"})
HEADERS = {"Content-Type": "application/json"}
# What Chromium sends with the page's fetch of the API.
BROWSER = {"Content-Type": "application/json", "Accept": "*/*",
           "Accept-Encoding": "gzip, deflate, br, zstd", "Accept-Language": "es-ES,es;q=0.9",
           "User-Agent": "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
                         "Chrome/120.0.0.0 Safari/537.36"}
PLAIN = dict(BROWSER, **{"Accept-Encoding": "identity"})
C60 = ("C12=C3C4=C5C6=C1C7=C8C9=C1C%10=C%11C(=C29)C3=C2C3=C4C4=C5C5=C9C6=C7C6=C7C8=C1C1=C8"
       "C%10=C%10C%11=C2C2=C3C3=C4C4=C5C5=C%11C%12=C(C6=C95)C7=C1C1=C%12C5=C%11C4=C3C3=C5"
       "C(=C81)C%10=C23")
# The page's own request for a molecule's results (a slider step asks no 3D places).
C60_PAGE = json.dumps({"smiles": C60, "params": "streitwieser", "pictures": True, "report": True,
                       "csv": True, "language": "es"})
CORONENE = "c1cc2ccc3ccc4ccc5ccc6ccc1c1c2c3c4c5c61"


def post(connection, body=BODY, headers=HEADERS):
    connection.request("POST", "/api/calc", body, headers)
    response = connection.getresponse()
    return response.status, response.read()


def client_process(host, port, clients, each, expected, results, body=BODY, headers=HEADERS):
    """`clients` threads of `each` requests; sends back (latencies, wrong answers)."""
    latencies, wrong, lock = [], [], threading.Lock()

    def client():
        connection = Connection(host, port, timeout=60)
        mine, bad = [], 0
        for _ in range(each):
            start = time.perf_counter()
            status, answer = post(connection, body, headers)
            mine.append(time.perf_counter() - start)
            bad += status != 200 or answer != expected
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


def median_times(lab, body, header_sets, rounds):
    """The median time and the size of an answer for each of `header_sets`, the requests taken in
    turn, so that a change in the machine's load falls on all of them alike."""
    connection = lab.connection()
    times = [[] for _ in header_sets]
    sizes = [0] * len(header_sets)
    for _ in range(rounds):
        for i, headers in enumerate(header_sets):
            start = time.perf_counter()
            status, answer = post(connection, body, headers)
            times[i].append(time.perf_counter() - start)
            assert status == 200, answer[:200]
            sizes[i] = len(answer)
    connection.close()
    return [statistics.median(each) for each in times], sizes


def rate(lab, body, headers, clients, each):
    """Requests a second of `clients` keep-alive clients, each in a process of its own."""
    connection = lab.connection()
    status, expected = post(connection, body, headers)
    connection.close()
    assert status == 200
    context = multiprocessing.get_context("spawn")
    results = context.Queue()
    workers = [context.Process(target=client_process,
                               args=(lab.host, lab.port, 1, each, expected, results, body,
                                     headers))
               for _ in range(clients)]
    start = time.perf_counter()
    for worker in workers:
        worker.start()
    gathered = [results.get(timeout=600) for _ in workers]
    seconds = time.perf_counter() - start
    for worker in workers:
        worker.join()
    assert not sum(bad for _, bad in gathered), "wrong answers"
    return clients * each / seconds


# One slider step on the page: the time from the input event to the levels drawn again.
STEP = """
const done = arguments[arguments.length - 1];
const slider = document.getElementById('slider');
const levels = document.getElementById('levels');
const start = performance.now();
new MutationObserver((changes, observer) => {
  observer.disconnect();
  done(performance.now() - start);
}).observe(levels, {childList: true});
slider.value = String(Number(slider.value) + (Number(slider.value) < 2 ? 0.05 : -0.05));
slider.dispatchEvent(new Event('input', {bubbles: true}));
"""


def slider_steps(lab, rounds):
    """Milliseconds from a slider step on coronene to its levels redrawn, in Chromium."""
    sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "serve"))
    import tempfile
    from test_browser import levels, start_browser, wait  # noqa: E402
    driver = start_browser("es-ES", "1400,1000", tempfile.mkdtemp())
    try:
        driver.get(lab.url + "/#smiles=" + CORONENE + "&target=a:1")
        wait(driver, lambda d: len(levels(d)) > 0 and d.find_element("id", "slider").is_enabled())
        time.sleep(1)  # the first answer's 3D places and pictures settled
        driver.set_script_timeout(30)
        steps = [driver.execute_async_script(STEP) for _ in range(rounds)]
    finally:
        driver.quit()
    return steps


def classroom(rounds):
    with Lab() as lab:
        (coded, plain), (coded_size, plain_size) = median_times(lab, C60_PAGE, [BROWSER, PLAIN],
                                                                rounds)
        print(f"C60 with pictures, one client: {coded * 1000:.0f} ms coded ({coded_size:,} "
              f"bytes) against {plain * 1000:.0f} ms uncompressed ({plain_size:,} bytes): "
              f"{coded / plain:.2f} x (target at most 1.5 x)")
        each = max(4, rounds)
        coded_rate = rate(lab, C60_PAGE, BROWSER, 16, each)
        plain_rate = rate(lab, C60_PAGE, PLAIN, 16, each)
        print(f"16 clients on C60 with pictures: {coded_rate:.1f} answers/s coded against "
              f"{plain_rate:.1f}/s uncompressed: the uncompressed rate {plain_rate / coded_rate:.2f} x "
              f"the coded one (target at most 1.3 x)")
        steps = slider_steps(lab, rounds)
        print(f"coronene, a slider step to its levels redrawn on the page (Chromium, {rounds} "
              f"steps): median {statistics.median(steps):.0f} ms, max {max(steps):.0f} ms "
              f"(target at most 150 ms)")
        alive = lab.alive()
    return 0 if alive else 1


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "class":
        return classroom(int(sys.argv[2]) if len(sys.argv) > 2 else 15)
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
