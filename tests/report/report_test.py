#!/usr/bin/python3
"""The report's pages read back as a reader's tools read them: the HTML with Python's
html.parser and as XML, its SVG cells and their titles, the PDF with pdftotext and pdfinfo.

Usage: report_test.py REPORT_SAMPLE [TestCaseName ...]
"""
import html.parser
import json
import os
import random
import re
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET

SAMPLE = None
SVG = "{http://www.w3.org/2000/svg}"
XHTML = "{http://www.w3.org/1999/xhtml}"


def make(kind, description, paper=None, env=None):
    args = [SAMPLE, kind] + ([paper] if paper else [])
    result = subprocess.run(args, input=json.dumps(description).encode(), stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=env, timeout=120)
    if result.returncode != 0:
        raise AssertionError(result.stderr.decode())
    return result.stdout


def heat_map(matrix, diagonal="possible", column="Position"):
    return {"heatmap": {"rows": len(matrix), "columns": len(matrix[0]), "matrix": matrix,
                        "diagonal": diagonal, "row": "Condition", "rowPlural": "Conditions",
                        "column": column, "columnPlural": column + "s"},
            "caption": "counts"}


def figures(page):
    """The page as XML, and its <svg> elements."""
    root = ET.fromstring(page)
    return root, root.findall(".//" + SVG + "svg")


def regions(svg):
    """(x, y, title) of every titled region of a figure."""
    out = []
    for group in svg.findall(SVG + "g"):
        if group.get("class") == "regions":
            for rect in group.findall(SVG + "rect"):
                out.append((float(rect.get("x")), float(rect.get("y")), rect.find(SVG + "title").text))
    return out


