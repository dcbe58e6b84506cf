#!/usr/bin/env python3
# The list report of bench/bench_list.h drawn by ReportLab on its canvas from
# the same CSV file: on A4 with 15 mm margins a page header of five captions,
# 42 rows of five fields 5 mm apart, the SUM of amount after the last row and
# "Page N" at the foot of each page.
# Usage: list_reportlab.py ORDERS.csv OUT.pdf standard|embedded
#   standard: Helvetica and the STSong-Light CID font, neither embedded
#   embedded: Liberation Sans and WenQuanYi Zen Hei embedded as subsets (as
#             Tabellomatics embeds its fonts)
import csv
import sys

from reportlab.lib.pagesizes import A4
from reportlab.lib.units import mm
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.cidfonts import UnicodeCIDFont
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

ROWS_PER_PAGE = 42
SIZE = 8.25  # 11 pixels at 96 dpi


def fonts(kind):
    if kind == "standard":
        pdfmetrics.registerFont(UnicodeCIDFont("STSong-Light"))
        return "Helvetica", "STSong-Light"
    pdfmetrics.registerFont(TTFont("LiberationSans", "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"))
    pdfmetrics.registerFont(TTFont("ZenHei", "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", subfontIndex=0))
    return "LiberationSans", "ZenHei"


def main():
    source, out, kind = sys.argv[1], sys.argv[2], sys.argv[3]
    latin, chinese = fonts(kind)
    c = canvas.Canvas(out, pagesize=A4)
    c.setTitle("List")
    width, height = A4
    left, top = 15 * mm, height - 15 * mm

    def text(x, y, value):
        font = chinese if any(ord(ch) > 127 for ch in value) else latin
        c.setFont(font, SIZE)
        c.drawString(left + x, top - y - SIZE, value)

    def header():
        for i, caption in enumerate(("Id", "Name", "City", "Amount", "Date")):
            text(i * 36 * mm, 0, caption)

    page, row, total = 1, 0, 0.0
    header()
    with open(source, newline="", encoding="utf-8") as f:
        for record in csv.DictReader(f):
            if row == ROWS_PER_PAGE:
                text(0, 250 * mm, "Page %d" % page)
                c.showPage()
                page, row = page + 1, 0
                header()
            y = 20 * mm + row * 5 * mm
            amount = float(record["amount"])
            total += amount
            for i, value in enumerate((record["id"], record["name"], record["city"], "%.2f" % amount, record["date"])):
                text(i * 36 * mm, y, value)
            row += 1
    text(108 * mm, 20 * mm + row * 5 * mm, "Total %.2f" % total)
    text(0, 250 * mm, "Page %d" % page)
    c.showPage()
    c.save()


main()
