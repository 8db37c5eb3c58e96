#!/usr/bin/python3
"""The bundle's fonts, made at build time with fontTools.

  make_fonts.py OUT_DIR INTER_DIR

- "Inter-Regular.ttf" and "Inter-SemiBold.ttf": Debian's Inter (CFF outlines) converted to
  TrueType outlines, the form the skin names; the glyphs are Inter's own.
- "Velmora.ttf": the product's glyph font, drawn below (private-use code points the widgets
  address: close, drop-down, info, edit, delete, save, hearts, folders...). Every outline is ours.
"""

import math
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable

EM = 1000
ASCENT = 800
DESCENT = 200


def convert_to_truetype(source, target):
    """CFF outlines become quadratic TrueType outlines; metrics and tables stay Inter's."""
    font = TTFont(source)
    glyph_order = font.getGlyphOrder()
    glyph_set = font.getGlyphSet()
    glyphs = {}
    for name in glyph_order:
        pen = TTGlyphPen(glyph_set)
        glyph_set[name].draw(Cu2QuPen(pen, max_err=1.0, reverse_direction=True))
        glyphs[name] = pen.glyph()
    font["loca"] = newTable("loca")
    font["glyf"] = glyf = newTable("glyf")
    glyf.glyphOrder = glyph_order
    glyf.glyphs = glyphs
    del font["CFF "]
    if "VORG" in font:
        del font["VORG"]
    font["maxp"].tableVersion = 0x00010000
    for attribute in ("maxZones", "maxTwilightPoints", "maxStorage", "maxFunctionDefs", "maxInstructionDefs",
                      "maxStackElements", "maxSizeOfInstructions", "maxComponentElements"):
        setattr(font["maxp"], attribute, 0)
    font["maxp"].maxZones = 1
    font["head"].indexToLocFormat = 0
    font["head"].glyphDataFormat = 0
    font["post"].formatType = 2.0
    font["post"].extraNames = []
    font["post"].mapping = {}
    font["post"].glyphOrder = glyph_order
    font.sfntVersion = "\x00\x01\x00\x00"
    font.save(target)


# ---- the glyph font ---------------------------------------------------------------------------

class Outline:
    """Closed contours in font units; circles and arcs as quadratic pieces."""

    def __init__(self):
        self.contours = []

    def polygon(self, points):
        self.contours.append(("poly", [(round(x), round(y)) for x, y in points]))
        return self

    def rect(self, x, y, w, h):
        return self.polygon([(x, y), (x + w, y), (x + w, y + h), (x, y + h)])

    def circle(self, cx, cy, r, clockwise=False):
        steps = 16
        points = []
        for i in range(steps):
            a = 2 * math.pi * i / steps
            points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        if clockwise:
            points.reverse()
        self.contours.append(("circle", [(round(x), round(y)) for x, y in points]))
        return self

    def ring(self, cx, cy, r, thickness):
        self.circle(cx, cy, r)
        return self.circle(cx, cy, r - thickness, clockwise=True)

    def stroke(self, a, b, width):
        """A straight bar from a to b, width thick."""
        (x0, y0), (x1, y1) = a, b
        length = math.hypot(x1 - x0, y1 - y0)
        nx, ny = -(y1 - y0) / length * width / 2, (x1 - x0) / length * width / 2
        return self.polygon([(x0 + nx, y0 + ny), (x0 - nx, y0 - ny), (x1 - nx, y1 - ny), (x1 + nx, y1 + ny)])

    def draw(self, pen):
        for kind, points in self.contours:
            if kind == "poly":
                pen.moveTo(points[0])
                for point in points[1:]:
                    pen.lineTo(point)
                pen.closePath()
            else:
                # Off-curve points on the polygon's corners: a smooth circle from quadratic pieces.
                pen.qCurveTo(*points, None)
                pen.closePath()


def heart(filled):
    outline = Outline()
    points = []
    for i in range(40):
        t = 2 * math.pi * i / 40
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        points.append((500 + x * 24, 330 + y * 24))
    points.reverse()
    outline.polygon(points)
    if not filled:
        inner = [(500 + (x - 500) * 0.72, 330 + (y - 330) * 0.72 + 20) for x, y in points]
        inner.reverse()
        outline.polygon(inner)
    return outline


