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

    def views(self):
        return int(self.driver.execute_script("return document.getElementById('status').dataset.runs || '0'"))

    def wait_for_views(self, count, timeout=300):
        """Waits, without polling, until the page has shown `count` views."""
        self.driver.execute_async_script("""
            const [count, timeout, done] = arguments;
            const status = document.getElementById("status");
            const shown = () => Number(status.dataset.runs || 0) >= count;
            if (shown()) return done(true);
            const stop = setTimeout(() => done(false), timeout * 1000);
            document.addEventListener("tolix-view", function check() {
                if (shown()) { clearTimeout(stop); document.removeEventListener("tolix-view", check); done(true); }
            });
        """, count, timeout)
        if self.views() < count:
            raise AssertionError(f"the page showed {self.views()} views, not {count}")

    def console_errors(self):
        return [e for e in self.driver.get_log("browser") if e.get("level") == "SEVERE"]
