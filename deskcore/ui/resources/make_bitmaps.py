#!/usr/bin/env python3
"""Draws the shared library's bitmaps as PNG files (run again after changing a picture).

Light grey (192, 192, 192) is the background: the bitmap buttons show it in the current
button-face colour.
"""
import os
import struct
import zlib

GREY = (192, 192, 192)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
DARK = (128, 128, 128)
BLUE = (0, 0, 128)
RED = (192, 0, 0)
YELLOW = (255, 255, 0)
BROWN = (128, 64, 0)
HERE = os.path.dirname(os.path.abspath(__file__))


class Canvas:
    def __init__(self, w, h, fill=GREY):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                if edge:
                    self.set(x, y, c)
                elif fill is not None:
                    self.set(x, y, fill)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0))
        for i in range(n + 1):
            t = i / n if n else 0
            self.set(round(x0 + (x1 - x0) * t), round(y0 + (y1 - y0) * t), c)

    def polygon(self, pts, c):
        for y in range(self.h):
            for x in range(self.w):
                if inside(pts, x + 0.5, y + 0.5):
                    self.set(x, y, c)

    def blit(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                self.set(ox + x, oy + y, other.px[y][x])

    def save(self, name):
        raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in self.px)
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9))
        png += chunk(b"IEND", b"")
        with open(os.path.normpath(os.path.join(HERE, "bitmaps", name)), "wb") as f:
            f.write(png)


def inside(pts, x, y):
    n, c = len(pts), False
    for i in range(n):
        (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % n]
        if (y0 > y) != (y1 > y) and x < (x1 - x0) * (y - y0) / (y1 - y0) + x0:
            c = not c
    return c


def arrows():
    left = Canvas(8, 8)
    left.polygon([(1.5, 4), (5.5, 0), (5.5, 8)], BLACK)
    left.save("314.png")
    right = Canvas(8, 8)
    right.polygon([(6.5, 4), (2.5, 0), (2.5, 8)], BLACK)
    right.save("313.png")


def scissors(colour):
    c = Canvas(16, 16)
    c.line(4, 1, 9, 10, BLACK)
    c.line(11, 1, 6, 10, BLACK)
    ring = colour and RED or BLACK
    for cx in (5, 10):
        c.rect(cx - 2, 10, cx + 1, 14, ring)
    return c


def pages(colour):
    c = Canvas(16, 16)
    fill = WHITE
    c.rect(1, 1, 9, 11, BLACK, fill)
    c.rect(6, 4, 14, 14, BLACK, fill)
    ink = colour and BLUE or BLACK
    for y in (7, 9, 11):
        c.line(8, y, 12, y, ink)
    return c


def clipboard(colour):
    c = Canvas(16, 16)
    c.rect(1, 2, 11, 14, BLACK, colour and BROWN or DARK)
    c.rect(4, 1, 8, 3, BLACK, DARK)
    c.rect(7, 6, 14, 15, BLACK, WHITE)
    ink = colour and BLUE or BLACK
    for y in (9, 11, 13):
        c.line(9, y, 12, y, ink)
    return c


def undo(colour):
    c = Canvas(16, 16)
    ink = colour and BLUE or BLACK
    # A curved arrow turning back to the left.
    for x, y in [(5, 5), (6, 4), (7, 4), (8, 4), (9, 4), (10, 5), (11, 6), (12, 7), (12, 8),
                 (12, 9), (11, 10), (10, 11), (9, 12), (8, 12)]:
        c.set(x, y, ink)
        c.set(x, y + 1, ink)
    c.polygon([(1, 5.5), (6, 1), (6, 10)], ink)
    return c


def toolbar(colour, name):
    strip = Canvas(64, 16)
    for i, img in enumerate([scissors(colour), pages(colour), clipboard(colour), undo(colour)]):
        strip.blit(img, i * 16, 0)
    strip.save(name)


def warning_icon():
    c = Canvas(32, 32)
    c.polygon([(16, 1), (31, 30), (1, 30)], BLACK)
    c.polygon([(16, 4), (28.5, 28.5), (3.5, 28.5)], YELLOW)
    c.rect(15, 10, 16, 21, BLACK, BLACK)
    c.rect(15, 24, 16, 25, BLACK, BLACK)
    c.save("137.png")


