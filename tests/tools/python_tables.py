"""Changes tables as another program would, with Debian's python3-dbf, for
the table tool's tests.

  python_tables.py append TABLE   appends one record to the demonstration's
                                  EXEMPLE table (its indexes left as they were)
  python_tables.py cp1252 TABLE   writes a table in code page 1252
"""
import datetime
import sys

import dbf


def append(path):
    table = dbf.Table(path, codepage="cp437")
    table.open(dbf.READ_WRITE)
    table.append(("Aaron", "Zoé", "Brest", datetime.date(1980, 1, 2), 1500.5, True, "ajouté par Python"))
    table.close()


def cp1252(path):
    table = dbf.Table(path, "NOM C(20); VILLE C(20)", dbf_type="db3", codepage="cp1252")
    table.open(dbf.READ_WRITE)
    table.append(("Hélène", "Besançon"))
    table.append(("Œdipe", "Zürich €"))
    table.close()


if __name__ == "__main__":
    {"append": append, "cp1252": cp1252}[sys.argv[1]](sys.argv[2])
