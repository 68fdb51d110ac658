#!/usr/bin/python3
"""The operator's page in a real browser: headless chromium driven through chromedriver.

Starts `captionctl serve` on loopback over the simulated line (devices 1, 2, 3), makes a token
with `captionctl token add`, and walks the page as a user would: a wrong token, the login, a
scrolling text to a queue with a missing address (the failure names it, the live view of 1
changes), a schedule entry that shows on the timeline, and texts from the station that hold
markup (a device description, entry names) staying text. Every wait is bounded; the service and
the browser are stopped at the end whatever happens.

    page_browser_test.py --captionctl PATH [--screenshots DIR]

With --screenshots it also writes page-phone.png (360x640) and page-desktop.png (1366x768).
Exit status 0 when every check passed.
"""

import argparse
import datetime
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException, StaleElementReferenceException, TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select, WebDriverWait

SCRIPT_TAG = "<script>alert(1)</script>"
IMG_TAG = "<img src=x onerror=alert(1)>"
WAIT = 20  # seconds, the longest any one step may take

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def make_token(ctl, program_dir):
    out = subprocess.run([ctl, "--program-dir", program_dir, "token", "add", "page-test"],
                         capture_output=True, text=True, timeout=30, check=True)
    m = re.search(r"cs_[A-Za-z0-9_-]{20,}", out.stdout + out.stderr)
    if not m:
        raise RuntimeError("no token in: " + out.stdout + out.stderr)
    return m.group(0)


def start_service(ctl, program_dir, port=0):
    proc = subprocess.Popen([ctl, "--program-dir", program_dir, "--port", "sim:1,2,3", "serve",
                             "--listen", f"127.0.0.1:{port}"],
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    deadline = time.monotonic() + WAIT
    seen = b""
    fd = proc.stdout.fileno()
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.2)
        if ready:
            chunk = os.read(fd, 4096)
            if not chunk:
                break
            seen += chunk
            m = re.search(rb"http://127\.0\.0\.1:(\d+)/api/v1", seen)
            if m:
                return proc, int(m.group(1))
        elif proc.poll() is not None:
            break
    stop(proc)
    raise RuntimeError("the service did not start: " + seen.decode(errors="replace"))


def stop(proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=15)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait(timeout=5)


def browser(width, height):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--no-first-run", "--disable-extensions", "--lang=zh-CN", f"--window-size={width},{height}"):
        options.add_argument(arg)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_page_load_timeout(WAIT)
    driver.set_script_timeout(WAIT)
    return driver


def wait_for(driver, condition, what):
    try:
        return WebDriverWait(driver, WAIT, poll_frequency=0.1,
                             ignored_exceptions=[StaleElementReferenceException]).until(lambda d: condition(d))
    except TimeoutException:
        check(False, what + " (timed out)")
        return None


def no_alert(driver):
    try:
        driver.switch_to.alert
        return False
    except NoAlertPresentException:
        return True


def no_markup_came_alive(driver, what):
    check(no_alert(driver), what + ": no alert")
    scripts = driver.execute_script("return [...document.scripts].map(s => s.getAttribute('src'))")
    check(scripts == ["/page.js"], what + f": the page's own script alone ({scripts})")
    check(driver.execute_script("return document.querySelectorAll('img[src=\"x\"], img[onerror]').length") == 0,
          what + ": no element made from the texts")


def tomorrow_at(hour):
    d = datetime.date.today() + datetime.timedelta(days=1)
    return f"{d.isoformat()} {hour:02d}:00"


def write_device_list(program_dir):
    rows = [("1", "前台 " + SCRIPT_TAG), ("2", "大堂 " + IMG_TAG), ("3", "会议室")]
    text = "".join(f"{a}\r\n{d}\r\n" for a, d in rows)
    with open(os.path.join(program_dir, "data.txt"), "wb") as f:
        f.write(text.encode("gbk"))


def login(driver, base, token):
    driver.get(base + "/")
    wait_for(driver, lambda d: d.find_element(By.ID, "token").is_displayed(), "the login form shows")
    field = driver.find_element(By.ID, "token")
    field.clear()
    field.send_keys(token)
    driver.find_element(By.ID, "login-button").click()


def screen_version(driver, address):
    return driver.execute_script(
        "const f = document.querySelector(`#screens figure[data-address='${arguments[0]}']`);"
        "return f ? Number(f.dataset.version || '0') : -1;", address)


