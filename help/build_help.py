#!/usr/bin/env python3
"""Builds the manual into HTML pages, one folder per language (OUT/<lang>/).

    build_help.py --source docs/manual --texts data/texts/help.tsv --work DIR --out DIR
                  [--screenshots PATH] [--size WxH]

Each language's chapters are the Markdown files of docs/manual/<lang>/; a chapter the
language lacks is taken from English with a note saying so. Links between chapters
(`x.md#a`) become links between the pages. Beside the pages, three tables (UTF-8, one
row a line, cells separated by tabs) tell the help window what it lists:
  contents.tsv   depth, page#anchor, title: every heading of levels 1 to 3, in order
  keywords.tsv   keyword, page#anchor: every heading, and every explicit id
  sections.tsv   id, page#anchor: a heading's explicit id ({#wejsciapage}, a page's or
                 window's object name), which is what F1 looks up
Pictures (`images/NAME.png`) are taken from the screenshot program, in the chapter's
language, only those referenced.
"""
import argparse
import html
import os
import re
import shutil
import subprocess

import markdown

LANGS = ["pl", "en", "it", "de", "cs", "sv", "sk"]  # program language numbers 1..7
IMG_RE = re.compile(r'<img([^>]*?)src="images/([A-Za-z0-9_.\-]+\.png)"([^>]*)>')
MD_LINK_RE = re.compile(r'href="([^":#/]+)\.md(#[^"]*)?"')
EXPLICIT_ID_RE = re.compile(r'^#{1,6}\s.*\{[^}]*#([A-Za-z0-9_\-]+)[^}]*\}\s*$', re.M)

CSS = """body { font-family: sans-serif; font-size: 10pt; margin: 8px 14px; }
h1 { font-size: 18pt; color: #0b3d66; } h2 { font-size: 14pt; color: #0b3d66; } h3 { font-size: 11pt; }
table { border-collapse: collapse; } th, td { border: 1px solid #aaa; padding: 2px 6px; }
code, pre { font-family: monospace; background: #f2f2f2; }
p.note { background: #fff6d5; border: 1px solid #d4a200; padding: 6px; }
img { max-width: 100%; border: 1px solid #ccc; }
"""


def read_note_texts(tsv):
    """The 'chapter is in English' note per language, from the translation table."""
    with open(tsv, encoding="utf-8") as f:
        header = f.readline().rstrip("\n").split("\t")
        for line in f:
            cells = line.rstrip("\n").split("\t")
            if cells[0] == "help.english_note":
                return {LANGS[i]: cells[i + 1] for i in range(min(len(LANGS), len(cells) - 1))}
    return {}


def chapters_of(source, lang):
    d = os.path.join(source, lang)
    if not os.path.isdir(d):
        return {}
    return {n: os.path.join(d, n) for n in os.listdir(d) if n.endswith(".md")}


