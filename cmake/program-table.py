#!/usr/bin/env python3
"""The programs' one-line descriptions live in README.md's table of programs and nowhere
else. This script hands them on to what the build makes from them.

Usage:
  program-table.py rows README.md OUT.inc NAME=FILE...
      C++ initialiser rows {L"Name", L"File.exe", L"description"} for the launcher,
      one per NAME, in the order given.
  program-table.py readme README.md TEMPLATE OUT.txt VERSION NAME=FILE=LEVEL...
      README.txt of the Windows archive: the template with @VERSION@, @PROGRAMS@ and
      @ADMIN_PROGRAMS@ filled in, CRLF line ends. LEVEL is the manifest's execution
      level (asInvoker, highestAvailable).

A NAME without a row in the table stops the build with a message naming it.
"""
import re
import sys
import textwrap

ROW = re.compile(r"^\|\s*\*\*([^*|]+)\*\*\s*\|\s*(.+?)\s*\|\s*$")


def descriptions(readme_path):
    """Name -> description, plain text, from the rows `| **Name** | text |`."""
    found = {}
    with open(readme_path, encoding="utf-8") as readme:
        for line in readme:
            match = ROW.match(line.rstrip("\n"))
            if match and match.group(1) not in found:
                found[match.group(1)] = plain(match.group(2))
    return found


def plain(markdown):
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", markdown)  # links keep their text
    text = text.replace("**", "").replace("`", "")
    return " ".join(text.split())


def pick(table, readme_path, name):
    if name not in table:
        sys.exit(f"program-table.py: {readme_path} has no row | **{name}** | ... | "
                 "in its table of programs")
    return table[name]


def wide_literal(text):
    out = []
    for ch in text:
        if ch in '\\"':
            out.append("\\" + ch)
        elif 0x20 <= ord(ch) < 0x7F:
            out.append(ch)
        elif ord(ch) <= 0xFFFF:
            out.append(f"\\u{ord(ch):04x}")
        else:
            out.append(f"\\U{ord(ch):08x}")
    return 'L"' + "".join(out) + '"'


def write_rows(readme_path, out_path, entries):
    table = descriptions(readme_path)
    lines = ["// Generated from README.md by cmake/program-table.py; edit the README's table."]
    for entry in entries:
        name, file_name = entry.split("=", 1)
        description = pick(table, readme_path, name)
        lines.append(f"{{{wide_literal(name)}, {wide_literal(file_name)}, "
                     f"{wide_literal(description)}}},")
    write(out_path, "\n".join(lines) + "\n", newline="\n")


def spoken_list(names):
    if len(names) <= 1:
        return "".join(names)
    return ", ".join(names[:-1]) + " and " + names[-1]


def write_readme(readme_path, template_path, out_path, version, entries):
    table = descriptions(readme_path)
    blocks, admin = [], []
    for entry in entries:
        name, file_name, level = entry.split("=", 2)
        body = textwrap.fill(pick(table, readme_path, name), width=76,
                             initial_indent="    ", subsequent_indent="    ")
        if level == "asInvoker":
            rights = "    Runs with your own rights."
        else:
            admin.append(name)
            rights = "    Asks for administrator rights (see below)."
        blocks.append(f"{file_name}\n{body}\n{rights}")
    with open(template_path, encoding="utf-8") as template:
        text = template.read()
    for key, value in (("@VERSION@", version), ("@PROGRAMS@", "\n\n".join(blocks)),
                       ("@ADMIN_PROGRAMS@", spoken_list(admin))):
        text = text.replace(key, value)
    write(out_path, text, newline="\r\n")


def write(path, text, newline):
    with open(path, "wb") as out:
        out.write(text.replace("\r\n", "\n").replace("\n", newline).encode("utf-8"))


def main(argv):
    if len(argv) >= 4 and argv[1] == "rows":
        write_rows(argv[2], argv[3], argv[4:])
    elif len(argv) >= 6 and argv[1] == "readme":
        write_readme(argv[2], argv[3], argv[4], argv[5], argv[6:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
