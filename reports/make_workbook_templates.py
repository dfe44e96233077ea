#!/usr/bin/python3
"""Makes the workbook templates of the report server and their description files.

    /usr/bin/python3 make_workbook_templates.py [output folder]

QEB91.xlsx  catalogue of the cost rules, one row per rule, the text in the column of its level
QEB81.xlsx  project costs per cost rule, the amount in the column of the rule's level, a total

Both follow the same frame: rows 1 to 4 are the head (title, subtitle, stand and group
captions, column captions), rows 5 to 9 the template rows of the levels 1 to 5, row 10 closes
the table and the rows below it hold the totals. For each new row the report copies the
template row "Inhaltszeile" + level + 3 and inserts it after the rows written so far, starting
after row "Inhaltszeile" + "Inhaltsanzahl" - 1; so "Inhaltszeile" is 1 and "Inhaltsanzahl" 9
(the last template row), and the five template rows are deleted when the workbook is saved.
Formulas that sum the table reach from the caption row to the closing row, so that the rows
inserted between them are always inside. The description file (.ini, section "Datei") names
the column variables in column order.

Needs openpyxl (Debian: python3-openpyxl). The generated files are kept in the source tree.
"""

import os
import sys

from openpyxl import Workbook
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
from openpyxl.utils import get_column_letter
from openpyxl.worksheet.properties import PageSetupProperties

EURO = "#,##0.00 €"
EURO_OHNE_NULL = '#,##0.00 €;-#,##0.00 €;""'
LEVEL_NAMES = ["Anlagen-Typ", "Anlagen-Bereich", "Anlagen-Teil", "Anlagen-Teilgruppe",
               "Anlagen-Element"]
SHORT_NAMES = ["Typ", "Bereich", "Teil", "Teilgruppe", "Element"]

FONT = "Arial"
HEAD_FILL = PatternFill("solid", fgColor="DBE3EE")
LEVEL1_FILL = PatternFill("solid", fgColor="EEF2F7")
THIN = Side(style="thin", color="7F8FA6")
HAIR = Side(style="hair", color="B0B8C4")
DOUBLE = Side(style="double", color="000000")

INHALTSZEILE = 1
STAND_ROW = 3
CAPTION_ROW = 4
FIRST_TEMPLATE_ROW = 5  # INHALTSZEILE + 1 + 3: the row copied for level 1
LEVELS = 5
LAST_TEMPLATE_ROW = FIRST_TEMPLATE_ROW + LEVELS - 1  # 9
CLOSING_ROW = LAST_TEMPLATE_ROW + 1  # 10
TOTAL_ROW = CLOSING_ROW + 1  # 11


def head(ws, title, subtitle, columns, groups):
    """Title, stand cell, group captions and column captions; column widths."""
    last = get_column_letter(len(columns))
    ws["A1"] = title
    ws["A1"].font = Font(name=FONT, size=14, bold=True)
    ws.row_dimensions[1].height = 22
    ws["A2"] = subtitle
    ws["A2"].font = Font(name=FONT, size=9, italic=True, color="505050")
    # The stand cell receives "Stand: dd.mm.yyyy" when the workbook is saved.
    stand = ws.cell(row=STAND_ROW, column=1, value="Stand:")
    stand.font = Font(name=FONT, size=9, bold=True)
    ws.row_dimensions[STAND_ROW].height = 18
    for first, count, caption in groups:
        a = get_column_letter(first)
        b = get_column_letter(first + count - 1)
        ws.merge_cells(f"{a}{STAND_ROW}:{b}{STAND_ROW}")
        cell = ws[f"{a}{STAND_ROW}"]
        cell.value = caption
        cell.font = Font(name=FONT, size=9, bold=True, color="34495E")
        cell.alignment = Alignment(horizontal="center", vertical="bottom")
        for col in range(first, first + count):
            ws.cell(row=STAND_ROW, column=col).border = Border(bottom=HAIR)
    for col, (caption, _var, width, _fmt, align) in enumerate(columns, start=1):
        cell = ws.cell(row=CAPTION_ROW, column=col, value=caption)
        cell.font = Font(name=FONT, size=9, bold=True)
        cell.fill = HEAD_FILL
        cell.border = Border(top=THIN, bottom=THIN)
        cell.alignment = Alignment(horizontal=align, vertical="center", wrap_text=True)
        ws.column_dimensions[get_column_letter(col)].width = width
    ws.row_dimensions[CAPTION_ROW].height = 27
    return last


def template_rows(ws, columns, text_columns):
    """Rows 5 to 9: the look of a row of level 1 to 5."""
    for level in range(1, LEVELS + 1):
        row = FIRST_TEMPLATE_ROW + level - 1
        for col, (_caption, _var, _width, fmt, align) in enumerate(columns, start=1):
            cell = ws.cell(row=row, column=col)
            bold = level <= 2 and (col <= 2 or col in text_columns or fmt in (EURO, EURO_OHNE_NULL))
            cell.font = Font(name=FONT, size=9, bold=bold)
            cell.number_format = fmt
            cell.alignment = Alignment(horizontal=align, vertical="top")
            cell.border = Border(bottom=HAIR)
            if level == 1:
                cell.fill = LEVEL1_FILL
                cell.border = Border(top=HAIR, bottom=HAIR)
    # The row that closes the table.
    for col in range(1, len(columns) + 1):
        ws.cell(row=CLOSING_ROW, column=col).border = Border(top=THIN)
    ws.row_dimensions[CLOSING_ROW].height = 4


