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
import shutil
import statistics
import sys
import tempfile

from selenium.webdriver.support.ui import WebDriverWait

# The service and the browser are started as the page's browser test starts them.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "service"))
from page_browser_test import browser, make_token, start_service, stop  # noqa: E402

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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--captionctl", default="build/release/src/tools/captionctl")
    parser.add_argument("--loads", type=int, default=9)
    args = parser.parse_args()

    program_dir = tempfile.mkdtemp(prefix="page-bench-")
    with open(os.path.join(program_dir, "data.txt"), "wb") as f:
        f.write("1\r\n前台\r\n2\r\n大堂\r\n3\r\n会议室\r\n".encode("gbk"))
    token = make_token(args.captionctl, program_dir)
    proc, port = start_service(args.captionctl, program_dir)
    base = f"http://127.0.0.1:{port}/"
    driver = browser(1366, 768)
    try:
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
        stop(proc)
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
