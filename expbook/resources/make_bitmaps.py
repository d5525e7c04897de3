#!/usr/bin/env python3
"""Draws the expense module's bitmaps as PNG files (run again after changing a picture).

Built on the shared library's drawing helpers. Light grey (192, 192, 192) is the button
background; the list icons have a pure red background, which the list shows in the
window colour.
"""
import os
import sys

sys.dont_write_bytecode = True

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "deskcore", "ui", "resources"))
import make_bitmaps as base  # noqa: E402

base.HERE = HERE  # pictures go into this module's bitmaps folder
Canvas = base.Canvas
BLACK, WHITE, DARK, GREY, BLUE, YELLOW = base.BLACK, base.WHITE, base.DARK, base.GREY, base.BLUE, base.YELLOW
PURE_RED = (255, 0, 0)
GREEN = (0, 128, 0)


def module_bitmap():
    # 18005: a receipt with a coin, the launcher picture.
    c = Canvas(24, 24)
    c.rect(4, 2, 16, 21, BLACK, WHITE)
    for y in (6, 9, 12, 15):
        c.line(6, y, 14, y, DARK)
    for y in range(12, 22):
        for x in range(12, 22):
            if (x - 17) ** 2 + (y - 17) ** 2 <= 20:
                c.set(x, y, YELLOW)
            elif (x - 17) ** 2 + (y - 17) ** 2 <= 26:
                c.set(x, y, BLACK)
    c.line(17, 14, 17, 20, BLACK)
    c.save("18005.png")


def private_icon():
    # 18021: a padlock, 12 x 16, on pure red.
    c = Canvas(12, 16, PURE_RED)
    c.rect(3, 2, 8, 8, BLACK)
    c.rect(1, 7, 10, 14, BLACK, YELLOW)
    c.set(5, 10, BLACK)
    c.set(6, 10, BLACK)
    c.line(5, 11, 5, 12, BLACK)
    c.save("18021.png")


def note_icon():
    # 18146: a note sheet, 16 x 16, on pure red.
    c = Canvas(16, 16, PURE_RED)
    c.rect(2, 1, 13, 14, BLACK, WHITE)
    for y in (4, 7, 10):
        c.line(4, y, 11, y, BLUE)
    c.save("18146.png")


def calendar_button(name, pressed, focus, disabled):
    # 157-160: the day picker button (up, down, focus, disabled).
    c = Canvas(20, 18)
    ink = DARK if disabled else BLACK
    off = 1 if pressed else 0
    c.rect(0, 0, 19, 17, BLACK)
    c.rect(3 + off, 3 + off, 15 + off, 14 + off, ink, WHITE)
    c.rect(3 + off, 3 + off, 15 + off, 5 + off, ink, base.RED if not disabled else DARK)
    for y in (8, 11):
        for x in (5, 8, 11, 14):
            c.set(x + off, y + off, ink)
    if focus:
        for x in range(2, 18, 2):
            c.set(x, 1, BLACK)
            c.set(x, 16, BLACK)
    c.save(name)


def editor_button(name, pressed, focus, disabled):
    # 108, 111, 113, 115: the button that opens a text editor (a page with a pencil).
    c = Canvas(20, 18)
    ink = DARK if disabled else BLACK
    off = 1 if pressed else 0
    c.rect(0, 0, 19, 17, BLACK)
    c.rect(4 + off, 2 + off, 12 + off, 15 + off, ink, WHITE)
    for y in (5, 8, 11):
        c.line(6 + off, y + off, 10 + off, y + off, ink)
    c.line(15 + off, 4 + off, 10 + off, 13 + off, GREEN if not disabled else DARK)
    if focus:
        for x in range(2, 18, 2):
            c.set(x, 1, BLACK)
            c.set(x, 16, BLACK)
    c.save(name)


if __name__ == "__main__":
    module_bitmap()
    private_icon()
    note_icon()
    calendar_button("157.png", False, False, False)
    calendar_button("158.png", True, False, False)
    calendar_button("160.png", False, True, False)
    calendar_button("159.png", False, False, True)
    editor_button("108.png", False, False, False)
    editor_button("111.png", True, False, False)
    editor_button("113.png", False, True, False)
    editor_button("115.png", False, False, True)