def convert(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    md = markdown.Markdown(extensions=["extra", "toc"], output_format="html")
    body = md.convert(text)
    body = MD_LINK_RE.sub(lambda m: 'href="%s.html%s"' % (m.group(1), m.group(2) or ""), body)
    return body, md.toc_tokens, set(EXPLICIT_ID_RE.findall(text))


def flatten(tokens):
    for t in tokens:
        yield t
        yield from flatten(t.get("children", []))


def cell(text):
    """A table cell: one line, no tabs."""
    return re.sub(r"[\t\r\n]+", " ", text).strip()


def contents_rows(tokens, page, depth=0):
    out = []
    for t in tokens:
        out.append("%d\t%s#%s\t%s" % (depth, page, t["id"], cell(html.unescape(t["name"]))))
        out.extend(contents_rows([c for c in t.get("children", []) if c["level"] <= 3], page, depth + 1))
    return out


def take_screenshots(program, lang, names, size, into):
    os.makedirs(into, exist_ok=True)
    # A sanitizer build's leak report would fail the build for a picture.
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ASAN_OPTIONS="detect_leaks=0")
    # Pages of the Plexa board alone (the measurement log) need a second run.
    for board in ("arvel", "plexa"):
        missing = [n for n in names if not os.path.exists(os.path.join(into, n))]
        if not missing:
            return
        only = ",".join(os.path.splitext(n)[0] for n in sorted(missing))
        subprocess.run([program, into, "--lang", str(LANGS.index(lang) + 1), "--size", size, "--board", board,
                        "--only", only], check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def build_language(args, lang, notes):
    english = chapters_of(args.source, "en")
    own = chapters_of(args.source, lang)
    names = sorted(set(english) | set(own))
    # Made aside and put in place whole, so the window never reads a half-built manual.
    final = os.path.join(args.out, lang)
    work = final + ".new"
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "images"))
    with open(os.path.join(work, "manual.css"), "w", encoding="utf-8") as f:
        f.write(CSS)
    contents, keywords, sections = [], [], []
    pictures = {}   # picture language -> names
    pages = []
    for name in names:
        from_english = name not in own
        body, tokens, explicit = convert(english[name] if from_english else own[name])
        picture_lang = "en" if from_english else lang
        page = name[:-3] + ".html"
        title = html.unescape(tokens[0]["name"]) if tokens else name[:-3]
        if from_english:
            note = '<p class="note">%s</p>' % html.escape(notes.get(lang, notes.get("en", "")))
            body = body.replace("</h1>", "</h1>\n" + note, 1) if "</h1>" in body else note + body
        for m in IMG_RE.finditer(body):
            pictures.setdefault(picture_lang, set()).add(m.group(2))
        pages.append((page, title, body, picture_lang))
        contents.extend(contents_rows(tokens, page))
        for t in flatten(tokens):
            ref = "%s#%s" % (page, t["id"])
            keywords.append("%s\t%s" % (cell(html.unescape(t["name"])), ref))
            if t["id"] in explicit:
                keywords.append("%s\t%s" % (t["id"], ref))
                sections.append("%s\t%s" % (t["id"], ref))
    # Pictures in the language of the text around them.
    for plang, pics in pictures.items():
        shots = os.path.join(args.work, "shots-" + plang)
        if args.screenshots:
            take_screenshots(args.screenshots, plang, pics, args.size, shots)
    for page, title, body, plang in pages:
        shots = os.path.join(args.work, "shots-" + plang)

        def picture(m):
            name = m.group(2)
            src = os.path.join(shots, name)
            if args.screenshots and os.path.exists(src):
                target = "images/%s-%s" % (plang, name)
                shutil.copyfile(src, os.path.join(work, target))
                # The browser pane does not scale pictures to its width; a window's picture
                # is shown at a width that fits the pane beside the contents.
                return '<img%ssrc="%s" width="720"%s>' % (m.group(1), target, m.group(3))
            if args.screenshots:
                return m.group(0)   # left unresolved: the link check reports it
            alt = re.search(r'alt="([^"]*)"', m.group(0))
            return '<em>[%s]</em>' % (alt.group(1) if alt else name)

        body = IMG_RE.sub(picture, body)
        with open(os.path.join(work, page), "w", encoding="utf-8") as f:
            f.write('<!DOCTYPE html>\n<html lang="%s"><head><meta charset="utf-8"><title>%s</title>'
                    '<link rel="stylesheet" href="manual.css"></head>\n<body>\n%s\n</body></html>\n'
                    % (lang, html.escape(title), body))
    for table, rows in (("contents.tsv", contents), ("keywords.tsv", keywords), ("sections.tsv", sections)):
        with open(os.path.join(work, table), "w", encoding="utf-8") as f:
            f.write("".join(r + "\n" for r in rows))
    shutil.rmtree(final, ignore_errors=True)
    os.replace(work, final)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--source", required=True)
    p.add_argument("--texts", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--screenshots", default="")
    p.add_argument("--size", default="1366x740")
    args = p.parse_args()
    os.makedirs(args.out, exist_ok=True)
    # Pictures are taken afresh at every build, so they show the program as it is.
    for d in os.listdir(args.work) if os.path.isdir(args.work) else []:
        if d.startswith("shots-"):
            shutil.rmtree(os.path.join(args.work, d), ignore_errors=True)
    notes = read_note_texts(args.texts)
    for lang in LANGS:
        if chapters_of(args.source, "en") or chapters_of(args.source, lang):
            build_language(args, lang, notes)
    with open(os.path.join(args.out, "pictures"), "w") as f:
        f.write("on\n" if args.screenshots else "off\n")


if __name__ == "__main__":
    main()