def set_inner_size(driver, width, height):
    """Sizes the window so that the page's own area is width x height."""
    driver.set_window_size(width, height)
    inner = driver.execute_script("return [innerWidth, innerHeight]")
    if inner != [width, height]:
        driver.set_window_size(2 * width - inner[0], 2 * height - inner[1])


def run_checks(driver, base, token, restart_service):
    # A wrong token: a clear error, and the page stays at the login.
    login(driver, base, "cs_not_a_valid_token_000000000000")
    error = wait_for(driver, lambda d: d.find_element(By.ID, "login-error").text.startswith("登录失败")
                     and d.find_element(By.ID, "login-error").text, "a wrong token is refused")
    check(bool(error) and "令牌无效" in error, f"the refusal says the token is not valid ({error!r})")
    check(not driver.find_element(By.ID, "app").is_displayed(), "the operator's screens stay hidden")

    # The right one.
    login(driver, base, token)
    wait_for(driver, lambda d: d.find_element(By.ID, "app").is_displayed(), "the login lets the operator in")
    wait_for(driver, lambda d: d.find_element(By.ID, "conn").text == "在线", "the event stream is online")
    check(driver.execute_script("return sessionStorage.getItem('caption.token')") == token,
          "the token is kept in sessionStorage")
    check(driver.get_cookies() == [], "no cookie is set")

    # The device list with the descriptions of data.txt, as text.
    driver.find_element(By.ID, "tab-devices").click()
    rows = wait_for(driver, lambda d: [r.text for r in d.find_elements(By.CSS_SELECTOR, "#device-table tbody tr")]
                    if len(d.find_elements(By.CSS_SELECTOR, "#device-table tbody tr")) >= 3 else None,
                    "the device list shows")
    check(rows is not None and any(SCRIPT_TAG in r for r in rows), "a description holding <script> shows as text")
    check(rows is not None and any(IMG_TAG in r for r in rows), "a description holding <img onerror> shows as text")
    no_markup_came_alive(driver, "device list")

    # A scrolling text to a queue with a missing address.
    driver.find_element(By.ID, "tab-live").click()
    wait_for(driver, lambda d: screen_version(d, 1) >= 1, "the live view of address 1 shows")
    before = screen_version(driver, 1)
    driver.find_element(By.ID, "tab-send").click()
    Select(driver.find_element(By.ID, "mode")).select_by_value("0")
    editor = driver.find_element(By.ID, "editor")
    editor.clear()
    editor.send_keys("欢迎光临")
    driver.find_element(By.CSS_SELECTOR, "input[name=target][value=queue]").click()
    for address in ("1", "2"):
        box = driver.find_element(By.CSS_SELECTOR, f"#queue-list input[value='{address}']")
        if not box.is_selected():
            box.click()
    extra = driver.find_element(By.ID, "queue-extra")
    extra.clear()
    extra.send_keys("9")
    summary = driver.find_element(By.ID, "target-summary").text
    check(summary == "发送对象：地址队列 1,2,9", f"the target is shown before sending ({summary!r})")
    driver.find_element(By.ID, "send-replace").click()
    failed = wait_for(driver, lambda d: d.find_element(By.ID, "send-failed").text, "the send's result shows")
    check(failed == "以下为没有发送成功的设备地址码：9", f"the failure names address 9 ({failed!r})")
    wait_for(driver, lambda d: screen_version(d, 1) > before, "the live view of address 1 changes after the send")

    # One of the other functions, to the same queue: the window's caption, its frame on the line.
    driver.find_element(By.CSS_SELECTOR, "#functions > summary").click()
    function = next((b for b in driver.find_elements(By.CSS_SELECTOR, "#function-list button")
                     if b.text == "⒛ 不停滚动"), None)
    check(function is not None, "the other functions carry the window's captions")
    if function is not None:
        driver.execute_script("document.getElementById('send-message').textContent = ''")
        function.click()
        done = wait_for(driver, lambda d: d.find_element(By.ID, "send-message").text, "the function's result shows")
        check(done == "操作完成", f"the function is sent ({done!r})")

    # The same page refuses a blank text with the window's message, before anything is sent.
    editor.clear()
    driver.find_element(By.ID, "send-replace").click()
    message = wait_for(driver, lambda d: d.find_element(By.ID, "send-message").text == "输入信息不能为空"
                       and d.find_element(By.ID, "send-message").text, "a blank text is refused")
    check(message == "输入信息不能为空", "the refusal is the window's own message")
    # So is an address out of range, checked by the window's rule for its address box.
    editor.send_keys("欢迎")
    driver.find_element(By.CSS_SELECTOR, "input[name=target][value=address]").click()
    address = driver.find_element(By.ID, "address")
    address.clear()
    address.send_keys("300")
    driver.find_element(By.ID, "send-replace").click()
    message = wait_for(driver, lambda d: d.find_element(By.ID, "send-message").text == "地址码不能大于255"
                       and d.find_element(By.ID, "send-message").text, "an address over 255 is refused")
    check(message == "地址码不能大于255", "with the window's message for its address box")
    driver.find_element(By.CSS_SELECTOR, "input[name=target][value=queue]").click()

    # The line monitor: the send's rows, filtered by address and by kind, and paused.
    driver.find_element(By.ID, "tab-monitor").click()
    rows_of = lambda d: d.execute_script(
        "return [...document.querySelectorAll('#mon-table tbody tr')].map(r => [r.hidden, r.cells[2].textContent, r.cells[3].textContent, r.dataset.queue, r.dataset.toAll])")
    rows = wait_for(driver, lambda d: rows_of(d) if any(r[1] == "9" for r in rows_of(d)) else None,
                    "the monitor shows the rows of the send")
    check(rows is not None and len({r[1] for r in rows}) > 1, "the rows name several addresses")
    wait_for(driver, lambda d: any(r[2].startswith("0x13") for r in rows_of(d)),
             "the other function's frame (0x13) is on the line")
    driver.find_element(By.ID, "mon-address").send_keys("9")
    everything = rows_of(driver)
    shown = [r for r in everything if not r[0]]
    concerns_9 = lambda r: r[1] == "9" or "9" in r[3].split(",") or r[4] == "yes"
    check(bool(shown) and all(concerns_9(r) for r in shown) and len(shown) < len(everything),
          f"the address filter keeps the rows that concern 9 alone ({len(shown)} of {len(everything)})")
    check(any(r[1] == "255" and "9" in r[3].split(",") for r in shown),
          "a frame to a queue holding 9 is among them")
    kind = shown[0][2] if shown else ""
    driver.find_element(By.ID, "mon-address").clear()
    Select(driver.find_element(By.ID, "mon-kind")).select_by_value(kind)
    shown = [r for r in rows_of(driver) if not r[0]]
    check(bool(shown) and all(r[2] == kind for r in shown) and len(shown) < len(rows_of(driver)),
          f"the kind filter keeps the rows of {kind} alone")
    Select(driver.find_element(By.ID, "mon-kind")).select_by_value("")
    driver.find_element(By.ID, "mon-pause").click()
    paused_rows = len(rows_of(driver))

    # A scan with its progress; the list then tells who answered.
    driver.find_element(By.ID, "tab-devices").click()
    for field_id, value in (("scan-from", "0"), ("scan-to", "4")):
        field = driver.find_element(By.ID, field_id)
        field.clear()
        field.send_keys(value)
    driver.find_element(By.ID, "scan").click()
    progress = wait_for(driver, lambda d: d.find_element(By.ID, "scan-state").text.startswith("已扫描")
                        and d.find_element(By.ID, "scan-state").text, "the scan shows its progress")
    check(bool(progress) and re.fullmatch(r"已扫描 [1-5]/5 个地址", progress) is not None, f"progress {progress!r}")
    state = wait_for(driver, lambda d: d.find_element(By.ID, "scan-state").text.startswith("扫描完成")
                     and d.find_element(By.ID, "scan-state").text, "the scan ends")
    check(state == "扫描完成：应答的地址 1, 2, 3", f"the scan names who answered ({state!r})")
    presence = wait_for(driver, lambda d: {r.find_elements(By.TAG_NAME, "td")[0].text: r.find_elements(By.TAG_NAME, "td")[2].text
                                           for r in d.find_elements(By.CSS_SELECTOR, "#device-table tbody tr")}
                        if len(d.find_elements(By.CSS_SELECTOR, "#device-table tbody tr")) >= 5 else None,
                        "the list shows the silent addresses")
    check(presence is not None and presence.get("1") == "在线" and presence.get("4") == "无应答",
          f"presence in the list ({presence})")
    driver.find_element(By.ID, "tab-monitor").click()
    check(len(rows_of(driver)) == paused_rows, "a paused monitor takes no rows")
    driver.find_element(By.ID, "mon-pause").click()

    # A schedule entry, named with markup, shows on the timeline as text.
    driver.find_element(By.ID, "tab-schedule").click()
    for name, hour in ((IMG_TAG, 8), (SCRIPT_TAG, 14)):
        driver.find_element(By.ID, "entry-new").click()
        wait_for(driver, lambda d: d.find_element(By.ID, "entry-form").is_displayed(), "the entry form opens")
        for field_id, value in (("e-name", name), ("e-text", "早上好"), ("e-start", tomorrow_at(hour)),
                                ("e-end", f"{hour + 1:02d}:30")):
            field = driver.find_element(By.ID, field_id)
            field.clear()
            field.send_keys(value)
        driver.find_element(By.ID, "entry-save").click()
        wait_for(driver, lambda d: not d.find_element(By.ID, "entry-form").is_displayed(), f"the entry {name} is saved")
    blocks = wait_for(driver, lambda d: [b.get_attribute("data-entry") for b in d.find_elements(By.CSS_SELECTOR, ".tl-block")]
                      if len(d.find_elements(By.CSS_SELECTOR, ".tl-block")) >= 2 else None, "the timeline shows the entries")
    check(blocks is not None and IMG_TAG in blocks and SCRIPT_TAG in blocks, f"both entries are on the timeline ({blocks})")
    rows = [r.text for r in driver.find_elements(By.CSS_SELECTOR, "#entry-table tbody tr")]
    check(any(r.startswith(IMG_TAG) for r in rows) and any(r.startswith(SCRIPT_TAG) for r in rows),
          "the entry names show as text in the list")
    no_markup_came_alive(driver, "schedule")

    # An edit through the form keeps what the form does not show; run now writes the run log;
    # a removed entry leaves the list and the timeline.
    added = driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "fetch('/api/v1/schedule/entries', {method: 'POST', headers: {'Authorization': 'Bearer ' + arguments[0],"
        " 'Content-Type': 'application/json'}, body: JSON.stringify({name: '午间', kind: 'scroll-replace', text: '午安',"
        " start: arguments[1], end: '13:00', retries: '2', exdate: arguments[2]})}).then(r => done(r.status));",
        token, tomorrow_at(12), (datetime.date.today() + datetime.timedelta(days=8)).isoformat())
    check(added == 201, f"an entry with fields the form does not show is added ({added})")
    driver.refresh()
    wait_for(driver, lambda d: any(r.text.startswith("午间") for r in d.find_elements(By.CSS_SELECTOR, "#entry-table tbody tr")),
             "the entry shows in the list")
    row = next(r for r in driver.find_elements(By.CSS_SELECTOR, "#entry-table tbody tr") if r.text.startswith("午间"))
    row.find_element(By.XPATH, ".//button[text()='修改']").click()
    end = driver.find_element(By.ID, "e-end")
    end.clear()
    end.send_keys("13:30")
    driver.find_element(By.ID, "entry-save").click()
    wait_for(driver, lambda d: not d.find_element(By.ID, "entry-form").is_displayed(), "the edit is saved")
    stored = driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "fetch('/api/v1/schedule/entries/' + encodeURIComponent('午间'), {headers: {'Authorization': 'Bearer ' + arguments[0]}})"
        ".then(r => r.json()).then(j => done(j.entry));", token)
    check(stored.get("end") == "13:30" and stored.get("retries") == "2" and bool(stored.get("exdate")),
          f"the edit changed the end and kept the rest ({stored})")
    width = lambda d: d.execute_script(
        "const b = [...document.querySelectorAll('.tl-block')].find(x => x.dataset.entry === '午间');"
        "return b ? parseFloat(b.style.width) : 0;")
    check(abs(width(driver) - 90 / 1440 * 100) < 0.01, f"the timeline shows the edited window ({width(driver):.3f}%)")
    row = next(r for r in driver.find_elements(By.CSS_SELECTOR, "#entry-table tbody tr") if r.text.startswith("午间"))
    row.find_element(By.XPATH, ".//button[text()='立即执行']").click()
    logged = wait_for(driver, lambda d: [li.text for li in d.find_elements(By.CSS_SELECTOR, "#run-log li") if "午间" in li.text],
                      "run now shows in the run log")
    check(bool(logged), f"the run log names the entry ({logged})")
    row = next(r for r in driver.find_elements(By.CSS_SELECTOR, "#entry-table tbody tr") if r.text.startswith(SCRIPT_TAG))
    row.find_element(By.XPATH, ".//button[text()='删除']").click()
    alert = wait_for(driver, lambda d: d.switch_to.alert, "removing asks first")
    if alert:
        check(alert.text == "删除条目“" + SCRIPT_TAG + "”？", f"the question names the entry ({alert.text!r})")
        alert.accept()
    wait_for(driver, lambda d: not any(r.text.startswith(SCRIPT_TAG) for r in d.find_elements(By.CSS_SELECTOR, "#entry-table tbody tr")),
             "the removed entry leaves the list")
    check(SCRIPT_TAG not in [b.get_attribute("data-entry") for b in driver.find_elements(By.CSS_SELECTOR, ".tl-block")],
          "and the timeline")

    # A reload keeps the login and the tab.
    driver.refresh()
    wait_for(driver, lambda d: d.find_element(By.ID, "panel-schedule").is_displayed(), "a reload keeps the tab")
    check(driver.find_element(By.ID, "app").is_displayed(), "a reload keeps the login")

    # On a phone's screen nothing is wider than the screen, on any tab.
    set_inner_size(driver, 360, 640)
    for tab in ("send", "devices", "live", "schedule", "monitor"):
        driver.find_element(By.ID, "tab-" + tab).click()
        widths = driver.execute_script("return [document.documentElement.scrollWidth, innerWidth]")
        check(widths[0] <= widths[1], f"the {tab} tab fits a phone's width ({widths})")
    set_inner_size(driver, 1366, 768)

    # The service goes away: the page says it is offline, and comes back by itself.
    restart_service(lambda: wait_for(driver, lambda d: d.find_element(By.ID, "conn").text.startswith("离线"),
                                     "the page shows the stream offline"))
    wait_for(driver, lambda d: d.find_element(By.ID, "conn").text == "在线", "the stream comes back when the service does")

    problems = [e["message"] for e in driver.get_log("browser")
                if "Content Security Policy" in e["message"] or "Refused to" in e["message"]]
    check(not problems, f"the page breaks none of its own policy ({problems[:2]})")