def bins(size, most=100):
    """Where each bin starts, worked out here on its own: floor(b * size / bins)."""
    count = min(size, most)
    return [b * size // count for b in range(count + 1)]


def range_text(first, last):
    return str(first + 1) if first == last else "%d\u2013%d" % (first + 1, last + 1)


class HeatMapCells(unittest.TestCase):
    def check_cells(self, matrix, diagonal="possible"):
        rows, columns = len(matrix), len(matrix[0])
        page = make("html", {"title": "Heat map", "blocks": [heat_map(matrix, diagonal)]})
        html.parser.HTMLParser().feed(page.decode())
        _, svgs = figures(page)
        self.assertEqual(len(svgs), 1)
        cells = regions(svgs[0])
        row_bins, column_bins = bins(rows), bins(columns)
        self.assertEqual(len(cells), (len(row_bins) - 1) * (len(column_bins) - 1))
        # One cell per bin, each in a place of its own, laid out as a grid.
        self.assertEqual(len({(x, y) for x, y, _ in cells}), len(cells))
        self.assertEqual(len({x for x, _, _ in cells}), len(column_bins) - 1)
        expected = {}
        for rb in range(len(row_bins) - 1):
            for cb in range(len(column_bins) - 1):
                r0, r1 = row_bins[rb], row_bins[rb + 1] - 1
                c0, c1 = column_bins[cb], column_bins[cb + 1] - 1
                total = sum(matrix[r][c] for r in range(r0, r1 + 1) for c in range(c0, c1 + 1))
                possible = sum(1 for r in range(r0, r1 + 1) for c in range(c0, c1 + 1)
                               if diagonal == "possible" or r != c)
                key = "%s %s, %s %s" % ("Condition" if r0 == r1 else "Conditions", range_text(r0, r1),
                                        "position" if c0 == c1 else "positions", range_text(c0, c1))
                expected[key] = "cannot occur" if possible == 0 else str(total)
        seen = {}
        for _, _, title in cells:
            key, _, value = title.partition(": ")
            seen[key] = value.split(" (mean")[0]
        self.assertEqual(seen, expected)

    def test_every_count_of_a_small_grid(self):
        random.seed(1)
        self.check_cells([[random.randrange(10) for _ in range(12)] for _ in range(7)])

    def test_large_grids_in_at_most_100_by_100_bins(self):
        random.seed(2)
        self.check_cells([[random.randrange(5) for _ in range(130)] for _ in range(250)])

    def test_carry_over_with_its_impossible_diagonal(self):
        random.seed(3)
        size = 9
        self.check_cells([[0 if r == c else random.randrange(1, 6) for c in range(size)]
                          for r in range(size)], diagonal="impossible")


class LatinSquareGrid(unittest.TestCase):
    def square(self, order):
        random.seed(order)
        rows, columns = list(range(order)), list(range(order))
        random.shuffle(rows)
        random.shuffle(columns)
        return [(rows[r] + columns[c]) % order for r in range(order) for c in range(order)]

    def test_cells_carry_their_symbols_up_to_order_30_and_colours_alone_above(self):
        for order in (12, 30, 31, 200):
            with self.subTest(order=order):
                cells = self.square(order)
                names = [str(s + 1) for s in range(order)]
                page = make("html", {"title": "Square", "blocks": [
                    {"latin": {"order": order, "cells": cells, "names": names}, "caption": "grid"}]})
                _, svgs = figures(page)
                titled = regions(svgs[0])
                if order <= 30:
                    self.assertEqual(len(titled), order * order)
                    for x, y, title in titled:
                        row, column, symbol = re.fullmatch(r"Row (\d+), column (\d+): (\d+)", title).groups()
                        self.assertEqual(names[cells[(int(row) - 1) * order + int(column) - 1]], symbol)
                else:
                    self.assertEqual(titled, [])
                    self.assertEqual(len(svgs[0].findall(".//" + SVG + "image")), 1)


class GroupBars(unittest.TestCase):
    def test_bar_titles_carry_each_stratums_group_sizes(self):
        sizes = [[5, 5, 6], [4, 4, 4], [0, 1, 2]]
        strata = ["Site A", "Site B", "Site <C> & \"D\""]
        page = make("html", {"title": "Groups", "blocks": [
            {"groups": {"strata": strata, "sizes": sizes}, "caption": "sizes"}]})
        _, svgs = figures(page)
        titles = [title for _, _, title in regions(svgs[0])]
        expected = ["%s, condition %d: %d participant%s" % (stratum, c + 1, n, "" if n == 1 else "s")
                    for stratum, row in zip(strata, sizes) for c, n in enumerate(row)]
        self.assertEqual(titles, expected)


class SelfContainedPage(unittest.TestCase):
    def setUp(self):
        random.seed(4)
        self.title = "Design <3 & \"quotes\" 'too' \u00e9\u4e2d"
        self.description = {"title": self.title, "blocks": [
            {"heading": "Design"},
            {"fields": [["Kind", "within subjects"], ["Name <b>", "a & b"]]},
            {"command": ["vexmo-cli", "within-subjects", "--variable", "'Dose <x>=3'"]},
            {"list": ["holds"]},
            heat_map([[random.randrange(4) for _ in range(6)] for _ in range(6)]),
            heat_map([[0 if r == c else 2 for c in range(6)] for r in range(6)], "impossible"),
            {"latin": {"order": 4, "cells": [0, 1, 2, 3, 1, 2, 3, 0, 2, 3, 0, 1, 3, 0, 1, 2],
                       "names": ["A", "B", "C", "D"]}, "caption": "square"},
            {"imbalance": {"conditions": 2, "enrolments": [0, 1, 1, 0]}, "caption": "line"},
        ]}
        self.page = make("html", self.description)

    def test_parses_as_html_and_as_xml_and_keeps_every_text(self):
        parser = html.parser.HTMLParser()
        parser.feed(self.page.decode("utf-8"))
        parser.close()
        root, svgs = figures(self.page)
        self.assertEqual(root.find(XHTML + "head/" + XHTML + "title").text, self.title)
        self.assertEqual(root.find(".//" + XHTML + "h1").text, self.title)
        cells = [td.text for td in root.iter(XHTML + "td")]
        self.assertEqual(cells, ["within subjects", "a & b"])
        self.assertEqual(root.find(".//" + XHTML + "code").text,
                         "vexmo-cli within-subjects --variable 'Dose <x>=3'")
        self.assertEqual(len(svgs), 4)
        for svg in svgs:
            self.assertTrue(svg.find(SVG + "title").text)

    def test_has_no_script_and_reaches_nothing_outside(self):
        root, _ = figures(self.page)
        for element in root.iter():
            tag = element.tag.split("}")[-1]
            self.assertNotIn(tag, ("script", "iframe", "object", "embed", "link", "foreignObject"))
            for name, value in element.attrib.items():
                local = name.split("}")[-1]
                self.assertFalse(local.startswith("on"), "%s %s" % (tag, name))
                if local in ("href", "src"):
                    self.assertTrue(value.startswith("#") or value.startswith("data:image/png;base64,"),
                                    "%s %s=%s" % (tag, name, value[:60]))
        self.assertNotIn(b"http://", re.sub(rb'xmlns(:\w+)?="[^"]*"', b"", self.page))
        self.assertNotIn(b"url(http", self.page)

    def test_every_id_is_unique_and_every_reference_stays_in_its_figure(self):
        root, svgs = figures(self.page)
        ids = [e.get("id") for e in root.iter() if e.get("id")]
        self.assertEqual(len(ids), len(set(ids)))
        references = 0
        for svg in svgs:
            own = {e.get("id") for e in svg.iter() if e.get("id")}
            for element in svg.iter():
                for name, value in element.attrib.items():
                    targets = re.findall(r"url\(#([^)]+)\)", value)
                    if name.endswith("href") and value.startswith("#"):
                        targets.append(value[1:])
                    for target in targets:
                        references += 1
                        self.assertIn(target, own)
        self.assertGreater(references, 0)  # the glyphs of the axis labels, at least


def pdf_text(pdf):
    return subprocess.run(["pdftotext", "-layout", "-", "-"], input=pdf, stdout=subprocess.PIPE,
                          check=True).stdout.decode()


def pdf_info(pdf):
    info = subprocess.run(["pdfinfo", "-"], input=pdf, stdout=subprocess.PIPE, check=True).stdout.decode()
    return dict(line.split(":", 1) for line in info.splitlines() if ":" in line)


class PdfPages(unittest.TestCase):
    def test_holds_the_texts_on_numbered_pages(self):
        words = ["vexmo-cli", "split-plot", "--participants", "12"]
        for i in range(12):
            words += ["--within", "'Task number %d=%d'" % (i, i + 2)]
        words += ["--seed", "18446744073709551615"]
        fields = [["Variable %d" % i, "level names %d: " % i + ", ".join("L%d.%d" % (i, j) for j in range(40))]
                  for i in range(60)]
        pdf = make("pdf", {"title": "A long report", "blocks": [
            {"heading": "Parameters"}, {"fields": fields},
            {"heading": "Regenerate"}, {"command": words},
            heat_map([[1] * 40 for _ in range(40)]),
        ]}, paper="a4")
        text = pdf_text(pdf)
        pages = int(pdf_info(pdf)["Pages"])
        self.assertGreater(pages, 2)
        for page, content in enumerate(text.split("\f")[:pages], start=1):
            self.assertIn("Page %d of %d" % (page, pages), content)
        flat = re.sub(r"\s+", " ", text)
        for name, value in fields:
            self.assertIn(name, flat)
            for level in value.split(": ")[1].split(", "):
                self.assertIn(level, flat)
        # The command is broken between words, with shell line continuations.
        command = re.search(r"vexmo-cli split-plot.*?18446744073709551615", text, re.S).group(0)
        lines = command.split("\n")
        self.assertGreater(len(lines), 1)
        for line in lines[:-1]:
            self.assertTrue(line.rstrip().endswith(" \\"), line)
        joined = re.sub(r" \\\n\s*", " ", command)
        self.assertEqual(joined, " ".join(words))


class PaperByLocale(unittest.TestCase):
    def test_letter_for_the_united_states_and_canada_a4_elsewhere(self):
        description = {"title": "Paper", "blocks": [{"paragraph": "text"}]}
        cases = [
            ({"LANG": "en_US.UTF-8"}, "612 x 792"),
            ({"LANG": "fr_CA.UTF-8"}, "612 x 792"),
            ({"LANG": "de_DE.UTF-8"}, "595.276 x 841.89"),
            ({"LANG": "de_DE.UTF-8", "LC_PAPER": "en_CA.UTF-8"}, "612 x 792"),
            ({"LANG": "en_US.UTF-8", "LC_ALL": "C"}, "595.276 x 841.89"),
            ({}, "595.276 x 841.89"),
        ]
        for variables, size in cases:
            with self.subTest(**variables):
                env = {k: v for k, v in os.environ.items() if k not in ("LANG", "LC_ALL", "LC_PAPER")}
                env.update(variables)
                pdf = make("pdf", description, paper="locale", env=env)
                self.assertTrue(pdf_info(pdf)["Page size"].strip().startswith(size + " pts"))


if __name__ == "__main__":
    SAMPLE = sys.argv[1]
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
