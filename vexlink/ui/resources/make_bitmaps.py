#!/usr/bin/env python3
"""Draws the manager's bitmaps as PNG files (run again after changing a picture).

Uses the shared library's drawing canvas; light grey (192, 192, 192) is the background,
which the windows show in the button-face colour.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "deskcore", "ui", "resources"))
import make_bitmaps as mb  # noqa: E402

mb.HERE = HERE
GREY, BLACK, WHITE, DARK, BLUE = mb.GREY, mb.BLACK, mb.WHITE, mb.DARK, mb.BLUE
GREEN = (0, 160, 0)
DIM_GREEN = (0, 96, 0)
YELLOW = (255, 255, 0)


def strip(frames, w, h):
    return mb.Canvas(w * frames, h)


def desktop_pc(c, ox, lit):
    """10015: the PC; its screen lights up once the handheld is connected."""
    c.rect(ox + 4, 3, ox + 27, 20, BLACK, DARK)
    c.rect(ox + 6, 5, ox + 25, 18, BLACK, BLUE if lit else (0, 0, 64))
    if lit:
        for y in (8, 11, 14):
            c.line(ox + 9, y, ox + 21, y, WHITE)
    c.rect(ox + 13, 21, ox + 18, 23, BLACK, DARK)
    c.rect(ox + 2, 24, ox + 29, 29, BLACK, WHITE)
    c.line(ox + 20, 27, ox + 26, 27, GREEN if lit else DIM_GREEN)


def person(c, ox, lit):
    """10018: the user; coloured once the user is known."""
    body = BLUE if lit else DARK
    c.polygon([(ox + 16, 4), (ox + 21, 7), (ox + 21, 12), (ox + 16, 15), (ox + 11, 12), (ox + 11, 7)],
              (255, 204, 153) if lit else WHITE)
    c.polygon([(ox + 6, 29), (ox + 8, 19), (ox + 16, 16), (ox + 24, 19), (ox + 26, 29)], body)


def transfer(c, ox, frame):
    """10020: data moving between handheld and PC; frame 0 rests, 1 to 11 move."""
    c.rect(ox + 1, 6, ox + 9, 25, BLACK, DARK)
    c.rect(ox + 3, 8, ox + 7, 16, BLACK, (160, 200, 160))
    c.rect(ox + 38, 8, ox + 46, 23, BLACK, DARK)
    c.rect(ox + 40, 10, ox + 44, 17, BLACK, BLUE)
    for x in range(ox + 12, ox + 36, 3):
        c.set(x, 16, BLACK)
    if frame:
        at = ox + 11 + (frame - 1) * 2
        c.rect(at, 13, at + 4, 19, BLACK, YELLOW)


def handheld_button():
    """165: the handheld under the Cancel button's neighbour."""
    c = mb.Canvas(24, 32)
    c.rect(4, 1, 19, 30, BLACK, DARK)
    c.rect(6, 3, 17, 18, BLACK, (160, 200, 160))
    for x in (7, 11, 15):
        c.rect(x, 22, x + 2, 24, BLACK, WHITE)
    c.line(8, 27, 15, 27, BLACK)
    return c


def tray_icon():
    """10021: the tray icon, two arrows between two boxes."""
    c = mb.Canvas(16, 16)
    c.rect(0, 3, 5, 12, BLACK, BLUE)
    c.rect(10, 3, 15, 12, BLACK, GREEN)
    c.line(6, 6, 9, 6, BLACK)
    c.set(8, 5, BLACK)
    c.set(8, 7, BLACK)
    c.line(6, 9, 9, 9, BLACK)
    c.set(7, 8, BLACK)
    c.set(7, 10, BLACK)
    return c


if __name__ == "__main__":
    os.makedirs(os.path.join(HERE, "bitmaps"), exist_ok=True)
    pc = strip(2, 32, 32)
    desktop_pc(pc, 0, False)
    desktop_pc(pc, 32, True)
    pc.save("10015.png")
    user = strip(2, 32, 32)
    person(user, 0, False)
    person(user, 32, True)
    user.save("10018.png")
    moving = strip(12, 48, 32)
    for f in range(12):
        transfer(moving, f * 48, f)
    moving.save("10020.png")
    handheld_button().save("165.png")
    tray_icon().save("10021.png")
