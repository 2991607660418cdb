"""Reads the text of the 172R's digit windows back from a saved frame.

The glyphs come from the panel font itself (through kestro_paneltext), so a window reads as
the pilot sees it: each 6-pixel cell of the window is matched against the ink of every
glyph, the ink being what differs from the cell's own background.
"""
import os
import subprocess

CELL, HEIGHT = 6, 8


def load_glyphs(tool_dir, program_dir, scratch):
    """The 6 by 8 glyphs of "pan172R.pft", taken from the program's common set."""
    subprocess.run([os.path.join(tool_dir, "kestro_voltool"), "extract",
                    os.path.join(program_dir, "Common.Vol"), scratch, "pan172R.pft"],
                   check=True, capture_output=True)
    font = os.path.join(scratch, "pan172R.pft")
    lines = subprocess.run([os.path.join(tool_dir, "kestro_paneltext"), "glyphs", font],
                           check=True, capture_output=True, text=True).stdout.splitlines()
    glyphs = {}
    for line in lines:
        code, width, height, rows = line.split()
        if int(width) == CELL and int(height) == HEIGHT and 32 <= int(code) < 127:
            glyphs[rows] = chr(int(code))
    return glyphs


def client_offset(image):
    """The 640 by 480 client area's corner inside the desktop the frame shows."""
    w, h = image.size
    return (w - 640) // 2, h - 480 - (w - 640) // 2


def read(image, glyphs, x, y, cells):
    """The text of the window whose first cell starts at x on the base line y."""
    ox, oy = client_offset(image)
    text = ""
    for k in range(cells):
        left, top = ox + x + k * CELL, oy + y - HEIGHT
        background = image.getpixel((left, top))
        rows = ""
        for dy in range(HEIGHT):
            for dx in range(CELL):
                p = image.getpixel((left + dx, top + dy))
                rows += "1" if sum(abs(p[i] - background[i]) for i in range(3)) > 60 else "0"
        text += glyphs.get(rows, "?")
    return text
