#!/usr/bin/python3
"""Benchmark: the operator's page loaded in headless chromium from `captionctl serve` on loopback.

Prints, as the median of several loads with the browser's cache off (each load transfers
everything again), the bytes the page transferred with everything it loads (HTML, style sheet,
scripts, icon, the API calls it makes at start and the live view's pictures), and its first
paint and first contentful paint from the browser's own performance entries. Targets: under
100 KB, first paint under 300 ms.

    bench/page_load.py [--captionctl build/release/src/tools/captionctl] [--loads 9]
"""

import argparse
import os
import re
import select
import signal
import shutil
import statistics
import subprocess
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

MEASURE = """
const nav = performance.getEntriesByType('navigation')[0];
const res = performance.getEntriesByType('resource');
const paint = Object.fromEntries(performance.getEntriesByType('paint').map(p => [p.name, p.startTime]));
return {
  page: nav.transferSize,
  resources: res.map(r => [r.name.replace(location.origin, ''), r.transferSize, r.initiatorType]),
  fp: paint['first-paint'], fcp: paint['first-contentful-paint'],
};
"""


def start(ctl, program_dir):
    proc = subprocess.Popen([ctl, "--program-dir", program_dir, "--port", "sim:1,2,3", "serve", "--listen",
                             "127.0.0.1:0"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    seen = b""
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        if select.select([proc.stdout], [], [], 0.2)[0]:
            chunk = os.read(proc.stdout.fileno(), 4096)
            if not chunk:
                break
            seen += chunk
            m = re.search(rb"http://127\.0\.0\.1:(\d+)/api/v1", seen)
            if m:
                return proc, int(m.group(1))
    proc.kill()
    raise RuntimeError("the service did not start")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--captionctl", default="build/release/src/tools/captionctl")
    parser.add_argument("--loads", type=int, default=9)
    args = parser.parse_args()

    program_dir = tempfile.mkdtemp(prefix="page-bench-")
    with open(os.path.join(program_dir, "data.txt"), "wb") as f:
        f.write("1\r\n前台\r\n2\r\n大堂\r\n3\r\n会议室\r\n".encode("gbk"))
    out = subprocess.run([args.captionctl, "--program-dir", program_dir, "token", "add", "bench"],
                         capture_output=True, text=True, timeout=30, check=True)
    token = re.search(r"cs_[A-Za-z0-9_-]{20,}", out.stdout + out.stderr).group(0)
    proc, port = start(args.captionctl, program_dir)
    base = f"http://127.0.0.1:{port}/"
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", "--window-size=1366,768"):
        options.add_argument(arg)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        driver.set_page_load_timeout(20)
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        driver.get(base)
        driver.execute_script("sessionStorage.setItem('caption.token', arguments[0])", token)
        rows = []
        for _ in range(args.loads):
            driver.get(base)
            # Loaded: logged in, the stream online, each listed device's picture shown.
            WebDriverWait(driver, 20, 0.05).until(lambda d: d.execute_script(
                "return document.getElementById('conn').textContent === '在线' && "
                "document.querySelectorAll('#screens figure[data-version]').length === 3"))
            rows.append(driver.execute_script(MEASURE))
    finally:
        driver.quit()
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=15)
        except subprocess.TimeoutExpired:
            proc.kill()
        shutil.rmtree(program_dir, ignore_errors=True)

    def total(r, only_files):
        return r["page"] + sum(size for name, size, kind in r["resources"]
                               if not only_files or not name.startswith("/api/"))

    files = statistics.median(total(r, True) for r in rows)
    everything = statistics.median(total(r, False) for r in rows)
    fp = statistics.median(r["fp"] for r in rows)
    fcp = statistics.median(r["fcp"] for r in rows)
    print(f"loads: {len(rows)} (cache off), chromium headless, 1366x768, loopback")
    print("per load:", ", ".join(f"{name} {size} B" for name, size, _ in rows[-1]["resources"]))
    print(f"page files (HTML, CSS, JS; the icon is not among the browser's resource entries): {files / 1024:.1f} KB transferred (median)")
    print(f"everything loaded (files + API calls + 3 screen pictures): {everything / 1024:.1f} KB transferred (median)")
    print(f"first paint: {fp:.0f} ms, first contentful paint: {fcp:.0f} ms (median)")
    print(f"machine: {os.cpu_count()} cores, load average {os.getloadavg()[0]:.2f}")


if __name__ == "__main__":
    main()
