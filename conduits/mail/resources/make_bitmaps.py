#!/usr/bin/env python3
"""Draws the mail conduit's three action pictures as PNG files, with the shared library's
drawing (deskcore/ui/resources/make_bitmaps.py): 4101 do nothing, 4102 desktop overwrites
handheld, 4103 synchronize. Run again after changing a picture."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "deskcore", "ui", "resources"))
import make_bitmaps as shared  # noqa: E402

if __name__ == "__main__":
    shared.HERE = HERE  # pictures go to bitmaps/ beside this script
    for kind, name in (("nothing", "4101.png"), ("to_handheld", "4102.png"), ("both", "4103.png")):
        shared.action_picture(kind).save(name)