def launcher_mark():
    # The mark in the corner of a launcher button that starts another program: a small
    # arrow out of a white box.
    c = Canvas(11, 11)
    c.rect(0, 0, 10, 10, BLACK, WHITE)
    c.polygon([(3, 8), (3, 5), (5.5, 3), (5.5, 1.5), (9, 4), (5.5, 6.5), (5.5, 5), (4.5, 5.5)], BLACK)
    c.save("117.png")


GREEN = (0, 128, 0)


def desktop_and_handheld(c):
    # A monitor on the left, a handheld on the right.
    c.rect(1, 6, 12, 15, BLACK, BLUE)
    c.rect(5, 16, 8, 17, BLACK, DARK)
    c.rect(2, 18, 11, 19, BLACK, DARK)
    c.rect(22, 5, 29, 20, BLACK, DARK)
    c.rect(23, 7, 28, 14, BLACK, (160, 192, 160))
    for x in (24, 26):
        c.rect(x, 16, x + 1, 18, BLACK, BLACK)


def arrow_right(c, y, colour):
    c.line(13, y, 20, y, colour)
    c.line(13, y + 1, 20, y + 1, colour)
    c.polygon([(17.5, y - 2.5), (21.5, y + 1), (17.5, y + 4.5)], colour)


def arrow_left(c, y, colour):
    c.line(14, y, 21, y, colour)
    c.line(14, y + 1, 21, y + 1, colour)
    c.polygon([(17.5, y - 2.5), (13.5, y + 1), (17.5, y + 4.5)], colour)


def action_picture(kind):
    c = Canvas(32, 24)
    desktop_and_handheld(c)
    if kind == "both":
        arrow_right(c, 7, GREEN)
        arrow_left(c, 14, GREEN)
    elif kind == "to_handheld":
        arrow_right(c, 10, GREEN)
    elif kind == "to_desktop":
        arrow_left(c, 10, GREEN)
    else:
        for x, y in [(14, 8), (15, 9), (16, 10), (17, 11), (18, 12), (19, 13)]:
            c.set(x, y, RED)
            c.set(x + 1, y, RED)
        for x, y in [(19, 8), (18, 9), (17, 10), (16, 11), (15, 12), (14, 13)]:
            c.set(x, y, RED)
            c.set(x + 1, y, RED)
    return c


def four_states(picture, name):
    # Normal, pressed (moved in by one pixel), focused (a dotted frame), disabled (grey).
    w, h = picture.w, picture.h
    strip = Canvas(4 * w, h)
    strip.blit(picture, 0, 0)
    pressed = Canvas(w, h)
    pressed.blit(picture, 1, 1)
    pressed.rect(0, 0, w - 1, h - 1, DARK)
    strip.blit(pressed, w, 0)
    focused = Canvas(w, h)
    focused.blit(picture, 0, 0)
    for x in range(0, w, 2):
        focused.set(x, 0, BLACK)
        focused.set(x, h - 1, BLACK)
    for y in range(0, h, 2):
        focused.set(0, y, BLACK)
        focused.set(w - 1, y, BLACK)
    strip.blit(focused, 2 * w, 0)
    disabled = Canvas(w, h)
    for y in range(h):
        for x in range(w):
            p = picture.px[y][x]
            disabled.set(x, y, GREY if p == GREY else (DARK if sum(p) < 3 * 160 else WHITE))
    strip.blit(disabled, 3 * w, 0)
    strip.save(name)


def clipboard_icon():
    small = clipboard(True)
    big = Canvas(32, 32)
    for y in range(16):
        for x in range(16):
            for dy in (0, 1):
                for dx in (0, 1):
                    big.set(2 * x + dx, 2 * y + dy, small.px[y][x])
    big.save("../icons/135.png")


if __name__ == "__main__":
    launcher_mark()
    four_states(action_picture("nothing"), "132.png")
    four_states(action_picture("to_handheld"), "133.png")
    four_states(action_picture("to_desktop"), "134.png")
    four_states(action_picture("both"), "135.png")
    clipboard_icon()
    arrows()
    toolbar(True, "119.png")
    toolbar(False, "128.png")
    warning_icon()
