"""Headless Chromium driven by Debian's python3-selenium, for the web preview's tests and
its benchmark.

Chromium is found on PATH (or TOLIX_CHROMIUM), its driver likewise (or TOLIX_CHROMEDRIVER).
It runs headless in a new empty profile, fetches nothing of its own, and gets --no-sandbox
only when running as root, where its sandbox cannot start.
"""

import os
import shutil
import tempfile
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

HEADLESS_FLAGS = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync"]


def find(setting, names):
    path = os.environ.get(setting)
    if path:
        return path
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    raise RuntimeError(f"none of {', '.join(names)} is on PATH (or set {setting})")


class Browser:
    def __init__(self, width=1800, height=1300, extra_flags=()):
        self.profile = tempfile.TemporaryDirectory(prefix="tolix-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = find("TOLIX_CHROMIUM", ["chromium", "chromium-browser"])
        for flag in HEADLESS_FLAGS:
            options.add_argument(flag)
        options.add_argument("--user-data-dir=" + self.profile.name)
        options.add_argument(f"--window-size={width},{height}")
        for flag in extra_flags:
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        service = Service(executable_path=find("TOLIX_CHROMEDRIVER", ["chromedriver"]))
        self.driver = webdriver.Chrome(options=options, service=service)
        self.driver.set_script_timeout(300)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        try:
            self.driver.quit()
        finally:
            self.profile.cleanup()

    def open_page(self, page, query="", wait=True):
        """Opens a file (as file://) or a URL, with a query, and waits for the first view."""
        url = page if "://" in page else "file://" + urllib.parse.quote(os.path.abspath(page))
        self.driver.get(url + ("?" + query if query else ""))
        if wait:
            self.wait_for_views(1)

    def hook(self, name):
        """A value of the page's test hooks (window.tolixHooks), or None before the page has them."""
        return self.driver.execute_script("return window.tolixHooks ? window.tolixHooks[arguments[0]] : null", name)

    def views(self):
        return self.hook("views") or 0

    def wait_for(self, what, count, timeout=300):
        """Waits, without polling, until the page's counter `what` (views, frames, refusals,
        downloads) has reached `count`; the page's hooks may not be there yet."""
        self.driver.execute_async_script("""
            const [what, count, timeout, done] = arguments;
            const stop = setTimeout(() => done(false), timeout * 1000);
            (function ready() {
                if (!window.tolixHooks) return setTimeout(ready, 10);
                window.tolixHooks.wait(what, count).then(() => { clearTimeout(stop); done(true); });
            })();
        """, what, count, timeout)
        got = self.hook(what) or 0
        if got < count:
            raise AssertionError(f"the page's {what} reached {got}, not {count}")

    def wait_for_views(self, count, timeout=300):
        """Waits until the page has shown `count` views."""
        self.wait_for("views", count, timeout)

    def last_download(self):
        """The name and text of the file the page offered last."""
        return self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const d = window.tolixHooks.lastDownload;
            d.blob.text().then(text => done({name: d.name, text}));""")

    def console_errors(self):
        return [e for e in self.driver.get_log("browser") if e.get("level") == "SEVERE"]
