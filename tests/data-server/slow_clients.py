#!/usr/bin/env python3
"""Slow clients against the data server: IDLE connections that finish the TLS handshake and then send
nothing, TRICKLE connections that send a request head one byte at a time; meanwhile a normal request is
timed PROBES times. Prints the probe times (median, 95th percentile, max) and how many slow connections
the server had closed by the end.

    slow_clients.py PORT PATH [--idle 500] [--trickle 100] [--probes 40] [--interval 0.25] [--byte-every 1]
"""
import argparse
import asyncio
import ssl
import statistics
import time


def client_context():
    ctx = ssl.create_default_context()
    ctx.check_hostname = False
    ctx.verify_mode = ssl.CERT_NONE  # loopback bench against a throwaway certificate
    return ctx


async def idle(port, ctx, closed, stop):
    try:
        reader, writer = await asyncio.open_connection("127.0.0.1", port, ssl=ctx, server_hostname="localhost")
    except OSError:
        closed.append("connect")
        return
    try:
        read = asyncio.ensure_future(reader.read(1))
        await asyncio.wait([read, asyncio.ensure_future(stop.wait())], return_when=asyncio.FIRST_COMPLETED)
        if read.done():
            closed.append("idle")
        read.cancel()
    finally:
        writer.close()


async def trickle(port, ctx, path, every, closed, stop):
    try:
        reader, writer = await asyncio.open_connection("127.0.0.1", port, ssl=ctx, server_hostname="localhost")
    except OSError:
        closed.append("connect")
        return
    head = f"GET {path} HTTP/1.1\r\nHost: localhost\r\nX-Slow: " + "a" * 10000
    try:
        for ch in head:
            if stop.is_set():
                return
            writer.write(ch.encode())
            await writer.drain()
            try:
                await asyncio.wait_for(asyncio.shield(stop.wait()), every)
            except asyncio.TimeoutError:
                pass
        closed.append("trickle-finished")
    except (ConnectionError, OSError):
        closed.append("trickle")
    finally:
        writer.close()


async def probe(port, ctx, path):
    start = time.monotonic()
    reader, writer = await asyncio.open_connection("127.0.0.1", port, ssl=ctx, server_hostname="localhost")
    writer.write(f"GET {path} HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n".encode())
    await writer.drain()
    data = await reader.read()
    writer.close()
    ok = data.startswith(b"HTTP/1.1 200")
    return time.monotonic() - start, ok


async def main(a):
    ctx = client_context()
    stop = asyncio.Event()
    closed = []
    tasks = [asyncio.ensure_future(idle(a.port, ctx, closed, stop)) for _ in range(a.idle)]
    tasks += [asyncio.ensure_future(trickle(a.port, ctx, a.path, a.byte_every, closed, stop)) for _ in range(a.trickle)]
    await asyncio.sleep(2.0)  # let the slow connections establish
    times, failures = [], 0
    for _ in range(a.probes):
        try:
            t, ok = await asyncio.wait_for(probe(a.port, ctx, a.path), 30)
            times.append(t)
            failures += not ok
        except (asyncio.TimeoutError, OSError):
            failures += 1
        await asyncio.sleep(a.interval)
    stop.set()
    await asyncio.gather(*tasks, return_exceptions=True)
    times.sort()
    ms = lambda s: f"{s * 1000:.1f} ms"
    p95 = times[min(len(times) - 1, int(len(times) * 0.95))] if times else float("nan")
    print(f"slow clients: {a.idle} idle + {a.trickle} trickling (one byte every {a.byte_every} s); "
          f"{len(times)} probes: median {ms(statistics.median(times)) if times else '-'}, p95 {ms(p95)}, "
          f"max {ms(times[-1]) if times else '-'}; failed probes {failures}; "
          f"slow connections closed by the server {sum(1 for c in closed if c in ('idle', 'trickle'))}, "
          f"refused {closed.count('connect')}")


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    ap.add_argument("port", type=int)
    ap.add_argument("path")
    ap.add_argument("--idle", type=int, default=500)
    ap.add_argument("--trickle", type=int, default=100)
    ap.add_argument("--probes", type=int, default=40)
    ap.add_argument("--interval", type=float, default=0.25)
    ap.add_argument("--byte-every", type=float, default=1.0)
    asyncio.run(main(ap.parse_args()))
