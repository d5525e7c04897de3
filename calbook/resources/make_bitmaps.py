#!/usr/bin/env python3
"""Draws the calendar's bitmaps as PNG files (run again after changing a picture).

White is the background of the alarm and repeat icons (a selected box being edited shows
it in the window colour), red (255, 0, 0) that of the note and private icons (shown
transparent), light grey (192, 192, 192) that of the button glyphs (shown in the button
face colour).
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "deskcore", "ui", "resources"))
import make_bitmaps as deskcore_bitmaps  # noqa: E402

deskcore_bitmaps.HERE = HERE
Canvas = deskcore_bitmaps.Canvas
GREY, BLACK, WHITE, DARK, BLUE, YELLOW = (deskcore_bitmaps.GREY, deskcore_bitmaps.BLACK, deskcore_bitmaps.WHITE,
                                          deskcore_bitmaps.DARK, deskcore_bitmaps.BLUE, deskcore_bitmaps.YELLOW)
RED = (255, 0, 0)
PAPER = (255, 255, 192)
GOLD = (192, 160, 0)
RED_MARK = (200, 0, 0)


def bell(size, background):
    """The alarm icon: a bell."""
    c = Canvas(size, size, background)
    m = size // 2
    c.polygon([(m - 0.5, 1), (m + 0.5, 1), (size - 2.5, size - 3), (1.5, size - 3)], GOLD)
    c.line(1, size - 3, size - 2, size - 3, BLACK)
    c.line(m, 1, 2, size - 4, BLACK)
    c.line(m, 1, size - 3, size - 4, BLACK)
    c.rect(m - 1, size - 2, m, size - 1, BLACK, BLACK)
    return c


def cycle(size, background):
    """The repeat icon: two arrows chasing each other."""
    c = Canvas(size, size, background)
    last = size - 2
    c.line(2, 2, last - 1, 2, BLUE)
    c.line(last - 1, 2, last - 1, last - 2, BLUE)
    c.polygon([(last - 3.5, last - 3), (last + 1.5, last - 3), (last - 1, last + 0.5)], BLUE)
    c.line(2, last - 1, last - 2, last - 1, BLUE)
    c.line(2, 3, 2, last - 1, BLUE)
    c.polygon([(-0.5, 4), (4.5, 4), (2, 0.5)], BLUE)
    return c


def note(size):
    """The note icon: a page with lines, on red (shown transparent)."""
    c = Canvas(size, size, RED)
    c.rect(1, 0, size - 2, size - 1, BLACK, WHITE)
    for y in range(3, size - 2, 2):
        c.line(3, y, size - 4, y, DARK)
    return c


def private_icon():
    """Image 0 of the private-record image list: a key, 16 pixels wide, on red."""
    c = Canvas(16, 11, RED)
    c.rect(1, 2, 6, 7, BLACK, YELLOW)
    c.rect(3, 4, 4, 5, BLACK, BLACK)
    c.line(6, 4, 14, 4, BLACK)
    c.line(6, 5, 14, 5, BLACK)
    c.line(12, 6, 12, 8, BLACK)
    c.line(14, 6, 14, 8, BLACK)
    return c


def pattern():
    """The box background: a light dotted paper."""
    c = Canvas(8, 8, PAPER)
    c.set(1, 1, (240, 240, 176))
    c.set(5, 5, (240, 240, 176))
    return c


def arrow(up):
    """A raised 13 x 9 button face with a black triangle."""
    c = Canvas(13, 9, GREY)
    c.line(0, 0, 12, 0, WHITE)
    c.line(0, 0, 0, 8, WHITE)
    c.line(0, 8, 12, 8, DARK)
    c.line(12, 0, 12, 8, DARK)
    if up:
        c.polygon([(6.5, 2), (3, 6.5), (10, 6.5)], BLACK)
    else:
        c.polygon([(6.5, 7), (3, 2.5), (10, 2.5)], BLACK)
    return c


def glyph():
    """The untimed band's button: a small triangle up above one down, 7 x 7."""
    c = Canvas(7, 7, GREY)
    c.polygon([(3.5, 0), (0.5, 3), (6.5, 3)], BLACK)
    c.polygon([(3.5, 7), (0.5, 4), (6.5, 4)], BLACK)
    return c


def copy_cursor():
    """The cursor of a copy by dragging: an arrow with a plus."""
    c = Canvas(16, 16, WHITE)
    c.polygon([(0, 0), (0, 12), (3, 9), (6, 14), (8, 13), (5, 8), (9, 8)], BLACK)
    c.rect(10, 12, 14, 12, BLACK)
    c.rect(12, 10, 12, 14, BLACK)
    return c


def launcher():
    """The module's launcher bitmap: a calendar page, 24 x 24."""
    c = Canvas(24, 24, GREY)
    c.rect(2, 3, 21, 21, BLACK, WHITE)
    c.rect(3, 4, 20, 8, RED, RED)
    for x in (5, 9, 13, 17):
        for y in (11, 14, 17):
            c.rect(x, y, x + 1, y + 1, BLACK, BLACK)
    return c


def page_triangle(right):
    """The Week and Month panes' paging buttons: a black triangle, 7 x 9."""
    c = Canvas(7, 9, GREY)
    if right:
        c.polygon([(1, 0.5), (1, 8.5), (5.5, 4.5)], BLACK)
    else:
        c.polygon([(6, 0.5), (6, 8.5), (1.5, 4.5)], BLACK)
    return c


