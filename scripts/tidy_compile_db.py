"""Writes the compile database clang-tidy reads for scripts/rename-to-rule.sh.

Keeps the sources of src/, sim/, tests/ and bench/ (never generated code),
and makes two changes that only clang needs:
- GCC's precompiled headers: the `-include .../cmake_pch.hxx` stays, but
  from a copy without the GCC `.gch` beside it, which clang cannot read.
- The layers' include roots under build/include-roots are symlinks into the
  tree; clang would report their headers under the link's path, outside the
  header filter. They become the real directories (src/ and the top).
Usage: tidy_compile_db.py ROOT BUILD OUTDIR
"""
import hashlib
import json
import os
import shlex
import shutil
import sys

root, build, out = (os.path.abspath(a) for a in sys.argv[1:4])
owned = tuple(os.path.join(root, d) + os.sep for d in ("src", "sim", "tests", "bench"))
roots_dir = os.path.join(build, "include-roots")

entries = []
for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
    source = os.path.abspath(os.path.join(entry["directory"], entry["file"]))
    if not source.startswith(owned) or source.startswith(build + os.sep):
        continue
    argv = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    result, roots_added, i = [], False, 0
    while i < len(argv):
        arg = argv[i]
        if arg == "-include" and i + 1 < len(argv) and argv[i + 1].endswith("cmake_pch.hxx"):
            pch = argv[i + 1]
            copy = os.path.join(out, "pch-" + hashlib.sha1(pch.encode()).hexdigest()[:12] + ".hxx")
            if not os.path.exists(copy):
                shutil.copyfile(pch, copy)
            result += ["-include", copy]
            i += 2
            continue
        if arg == "-Winvalid-pch":
            i += 1
            continue
        include_dir = arg[2:] if arg.startswith("-I") and len(arg) > 2 else None
        if include_dir and include_dir.startswith(roots_dir + os.sep):
            if not roots_added:
                result += ["-I" + os.path.join(root, "src"), "-I" + root]
                roots_added = True
            i += 1
            continue
        result.append(arg)
        i += 1
    entries.append({"directory": entry["directory"], "file": source, "arguments": result})

json.dump(entries, open(os.path.join(out, "compile_commands.json"), "w"), indent=1)
print(f"tidy_compile_db: {len(entries)} sources", file=sys.stderr)
