"""The desktop entry, the metainfo, the icons and the macOS keys agree with each other
and with the project: one application id, one program name, one version."""

import argparse
import configparser
import plistlib
import struct
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

failures = []


def check(ok, message):
    if not ok:
        failures.append(message)


def png_size(path):
    data = path.read_bytes()[:24]
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", data[16:24])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", type=Path, required=True)
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--plist", type=Path, required=True)
    args = parser.parse_args()
    app_id = args.app_id
    packaging = args.source / "packaging"

    desktop = configparser.ConfigParser(interpolation=None)
    desktop.optionxform = str
    desktop.read(packaging / "linux" / f"{app_id}.desktop", encoding="utf-8")
    entry = desktop["Desktop Entry"]
    check(entry.get("Exec") == "lirvanto", f"Exec is {entry.get('Exec')!r}")
    check(entry.get("Icon") == app_id, f"Icon is {entry.get('Icon')!r}")
    check(entry.get("Terminal") == "false", "Terminal is not false")
    check(entry.get("Name") == "Lirvanto", f"Name is {entry.get('Name')!r}")
    for key in ("Name[ja]", "Comment", "Comment[ja]"):
        check(bool(entry.get(key)), f"the desktop entry has no {key}")

    ns_lang = "{http://www.w3.org/XML/1998/namespace}lang"
    meta = ET.parse(packaging / "linux" / f"{app_id}.metainfo.xml").getroot()
    check(meta.findtext("id") == app_id, f"metainfo id is {meta.findtext('id')!r}")
    check(meta.findtext("launchable[@type='desktop-id']") == f"{app_id}.desktop",
          "the launchable is not the desktop entry")
    check(meta.findtext("provides/binary") == entry.get("Exec"),
          "provides/binary is not the desktop entry's Exec")
    check(meta.findtext("project_license") == "MIT", "project_license is not MIT")
    check((args.source / "LICENSE").is_file(), "there is no LICENSE file")
    for tag in ("summary", "description/p"):
        langs = {e.get(ns_lang) for e in meta.findall(tag)}
        check({None, "ja"} <= langs, f"metainfo {tag} lacks English or Japanese")
    screenshot = meta.findtext("screenshots/screenshot/image") or ""
    check(screenshot.endswith("docs/screenshot.png"), f"screenshot is {screenshot!r}")
    check(meta.find("content_rating[@type='oars-1.1']") is not None, "no OARS rating")
    releases = [r.get("version") for r in meta.findall("releases/release")]
    check(releases[:1] == [args.version],
          f"the newest metainfo release is {releases[:1]}, the project is {args.version}")

    icons = packaging / "icons"
    check((icons / f"{app_id}.svg").is_file(), "the SVG icon is missing")
    sizes = sorted(icons.glob("hicolor/*x*"))
    check(len(sizes) >= 4, "fewer than four PNG icon sizes")
    for folder in sizes:
        png = folder / f"{app_id}.png"
        want = tuple(int(n) for n in folder.name.split("x"))
        got = png_size(png) if png.is_file() else None
        check(got == want, f"{png.relative_to(args.source)} is {got}, not {want}")

    with args.plist.open("rb") as f:
        plist = plistlib.load(f)
    expected = {
        "CFBundleIdentifier": app_id,
        "CFBundleName": "Lirvanto",
        "CFBundleShortVersionString": args.version,
        "CFBundleVersion": args.version,
        "CFBundlePackageType": "APPL",
        "NSHighResolutionCapable": True,
        "LSApplicationCategoryType": "public.app-category.education",
    }
    for key, value in expected.items():
        check(plist.get(key) == value, f"Info.plist {key} is {plist.get(key)!r}, not {value!r}")
    icon_file = plist.get("CFBundleIconFile", "")
    check((packaging / "macos" / icon_file).is_file(), f"no packaging/macos/{icon_file}")
    check("@" not in plistlib.dumps(plist).decode(), "Info.plist kept a placeholder")

    for message in failures:
        print(f"FAIL: {message}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
