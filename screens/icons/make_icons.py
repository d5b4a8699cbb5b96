#!/usr/bin/env python3
"""Draws the 60 widget-type pictures of the start-screen editor (type_00.svg … type_59.svg).

One style for all: a 48 × 48 rounded square in the colour of the widget's group and a
white line glyph, bold enough to read at 32 pixels. Run it after changing a glyph:
    python3 screens/icons/make_icons.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

RED, GREEN, ORANGE, BLUE, SLATE, AMBER, TEAL, PURPLE, NAVY, CYAN, GREY = (
    "#c0392b", "#2e8b57", "#e67e22", "#2e6da4", "#4a5568", "#d68910",
    "#138d90", "#6c4fc1", "#1f3a68", "#1f9bd1", "#aab2bd")

S = 'stroke="#fff" fill="none" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"'
F = 'fill="#fff" stroke="none"'


def txt(s, size=16, y=30):
    return (f'<text x="24" y="{y}" font-family="DejaVu Sans, Arial, sans-serif" font-weight="bold" '
            f'font-size="{size}" text-anchor="middle" {F}>{s}</text>')


# ---- glyphs: SVG fragments in the 48 × 48 box, roughly 10…38 ----
def padlock(open_):
    shackle = '<path d="M17 22v-5a7 7 0 0 1 14 0' + ('" ' if open_ else 'v5" ')
    if open_:
        shackle = '<path d="M17 22v-5a7 7 0 0 1 13.5-2.5" '
    return shackle + S + '/><rect x="13" y="22" width="22" height="16" rx="3" ' + F + \
        '/><circle cx="24" cy="30" r="2.5" fill="#000" fill-opacity=".35"/>'


def thermometer(x=24):
    return (f'<path d="M{x-3} 29V13a3 3 0 0 1 6 0v16" {S}/><circle cx="{x}" cy="33" r="5.5" {F}/>'
            f'<path d="M{x} 31V18" stroke="#fff" stroke-width="3" stroke-linecap="round"/>')


def toggle_row(y, on=True, x=12, w=24):
    knob = x + w - 5 if on else x + 5
    return (f'<rect x="{x}" y="{y-4}" width="{w}" height="8" rx="4" {S if not on else F}/>'
            f'<circle cx="{knob}" cy="{y}" r="2.6" fill="#000" fill-opacity=".35"/>')


def gear():
    import math
    pts = []
    for i in range(16):
        a = math.pi * 2 * i / 16
        r = 14 if i % 2 == 0 else 10.5
        pts.append(f"{24 + r * math.cos(a):.1f},{24 + r * math.sin(a):.1f}")
    return f'<polygon points="{" ".join(pts)}" {F}/><circle cx="24" cy="24" r="4.5" fill="#000" fill-opacity=".35"/>'


def gauge(marks=False):
    g = f'<path d="M11 32a13 13 0 0 1 26 0" {S}/><path d="M24 32l7-9" {S}/><circle cx="24" cy="32" r="2.5" {F}/>'
    if marks:
        g += '<path d="M12 38h24" stroke="#fff" stroke-width="2" stroke-dasharray="3 2"/>'
        g += '<path d="M12 14h24" stroke="#fff" stroke-width="2" stroke-dasharray="3 2"/>'
    return g


def drop(small=False):
    if small:
        return f'<path d="M20 12c-5 7-7 10-7 13a7 7 0 0 0 14 0c0-3-2-6-7-13z" {F}/>'
    return f'<path d="M24 10c-7 9-10 13-10 18a10 10 0 0 0 20 0c0-5-3-9-10-18z" {F}/>'


def power():
    return f'<path d="M18 15a11 11 0 1 0 12 0" {S}/><path d="M24 11v12" {S}/>'


GLYPHS_OUT = {
    "power": power(),
    "bulb": f'<path d="M19 30c0-4-5-6-5-12a10 10 0 0 1 20 0c0 6-5 8-5 12z" {S}/><path d="M20 35h8M21 39h6" {S}/>',
    "gate": f'<path d="M10 38V18M38 38V18M10 22h28M10 33h28M17 22v11M24 22v11M31 22v11" {S}/>',
    "garage": f'<path d="M9 22l15-10 15 10v16H9z" {S}/><path d="M15 27h18M15 31h18M15 35h18" {S}/>',
    "door": f'<rect x="15" y="10" width="18" height="28" rx="1.5" {S}/><circle cx="28" cy="25" r="2" {F}/>',
    "fan": f'<circle cx="24" cy="24" r="3" {F}/><path d="M24 21c-1-6 1-10 5-10 3 0 3 4-1 8M27 25c5 3 7 7 5 10-2 2-5-1-6-5M21 25c-6 1-9 5-7 8 2 2 5 0 7-4" {S}/>',
    "heater": f'<rect x="11" y="14" width="26" height="22" rx="3" {S}/><path d="M17 18v14M22 18v14M27 18v14M32 18v14" stroke="#fff" stroke-width="2.2"/>',
    "valve": f'<path d="M10 30h8l6-4 6 4h8M10 24v12M38 24v12M24 26V16M18 14h12" {S}/>',
    "socket": f'<circle cx="24" cy="24" r="13" {S}/><circle cx="19" cy="24" r="2.2" {F}/><circle cx="29" cy="24" r="2.2" {F}/>',
    "bell": f'<path d="M15 32c2-2 2-6 2-10a7 7 0 0 1 14 0c0 4 0 8 2 10z" {S}/><path d="M22 36h4" {S}/>',
    "blinds": f'<path d="M11 11h26M13 15h22M13 20h22M13 25h22M13 30h22M24 30v7" {S}/>',
    "window": f'<rect x="12" y="11" width="24" height="26" rx="1.5" {S}/><path d="M24 11v26M12 24h24" {S}/>',
    "key": f'<circle cx="17" cy="24" r="6" {S}/><path d="M23 24h15M33 24v5M37 24v4" {S}/>',
    "sprinkler": f'<path d="M24 38V26M18 26h12M24 20v-3M18 19l-4-5M30 19l4-5M14 24h-4M34 24h4" {S}/>',
    "car": f'<path d="M10 31v-5l4-8h20l4 8v5z" {S}/><circle cx="16" cy="33" r="3" {F}/><circle cx="32" cy="33" r="3" {F}/>',
    "snow": f'<path d="M24 10v28M12 17l24 14M12 31l24-14M20 12l4 3 4-3M20 36l4-3 4 3" {S}/>',
    "flame": f'<path d="M24 39c-7 0-10-5-10-10 0-6 6-8 5-16 5 3 7 7 6 11 2-1 3-3 3-5 3 3 6 6 6 10 0 6-4 10-10 10z" {F}/>',
    "camera": f'<rect x="9" y="17" width="22" height="15" rx="3" {S}/><path d="M31 22l8-4v13l-8-4" {S}/>',
    "tv": f'<rect x="9" y="13" width="30" height="19" rx="2" {S}/><path d="M18 38h12M24 32v6" {S}/>',
    "lamp": f'<path d="M15 24l5-13h8l5 13z" {S}/><path d="M24 24v11M17 37h14" {S}/>',
    "house": f'<path d="M10 24l14-12 14 12M14 21v17h20V21" {S}/><rect x="21" y="28" width="6" height="10" {F}/>',
    "tree": f'<path d="M24 10l-10 14h6l-7 9h22l-7-9h6z" {F}/><path d="M24 33v6" {S}/>',
    "star": f'<path d="M24 10l4.2 9 9.8 1.2-7.2 6.7 1.9 9.7L24 31.8l-8.7 4.8 1.9-9.7L10 20.2l9.8-1.2z" {F}/>',
    "pump": f'<circle cx="24" cy="24" r="12" {S}/><path d="M24 16v16M18 22l6-6 6 6" {S}/>',
    "siren": f'<path d="M15 34v-8a9 9 0 0 1 18 0v8z" {F}/><path d="M11 38h26M24 9v3M13 14l2 2M35 14l-2 2" {S}/>',
    "relay": f'<path d="M9 30h9l12-9M30 30h9M30 26v4" {S}/><circle cx="18" cy="30" r="2" {F}/>',
    "toggle": f'<rect x="9" y="17" width="30" height="14" rx="7" {F}/><circle cx="32" cy="24" r="4.5" fill="#000" fill-opacity=".35"/>',
    "bolt": f'<path d="M27 9L14 27h9l-3 12 13-18h-9z" {F}/>',
    "plug": f'<path d="M18 10v8M30 10v8M14 18h20v6a10 10 0 0 1-20 0zM24 34v5" {S}/>',
    "sun": f'<circle cx="24" cy="24" r="6" {F}/><path d="M24 9v4M24 35v4M9 24h4M35 24h4M13.4 13.4l2.8 2.8M31.8 31.8l2.8 2.8M13.4 34.6l2.8-2.8M31.8 16.2l2.8-2.8" {S}/>',
    "moon": f'<circle cx="22" cy="25" r="12" {F}/><circle cx="29" cy="19" r="10" fill="{PURPLE}"/>',
    "note": f'<path d="M20 33V13l14-3v20" {S}/><circle cx="17" cy="33" r="4" {F}/><circle cx="31" cy="30" r="4" {F}/>',
    "speaker": f'<path d="M11 20h6l8-7v22l-8-7h-6z" {F}/><path d="M30 19a7 7 0 0 1 0 10M34 15a12 12 0 0 1 0 18" {S}/>',
    "wifi": f'<path d="M10 20a20 20 0 0 1 28 0M15 25a13 13 0 0 1 18 0M20 30a6 6 0 0 1 8 0" {S}/><circle cx="24" cy="35" r="2.5" {F}/>',
    "arrows_ud": f'<path d="M17 36V12M11 18l6-6 6 6M31 12v24M25 30l6 6 6-6" {S}/>',
    "up": f'<path d="M24 38V11M14 21l10-10 10 10" {S}/>',
    "down": f'<path d="M24 10v27M14 27l10 10 10-10" {S}/>',
    "open": f'<rect x="10" y="12" width="28" height="24" rx="2" {S}/><path d="M17 24h14M26 19l5 5-5 5" {S}/>',
    "close": f'<rect x="10" y="12" width="28" height="24" rx="2" {S}/><path d="M31 24H17M22 19l-5 5 5 5" {S}/>',
}


def numbered(n):
    return power().replace('M18 15a11 11 0 1 0 12 0', 'M14 16a11 11 0 1 0 12 0').replace('M24 11v12', 'M20 12v11') + \
        txt(str(n), 15, 40).replace('x="24"', 'x="34"')


OUT_A = ["power", "bulb", "gate", "garage", "door", "fan", "heater", "valve", "socket", "bell", "blinds",
         "window", "key", "sprinkler"]                                   # types 13–26
OUT_B = ["car", "snow", "flame", "camera", "tv", "lamp", "house", "tree", "star", "pump", "siren", "toggle",
         "bolt", "plug", "sun", "moon", "note", "speaker", "wifi", "arrows_ud", "up", "down", "open", "close"]  # 35–58


def icon(t):
    if t == 0:
        return GREY, f'<rect x="11" y="11" width="26" height="26" rx="4" stroke="#fff" fill="none" stroke-width="3" stroke-dasharray="5 4"/>'
    table = {
        1: (RED, padlock(False)),
        2: (GREEN, padlock(True)),
        3: (ORANGE, thermometer()),
        4: (BLUE, toggle_row(14) + toggle_row(24, False) + toggle_row(34)),
        5: (BLUE, f'<circle cx="24" cy="24" r="12" {S}/><circle cx="24" cy="24" r="4.5" {F}/>'),
        6: (BLUE, ''.join(f'<circle cx="14" cy="{y}" r="3" {F}/><path d="M21 {y}h15" {S}/>' for y in (14, 24, 34))),
        7: (ORANGE, thermometer(17) + f'<path d="M29 18h8M33 14v8M29 32h8" {S}/>'),
        8: (SLATE, gear()),
        9: (SLATE, f'<path d="M12 24a12 12 0 1 0 4-9" {S}/><path d="M11 11v6h6" {S}/><path d="M24 17v8l5 3" {S}/>'),
        10: (AMBER, f'<path d="M24 10l15 27H9z" {S}/><path d="M24 20v8" {S}/><circle cx="24" cy="33" r="2" {F}/>'),
        11: (TEAL, gauge()),
        12: (TEAL, gauge(True)),
        27: (GREEN, toggle_row(17, True, 9, 14) + toggle_row(17, True, 25, 14) + toggle_row(31, True, 9, 14) + toggle_row(31, True, 25, 14)),
        28: (RED, toggle_row(17, False, 9, 14) + toggle_row(17, False, 25, 14) + toggle_row(31, False, 9, 14) + toggle_row(31, False, 25, 14)),
        29: (SLATE, f'<circle cx="24" cy="24" r="13" {S}/><path d="M24 22v9" {S}/><circle cx="24" cy="17" r="2" {F}/>'),
        30: (SLATE, txt("*#", 19, 31)),
        31: (SLATE, f'<path d="M22 11H12v26h10" {S}/><path d="M20 24h17M31 18l6 6-6 6" {S}/>'),
        32: (NAVY, f'<rect x="14" y="13" width="20" height="25" rx="3" {S}/><path d="M30 13V8" {S}/>' + txt("P", 15, 31)),
        33: (CYAN, drop()),
        34: (CYAN, drop(True) + f'<path d="M30 16h8M30 32h8" {S}/>'),
        59: (PURPLE, GLYPHS_OUT["relay"]),
    }
    if t in table:
        return table[t]
    if 13 <= t <= 26:
        return PURPLE, GLYPHS_OUT[OUT_A[t - 13]]
    if 35 <= t <= 58:
        return PURPLE, GLYPHS_OUT[OUT_B[t - 35]]
    raise ValueError(t)


def main():
    for t in range(60):
        colour, glyph = icon(t)
        svg = ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 48" width="48" height="48">'
               f'<rect x="1" y="1" width="46" height="46" rx="9" fill="{colour}"/>{glyph}</svg>\n')
        with open(os.path.join(HERE, f"type_{t:02d}.svg"), "w") as f:
            f.write(svg)


if __name__ == "__main__":
    main()
