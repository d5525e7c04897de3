#!/usr/bin/env python3
"""Draws the import dialogs' bitmaps as PNG files (run again after changing a picture).

Light grey (192, 192, 192) is the background of the arrow buttons: the bitmap buttons show
it in the current button-face colour. Red (255, 0, 0) is the mask colour of the check
images: it is shown transparent.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# The drawing canvas of the shared library's bitmaps, saving into this folder instead.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "deskcore", "ui", "resources"))
import make_bitmaps as deskcore_bitmaps  # noqa: E402

deskcore_bitmaps.HERE = HERE
Canvas = deskcore_bitmaps.Canvas
GREY, BLACK, WHITE, DARK = (deskcore_bitmaps.GREY, deskcore_bitmaps.BLACK, deskcore_bitmaps.WHITE,
                            deskcore_bitmaps.DARK)
RED = (255, 0, 0)


def hline(c, x0, x1, y, colour):
    for x in range(x0, x1 + 1):
        c.set(x, y, colour)


def vline(c, x, y0, y1, colour):
    for y in range(y0, y1 + 1):
        c.set(x, y, colour)


SIZE = 22


def button(state, pointing_left):
    """One arrow button picture: up (raised), down (pressed), focus, disabled."""
    c = Canvas(SIZE, SIZE)
    last = SIZE - 1
    if state == "down":
        c.rect(0, 0, last, last, BLACK)
        hline(c, 1, last - 1, 1, DARK)
        vline(c, 1, 1, last - 1, DARK)
    else:
        hline(c, 0, last, 0, WHITE)
        vline(c, 0, 0, last, WHITE)
        hline(c, 0, last, last, BLACK)
        vline(c, last, 0, last, BLACK)
        hline(c, 1, last - 1, last - 1, DARK)
        vline(c, last - 1, 1, last - 1, DARK)
    shift = 1 if state == "down" else 0
    mid = SIZE / 2 + shift
    if pointing_left:
        pts = [(mid - 4, mid), (mid + 3, mid - 6), (mid + 3, mid + 6)]
    else:
        pts = [(mid + 4, mid), (mid - 3, mid - 6), (mid - 3, mid + 6)]
    if state == "disabled":
        c.polygon([(x + 1, y + 1) for x, y in pts], WHITE)
        c.polygon(pts, DARK)
    else:
        c.polygon(pts, BLACK)
    if state == "focus":
        for i in range(3, SIZE - 3, 2):
            for x, y in ((i, 3), (i, SIZE - 4), (3, i), (SIZE - 4, i)):
                c.set(x, y, BLACK)
    return c


def arrow_buttons():
    # Prev: up 112, down 118, focus 123, disabled 398; Next: 114, 116, 122, 397.
    for name, state in (("112", "up"), ("118", "down"), ("123", "focus"), ("398", "disabled")):
        button(state, True).save(name + ".png")
    for name, state in (("114", "up"), ("116", "down"), ("122", "focus"), ("397", "disabled")):
        button(state, False).save(name + ".png")


def check_images():
    # Image 0: a field left out (empty box); image 1: a field taken (ticked box).
    strip = Canvas(32, 16, RED)
    for i in range(2):
        c = Canvas(16, 16, RED)
        c.rect(2, 2, 13, 13, BLACK, WHITE)
        if i == 1:
            for x, y in ((4, 7), (5, 8), (6, 9), (7, 8), (8, 7), (9, 6), (10, 5), (11, 4)):
                vline(c, x, y, y + 2, BLACK)
        strip.blit(c, i * 16, 0)
    strip.save("312.png")


if __name__ == "__main__":
    arrow_buttons()
    check_images()
