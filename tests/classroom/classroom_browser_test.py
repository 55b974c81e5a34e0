"""The classroom page in a real browser: Debian's Chromium, headless, driven by Selenium through
chromium-driver, against mirl005 in Xvfb on the loopback. The student joins with the code, takes
the plant and changes a control; the main window shows the new value, the recording holds it
with its author, and its replay is identical. A wrong code and a forged change for another sector
are refused. The page shows the panels' titles as the window writes them, each gauge's number on
a cell of its own, and the picture of the plant's trend the program sends, which a change marks.

Usage: classroom_browser_test.py MIRL005 MIRL_SIM PICTURE
"""

import asyncio
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import classroom_harness as harness  # noqa: E402

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support import expected_conditions as shown
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    print("SKIP: python3-selenium is not installed")
    sys.exit(harness.SKIP)

WAIT = 20
# The window's backdrop, on which each gauge's number stands.
BACKDROP = "rgb(200, 200, 200)"
# The panels' titles as the window writes them, blanks and all.
TITLES = ["P L A N T", "W A G E   I N C O M E  C O N S U M E R", "CAPITAL INCOME CONSUMER"]
# The colour of a marked change's dashed line across the trend's strips.
MARKER = (90, 90, 90)

# The trend picture as the page shows it: its size, its address's scheme, and the columns in which
# at least 30 pixels have the marker's colour (a marked change's line; text never has that many).
PICTURE_SCRIPT = """
const image = document.getElementById("trendImage");
if (image.hidden || !image.complete || image.naturalWidth === 0) return null;
const canvas = document.createElement("canvas");
canvas.width = image.naturalWidth;
canvas.height = image.naturalHeight;
const context = canvas.getContext("2d");
context.drawImage(image, 0, 0);
const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
const marked = [];
for (let x = 0; x < canvas.width; ++x) {
  let count = 0;
  for (let y = 0; y < canvas.height; ++y) {
    const i = 4 * (y * canvas.width + x);
    if (pixels[i] === arguments[0] && pixels[i + 1] === arguments[1] &&
        pixels[i + 2] === arguments[2]) ++count;
  }
  if (count >= 30) marked.push(x);
}
return {width: image.naturalWidth, height: image.naturalHeight, src: image.src, marked: marked};
"""

# Each gauge's number: its cell's colour, its bar's, and whether the number is what shows at the
# middle of its cell (nothing drawn over it).
NUMBERS_SCRIPT = """
return Array.from(document.querySelectorAll("#panels .gauge")).map((gauge) => {
  const number = gauge.querySelector(".number");
  const bar = gauge.querySelector(".bar");
  number.scrollIntoView({block: "center"});
  const box = number.getBoundingClientRect();
  const top = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
  return {text: number.textContent, cell: getComputedStyle(number).backgroundColor,
          bar: getComputedStyle(bar).backgroundColor, onTop: top === number};
});
"""


def browser(folder):
    chromium = shutil.which("chromium")
    driver = shutil.which("chromedriver")
    if chromium is None or driver is None:
        print("SKIP: chromium or chromium-driver is not installed")
        sys.exit(harness.SKIP)
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--window-size=412,915",
                 "--user-data-dir=" + tempfile.mkdtemp(prefix="profile-", dir=folder)):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service(driver), options=options)


def join(page, mirl, code, name, role):
    page.get(mirl.url)
    page.find_element(By.ID, "code").send_keys(code)
    page.find_element(By.ID, "name").send_keys(name)
    page.find_element(By.CSS_SELECTOR, "#role option[value='%s']" % role).click()
    page.find_element(By.ID, "joinButton").click()


async def plant_trend(mirl):
    """Joins as another plant and returns the first trend picture the program sends it: (the
    message, the width and height its PNG file's header gives)."""
    import websockets
    async with websockets.connect(mirl.ws, origin=mirl.origin, open_timeout=WAIT,
                                  max_size=2 ** 22) as client:
        await client.send(json.dumps({"kind": "join", "code": mirl.code, "name": "Observer",
                                      "role": "plant"}))
        while True:
            message = json.loads(await asyncio.wait_for(client.recv(), WAIT))
            if message["kind"] == "trend":
                png = base64.b64decode(message["image"], validate=True)
                if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
                    return message, None
                return message, (int.from_bytes(png[16:20], "big"),
                                 int.from_bytes(png[20:24], "big"))


async def forged(mirl):
    """Joins as another plant, reads the main window's SrefVm from a state frame (the window's
    own control texts), then sends a change for the wage-income consumer's SUw: (the text, the
    refusal's reason)."""
    import websockets
    async with websockets.connect(mirl.ws, origin=mirl.origin, open_timeout=WAIT) as client:
        await client.send(json.dumps({"kind": "join", "code": mirl.code, "name": "Forger",
                                      "role": "plant"}))
        shown_text = None
        for _ in range(WAIT * 24):  # frames come 24 a second: WAIT seconds of them at most
            message = json.loads(await asyncio.wait_for(client.recv(), WAIT))
            if message["kind"] == "state":
                shown_text = message["texts"]["SrefVm"]
                if shown_text == "1000":
                    break
        await client.send(json.dumps({"kind": "change", "control": "SUw", "text": "99",
                                      "id": 1}))
        while True:
            message = json.loads(await asyncio.wait_for(client.recv(), WAIT))
            if message["kind"] == "refused":
                return shown_text, message["reason"]


