#!/usr/bin/python3
"""Fails when the build read a system file that no package of build.sh's lists provides.

The files come from two places: the lists the build tools write of the system files they
opened (fonts and the like), and the compiler's record of every header it read (ninja's deps
log). Each file's Debian package is asked of dpkg; it must be one of the packages build.sh
installs for that kind of build, or something those packages depend on. Headers read by tests
and benchmarks may come from the test list; everything else must come from the run list,
since `./build.sh run` builds it too.

usage: check_packages.py BUILD_SH BUILD_DIR SOURCE_DIR SYSTEM_FILE_LIST...
"""
import os
import re
import shutil
import subprocess
import sys

SKIP = 77  # not a Debian machine: nothing to ask


def build_sh_packages(build_sh, kind):
    out = subprocess.run([build_sh, "packages", kind], check=True, capture_output=True, text=True)
    return set(out.stdout.split())


def installed_packages():
    """name -> (dependency groups, provided names) for every installed package."""
    fmt = "${Package}\t${db:Status-Abbrev}\t${Provides}\t${Pre-Depends}, ${Depends}\n"
    out = subprocess.run(["dpkg-query", "-W", "-f=" + fmt], check=True, capture_output=True,
                         text=True).stdout
    packages, providers = {}, {}
    for line in out.splitlines():
        name, status, provides, depends = (line.split("\t") + ["", "", ""])[:4]
        if not status.startswith("ii"):
            continue
        groups = [[bare(a) for a in g.split("|")] for g in depends.split(",") if g.strip()]
        entry = packages.setdefault(name, [])
        entry.extend(groups)
        for p in provides.split(","):
            if p.strip():
                providers.setdefault(bare(p), set()).add(name)
    return packages, providers


def bare(dependency):
    """"libc6 (>= 2.34)" or "python3:any" -> the package name."""
    return re.split(r"[\s(:]", dependency.strip(), maxsplit=1)[0]


def closure(roots, packages, providers):
    """The listed packages and everything they pull in, the way apt would on a fresh machine:
    of a choice of alternatives the first one installed here."""
    seen, todo = set(), list(roots)
    while todo:
        name = todo.pop()
        if name in seen:
            continue
        seen.add(name)
        for group in packages.get(name, []):
            for alternative in group:
                chosen = ({alternative} if alternative in packages else set()) | \
                    providers.get(alternative, set())
                if chosen:
                    todo.extend(chosen)
                    break
    return seen


def header_deps(build_dir, inside):
    """(path, is-test) for every header outside the checkout and build tree the compiler read."""
    ninja = shutil.which("ninja")
    if not ninja or not os.path.exists(os.path.join(build_dir, "build.ninja")):
        return []
    out = subprocess.run([ninja, "-C", build_dir, "-t", "deps"], check=True,
                         capture_output=True, text=True).stdout
    found, is_test = {}, False
    for line in out.splitlines():
        if not line.strip():
            continue
        if not line.startswith(" "):
            target = line.split(":", 1)[0]
            is_test = bool(re.search(r"(_tests\.dir|/tests/|^bench/|/bench/|^testsupport/)", target))
            continue
        path = os.path.normpath(os.path.join(build_dir, line.strip()))
        if any(path.startswith(d + os.sep) for d in inside):
            continue
        found[path] = found.get(path, True) and is_test
    return sorted(found.items())


def owners(paths):
    """path -> set of packages, for the paths dpkg knows."""
    result = {}
    for start in range(0, len(paths), 200):
        batch = paths[start:start + 200]
        out = subprocess.run(["dpkg-query", "-S", "--"] + batch, capture_output=True,
                             text=True).stdout
        for line in out.splitlines():
            if line.startswith("diversion "):
                continue
            names, _, path = line.partition(": ")
            result.setdefault(path.strip(), set()).update(
                n.strip().split(":")[0] for n in names.split(","))
    return result


def spellings(path):
    """The names dpkg may know a file by: as given, resolved, and across the merged /usr."""
    names = [path, os.path.realpath(path)]
    for name in list(names):
        if name.startswith("/usr/"):
            names.append(name[4:])
        elif re.match(r"^/(lib|lib64|bin|sbin)/", name):
            names.append("/usr" + name)
    return list(dict.fromkeys(names))


def main():
    if len(sys.argv) < 4:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    build_sh, build_dir, source_dir = (os.path.abspath(a) for a in sys.argv[1:4])
    lists = sys.argv[4:]
    if not shutil.which("dpkg-query"):
        print("no dpkg on this machine: nothing to check")
        return SKIP
    packages, providers = installed_packages()
    allowed = {kind: closure(build_sh_packages(build_sh, kind), packages, providers)
               for kind in ("run", "test")}

    wanted = {}  # path -> the list it must come from
    problems = []
    for listed in lists:
        if not os.path.exists(listed):
            problems.append(f"{listed}: the tool did not write its list of system files")
            continue
        with open(listed, encoding="utf-8") as f:
            for line in f:
                if line.strip():
                    wanted[line.strip()] = "run"
    inside = [os.path.realpath(source_dir), os.path.realpath(build_dir)]
    for path, is_test in header_deps(build_dir, inside):
        wanted.setdefault(path, "test" if is_test else "run")

    known = owners(sorted(wanted))
    unknown = [p for p in wanted if p not in known]
    known.update(owners(sorted({s for p in unknown for s in spellings(p)} - set(known))))
    for path, kind in sorted(wanted.items()):
        holders = set()
        for name in spellings(path):
            holders |= known.get(name, set())
        if not holders:
            problems.append(f"{path}: no installed package provides it")
        elif not holders & allowed[kind]:
            problems.append(f"{path}: comes from {', '.join(sorted(holders))}, which "
                            f"`build.sh packages {kind}` does not install (nor what it depends on)")
    for problem in problems:
        print(problem)
    print(f"{len(wanted)} system files read by the build, {len(problems)} not provided")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