def day_picker_button(enabled):
    """The print dialog's day-picker buttons: a small calendar leaf, 12 x 11 (greyed when off)."""
    ink = BLACK if enabled else DARK
    c = Canvas(12, 11, GREY)
    c.rect(1, 1, 10, 9, ink, WHITE if enabled else GREY)
    c.rect(2, 2, 9, 3, RED if enabled else DARK, RED if enabled else DARK)
    for x in (3, 6, 8):
        for y in (5, 7):
            c.set(x, y, ink)
    return c


def pane_and_print_bitmaps():
    page_triangle(True).save("5155.png")
    page_triangle(False).save("5156.png")
    day_picker_button(True).save("5143.png")
    day_picker_button(False).save("5164.png")
# The Day pane's side lists and drag cursors.
def check_box(ticked):
    """The to-do check box, 16 x 16 on red (shown in the window colour)."""
    c = Canvas(16, 16, RED)
    c.rect(2, 2, 13, 13, BLACK, WHITE)
    if ticked:
        c.line(4, 7, 6, 10, BLACK)
        c.line(4, 8, 6, 11, BLACK)
        c.line(6, 10, 11, 4, BLACK)
        c.line(6, 11, 11, 5, BLACK)
    return c


def overdue_mark():
    """The overdue mark "!", 4 x 16 on red."""
    c = Canvas(4, 16, RED)
    c.rect(1, 3, 2, 10, RED_MARK, RED_MARK)
    c.rect(1, 12, 2, 13, RED_MARK, RED_MARK)
    return c


def drag_cursor(kind, over_grid):
    """The side-list drag cursors: an arrow with a to-do tick or an address card; elsewhere
    the picture is crossed out. 32 x 32 on red (shown transparent)."""
    c = Canvas(32, 32, RED)
    c.polygon([(0, 0), (0, 12), (3, 9), (6, 14), (8, 13), (5, 8), (9, 8)], BLACK)
    if kind == "todo":
        c.rect(12, 14, 25, 27, BLACK, WHITE)
        c.line(14, 20, 17, 24, BLACK)
        c.line(17, 24, 23, 16, BLACK)
    else:
        c.rect(11, 15, 27, 26, BLACK, PAPER)
        c.rect(13, 17, 16, 21, DARK, DARK)
        for y in (18, 21, 24):
            c.line(18, y, 25, y, DARK)
    if not over_grid:
        c.line(10, 13, 28, 29, RED_MARK)
        c.line(10, 14, 27, 29, RED_MARK)
    return c


def tick_cursor():
    """The cursor over a to-do check box: a tick, 32 x 32 on red (hot spot 9, 22)."""
    c = Canvas(32, 32, RED)
    c.line(4, 17, 9, 22, BLACK)
    c.line(4, 18, 9, 23, BLACK)
    c.line(9, 22, 20, 6, BLACK)
    c.line(9, 23, 20, 7, BLACK)
    return c


def side_list_bitmaps():
    check_box(False).save("5173.png")
    check_box(True).save("5174.png")
    note(16).save("5175.png")
    overdue_mark().save("5108.png")
    drag_cursor("todo", True).save("5176.png")
    drag_cursor("todo", False).save("5177.png")
    drag_cursor("address", True).save("6800.png")
    drag_cursor("address", False).save("6801.png")
    tick_cursor().save("5178.png")


# The Edit Event dialog's picture buttons.
def clock_button():
    """The time button: a clock face, 12 x 11 on light grey."""
    c = Canvas(12, 11, GREY)
    c.polygon([(3, 0.5), (8, 0.5), (11, 3.5), (11, 7.5), (8, 10.5), (3, 10.5), (0.5, 7.5), (0.5, 3.5)], WHITE)
    for x, y in ((4, 0), (7, 0), (4, 10), (7, 10), (0, 4), (0, 6), (11, 4), (11, 6)):
        c.set(x, y, BLACK)
    for x, y in ((2, 1), (9, 1), (2, 9), (9, 9), (1, 2), (10, 2), (1, 8), (10, 8)):
        c.set(x, y, BLACK)
    c.line(5, 2, 5, 5, BLACK)
    c.line(5, 5, 8, 5, BLACK)
    return c


def note_button():
    """The note button: a written leaf, 12 x 11 on light grey."""
    c = Canvas(12, 11, GREY)
    c.rect(1, 0, 9, 10, BLACK, PAPER)
    for y in (2, 4, 6, 8):
        c.line(3, y, 7, y, DARK)
    return c


def edit_event_bitmaps():
    clock_button().save("5158.png")
    note_button().save("5159.png")


def main():
    wide, narrow = 12, 10
    bell(wide, WHITE).save("5160.png")
    bell(wide, WHITE).save("5163.png")
    bell(narrow, WHITE).save("5167.png")
    bell(narrow, WHITE).save("5166.png")
    cycle(wide, WHITE).save("5154.png")
    cycle(wide, WHITE).save("5162.png")
    cycle(narrow, WHITE).save("5169.png")
    cycle(narrow, WHITE).save("5168.png")
    note(wide).save("5134.png")
    note(narrow).save("5170.png")
    private_icon().save("6655.png")
    pattern().save("5130.png")
    arrow(True).save("5171.png")
    arrow(False).save("5165.png")
    glyph().save("5104.png")
    copy_cursor().save("5141.png")
    launcher().save("5133.png")
    pane_and_print_bitmaps()
    side_list_bitmaps()
    edit_event_bitmaps()


if __name__ == "__main__":
    main()