def main():
    mirl005, mirl_sim, picture = sys.argv[1:4]
    harness.skip_unless_tools()
    folder = harness.temporary_folder()
    display = harness.Display(folder)
    mirl = page = None
    failed = passed = 0

    def check(what, good, detail=""):
        nonlocal failed, passed
        if good:
            passed += 1
            print("ok   " + what)
        else:
            failed += 1
            print("FAIL %s %s" % (what, detail))

    try:
        mirl = harness.Mirl(mirl005, picture, display, folder)
        page = browser(folder)
        wait = WebDriverWait(page, WAIT)

        join(page, mirl, "000000" if mirl.code != "000000" else "111111", "Mallory", "plant")
        wait.until(shown.text_to_be_present_in_element((By.ID, "message"), "wrong"))
        check("a wrong code is refused", page.find_element(By.ID, "join").is_displayed())

        join(page, mirl, mirl.code, "Ana", "plant")
        wait.until(shown.visibility_of_element_located((By.ID, "control-SrefVm")))
        check("the page joined as the plant",
              page.find_element(By.ID, "who").text == "Ana (Plant)",
              page.find_element(By.ID, "who").text)
        check("the join form is gone once joined",
              not page.find_element(By.ID, "join").is_displayed())
        wait.until(lambda p: "Days:" in p.find_element(By.ID, "status").text)
        status_line = page.find_element(By.ID, "status").text
        check("the status line is the window's",
              status_line.lstrip().startswith("Days: ") and "Yk = Yw x " in status_line,
              status_line)
        gauges = page.find_elements(By.CSS_SELECTOR, "#panels .gauge")
        check("twelve gauges", len(gauges) == 12, str(len(gauges)))
        check("no control of another sector is shown",
              not page.find_elements(By.ID, "control-SUw"))
        titles = [title.text for title in page.find_elements(By.CSS_SELECTOR, "#panels h2")]
        check("the panels' titles keep the window's blanks", titles == TITLES, repr(titles))
        numbers = page.execute_script(NUMBERS_SCRIPT)
        check("each gauge's number stands on the window's grey, not on its bar",
              len(numbers) == 12 and all(n["cell"] == BACKDROP and n["cell"] != n["bar"]
                                         for n in numbers), repr(numbers))
        check("nothing is drawn over a gauge's number", all(n["onTop"] for n in numbers),
              repr(numbers))

        # The plant's trend: a picture the program drew, as another plant student is sent it.
        picture = wait.until(lambda p: p.execute_script(PICTURE_SCRIPT, *MARKER))
        sent, header = asyncio.run(asyncio.wait_for(plant_trend(mirl), WAIT * 2))
        check("the trend sent is the plant's, a PNG file of the size it says",
              sent["sector"] == "plant" and sent["type"] == "image/png" and
              header == (sent["width"], sent["height"]), repr((sent["width"], sent["height"],
                                                             header)))
        check("the page shows the trend from an object URL, at the size sent",
              picture["src"].startswith("blob:") and
              (picture["width"], picture["height"]) == (sent["width"], sent["height"]),
              repr(picture))
        check("the trend has no change marked before one is made", picture["marked"] == [],
              repr(picture["marked"]))
        for width in (400, 1200):  # a phone's width and a laptop's
            page.set_window_size(width, 1400)
            page.save_screenshot(os.path.join(folder, "page-%d.png" % width))
        page.set_window_size(412, 915)

        # As a student types: into the field first, whose text no frame replaces while it has
        # the focus, the old text selected and typed over; leaving the field sends the change.
        field = page.find_element(By.ID, "control-SrefVm")
        field.click()
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys("900", Keys.TAB)
        wait.until(lambda p: p.execute_script(
            "return document.getElementById('control-SrefVm').value") == "900")
        # A new picture comes, with the change marked on it.
        marked = wait.until(lambda p: (lambda shown: shown if shown and shown["marked"] and
                                       shown["src"] != picture["src"] else None)(
            p.execute_script(PICTURE_SCRIPT, *MARKER)))
        check("a new trend picture marks the change", bool(marked["marked"]), repr(marked))
        # The arrow steps as the window's does: SrefVm's step is 100.
        page.find_element(By.CSS_SELECTOR, "#control-SrefVm ~ button[aria-label='up']").click()
        wait.until(lambda p: p.execute_script(
            "return document.getElementById('control-SrefVm').value") == "1000")
        window_text, reason = asyncio.run(asyncio.wait_for(forged(mirl), WAIT * 2))
        check("the main window's control shows the new value", window_text == "1000",
              repr(window_text))
        check("a forged change for another sector is refused", reason == "not-your-sector",
              reason)
        page.save_screenshot(os.path.join(folder, "page.png"))

        status = mirl.close()
        check("mirl005 ends normally", status == 0, str(status))
        text = open(mirl.record, encoding="utf-8").read()
        check("the recording holds the change with its author",
              'control = "SrefVm"\ntext    = "900"\nby      = "Ana (plant)"' in text, text[-600:])
        check("the recording holds the arrow's step with its author",
              'control = "SrefVm"\ntext    = "1000"\nby      = "Ana (plant)"' in text, text[-600:])
        check("the recording holds no forged change",
              'text    = "99"' not in text)
        check("the join code and token are not in the recording", mirl.code not in text)
        replay, line = harness.replay_identical(mirl_sim, mirl.record)
        check("the replay is identical", replay == 0, line)
    finally:
        if page is not None:
            page.quit()
        harness.stop(mirl, display)
    harness.report(passed, failed)


if __name__ == "__main__":
    main()
