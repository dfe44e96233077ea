"""Prints the texts of a report output as rows, one line per row, its cells separated by tabs,
read by readers that know nothing of the writers: pdftotext (PDF), xlrd (XLS), openpyxl (XLSX),
Python's XML parser (XML spreadsheet), its HTML parser (HTML) and the small RTF reader below.

A row is what stands side by side: a line of the page in PDF and HTML, a table row in RTF and
the spreadsheets. Only cells with text are printed. So that the formats compare, amounts
("1.234,50 €") and number cells are printed as plain numbers ("1234.5"), and dates as
TT.MM.JJJJ.

Run with Debian's interpreter: /usr/bin/python3 report_rows.py <file>
"""
import decimal
import html.parser
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

DATE = re.compile(r'\b\d\d\.\d\d\.\d{4}\b')
AMOUNT = re.compile(r'-?\d{1,3}(\.\d{3})*,\d\d €')


def number(value):
    text = format(decimal.Decimal(value).normalize(), 'f')
    return text if text != '-0' else '0'


def text_cell(text):
    text = text.strip()
    if AMOUNT.fullmatch(text):
        return number(text[:-2].replace('.', '').replace(',', '.'))
    return DATE.sub('TT.MM.JJJJ', text)


def pdf_rows(path):
    """Words with their boxes; a cell is a run of words of one line of pdftotext's layout whose
    gaps stay below half the word height. A line of a block that stands alone in its row,
    straight below the block's first line, carries on the cell above it (a wrapped text)."""
    out = subprocess.run(['/usr/bin/pdftotext', '-bbox-layout', path, '-'],
                         capture_output=True, text=True, check=True).stdout
    root = ET.fromstring(re.sub(r'<!DOCTYPE[^>]*>', '', out).replace(
        'xmlns="http://www.w3.org/1999/xhtml"', ''))
    rows = []
    for page in root.iter('page'):
        cells = []  # [top, left, text, block, first line of its block]
        for b, block in enumerate(page.iter('block')):
            for n, line in enumerate(block.iter('line')):
                words = [(float(w.get('xMin')), float(w.get('xMax')), float(w.get('yMin')),
                          float(w.get('yMax')), w.text or '') for w in line.iter('word')]
                run = None
                for x0, x1, y0, y1, word in words:
                    if run and x0 - run[4] <= (y1 - y0) / 2:
                        run[2] += ' ' + word
                        run[4] = x1
                    else:
                        run = [y0, x0, word, (b, n), x1]
                        cells.append(run)
        cells.sort(key=lambda c: (c[0], c[1]))
        page_rows = []
        for cell in cells:
            if page_rows and cell[0] - page_rows[-1][0][0] < 3:
                page_rows[-1].append(cell)
            else:
                page_rows.append([cell])
        kept = []
        for row in page_rows:
            (b, n) = row[0][3]
            above = [c for r in kept[-1:] for c in r if c[3][0] == b and abs(c[1] - row[0][1]) < 1]
            if len(row) == 1 and n > 0 and above:
                above[0][2] += row[0][2]
            else:
                kept.append(row)
        rows += [[text_cell(c[2]) for c in sorted(r, key=lambda c: c[1])] for r in kept]
    return rows


