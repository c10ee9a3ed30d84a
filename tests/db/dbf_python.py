"""Reads and writes dBASE III tables with Debian's Python DBF modules, for the
round-trip tests of the work areas.

  dbf_python.py read TABLE   prints each record as a JSON list, as read by
                             dbfread and checked against the dbf module
  dbf_python.py write TABLE  writes the table of sample_rows() with dbf
"""
import datetime
import json
import sys

import dbf
import dbfread


def plain(value):
    if isinstance(value, datetime.date):
        return value.isoformat()
    if isinstance(value, str):
        return value.rstrip()
    return value


def read(path):
    fields = dbfread.DBF(path, encoding="cp437", char_decode_errors="strict")
    names = fields.field_names
    print(json.dumps([[f.name, f.type, f.length, f.decimal_count] for f in fields.fields]))
    rows = [[plain(r[n]) for n in names] for r in fields]
    table = dbf.Table(path, codepage="cp437")
    table.open(dbf.READ_ONLY)
    try:
        if [n.upper() for n in table.field_names] != names:
            raise SystemExit("dbf sees other fields: %r" % (table.field_names,))
        for row, record in zip(rows, table):
            other = [plain(v) for v in record]
            other = [None if v is None or v == "" and r is None else v for v, r in zip(other, row)]
            if other != [r if r is not None else None for r in row]:
                raise SystemExit("dbf reads %r where dbfread reads %r" % (other, row))
        if len(table) != len(rows):
            raise SystemExit("dbf counts %d records" % len(table))
    finally:
        table.close()
    for row in rows:
        print(json.dumps(row, ensure_ascii=False))


def write(path):
    table = dbf.Table(path, "NOM C(20); SOMME N(10,2); NE D; ACTIF L; NOTES M",
                      dbf_type="db3", codepage="cp437")
    table.open(dbf.READ_WRITE)
    table.append(("Hélène", 1234.5, datetime.date(1961, 4, 17), True, "ligne 1\r\nligne 2"))
    table.append(("Noël", -7.25, None, False, ""))
    table.append(("Zoé", 0, datetime.date(2024, 2, 29), None, "x" * 700))
    table.close()


if __name__ == "__main__":
    {"read": read, "write": write}[sys.argv[1]](sys.argv[2])
