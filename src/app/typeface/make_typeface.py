#!/usr/bin/python3
"""Makes the window's typeface: the characters the station's own texts use, cut from an installed
CJK font, under a name of its own, as an OpenType file and as a C++ source holding its bytes.

The window draws its labels, buttons and lists in Noto Sans CJK SC. Drawing from the installed
font maps the pages of a 19 MB file around every glyph it touches (about 5.7 MB resident for the
first screen); the same glyphs cut into a file of their own are about 0.3 MB. Outlines, hints,
metrics and layout tables of the kept glyphs are the source font's, so text draws pixel for
pixel as before; a character missing here (an operator's own text) falls back to the installed
font, which the station names next.

    make_typeface.py --source FONT.ttc --family "Noto Sans CJK SC" --name "Caption Station UI"
                     --out-font OUT.otf --out-cpp OUT.cpp --symbol NAME TEXT_FILE...

Text files: *.txt are read as GBK (the help texts), every other file as UTF-8 (sources,
translations). Every character above U+007F in them is kept, with printable ASCII and the
numbered captions U+2488..U+249B.
"""
import argparse
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont


def characters(paths):
    chars = {chr(c) for c in range(0x20, 0x7F)} | {chr(c) for c in range(0x2488, 0x249C)}
    for path in paths:
        encoding = "gbk" if path.lower().endswith(".txt") else "utf-8"
        with open(path, encoding=encoding, errors="replace") as f:
            chars.update(ch for ch in f.read() if ord(ch) > 0x7F and not 0xD800 <= ord(ch) < 0xE000)
    chars.discard("\ufffd")
    return "".join(sorted(chars))


def face_index(path, family):
    if not path.lower().endswith((".ttc", ".otc")):
        return 0
    for index, face in enumerate(TTCollection(path, lazy=True).fonts):
        if face["name"].getDebugName(1) == family:
            return index
    sys.exit(f"make_typeface: {path} has no face of the family {family!r}")


def rename(font, name):
    postscript = "".join(name.split()) + "-Regular"
    for record in font["name"].names:
        if record.nameID in (1, 4, 16):  # family, full name, typographic family
            record.string = name
        elif record.nameID in (3, 6):  # unique id, PostScript name
            record.string = postscript
        elif record.nameID in (2, 17):  # subfamily, typographic subfamily
            record.string = "Regular"
    if "CFF " in font:
        font["CFF "].cff.fontNames = [postscript]


def write_cpp(path, symbol, data):
    lines = [
        "// Made by src/app/typeface/make_typeface.py at build time: the window's typeface.",
        "#include <cstddef>",
        "",
        "namespace caption::app {",
        "",
        f"extern const unsigned char {symbol}[];",
        f"extern const std::size_t {symbol}Size;",
        f"alignas(16) const unsigned char {symbol}[] = {{",
    ]
    for at in range(0, len(data), 24):
        lines.append("  " + ",".join(str(b) for b in data[at:at + 24]) + ",")
    lines += ["};", f"const std::size_t {symbol}Size = {len(data)};", "", "}  // namespace caption::app", ""]
    with open(path, "w", encoding="ascii") as f:
        f.write("\n".join(lines))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--family", required=True)
    parser.add_argument("--name", required=True)
    parser.add_argument("--out-font", required=True)
    parser.add_argument("--out-cpp", required=True)
    parser.add_argument("--symbol", required=True)
    parser.add_argument("texts", nargs="*")
    args = parser.parse_args()

    font = TTFont(args.source, fontNumber=face_index(args.source, args.family), recalcTimestamp=False)
    options = subset.Options()
    # Everything that decides how a kept glyph looks and is measured stays as the source has it.
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.notdef_outline = True
    options.hinting = True
    options.prune_unicode_ranges = False
    options.recalc_bounds = False
    options.recalc_average_width = False
    options.recalc_timestamp = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=characters(args.texts))
    subsetter.subset(font)
    rename(font, args.name)
    font.save(args.out_font)
    with open(args.out_font, "rb") as f:
        write_cpp(args.out_cpp, args.symbol, f.read())


if __name__ == "__main__":
    main()