class HtmlTexts(html.parser.HTMLParser):
    """The texts of the divs of class "t", each with its page and its place."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.page = -1
        self.texts = []
        self.current = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        classes = (a.get('class') or '').split()
        if 'page' in classes:
            self.page += 1
        elif tag == 'div' and 't' in classes:
            style = dict(p.split(':', 1) for p in a.get('style', '').split(';') if ':' in p)
            self.current = [self.page, float(style['top'][:-2]), float(style['left'][:-2]), '']

    def handle_data(self, data):
        if self.current:
            self.current[3] += data

    def handle_endtag(self, tag):
        if tag == 'div' and self.current:
            self.texts.append(self.current)
            self.current = None


def html_rows(path):
    p = HtmlTexts()
    with open(path, encoding='utf-8') as f:
        p.feed(f.read())
    rows = {}
    for page, top, left, text in p.texts:
        rows.setdefault((page, top), []).append((left, text))
    return [[text_cell(t) for _, t in sorted(cells)] for _, cells in sorted(rows.items())]


def rtf_rows(path):
    """Table rows of an RTF file: text up to \\cell is a cell, \\row ends the row. Groups that
    are no text (font and colour tables, destinations marked \\*) are passed over."""
    with open(path, 'rb') as f:
        data = f.read().decode('latin-1')
    rows, row, cell = [], [], ''
    skip_depth = None  # the group depth at which a skipped group began
    depth, skip_chars, uc = 0, 0, 1
    i = 0
    while i < len(data):
        c = data[i]
        if c == '{':
            depth += 1
            i += 1
            m = re.match(r'\\(\*|fonttbl|colortbl|stylesheet|info)', data[i:])
            if skip_depth is None and m:
                skip_depth = depth
            continue
        if c == '}':
            if skip_depth == depth:
                skip_depth = None
            depth -= 1
            i += 1
            continue
        if c in '\r\n':
            i += 1
            continue
        if c == '\\':
            m = re.match(r"\\([a-z]+)(-?\d+)? ?|\\'([0-9a-fA-F]{2})|\\(.)", data[i:])
            i += m.end()
            if skip_depth is not None:
                continue
            word, arg, hexa, sym = m.groups()
            if hexa:
                cell += bytes([int(hexa, 16)]).decode('cp1252')
            elif sym:
                cell += sym if sym in '\\{}' else ''
            elif word == 'u':
                cell += chr(int(arg) % 65536)
                skip_chars = uc
            elif word == 'uc':
                uc = int(arg)
            elif word == 'cell':
                row.append(cell)
                cell = ''
            elif word == 'row':
                texts = [text_cell(t) for t in row if t.strip()]
                if texts:
                    rows.append(texts)
                row = []
            elif word == 'line':
                cell += '\n'
            elif word == 'tab':
                cell += '\t'
            continue
        i += 1
        if skip_depth is not None:
            continue
        if skip_chars:
            skip_chars -= 1
            continue
        cell += c
    return rows


def cell_number(value):
    return number(repr(float(value)))


def xls_rows(path):
    import xlrd
    book = xlrd.open_workbook(path)
    rows = []
    for sh in book.sheets():
        for r in range(sh.nrows):
            cells = []
            for cell in sh.row(r):
                if cell.ctype == xlrd.XL_CELL_TEXT and cell.value.strip():
                    cells.append(text_cell(cell.value))
                elif cell.ctype == xlrd.XL_CELL_NUMBER:
                    cells.append(cell_number(cell.value))
                elif cell.ctype == xlrd.XL_CELL_DATE:
                    cells.append('TT.MM.JJJJ')
            if cells:
                rows.append(cells)
    return rows


def xml_rows(path):
    ss = '{urn:schemas-microsoft-com:office:spreadsheet}'
    rows = []
    for row in ET.parse(path).iter(ss + 'Row'):
        cells = []
        for data in row.iter(ss + 'Data'):
            kind, text = data.get(ss + 'Type'), data.text or ''
            if kind == 'Number':
                cells.append(number(text))
            elif kind == 'DateTime':
                cells.append('TT.MM.JJJJ')
            elif text.strip():
                cells.append(text_cell(text))
        if cells:
            rows.append(cells)
    return rows


def xlsx_rows(path):
    import openpyxl
    rows = []
    for values in openpyxl.load_workbook(path).active.iter_rows(values_only=True):
        cells = []
        for v in values:
            if isinstance(v, (int, float)) and not isinstance(v, bool):
                cells.append(cell_number(v))
            elif isinstance(v, str) and v.strip():
                cells.append(text_cell(v))
        if cells:
            rows.append(cells)
    return rows


READERS = {'pdf': pdf_rows, 'html': html_rows, 'htm': html_rows, 'rtf': rtf_rows,
           'xls': xls_rows, 'xml': xml_rows, 'xlsx': xlsx_rows}

if __name__ == '__main__':
    file = sys.argv[1]
    for cells in READERS[file.rsplit('.', 1)[-1].lower()](file):
        print('\t'.join(c.replace('\t', ' ').replace('\n', ' ') for c in cells))
