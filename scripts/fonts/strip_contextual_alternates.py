#!/usr/bin/python3
"""Writes a copy of an OpenType font whose contextual alternates ('calt') do nothing, under a family
name of its own.

Inter's contextual alternates swap '-', ':', '=', '+' and brackets beside capitals or digits for
glyphs that no character maps to, so a PDF drawn with them reads "INV 2026 0001" when its text is
copied or searched. Only the feature's lookups are detached; every glyph and the copyright and
licence records stay as they were. The copy is named apart from the original so that a system copy
of the original font cannot stand in for it.

Usage: strip_contextual_alternates.py SOURCE TARGET FAMILY
"""
import sys

from fontTools.ttLib import TTFont


def rename(font: TTFont, family: str) -> None:
    names = font["name"]
    style = names.getDebugName(17) or names.getDebugName(2) or "Regular"
    postscript = family.replace(" ", "") + "-" + style.replace(" ", "")
    full = family + " " + style
    for record in names.names:
        if record.nameID in (1, 16):
            record.string = family
        elif record.nameID in (4,):
            record.string = full
        elif record.nameID == 3:
            record.string = postscript
        elif record.nameID == 6:
            record.string = postscript
        elif record.nameID == 17:
            record.string = style
    if "CFF " in font:
        cff = font["CFF "].cff
        cff.fontNames = [postscript]
        top = cff.topDictIndex[0]
        top.FamilyName = family
        top.FullName = full


def main() -> int:
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    source, target, family = sys.argv[1:]
    font = TTFont(source)
    if "GSUB" in font:
        table = font["GSUB"].table
        if table.FeatureList is not None:
            for record in table.FeatureList.FeatureRecord:
                if record.FeatureTag == "calt":
                    record.Feature.LookupListIndex = []
                    record.Feature.LookupCount = 0
    rename(font, family)
    font.save(target)
    return 0


if __name__ == "__main__":
    sys.exit(main())
