#!/usr/bin/env python3
"""Archives that depend only on what they hold, for scripts/package and scripts/reproducible.

Usage:
  archive.py zip OUT.zip TOP FOLDER      FOLDER's files under TOP/ in a zip
  archive.py tar OUT.tar.gz TOP FOLDER   the same as a gzip-compressed tar
  archive.py compare DIR_A DIR_B         names every file, and every archive entry, that
                                         differs between the two folders; exit status 1 if any

Entries come in one fixed order (sorted by path, each folder before what it holds), all
with the time SOURCE_DATE_EPOCH (the last commit's), owner root, and mode 755 for folders
and executables, 644 for other files. The zip is deflated at level 9 and carries no extra
fields; the gzip header holds neither a name nor a time of its own.
"""
import gzip
import io
import os
import stat
import sys
import tarfile
import time
import zipfile


def epoch():
    value = os.environ.get("SOURCE_DATE_EPOCH")
    if value is None:
        sys.exit("archive.py: SOURCE_DATE_EPOCH is not set (scripts/package sets it)")
    return int(value)


def entries(folder, top):
    """(archive name, full path or None for a folder, mode) in a fixed order."""
    yield top + "/", None, 0o755
    for here, dirs, files in os.walk(folder):
        dirs.sort()
        relative = os.path.relpath(here, folder)
        prefix = top + "/" if relative == "." else f"{top}/{relative.replace(os.sep, '/')}/"
        names = sorted(dirs + files)
        for name in names:
            path = os.path.join(here, name)
            if name in dirs:
                yield prefix + name + "/", None, 0o755
            else:
                executable = os.stat(path).st_mode & stat.S_IXUSR
                yield prefix + name, path, 0o755 if executable else 0o644


def make_zip(out, top, folder):
    # Zip times have no zone and start in 1980; they are read as UTC here.
    stamp = time.gmtime(max(epoch(), 315532800))[:6]
    with zipfile.ZipFile(out, "w") as archive:
        for name, path, mode in entries(folder, top):
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 3  # Unix, so the modes below mean what they say
            if path is None:
                info.external_attr = ((stat.S_IFDIR | mode) << 16) | 0x10
                archive.writestr(info, b"")
            else:
                info.external_attr = (stat.S_IFREG | mode) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as source:
                    archive.writestr(info, source.read(), compresslevel=9)


def make_tar(out, top, folder):
    when = epoch()
    raw = io.BytesIO()
    with tarfile.open(fileobj=raw, mode="w", format=tarfile.USTAR_FORMAT) as archive:
        for name, path, mode in entries(folder, top):
            info = tarfile.TarInfo(name.rstrip("/"))
            info.mtime, info.mode = when, mode
            info.uid = info.gid = 0
            info.uname = info.gname = "root"
            if path is None:
                info.type = tarfile.DIRTYPE
                archive.addfile(info)
            else:
                with open(path, "rb") as source:
                    data = source.read()
                info.size = len(data)
                archive.addfile(info, io.BytesIO(data))
    with open(out, "wb") as target:
        with gzip.GzipFile(filename="", mode="wb", fileobj=target, mtime=when,
                           compresslevel=9) as packed:
            packed.write(raw.getvalue())


def members(path):
    """Archive entry name -> (metadata, bytes), for naming what differs inside."""
    found = {}
    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as archive:
            for info in archive.infolist():
                meta = (info.date_time, info.external_attr, info.compress_type, info.extra)
                found[info.filename] = (meta, archive.read(info))
    elif path.endswith((".tar.gz", ".tgz")):
        with tarfile.open(path) as archive:
            for info in archive.getmembers():
                meta = (info.mtime, info.mode, info.uid, info.gid, info.uname, info.gname)
                data = archive.extractfile(info).read() if info.isfile() else b""
                found[info.name] = (meta, data)
    return found


def compare(dir_a, dir_b):
    differences = []
    names = sorted(set(os.listdir(dir_a)) | set(os.listdir(dir_b)))
    for name in names:
        a, b = os.path.join(dir_a, name), os.path.join(dir_b, name)
        if not (os.path.isfile(a) and os.path.isfile(b)):
            differences.append(f"{name}: only in {dir_a if os.path.isfile(a) else dir_b}")
            continue
        with open(a, "rb") as fa, open(b, "rb") as fb:
            if fa.read() == fb.read():
                continue
        inner_a, inner_b = members(a), members(b)
        inner = []
        for entry in sorted(set(inner_a) | set(inner_b)):
            if entry not in inner_a or entry not in inner_b:
                inner.append(f"{entry} (in one only)")
            elif inner_a[entry][1] != inner_b[entry][1]:
                inner.append(f"{entry} (content)")
            elif inner_a[entry][0] != inner_b[entry][0]:
                inner.append(f"{entry} (time, mode or owner)")
        if not inner and inner_a and list(inner_a) != list(inner_b):
            inner.append("the order of the entries")
        elif not inner and inner_a:
            inner.append("the same entries: the archive's own header or compression")
        differences.append(f"{name} differs" + (": " + ", ".join(inner) if inner else ""))
    for line in differences:
        print(line)
    return 1 if differences else 0


def main(argv):
    if len(argv) == 5 and argv[1] in ("zip", "tar"):
        (make_zip if argv[1] == "zip" else make_tar)(argv[2], argv[3], argv[4])
        return 0
    if len(argv) == 4 and argv[1] == "compare":
        return compare(argv[2], argv[3])
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