def page_setup(ws, title):
    ws.freeze_panes = f"C{FIRST_TEMPLATE_ROW}"
    ws.print_title_rows = f"{CAPTION_ROW}:{CAPTION_ROW}"
    ws.page_setup.orientation = "landscape"
    ws.page_setup.paperSize = ws.PAPERSIZE_A4
    ws.page_setup.fitToWidth = 1
    ws.page_setup.fitToHeight = 0
    ws.sheet_properties.pageSetUpPr = PageSetupProperties(fitToPage=True)
    ws.print_options.horizontalCentered = True
    ws.page_margins.left = ws.page_margins.right = 0.5
    ws.page_margins.top = ws.page_margins.bottom = 0.7
    ws.oddFooter.left.text = title
    ws.oddFooter.left.size = 8
    ws.oddFooter.right.text = "Seite &P von &N"
    ws.oddFooter.right.size = 8
    ws.sheet_view.zoomScale = 100


def write_ini(path, columns, extra=()):
    lines = ["[Datei]",
             f"Stand={STAND_ROW};1",
             f"Inhaltszeile={INHALTSZEILE}",
             f"Inhaltsanzahl={LAST_TEMPLATE_ROW - INHALTSZEILE + 1}",
             f"AnzahlSpalten={len(columns)}"]
    for n, (_caption, var, _width, _fmt, _align) in enumerate(columns, start=1):
        lines.append(f"Spalte{n}={var};1")
    lines += ["AnzahlLoeschen=1",
              f"Loeschen1={FIRST_TEMPLATE_ROW};{LAST_TEMPLATE_ROW}"]
    lines += list(extra)
    with open(path, "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


def catalogue(folder):
    """QEB91: the catalogue of the cost rules."""
    columns = [("Code", "CODE", 13, "@", "left"),
               ("Ebene", "EBENE", 7, "0", "center")]
    columns += [(name, f"TEXT{i}", w, "@", "left")
                for i, (name, w) in enumerate(zip(LEVEL_NAMES, [22, 24, 24, 28, 36]), start=1)]
    columns += [(name, f"CODE{i}", 9, "0", "right")
                for i, name in enumerate(SHORT_NAMES, start=1)]
    columns += [(name, f"EText{i}", 22, "@", "left")
                for i, name in enumerate(SHORT_NAMES, start=1)]
    wb = Workbook()
    ws = wb.active
    ws.title = "Katalog"
    head(ws, "Katalog der Kostenregeln", "Masterstruktur, eine Zeile je Regel", columns,
         [(8, 5, "Nummern je Ebene"), (13, 5, "Standardtexte je Ebene")])
    template_rows(ws, columns, text_columns=range(3, 8))
    ws.cell(row=TOTAL_ROW, column=1, value="Anzahl Regeln").font = Font(name=FONT, size=9,
                                                                        italic=True)
    count = ws.cell(row=TOTAL_ROW, column=2, value=f"=COUNTA(A{CAPTION_ROW}:A{CLOSING_ROW})-1")
    count.font = Font(name=FONT, size=9, italic=True)
    count.number_format = "0"
    count.alignment = Alignment(horizontal="center")
    page_setup(ws, "Katalog der Kostenregeln")
    wb.calculation.fullCalcOnLoad = True
    wb.save(os.path.join(folder, "QEB91.xlsx"))
    write_ini(os.path.join(folder, "QEB91.ini"), columns)


def project(folder):
    """QEB81: the project costs per cost rule."""
    columns = [("Code", "CODE", 13, "@", "left"),
               ("Ebene", "EBENE", 7, "0", "center")]
    columns += [(name, f"TEXT{i}", w, "@", "left")
                for i, (name, w) in enumerate(zip(LEVEL_NAMES, [20, 22, 22, 24, 32]), start=1)]
    # The amount columns are as wide as the widest amount the client accepts
    # ("-999.999.999.999.999,00 €"), so that no spreadsheet shows "####" in place of it.
    columns += [(name, f"WERT{i}", 26, EURO_OHNE_NULL, "right")
                for i, name in enumerate(SHORT_NAMES, start=1)]
    columns += [("Betrag", "WERT", 27, EURO, "right")]
    wb = Workbook()
    ws = wb.active
    ws.title = "Projektkosten"
    head(ws, "Projektkosten nach Kostenregeln",
         "Betrag je Regel einschließlich aller untergeordneten Positionen", columns,
         [(8, 5, "Beträge je Ebene")])
    template_rows(ws, columns, text_columns=range(3, 8))

    label = ws.cell(row=TOTAL_ROW, column=3, value="Gesamtkosten des Projekts")
    label.font = Font(name=FONT, size=10, bold=True)
    total_font = Font(name=FONT, size=10, bold=True)
    total_border = Border(bottom=DOUBLE)
    level1 = ws.cell(row=TOTAL_ROW, column=8, value=f"=SUM(H{CAPTION_ROW}:H{CLOSING_ROW})")
    amount = ws.cell(row=TOTAL_ROW, column=13,
                     value=f"=SUMIF(B{CAPTION_ROW}:B{CLOSING_ROW},1,"
                           f"M{CAPTION_ROW}:M{CLOSING_ROW})")
    for cell in (level1, amount):
        cell.font = total_font
        cell.number_format = EURO
        cell.alignment = Alignment(horizontal="right")
        cell.border = total_border
    ws.row_dimensions[TOTAL_ROW].height = 16
    page_setup(ws, "Projektkosten nach Kostenregeln")
    wb.calculation.fullCalcOnLoad = True
    wb.save(os.path.join(folder, "QEB81.xlsx"))
    write_ini(os.path.join(folder, "QEB81.ini"), columns)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    catalogue(folder)
    project(folder)


if __name__ == "__main__":
    main()
