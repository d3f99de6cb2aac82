#!/usr/bin/env python3
"""vorkel-grid --html in a real browser (headless Chromium through Selenium):
the page paints and requests nothing, hover and click show and pin a tile,
Find answers exactly as the library's lookup for a table of locations, every
tile records what the library's matrix holds, the legend hides and shows a
site type, pan and zoom move the view, an overlap page opens on the clash, and
a block over several tiles is drawn across them and named on each.

    page_test.py --tool build/linux/tools/vorkel-grid/vorkel-grid --source . [--screenshots DIR]

Exits 77 (skipped) when the browser or Selenium is missing. First-paint
times are printed, never judged: the machines are shared.
"""
import argparse
import base64
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

args = None
driver = None
work = None

INT_MIN, INT_MAX = -2147483648, 2147483647

# name: (architecture or None for a file of the source tree, file, flags)
FIXTURES = {
    "fabric": (None, "examples/fabric.json", []),
    "bands": (None, "examples/fabric.json", ["--band-rows"]),
    "overlap": (None, "examples/fabric-overlap.json", []),
    "empty lines": (None, "tests/tools/vorkel-grid/tiny.json", ["--keep-empty-lines", "--merge-first-columns"]),
    # x 0 and 1 on one column: RegularIO below, core above, two GlobalIO on one tile (the later stays).
    "merged": ({"sites": [{"name": "RegularIO", "locs": [[0, 0, 1, 1, 1, 2]]},
                          {"name": "GlobalIO", "locs": [[0, 4, 1, 1, 2, 1]]},
                          {"name": "core", "locs": [[1, 2, 1, 1, 2, 2]]}]}, "merged.json", ["--merge-first-columns"]),
    # Above 10000 the box still starts at 10000: (-1, row) between it and x 20000.
    "far": ({"sites": [{"name": "core", "locs": [[20000, 30000, 3, 1, 2, 2]]}]}, "far.json", []),
    "no location": (None, "tests/tools/vorkel-grid/empty.json", []),
    # Columns of strides 5 and 7 together, banded rows with holes: tables of repeated groups of runs.
    "strides": ({"sites": [{"name": "core", "locs": [[0, 0, 5, 10, 60, 40]]},
                           {"name": "DSP", "locs": [[2, 1000, 7, 10, 40, 40]]}]}, "strides.json", ["--band-rows"]),
    # Blocks: 1 x 2 memories at x 2 under rows of core (row 0 and 1 for the first), and a 12 x 1 block from
    # x 0 alone on y 7 (tile row 6), across columns 0..11.
    # A device in the shape of a large capture, columns of 1 x 5 blocks among logic, folded at the whole grid.
    "columns": (None, "tests/tools/vorkel-grid/columns.xml", []),
    "blocks": ({"sites": [{"name": "core", "locs": [[0, 0, 1, 1, 2, 6], [3, 0, 1, 1, 13, 6]]},
                          {"name": "mem", "locs": [[2, 0, 1, 2, 1, 3]], "block": [1, 2]},
                          {"name": "wide", "locs": [[0, 7, 1, 1, 1, 1]], "block": [12, 1]}]}, "blocks.json", []),
}

# Locations asked of every fixture, besides each one's own edges.
COMMON = [(INT_MIN, INT_MIN), (INT_MAX, INT_MAX), (-1, 0), (0, -1), (0, 0), (1, 1), (2, 56), (2, 60), (2, 98),
          (9, 56), (11, 68), (25, 344), (26, 344), (27, 344), (26, 345), (1, 4), (5, 1), (3, 2), (15000, 30000),
          (9999, 30000), (20001, 30001), (20003, 30001), (20004, 30000), (10000, 10000), (0, INT_MAX), (INT_MIN, 0)]


def tool(*arguments, check=True):
    r = subprocess.run([args.tool, *arguments], cwd=args.source, capture_output=True, text=True)
    if check and r.returncode not in (0, 1):
        raise AssertionError(f"vorkel-grid {' '.join(arguments)}: {r.returncode}\n{r.stderr}")
    return r


def arch_path(name):
    arch, file, _ = FIXTURES[name]
    if arch is None:
        return file  # the tool runs in the source tree
    path = os.path.join(work, file)
    if not os.path.exists(path):
        with open(path, "w") as f:
            json.dump(arch, f)
    return path


def library(name, locations):
    """The library's answers (the JSON report with one --lookup per location) and its occupied tiles."""
    _, _, flags = FIXTURES[name]
    r = tool(arch_path(name), *flags, "--json", "--tiles", *[f"--lookup={x},{y}" for x, y in locations])
    report = json.loads(r.stdout)
    return report, r.stdout


def page(name):
    path = os.path.join(work, name.replace(" ", "-") + ".html")
    if not os.path.exists(path):
        tool(arch_path(name), *FIXTURES[name][2], "--html", path, "-q", "-o", os.devnull)
    return path


def open_page(path):
    driver.get("file://" + path)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        painted = driver.execute_script("return document.documentElement.dataset.firstPaintMs")
        if painted is not None:
            return float(painted)
        time.sleep(0.02)
    raise AssertionError(f"{path}: no first paint within 60 s")


def errors():
    return [e for e in driver.get_log("browser") if e["level"] == "SEVERE"]


def text(element_id):
    return driver.find_element("id", element_id).text