def u_turn(mirrored):
    """An arrow that points left, its shaft bending round to the right and back; mirrored points right."""
    contours = [
        [(90, 450), (330, 250), (330, 650)],
        [(300, 400), (560, 400), (560, 500), (300, 500)],
        [(250, 100), (560, 100), (560, 200), (250, 200)],
    ]
    band = []
    for i in range(17):
        a = -math.pi / 2 + math.pi * i / 16
        band.append((560 + 200 * math.cos(a), 300 + 200 * math.sin(a)))
    for i in range(17):
        a = math.pi / 2 - math.pi * i / 16
        band.append((560 + 100 * math.cos(a), 300 + 100 * math.sin(a)))
    contours.append(band)
    outline = Outline()
    for points in contours:
        # Every contour counter-clockwise, so overlaps fill; mirroring turns them round.
        area = sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]))
        if area < 0:
            points = list(reversed(points))
        if mirrored:
            points = [(1000 - x, y) for x, y in reversed(points)]
        outline.polygon(points)
    return outline


def glyphs():
    """Code point -> (name, outline); the advance is one em."""
    table = {}

    def add(code, name, outline):
        table[code] = (name, outline)

    add(0xE900, "star", Outline().polygon(
        [(500 + 400 * math.cos(math.pi / 2 + i * math.pi / 5) * (1 if i % 2 == 0 else 0.42),
          330 + 400 * math.sin(math.pi / 2 + i * math.pi / 5) * (1 if i % 2 == 0 else 0.42)) for i in range(10)]))
    add(0xE905, "close", Outline().stroke((220, 50), (780, 610), 110).stroke((220, 610), (780, 50), 110))
    add(0xE908, "dropdown", Outline().polygon([(250, 450), (750, 450), (500, 180)]))
    info = Outline().ring(500, 330, 420, 80).rect(455, 90, 90, 300).circle(500, 500, 55)
    add(0xE90E, "info", info)
    add(0xE913, "dot", Outline().circle(500, 330, 160))
    add(0xE9F1, "erase", Outline().polygon([(200, 250), (480, 30), (800, 380), (520, 600)]))
    add(0xE9F2, "folder", Outline().polygon([(120, 60), (880, 60), (880, 520), (480, 520), (400, 600), (120, 600)]))
    pencil = Outline().polygon([(160, 40), (330, 80), (820, 570), (700, 690), (210, 200)])
    add(0xE9FE, "pencil", pencil)
    add(0xE97D, "edit", Outline().polygon([(160, 40), (330, 80), (820, 570), (700, 690), (210, 200)]))
    add(0xEA0A, "delete", Outline().rect(260, 40, 480, 480).rect(180, 540, 640, 80).rect(420, 620, 160, 60))
    add(0xEA12, "newbank", Outline().rect(450, 80, 100, 500).rect(250, 280, 500, 100))
    add(0xEA16, "sample", Outline().rect(140, 280, 80, 100).rect(300, 130, 80, 400).rect(460, 40, 80, 580)
        .rect(620, 180, 80, 300).rect(780, 260, 80, 140))
    add(0xEA1A, "export", Outline().polygon([(500, 640), (760, 380), (580, 380), (580, 80), (420, 80), (420, 380),
                                             (240, 380)]).rect(160, 0, 680, 60))
    add(0xEA1B, "image", Outline().polygon([(100, 40), (900, 40), (900, 620), (100, 620)])
        .polygon([(180, 120), (420, 400), (560, 260), (820, 120)][::-1]))
    add(0xEA1C, "save", Outline().polygon([(120, 40), (880, 40), (880, 520), (740, 660), (120, 660)])
        .polygon([(280, 440), (280, 600), (680, 600), (680, 440)]))
    add(0xEA46, "expanded", Outline().polygon([(220, 480), (780, 480), (500, 160)]))
    add(0xEA48, "collapsed", Outline().polygon([(320, 50), (320, 610), (680, 330)]))
    add(0xEA4A, "arrow", Outline().polygon([(120, 330), (420, 600), (420, 60)])
        .polygon([(880, 330), (580, 60), (580, 600)]))
    add(0xEA82, "userfolder", Outline().polygon([(120, 60), (880, 60), (880, 520), (480, 520), (400, 600), (120, 600)])
        .circle(500, 300, 110, clockwise=True))
    add(0xEAAC, "heartempty", heart(False))
    add(0xEAAD, "heartfilled", heart(True))
    add(0xEB2B, "new", Outline().rect(450, 80, 100, 500).rect(250, 280, 500, 100))
    # The editor's own: previous, next, settings, MIDI learn, keyboard, play.
    add(0xE910, "previous", Outline().polygon([(620, 40), (720, 140), (530, 330), (720, 520), (620, 620), (330, 330)]))
    add(0xE911, "next", Outline().polygon([(380, 40), (670, 330), (380, 620), (280, 520), (470, 330), (280, 140)]))
    gear = Outline()
    teeth = []
    for i in range(32):
        a = 2 * math.pi * i / 32
        r = 420 if (i // 2) % 2 == 0 else 330
        teeth.append((500 + r * math.cos(a), 330 + r * math.sin(a)))
    gear.polygon(teeth).circle(500, 330, 140, clockwise=True)
    add(0xE920, "settings", gear)
    midi = Outline().ring(500, 330, 420, 80)
    for i in range(5):
        a = math.pi * (0.1 + 0.2 * i)
        midi.circle(500 + 230 * math.cos(a), 330 + 230 * math.sin(a), 55)
    midi.rect(440, 60, 120, 90)
    add(0xE921, "midi", midi)
    add(0xE922, "play", Outline().polygon([(260, 40), (260, 620), (780, 330)]))
    add(0xE986, "search", Outline().ring(440, 390, 250, 85).stroke((610, 210), (820, 0), 120))
    # The undo history's buttons: a U-turn arrow back, the same forth, and a clock for the list.
    add(0xE930, "undo", u_turn(False))
    add(0xE931, "redo", u_turn(True))
    clock = Outline().ring(500, 330, 330, 80).rect(460, 300, 80, 220).rect(460, 290, 200, 80)
    add(0xE932, "history", clock)
    return table


def build_glyph_font(target):
    table = glyphs()
    order = [".notdef", "space"] + [table[code][0] for code in sorted(table)]
    builder = FontBuilder(EM, isTTF=True)
    builder.setupGlyphOrder(order)
    cmap = {0x20: "space"}
    cmap.update({code: name for code, (name, _) in table.items()})
    builder.setupCharacterMap(cmap)
    drawn = {}
    for name in order:
        pen = TTGlyphPen(None)
        if name == ".notdef":
            notdef = Outline().rect(100, 0, 800, 700)
            notdef.contours.append(("poly", list(reversed(Outline().rect(180, 80, 640, 540).contours[0][1]))))
            notdef.draw(pen)
        elif name != "space":
            outline = next(o for n, o in table.values() if n == name)
            outline.draw(pen)
        drawn[name] = pen.glyph()
    builder.setupGlyf(drawn)
    builder.setupHorizontalMetrics({name: (EM, 0) for name in order})
    builder.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    builder.setupNameTable({"familyName": "Velmora", "styleName": "Regular",
                            "copyright": "Velmora glyphs, made for this product",
                            "uniqueFontIdentifier": "Velmora-Regular", "fullName": "Velmora Regular",
                            "psName": "Velmora-Regular", "version": "Version 1.000"})
    builder.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, usWinAscent=ASCENT, usWinDescent=DESCENT)
    builder.setupPost()
    builder.setupHead(unitsPerEm=EM)
    # Fixed stamps: the same sources make the same bytes.
    builder.font["head"].created = builder.font["head"].modified = 3786825600
    builder.save(target)


def main():
    out_dir, inter_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    for style in ("Regular", "SemiBold"):
        convert_to_truetype(os.path.join(inter_dir, "Inter-%s.otf" % style), os.path.join(out_dir, "Inter-%s.ttf" % style))
    build_glyph_font(os.path.join(out_dir, "Velmora.ttf"))


if __name__ == "__main__":
    main()
