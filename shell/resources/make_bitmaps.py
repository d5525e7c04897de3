#!/usr/bin/env python3
"""Draws the desktop program's bitmaps as PNG files (run again after changing a picture).

The drawing helpers and the small toolbar pictures are the shared library's
(deskcore/ui/resources/make_bitmaps.py); light grey (192, 192, 192) is the background
that buttons show in the button-face colour.
"""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    "deskcore_bitmaps", os.path.join(HERE, "..", "..", "deskcore", "ui", "resources", "make_bitmaps.py"))
dk = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(dk)
dk.HERE = HERE  # pictures are written into this folder's bitmaps/

Canvas, GREY, BLACK, WHITE, DARK, BLUE, RED, YELLOW = (
    dk.Canvas, dk.GREY, dk.BLACK, dk.WHITE, dk.DARK, dk.BLUE, dk.RED, dk.YELLOW)
GREEN = (0, 128, 0)
TEAL = (0, 128, 128)


def disk(colour):
    c = Canvas(16, 16)
    c.rect(1, 1, 14, 14, BLACK, colour and BLUE or DARK)
    c.rect(4, 1, 11, 6, BLACK, WHITE)
    c.rect(4, 9, 11, 14, BLACK, GREY)
    c.rect(9, 10, 10, 13, BLACK, BLACK)
    return c


def printer(colour):
    c = Canvas(16, 16)
    c.rect(4, 1, 11, 6, BLACK, WHITE)
    c.rect(1, 6, 14, 12, BLACK, colour and GREY or WHITE)
    c.rect(4, 10, 11, 14, BLACK, WHITE)
    c.set(12, 8, colour and GREEN or BLACK)
    return c


def magnifier(colour):
    c = Canvas(16, 16)
    c.rect(2, 2, 9, 9, BLACK, colour and (192, 224, 255) or WHITE)
    for i in range(4):
        c.rect(9 + i, 9 + i, 10 + i, 10 + i, colour and BROWN or BLACK, colour and BROWN or BLACK)
    return c


BROWN = (128, 64, 0)


def new_item(colour):
    c = Canvas(16, 16)
    c.polygon([(2, 1), (10, 1), (14, 5), (14, 15), (2, 15)], BLACK)
    c.polygon([(3, 2), (9.5, 2), (13, 5.5), (13, 14), (3, 14)], WHITE)
    c.line(9, 1, 9, 5, BLACK)
    c.line(9, 5, 13, 5, BLACK)
    star = colour and YELLOW or DARK
    for x, y in [(5, 8), (6, 9), (7, 10), (7, 8), (5, 10), (6, 7), (6, 11), (4, 9), (8, 9)]:
        c.set(x, y, star)
    return c


def context_help(colour):
    c = Canvas(16, 16)
    # An arrow pointer and a question mark beside it.
    c.polygon([(1, 1), (1, 12), (4, 9), (6, 13), (7.5, 12.5), (5.5, 8.5), (9, 8.5)], BLACK)
    ink = colour and BLUE or BLACK
    for x, y in [(10, 3), (11, 2), (12, 2), (13, 3), (13, 4), (12, 5), (11, 6), (11, 7), (11, 9)]:
        c.set(x, y, ink)
    return c


# The toolbar's pictures in the order of its command buttons: Save All, Print, Cut, Copy,
# Paste, Undo, Find, New Item, context help.
def pictures(colour):
    return [disk(colour), printer(colour), dk.scissors(colour), dk.pages(colour), dk.clipboard(colour),
            dk.undo(colour), magnifier(colour), new_item(colour), context_help(colour)]


def scaled(picture, w, h):
    out = Canvas(w, h)
    for y in range(h):
        for x in range(w):
            out.set(x, y, picture.px[min(picture.h - 1, y * picture.h // h)][min(picture.w - 1, x * picture.w // w)])
    return out


def toolbar_strip(colour, w, h, name):
    images = pictures(colour)
    strip = Canvas(w * len(images), h)
    for i, img in enumerate(images):
        strip.blit(img if (w, h) == (16, 16) else scaled(img, w, h), i * w, 0)
    strip.save(name)


def lock():
    # The private-records lock: a padlock, 16 x 16.
    c = Canvas(16, 16)
    c.rect(5, 1, 10, 7, BLACK)
    c.rect(6, 2, 9, 7, BLACK)
    c.rect(3, 7, 12, 14, BLACK, YELLOW)
    c.rect(7, 9, 8, 12, BLACK, BLACK)
    c.save("20012.png")


def archive_picture():
    # The archive pane's picture: a file box, 29 x 15.
    c = Canvas(29, 15)
    c.rect(2, 3, 26, 13, BLACK, (192, 160, 96))
    c.rect(2, 1, 26, 3, BLACK, (160, 128, 64))
    c.rect(11, 6, 17, 8, BLACK, WHITE)
    c.save("20167.png")


def big_letters(c, text, x, y, scale, colour):
    # A blocky 5 x 7 font, enough for the pictures' words.
    font = {
        "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
        "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
        "V": ["10001", "10001", "10001", "10001", "01010", "01010", "00100"],
        "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
        "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
        "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
        "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
        "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
        "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
        "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
        ".": ["00000", "00000", "00000", "00000", "00000", "01100", "01100"],
        "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
        " ": ["00000"] * 7,
    }
    for ch in text:
        rows = font[ch]
        for ry, row in enumerate(rows):
            for rx, bit in enumerate(row):
                if bit == "1":
                    c.rect(x + rx * scale, y + ry * scale, x + rx * scale + scale - 1,
                           y + ry * scale + scale - 1, colour, colour)
        x += 6 * scale


def handheld(c, x, y, w, h):
    c.rect(x, y, x + w, y + h, BLACK, DARK)
    c.rect(x + 4, y + 6, x + w - 4, y + h - 16, BLACK, (160, 192, 160))
    for i in range(4):
        bx = x + 5 + i * (w - 10) // 4
        c.rect(bx, y + h - 11, bx + (w - 10) // 4 - 3, y + h - 5, BLACK, GREY)


def about_picture():
    # The splash and About picture: the organiser beside the desktop's name, 300 x 150.
    c = Canvas(300, 150, TEAL)
    for y in range(150):
        for x in range(300):
            c.px[y][x] = (0, 96 + y // 3, 128 + y // 3)
    handheld(c, 20, 20, 70, 110)
    big_letters(c, "ORVO", 110, 35, 6, WHITE)
    big_letters(c, "DESKTOP", 110, 90, 3, YELLOW)
    big_letters(c, "3.1", 240, 120, 2, WHITE)
    c.save("20028.png")


def credits_tile():
    # The credits' background tile, 32 x 32: a quiet diagonal weave.
    c = Canvas(32, 32)
    for y in range(32):
        for x in range(32):
            c.px[y][x] = (176, 176, 200) if (x + y) % 8 < 4 else (200, 200, 224)
    c.save("20009.png")


def logo():
    # The logo at the head and foot of the credits, 120 x 30.
    c = Canvas(120, 30, GREY)
    big_letters(c, "ORVO", 10, 4, 3, BLUE)
    c.rect(90, 4, 106, 26, BLACK, DARK)
    c.rect(92, 7, 104, 18, BLACK, (160, 192, 160))
    c.save("20010.png")


if __name__ == "__main__":
    toolbar_strip(False, 16, 15, "1.png")
    toolbar_strip(True, 16, 15, "20015.png")
    toolbar_strip(False, 24, 22, "20030.png")
    toolbar_strip(True, 24, 22, "20031.png")
    lock()
    archive_picture()
    about_picture()
    credits_tile()
    logo()
