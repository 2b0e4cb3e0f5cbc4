#!/usr/bin/python3
"""Writes zipslip.zip: two harmless entries among entries that try to leave the folder
they are extracted into. Run from this folder; the output is committed."""
import zipfile

with zipfile.ZipFile("zipslip.zip", "w") as z:
    z.writestr("good.txt", "inside\n")
    z.writestr("../habitor_evil1.txt", "escaped\n")
    z.writestr("sub/../../habitor_evil2.txt", "escaped\n")
    z.writestr("/tmp/habitor_evil3.txt", "absolute\n")
    z.writestr("C:/habitor_evil4.txt", "drive\n")
    z.writestr("..\\habitor_evil5.txt", "backslash\n")
    link = zipfile.ZipInfo("escape_link")
    link.create_system = 3
    link.external_attr = (0o120777 << 16)
    z.writestr(link, "/tmp")
    z.writestr("sub/good2.txt", "inside too\n")