def settle():
    """Waits for the frame a click or a key asked for: the view paints in an
    animation frame, which a loaded machine may run after the next command."""
    driver.execute_async_script(
        "const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(done));")


def pixel(tx, ty, fx=0.5, fy=0.5):
    """The canvas colour at a point of a tile, (fx, fy) from its top left, as #rrggbb."""
    settle()
    return driver.execute_script("""
        const [tx, ty, fx, fy] = arguments, c = document.getElementById('grid'), r = c.getBoundingClientRect();
        const a = vorkelPage.screenOf(tx, ty), b = vorkelPage.screenOf(tx + 1, ty + 1), dpr = devicePixelRatio;
        const x = (a.x + (b.x - a.x) * (fx - 0.5) - r.left) * dpr, y = (a.y + (a.y - b.y) * (fy - 0.5) - r.top) * dpr;
        const d = c.getContext('2d').getImageData(Math.floor(x), Math.floor(y), 1, 1).data;
        return '#' + [d[0], d[1], d[2]].map((v) => v.toString(16).padStart(2, '0')).join('');""", tx, ty, fx, fy)


def hover(tx, ty):
    from selenium.webdriver.common.action_chains import ActionChains
    canvas = driver.find_element("id", "grid")
    p = driver.execute_script("return vorkelPage.screenOf(arguments[0], arguments[1])", tx, ty)
    r = canvas.rect
    ActionChains(driver).move_to_element_with_offset(
        canvas, round(p["x"] - r["x"] - r["width"] / 2), round(p["y"] - r["y"] - r["height"] / 2)).perform()


def table(series):
    """A coordinate table of the JSON report, rebuilt from its series."""
    t = {}
    for s in series:
        for q in range(s["repeat"]):
            for c, line, n in s["runs"]:
                for i in range(n):
                    t[c + q * s["step"] + i] = line + q * s["lines"]
    return t


def touch(kind, *points):
    """A touch event at points of the page (CSS pixels), one finger each."""
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
        "type": kind, "touchPoints": [{"x": x, "y": y, "id": i} for i, (x, y) in enumerate(points)]})


def type_find(query):
    box = driver.find_element("id", "find")
    box.clear()
    box.send_keys(query + "\n")
    return driver.find_element("id", "find-result")


def shoot(name):
    if args.screenshots:
        os.makedirs(args.screenshots, exist_ok=True)
        driver.save_screenshot(os.path.join(args.screenshots, name + ".png"))


