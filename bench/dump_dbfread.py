"""Writes a table's records as CSV in UTF-8 with python3-dbfread, the peer of
`gesterr-dbf dump` in bench_dump.

  dump_dbfread.py TABLE
"""
import csv
import sys

import dbfread

table = dbfread.DBF(sys.argv[1], encoding="cp437")
out = csv.writer(sys.stdout, lineterminator="\n")
out.writerow(table.field_names)
for record in table:
    out.writerow(record.values())
