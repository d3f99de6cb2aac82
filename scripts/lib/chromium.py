"""Headless Chromium from Debian (chromium, chromium-driver), driven through
Selenium (python3-selenium), for the page's browser test and its measurement.

    from chromium import missing, browser
    if missing(): ...skip, naming what is missing
    with browser() as driver: driver.get("file://...")

VORKEL_CHROMIUM and VORKEL_CHROMEDRIVER name the programs when they are not
on PATH. The browser starts with a new, empty profile in a temporary folder,
which is also its HOME, so that nothing outside it is written; it makes no
request of its own (no first-run, sync, component or background traffic).
"""
import contextlib
import os
import shutil
import tempfile


def _program(setting, *names):
    if os.environ.get(setting):
        path = os.environ[setting]
        return path if os.access(path, os.X_OK) else None
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    return None


def chromium_path():
    return _program("VORKEL_CHROMIUM", "chromium", "chromium-browser")


def driver_path():
    return _program("VORKEL_CHROMEDRIVER", "chromedriver")


def missing():
    """What is missing for a browser run, as text, or None."""
    lacking = []
    try:
        import selenium  # noqa: F401
    except ImportError:
        lacking.append("python3-selenium (for this interpreter)")
    if not chromium_path():
        lacking.append("chromium (or VORKEL_CHROMIUM)")
    if not driver_path():
        lacking.append("chromium-driver (or VORKEL_CHROMEDRIVER)")
    return ", ".join(lacking) or None


@contextlib.contextmanager
def browser(width=1300, height=800):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    with tempfile.TemporaryDirectory(prefix="vorkel-chromium-") as home:
        options = webdriver.ChromeOptions()
        options.binary_location = chromium_path()
        for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--disable-dev-shm-usage", f"--user-data-dir={home}/profile", f"--window-size={width},{height}"):
            options.add_argument(flag)
        # Chromium refuses to start its sandbox as root; anyone else keeps it.
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/config", XDG_CACHE_HOME=f"{home}/cache")
        driver = webdriver.Chrome(service=Service(driver_path(), env=env), options=options)
        try:
            yield driver
        finally:
            driver.quit()