class Page(unittest.TestCase):
    def test_first_paint_and_no_request(self):
        for name in ("fabric", "overlap", "no location", "big"):
            with self.subTest(page=name):
                path = big_page() if name == "big" else page(name)
                ms = open_page(path)
                print(f"first paint, {name} ({os.path.getsize(path):,} bytes): {ms:.0f} ms", file=sys.stderr)
                self.assertEqual(errors(), [])
                self.assertEqual(driver.execute_script("return performance.getEntriesByType('resource').length"), 0)
                if name == "fabric":
                    self.assertEqual(pixel(1, 1), "#4e79a7", "core, in the colour of the picture")
                shoot(name)

    def test_find_answers_as_the_library_does(self):
        for name in FIXTURES:
            with self.subTest(fixture=name):
                bounds = library(name, [])[0]["bounds"]
                edges = [(bounds["minX"] + dx, bounds["minY"] + dy) for dx in (-1, 0) for dy in (-1, 0)] + \
                        [(bounds["maxX"] + dx, bounds["maxY"] + dy) for dx in (0, 1) for dy in (0, 1)]
                locations = COMMON + edges
                report, _ = library(name, locations)
                expected = [tuple(l["tile"]) for l in report["lookups"]]
                open_page(page(name))
                # Typed, for a few; the whole table through the same form, in the page.
                for (x, y), want in list(zip(locations, expected))[4:8]:
                    self.assertEqual(type_find(f"{x},{y}").get_attribute("data-tile"), f"{want[0]},{want[1]}")
                answers = driver.execute_script("""
                    const form = document.getElementById('find-form'), box = document.getElementById('find');
                    return arguments[0].map(([x, y]) => {
                      box.value = `${x},${y}`;
                      form.requestSubmit();
                      return document.getElementById('find-result').dataset.tile; });""", locations)
                got = [tuple(map(int, a.split(","))) for a in answers]
                for loc, g, w in zip(locations, got, expected):
                    self.assertEqual(g, w, f"{name}: {loc}")
                self.assertEqual(errors(), [])

    def test_every_tile_records_what_the_matrix_holds(self):
        for name in FIXTURES:
            with self.subTest(fixture=name):
                report, _ = library(name, [])
                open_page(page(name))
                tiles = driver.execute_script("""
                    const m = vorkelPage.model, out = [];
                    for (let tx = 0; tx < m.columns; ++tx)
                      for (let ty = 0; ty < m.rows; ++ty) {
                        const r = m.recordedAt(tx, ty), s = m.siteAt(tx, ty);
                        if (s >= 0 || r) out.push([tx, ty, s, r ? r.x : null, r ? r.y : null]);
                      }
                    return out;""")
                self.assertEqual(tiles, report["occupied"])

    def test_hover_shows_and_click_pins(self):
        open_page(page("bands"))
        hover(1, 1)
        self.assertEqual(driver.find_element("id", "readout").get_attribute("data-tile"), "1,1")
        self.assertEqual(text("ro-tile"), "column 1, row 1")
        self.assertEqual(text("ro-x"), "2")
        self.assertEqual(text("ro-y"), "56, 64, 68 (3 rows, banded within 42 of y 56)")
        self.assertEqual(text("ro-site"), "core")
        self.assertEqual(text("ro-loc"), "(2, 56)")
        shoot("hover")
        from selenium.webdriver.common.action_chains import ActionChains
        ActionChains(driver).click().perform()
        hover(9, 1)
        self.assertEqual(text("ro-tile"), "column 1, row 1", "pinned")
        ActionChains(driver).click().perform()
        self.assertEqual(text("ro-tile"), "column 9, row 1", "pinned anew")
        self.assertEqual(text("ro-site"), "memoryDmux")
        ActionChains(driver).click().perform()
        hover(0, 0)
        self.assertEqual(text("ro-tile"), "column 0, row 0", "released")
        self.assertEqual(text("ro-site"), "empty")
        self.assertEqual(type_find("2,60").text, "(2, 60) \u2192 (1, -1): y 60 has no tile row; the column is shaded.")
        self.assertNotEqual(pixel(1, 3), "#4e79a7", "shaded")
        self.assertEqual(pixel(2, 3), "#4e79a7")
        self.assertEqual(type_find("11,68").text, "(11, 68) \u2192 (9, 1): memoryDmux, recorded here.")
        hover(15, 4)
        self.assertEqual(driver.find_element("id", "readout").get_attribute("data-tile"), "9,1", "found, so pinned")
        shoot("find")

        open_page(page("merged"))
        hover(0, 4)
        self.assertEqual(text("ro-x"), "0\u20131 (x 1 merged into the column of x 0)")
        self.assertEqual((text("ro-site"), text("ro-loc")), ("GlobalIO", "(1, 4)"), "the later GlobalIO stays")
        self.assertEqual(type_find("0,4").text, "(0, 4) \u2192 (0, 4): a tile that records GlobalIO (1, 4).")
        open_page(page("empty lines"))
        hover(2, 2)
        self.assertEqual((text("ro-y"), text("ro-site"), text("ro-loc")), ("2", "empty", "none"), "an empty line")
        self.assertEqual(type_find("t 2,2").text, "Tile (2, 2): empty.")
        self.assertEqual(type_find("t 4,0").text, "No tile (4, 0): the grid has tile columns 0..3 and rows 0..4.")
        self.assertIn("signed 32-bit", type_find("2147483648,0").text)
        self.assertIsNone(driver.find_element("id", "find-result").get_attribute("data-tile"))

    def test_legend_hides_and_shows_a_site_type(self):
        open_page(page("fabric"))
        core = driver.find_element("css selector", "#legend-list input[data-type='2']")
        self.assertEqual(pixel(1, 1), "#4e79a7")
        core.click()
        self.assertEqual(pixel(1, 1), "#ffffff", "hidden: drawn as empty")
        hover(1, 1)
        self.assertEqual(text("ro-site"), "core (hidden in the legend)")
        core.click()
        self.assertEqual(pixel(1, 1), "#4e79a7")
        # Zoomed out, a pixel shows a block: the hidden type leaves every block it ranked first in.
        open_page(big_page())
        memory = "#b07aa1"
        count = "return vorkelPage.count(arguments[0])"
        driver.execute_script("""vorkelPage.count = (hex) => {
            const c = document.getElementById('grid'), d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            const v = parseInt(hex.slice(1), 16);
            let n = 0;
            for (let i = 0; i < d.length; i += 4) n += d[i] === v >> 16 && d[i + 1] === ((v >> 8) & 255) && d[i + 2] === (v & 255);
            return n; };""")
        self.assertGreater(driver.execute_script(count, memory), 1000, "the memory columns show at the whole grid")
        box = driver.find_element("css selector", "#legend-list input[data-type='3']")
        box.click()
        settle()
        self.assertEqual(driver.execute_script(count, memory), 0)
        box.click()
        settle()
        self.assertGreater(driver.execute_script(count, memory), 1000)

    def test_pan_and_zoom(self):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
        open_page(page("fabric"))
        where = lambda t: driver.execute_script("return vorkelPage.screenOf(arguments[0], arguments[1])", *t)
        a, b = where((0, 0)), where((10, 0))
        driver.find_element("tag name", "body").send_keys("+")
        time.sleep(0.05)
        a2, b2 = where((0, 0)), where((10, 0))
        self.assertAlmostEqual((b2["x"] - a2["x"]) / (b["x"] - a["x"]), 1.5, places=3)
        canvas = driver.find_element("id", "grid")
        hover(10, 11)
        before = where((10, 11))
        ActionChains(driver).click_and_hold().move_by_offset(40, 10).move_by_offset(60, 20).release().perform()
        moved = where((10, 11))
        self.assertAlmostEqual(moved["x"] - before["x"], 100, delta=1)
        self.assertAlmostEqual(moved["y"] - before["y"], 30, delta=1)
        self.assertEqual(text("ro-tile"), "column 10, row 11", "a drag pins nothing")
        # The wheel zooms about the pointer: the tile under it stays there.
        r = canvas.rect
        before = where((10, 11))
        origin = ScrollOrigin.from_element(canvas, round(before["x"] - r["x"] - r["width"] / 2),
                                           round(before["y"] - r["y"] - r["height"] / 2))
        ActionChains(driver).scroll_from_origin(origin, 0, -200).perform()
        time.sleep(0.1)
        after = where((10, 11))
        self.assertAlmostEqual(after["x"], before["x"], delta=1)
        self.assertAlmostEqual(after["y"], before["y"], delta=1)
        self.assertGreater(where((10, 0))["x"] - where((0, 0))["x"], b2["x"] - a2["x"])
        driver.find_element("tag name", "body").send_keys("0")
        time.sleep(0.05)
        self.assertAlmostEqual(where((10, 0))["x"] - where((0, 0))["x"], b["x"] - a["x"], delta=0.01, msg="0 fits")

    def test_overlap_page_opens_on_the_clash(self):
        r = tool(arch_path("overlap"), "-q")  # the library's message alone, on standard error
        message = r.stderr[r.stderr.index("Internal Error: overlapping tiles"):].split("\n\n")[0]
        message = "\n".join(message.split("\n")[:4])
        open_page(page("overlap"))
        self.assertTrue(driver.find_element("id", "alarm").is_displayed())
        self.assertEqual(text("alarm-message"), message)
        self.assertIn("Overlap: memoryDmux (9, 56) on tile (8, 1), which holds core (9, 56); ringed in red",
                      text("alarm-clash"))
        self.assertEqual(driver.find_element("id", "readout").get_attribute("data-tile"), "8,1")
        self.assertEqual((text("ro-site"), text("ro-loc")), ("core", "(9, 56)"))
        self.assertIn("memoryDmux (9, 56) came to this tile", text("ro-note"))
        self.assertEqual(pixel(8, 1, 0.25, 0.25), "#4e79a7", "the holder, core")
        self.assertEqual(pixel(8, 1, 0.8, 0.8), "#b07aa1", "the newcomer's corner, memoryDmux")
        shoot("overlap")


    def test_blocks_across_their_tiles(self):
        open_page(page("blocks"))
        colour = driver.execute_script("""
            const t = vorkelPage.model.data.types;
            return Object.fromEntries(t.map((type, k) => [type.name, [type.colour, k]]));""")
        mem, wide = colour["mem"][0], colour["wide"][0]
        pale = lambda hex: "#" + "".join(f"{round(0.45 * int(hex[i:i + 2], 16) + 0.55 * 255):02x}" for i in (1, 3, 5))
        near = lambda got, want: max(abs(int(got[i:i + 2], 16) - int(want[i:i + 2], 16)) for i in (1, 3, 5)) <= 2
        self.assertTrue(driver.find_element("id", "legend-block").is_displayed())
        for tile, site in (((2, 0), "mem, block 1 x 2"),
                           ((2, 1), "empty, covered by the 1 x 2 block of mem (2, 0) on tile (2, 0)"),
                           ((2, 2), "mem, block 1 x 2"), ((1, 1), "core"),
                           ((11, 6), "empty, covered by the 12 x 1 block of wide (0, 7) on tile (0, 6)"),
                           ((12, 6), "empty")):
            with self.subTest(tile=tile):
                hover(*tile)
                self.assertEqual(text("ro-site"), site)
        self.assertEqual(pixel(2, 0), "#333333", "the root dotted")
        self.assertEqual(pixel(2, 0, 0.2, 0.2), mem)
        self.assertTrue(near(pixel(2, 1), pale(mem)), f"{pixel(2, 1)}: covered, in the block's colour, paler")
        self.assertEqual(pixel(12, 6), "#ffffff", "right of the block")
        # Close up on column 10, the wide block's root far left of the view: still drawn across its tiles.
        self.assertEqual(type_find("2,1").text,
                         "(2, 1) \u2192 (2, 1): an empty tile, covered by the 1 x 2 block of mem (2, 0) on tile (2, 0).")
        self.assertEqual(type_find("t 10,6").text,
                         "Tile (10, 6): empty, covered by the 12 x 1 block of wide (0, 7) on tile (0, 6).")
        for _ in range(4):
            driver.find_element("tag name", "body").send_keys("+")
        time.sleep(0.1)
        self.assertTrue(near(pixel(10, 6), pale(wide)), pixel(10, 6))
        self.assertTrue(near(pixel(11, 6, 0.5, 0.9), pale(wide)), "the block's bottom right")
        shoot("blocks-close-up")
        # Hidden in the legend: drawn as empty, said as hidden.
        box = driver.find_element("css selector", f"#legend-list input[data-type='{colour['mem'][1]}']")
        box.click()
        type_find("t 2,1")
        self.assertEqual(text("ro-site"), "empty, covered by the 1 x 2 block of mem (2, 0) on tile (2, 0) "
                                          "(hidden in the legend)")
        self.assertEqual(pixel(2, 1), "#ffffff")
        box.click()
        # Zoomed out to a few pixels a tile, no outline and no dot: the root shows its site type.
        body = driver.find_element("tag name", "body")
        body.send_keys("\ue00c0")  # Esc releases the found tile, 0 fits
        while driver.execute_script("return vorkelPage.model && document.getElementById('status').textContent") \
                .startswith("1 tile = ") and float(text("status").split()[3]) >= 3:
            body.send_keys("-")
            time.sleep(0.05)
        self.assertEqual(pixel(2, 0), mem)
        self.assertTrue(near(pixel(2, 1), pale(mem)), "still paler where covered")
        self.assertEqual(errors(), [])

    def test_labels_are_the_pictures(self):
        # Banded rows read "296\u2013338" on both, the widest label included.
        report, _ = library("bands", [])
        want = {}
        for axis, key in (("x", "xToTileXSeries"), ("y", "yToTileYSeries")):
            by_line = {}
            for c, line in sorted(table(report[key]).items()):
                by_line.setdefault(line, []).append(c)
            want[axis] = {line: str(cs[0]) if cs[0] == cs[-1] else f"{cs[0]}\u2013{cs[-1]}"
                          for line, cs in by_line.items()}
        open_page(page("bands"))
        drawn = driver.execute_script("return vorkelPage.labels()")
        self.assertGreater(len(drawn["y"]), 5)
        for line, label in drawn["y"]:
            self.assertEqual(label, want["y"][line], f"row {line}")
        widest = max(want["y"].values(), key=len)
        self.assertIn(widest, [label for _, label in drawn["y"]])

    def test_find_and_address(self):
        open_page(page("fabric"))
        shown = lambda: driver.find_element("id", "readout").get_attribute("data-tile")
        type_find("2,56")
        self.assertEqual(shown(), "1,1")
        self.assertEqual(driver.execute_script("return location.hash"), "#2,56")
        for query, address in (("2500,2500", "#2500,2500"), ("t 2500,2500", "#t2500,2500"), ("(2, 60)", "#2,60"),
                               ("nonsense", None)):
            with self.subTest(query=query):
                type_find("2,56")
                type_find(query)
                self.assertEqual(shown(), "", "nothing found: no tile shown")
                self.assertEqual(text("ro-site"), "")
                if address:
                    self.assertEqual(driver.execute_script("return location.hash"), address)
        # An address that is not a find, or not even an address, is ignored.
        for address in ("#%", "#%E0%A4%A", "#hello"):
            with self.subTest(address=address):
                driver.get("about:blank")  # a new start, not a move within the page
                open_page(page("fabric") + address)
                self.assertEqual([e for e in errors() if "URI" in e["message"]], [])
                self.assertEqual(shown(), "")
        driver.get("about:blank")
        open_page(page("fabric") + "#2,56")
        self.assertEqual(shown(), "1,1", "a find in the address")

    def test_long_names_are_cut_for_display(self):
        name = "x" * 30000
        path = os.path.join(work, "long.json")
        with open(path, "w") as f:
            json.dump({"sites": [{"name": name, "locs": [[0, 0, 1, 1, 4, 4]]}]}, f)
        html = os.path.join(work, "long.html")
        tool(path, "--html", html, "-q", "-o", os.devnull)
        ms = open_page(html)
        print(f"first paint, a name of 30,000 characters: {ms:.0f} ms", file=sys.stderr)
        entry = driver.find_element("css selector", "#legend-list .name")
        self.assertEqual(len(entry.text), 48)
        self.assertEqual(entry.get_attribute("title"), name, "whole in the tooltip")
        hover(1, 1)
        self.assertEqual(text("ro-site"), entry.text)

    def test_names_wrap_between_words(self):
        path = os.path.join(work, "words.json")
        with open(path, "w") as f:
            json.dump({"sites": [{"name": "switchbox_north_west interconnect_muxes", "locs": [[0, 0, 1, 1, 2, 2]]},
                                 {"name": "core", "locs": [[2, 0, 1, 1, 1200, 1200]]}]}, f)
        html = os.path.join(work, "words.html")
        tool(path, "--html", html, "-q", "-o", os.devnull)
        open_page(html)
        lines = """
            const out = [];
            for (const el of document.querySelectorAll(arguments[0])) {
              const t = el.firstChild;
              let at = 0;
              for (const w of t.data.split(' ')) {
                const r = document.createRange();
                r.setStart(t, at);
                r.setEnd(t, at + w.length);
                at += w.length + 1;
                out.push([w, new Set([...r.getClientRects()].map((q) => Math.round(q.top))).size]);
              }
            }
            return out;"""
        for where in ("#legend-list .name", "#cut-rows td:first-child"):
            with self.subTest(where=where):
                driver.execute_script("document.querySelector(arguments[0]).scrollIntoView()", where)
                for word, n in driver.execute_script(lines, where):
                    self.assertEqual(n, 1, f"{word} on {n} lines")

    def test_thin_columns_keep_one_width_zoomed_out(self):
        # The DSP columns of the big fabric, one tile wide: each the same number of pixels at any zoom.
        open_page(big_page())
        dsp = driver.execute_script("return vorkelPage.model.data.types[4].colour")
        widths = """
            const hex = arguments[0], c = document.getElementById('grid'), y = Math.floor(c.height / 2);
            const d = c.getContext('2d').getImageData(0, y, c.width, 1).data, v = parseInt(hex.slice(1), 16);
            const out = [];
            let run = 0;
            for (let i = 0; i <= c.width; ++i) {
              const on = i < c.width && d[4 * i] === v >> 16 && d[4 * i + 1] === ((v >> 8) & 255) && d[4 * i + 2] === (v & 255);
              if (on) ++run; else if (run) { out.push(run); run = 0; }
            }
            return out;"""
        body = driver.find_element("tag name", "body")
        for zoom in range(4):
            with self.subTest(zoom=zoom):
                settle()
                runs = driver.execute_script(widths, dsp)
                self.assertGreater(len(runs), 10)
                self.assertEqual(len(set(runs)), 1, f"widths {sorted(set(runs))}")
                shoot(f"big-zoom-{zoom}")
                body.send_keys("+")
                time.sleep(0.1)

    def test_painted_area_follows_the_tiles_covered(self):
        # Folded, each site type's share of the painted grid lies within a
        # factor 2 of its share of the tiles it covers (blocks over their
        # cover), in the picture and in every page view alike; a site type on
        # tile columns or rows of its own (whole, or every other tile of them
        # but the ring's) may take more, for its line of pixels.
        # Once only a block's root counted, and a column of 1 x 5 memories was
        # a dash every five rows; the rarest type of a pixel won it, and clb,
        # nine tiles in ten, lost the view to its memory columns.
        shares = """
            const [x0, y0, x1, y1, types] = arguments, c = arguments[5] || document.getElementById('grid');
            const d = c.getContext('2d').getImageData(x0, y0, x1 - x0, y1 - y0).data, n = new Map();
            for (let i = 0; i < d.length; i += 4) {
              const h = '#' + [d[i], d[i + 1], d[i + 2]].map((v) => v.toString(16).padStart(2, '0')).join('');
              n.set(h, (n.get(h) || 0) + 1);
            }
            const all = (x1 - x0) * (y1 - y0);
            return types.map((t) => (n.get(t) || 0) / all);"""
        expected = """
            const m = vorkelPage.model, cells = m.coveredCells(), types = m.data.types, sites = m.data.sites;
            const tiles = types.map(() => 0), lines = types.map(() => false), all = m.columns * m.rows;
            for (let i = 0; i < cells.values.length; ++i) if (cells.values[i]) tiles[sites[cells.values[i] - 1].type] += 1;
            // A type on a tile column (or row) of its own, at least every other tile of it.
            const whole = (fixed, other, at) => {
              for (let a = 0; a < fixed; ++a) { const n = new Map();
                for (let b = 0; b < other; ++b) { const v = at(a, b); if (v) n.set(v, (n.get(v) || 0) + 1); }
                for (const [v, k] of n) if (2 * k >= other - 2) lines[sites[v - 1].type] = true; } };
            whole(m.columns, m.rows, (x, y) => cells.at(x, y));
            whole(m.rows, m.columns, (y, x) => cells.at(x, y));
            return [types.map((t) => t.colour), tiles.map((t) => t / all), lines, types.map((t) => t.name)];"""

        def judge(where, colours, want, lines, names, got, pixels):
            # A few pixels over: a site type of a dozen tiles still shows, as a dot.
            slack = 64 / pixels
            for colour, w, line, name, g in zip(colours, want, lines, names, got):
                if w == 0:
                    continue
                said = f"{where}: {name} paints {g:.5f} of the grid, covers {w:.5f}"
                self.assertGreaterEqual(g, w / 2, said)
                if not line:
                    self.assertLessEqual(g, 2 * w + slack, said)

        for name in ("columns", "big"):
            with self.subTest(page=name):
                open_page(big_page() if name == "big" else page(name))
                colours, want, lines, names = driver.execute_script(expected)
                body = driver.find_element("tag name", "body")
                for zoom in range(3):
                    settle()
                    m = driver.execute_script("return [vorkelPage.model.columns, vorkelPage.model.rows, devicePixelRatio]")
                    box = driver.execute_script("""
                        const r = document.getElementById('grid').getBoundingClientRect(), dpr = devicePixelRatio;
                        const a = vorkelPage.screenOf(-0.5, -0.5), b = vorkelPage.screenOf(arguments[0] - 0.5, arguments[1] - 0.5);
                        const at = (v, i) => (v - (i % 2 ? r.top : r.left)) * dpr;
                        return [Math.floor(at(a.x, 0)), Math.floor(at(b.y, 1)), Math.ceil(at(b.x, 2)), Math.ceil(at(a.y, 3))];""",
                                                m[0], m[1])
                    status = text("status")
                    if status.startswith("1 px"):
                        judge(f"page of {name}, {status[:20]}", colours, want, lines, names,
                              driver.execute_script(shares, *box, colours), (box[2] - box[0]) * (box[3] - box[1]))
                    body.send_keys("-")
                    time.sleep(0.1)
                # The picture of the same build, drawn by the browser.
                svg = os.path.join(work, name + ".svg")
                arch = os.path.join(work, "fabric-2000.json") if name == "big" else arch_path(name)
                tool(arch, "--svg", svg, "-q", "-o", os.devnull)
                with open(svg) as f:
                    picture = f.read()
                grid = re.search(r'<rect x="(\d+)" y="(\d+)" width="(\d+)" height="(\d+)" fill="#ffffff"/>', picture)
                x, y, w, h = map(int, grid.groups())
                driver.get("about:blank")
                got = driver.execute_async_script("""
                    const done = arguments[arguments.length - 1], [x, y, w, h, types, src] = arguments;
                    const img = new Image();
                    img.onload = () => {
                      const c = document.createElement('canvas');
                      c.width = img.naturalWidth; c.height = img.naturalHeight;
                      c.getContext('2d').drawImage(img, 0, 0);
                      const d = c.getContext('2d').getImageData(x, y, w, h).data, n = new Map();
                      for (let i = 0; i < d.length; i += 4) {
                        const k = '#' + [d[i], d[i + 1], d[i + 2]].map((v) => v.toString(16).padStart(2, '0')).join('');
                        n.set(k, (n.get(k) || 0) + 1);
                      }
                      done(types.map((t) => (n.get(t) || 0) / (w * h)));
                    };
                    img.src = src;""", x, y, w, h, colours,
                                                   "data:image/svg+xml;base64," + base64.b64encode(picture.encode()).decode())
                judge(f"picture of {name}", colours, want, lines, names, got, w * h)

    def test_tiles_are_named_up_close_and_a_phone_keeps_the_grid(self):
        # A placer's view labels its blocks; the page named a tile only in the
        # readout, even at 60 px a tile. On a phone the side panel took 70% of
        # the width and left the grid an 80 px strip. The Build panel cut values.
        dark = """
            const [tx, ty] = arguments, c = document.getElementById('grid'), r = c.getBoundingClientRect();
            const a = vorkelPage.screenOf(tx - 0.5, ty + 0.5), b = vorkelPage.screenOf(tx + 0.5, ty - 0.5), dpr = devicePixelRatio;
            const x = Math.round((a.x - r.left) * dpr) + 2, y = Math.round((a.y - r.top) * dpr) + 2;
            const w = Math.round((b.x - a.x) * dpr) - 4, h = Math.round((b.y - a.y) * dpr) - 4;
            const d = c.getContext('2d').getImageData(x, y, w, h).data;
            let n = 0;
            for (let i = 0; i < d.length; i += 4) n += d[i] < 90 && d[i + 1] < 90 && d[i + 2] < 90;
            return n;"""
        driver.set_window_size(1100, 800)
        open_page(page("fabric"))
        settle()
        self.assertEqual(driver.execute_script(dark, 1, 1), 0, "no name at 21 px a tile")
        body = driver.find_element("tag name", "body")
        for _ in range(4):
            body.send_keys("+")
        settle()
        status = text("status")
        self.assertTrue(status.startswith("1 tile = "), status)
        self.assertGreaterEqual(float(status.split()[3]), 40, status)
        self.assertGreater(driver.execute_script(dark, *driver.execute_script(
            "const r = document.getElementById('grid').getBoundingClientRect(), s = vorkelPage;"
            "for (let tx = 0; tx < s.model.columns; ++tx) for (let ty = 0; ty < s.model.rows; ++ty) {"
            "  const p = s.screenOf(tx, ty); if (s.model.siteAt(tx, ty) === 2 && p.x > r.left + 60 && p.x < r.right - 60"
            "      && p.y > r.top + 60 && p.y < r.bottom - 60) return [tx, ty]; } return [1, 1];")), 0,
            "a core tile up close carries its name")
        shoot("named-tiles")
        # The Build panel's values stay inside it: "examples/fabric.json" ran past its edge.
        cut = driver.execute_script(
            "return [...document.querySelectorAll('#side dd')].filter((d) => d.scrollWidth > d.clientWidth + 1"
            " || d.getBoundingClientRect().right > document.getElementById('side').getBoundingClientRect().right)"
            ".map((d) => d.textContent);")
        self.assertEqual(cut, [], "values cut at the panel's edge")
        driver.set_window_size(400, 800)
        try:
            open_page(page("fabric"))
            settle()
            w, h, cw, ch = driver.execute_script(
                "const c = document.getElementById('grid').getBoundingClientRect();"
                "return [innerWidth, innerHeight, c.width, c.height];")
            shoot("phone")
            self.assertGreater(cw, 0.9 * w, f"the grid's width on a phone: {cw} of {w}")
            self.assertGreater(ch, 0.4 * h, f"the grid's height on a phone: {ch} of {h}")
        finally:
            driver.set_window_size(1100, 800)

    def test_inline_page_fits_its_frame_once_shown(self):
        # A notebook shows its output in a sandboxed frame of its own that may
        # get its size only after the page inside has opened: the page fits
        # itself again, with no click, until the user moves the view.
        import html
        with open(page("fabric")) as f:
            inner = f.read()
        wrapper = os.path.join(work, "notebook.html")
        with open(wrapper, "w") as f:
            f.write('<!DOCTYPE html><html><body style="margin: 0"><div id="cell" style="width: 0; height: 0; '
                    'overflow: hidden"><iframe id="out" style="width: 100%; height: 640px; border: 0" '
                    f'sandbox="allow-scripts" srcdoc="{html.escape(inner, quote=True)}"></iframe></div>'
                    '<script>setTimeout(() => { const c = document.getElementById("cell"); '
                    'c.style.width = "960px"; c.style.height = "auto"; document.body.dataset.shown = 1; }, 400);'
                    '</script></body></html>')
        driver.set_window_size(1100, 800)
        driver.get("file://" + wrapper)
        try:
            deadline = time.monotonic() + 30
            while driver.execute_script("return document.body.dataset.shown") is None:
                self.assertLess(time.monotonic(), deadline, "the notebook never showed its output")
                time.sleep(0.05)
            driver.switch_to.frame(driver.find_element("id", "out"))
            while driver.execute_script("return document.documentElement.dataset.firstPaintMs") is None:
                self.assertLess(time.monotonic(), deadline, "no first paint in the frame")
                time.sleep(0.05)
            time.sleep(0.3)
            settle()
            shoot("inline-fitted")
            self.assertTrue(text("status").startswith("1 tile = "), text("status"))
            m = driver.execute_script("return [vorkelPage.model.columns, vorkelPage.model.rows]")
            extent = driver.execute_script("""
                const c = document.getElementById('grid').getBoundingClientRect();
                const a = vorkelPage.screenOf(-0.5, -0.5), b = vorkelPage.screenOf(arguments[0] - 0.5, arguments[1] - 0.5);
                return [c.left, c.top, c.width, c.height, a.x, a.y, b.x, b.y];""", *m)
            left, top, width, height, x0, y0, x1, y1 = extent
            self.assertGreater(width, 600, "the frame's canvas has its width")
            self.assertTrue(left <= x0 < x1 <= left + width and top <= y1 < y0 <= top + height,
                            f"the whole grid inside the canvas: {extent}")
            self.assertGreater(max((x1 - x0) / width, (y0 - y1) / height), 0.6, f"fitted to the frame: {extent}")
        finally:
            driver.switch_to.default_content()

    def test_touch_pans_and_pinches(self):
        open_page(page("fabric"))
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 2})
        where = lambda t: driver.execute_script("return vorkelPage.screenOf(arguments[0], arguments[1])", *t)
        p = where((10, 11))
        touch("touchStart", (p["x"], p["y"]))
        for k in range(1, 6):
            touch("touchMove", (p["x"] + 10 * k, p["y"] + 4 * k))
        touch("touchEnd")
        time.sleep(0.1)
        moved = where((10, 11))
        self.assertAlmostEqual(moved["x"] - p["x"], 50, delta=1)
        self.assertAlmostEqual(moved["y"] - p["y"], 20, delta=1)
        # Two fingers about tile (10, 11) moving apart from 40 to 80 pixels: twice the zoom, the tile stays.
        a, b = where((0, 0)), where((10, 0))
        m = where((10, 11))
        touch("touchStart", (m["x"] - 20, m["y"]), (m["x"] + 20, m["y"]))
        for k in range(1, 5):
            touch("touchMove", (m["x"] - 20 - 5 * k, m["y"]), (m["x"] + 20 + 5 * k, m["y"]))
        touch("touchEnd")
        time.sleep(0.1)
        a2, b2 = where((0, 0)), where((10, 0))
        self.assertAlmostEqual((b2["x"] - a2["x"]) / (b["x"] - a["x"]), 2, delta=0.02)
        after = where((10, 11))
        self.assertAlmostEqual(after["x"], m["x"], delta=1.5)
        self.assertAlmostEqual(after["y"], m["y"], delta=1.5)
        # A tap pins the tile under it.
        touch("touchStart", (after["x"], after["y"]))
        touch("touchEnd")
        time.sleep(0.1)
        self.assertEqual(driver.find_element("id", "readout").get_attribute("data-tile"), "10,11")
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
        self.assertEqual(errors(), [])

    def test_diff_page_marks_and_tells_each_side(self):
        # small.xml at 6 x 4 against 8 x 5 (docs/comparing.md): the union has
        # columns 0..7 and rows 0..4, one per coordinate.
        path = os.path.join(work, "diff.html")
        small = "tests/inspector/read/fixtures/small.xml"
        tool(small, small, "--size", "6", "--diff", "--size", "8", "--html", path, "-q", "-o", os.devnull)
        open_page(path)
        self.assertEqual(errors(), [])
        self.assertEqual(driver.execute_script("return performance.getEntriesByType('resource').length"), 0)
        legend = text("layer-legend")
        for part in ("only in a (0)", "only in b (15)", "in both with another site type (6)"):
            self.assertIn(part, legend)
        colours = {t["name"]: t["colour"] for t in driver.execute_script("return vorkelPage.model.data.types")}
        hover(0, 3)
        self.assertEqual(text("ro-note"), "Here a holds nothing, b holds io (only in b).")
        hover(5, 1)
        self.assertEqual(text("ro-note"), "Here a holds io, b holds clb (in both with another site type).")
        hover(1, 1)
        self.assertEqual(text("ro-note"), "Here a and b both hold clb.")
        hover(0, 0)
        self.assertEqual(text("ro-note"), "", "a corner: neither holds a location")
        self.assertEqual(pixel(5, 3), colours["clb"], "a differing tile in full colour")
        self.assertNotEqual(pixel(1, 1), colours["clb"], "an equal one pale")
        shoot("diff")


def big_page():
    path = os.path.join(work, "fabric-2000.html")
    if not os.path.exists(path):
        arch = os.path.join(work, "fabric-2000.json")
        with open(arch, "w") as f:
            subprocess.run([sys.executable, os.path.join(args.source, "scripts/make-fabric"), "2000", "2000"],
                           stdout=f, check=True)
        tool(arch, "--html", path, "-q", "-o", os.devnull)
    return path


def main():
    global args, driver, work
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--screenshots")
    args, rest = parser.parse_known_args()
    sys.path.insert(0, os.path.join(args.source, "scripts", "lib"))
    import chromium
    lacking = chromium.missing()
    if lacking:
        print(f"skipped: the browser test needs {lacking}", file=sys.stderr)
        return 77
    with tempfile.TemporaryDirectory(prefix="vorkel-page-") as folder, chromium.browser() as d:
        work, driver = folder, d
        result = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2).result
        return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