def screenshots(base, token, out_dir):
    for name, (w, h) in (("page-phone.png", (360, 640)), ("page-desktop.png", (1366, 768))):
        driver = browser(w, h)
        try:
            driver.get(base + "/")
            driver.execute_script("sessionStorage.setItem('caption.token', arguments[0]);"
                                  "sessionStorage.setItem('caption.tab', 'send');", token)
            driver.refresh()
            wait_for(driver, lambda d: d.find_element(By.ID, "conn").text == "在线", "the page is online")
            set_inner_size(driver, w, h)
            Select(driver.find_element(By.ID, "mode")).select_by_value("0")
            editor = driver.find_element(By.ID, "editor")
            editor.clear()
            editor.send_keys("欢迎各位来宾光临本酒店，祝您入住愉快！")
            driver.find_element(By.CSS_SELECTOR, "input[name=target][value=queue]").click()
            for address in ("1", "2"):
                box = driver.find_element(By.CSS_SELECTOR, f"#queue-list input[value='{address}']")
                if not box.is_selected():
                    box.click()
            if w > 1000:
                # The desktop picture shows a failure too: address 9 is not on the line.
                driver.find_element(By.ID, "queue-extra").send_keys("9")
            driver.find_element(By.ID, "send-replace").click()
            wait_for(driver, lambda d: d.find_element(By.ID, "send-message").text not in ("", "正在发送 …"),
                     "the screenshot's send")
            driver.execute_script("window.scrollTo(0, 0)")
            time.sleep(0.3)  # the result's repaint (the browser's, not the station's)
            driver.save_screenshot(os.path.join(out_dir, name))
            print("wrote", os.path.join(out_dir, name))
        finally:
            driver.quit()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--captionctl", required=True)
    parser.add_argument("--screenshots", metavar="DIR")
    args = parser.parse_args()

    program_dir = tempfile.mkdtemp(prefix="page-test-")
    proc = None
    driver = None
    try:
        write_device_list(program_dir)
        token = make_token(args.captionctl, program_dir)
        proc, port = start_service(args.captionctl, program_dir)
        base = f"http://127.0.0.1:{port}"
        if args.screenshots:
            # Friendly descriptions for the pictures.
            with open(os.path.join(program_dir, "data.txt"), "wb") as f:
                f.write("1\r\n前台\r\n2\r\n大堂\r\n3\r\n会议室\r\n".encode("gbk"))
            screenshots(base, token, args.screenshots)
            return 0
        driver = browser(1366, 768)

        def restart_service(while_down):
            nonlocal proc
            stop(proc)
            while_down()
            proc, again = start_service(args.captionctl, program_dir, port)
            check(again == port, "the service is back on its port")

        run_checks(driver, base, token, restart_service)
    finally:
        if driver is not None:
            driver.quit()
        if proc is not None:
            stop(proc)
        shutil.rmtree(program_dir, ignore_errors=True)
    print(f"{len(failures)} failed" if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
