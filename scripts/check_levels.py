#!/usr/bin/env python3
"""Fails when a source file includes a header of a higher level, or of another
folder of its own level, by the table in scripts/levels.txt. Also checks that
every library folder's CMakeLists names the library the table gives it and
links only libraries below it, and that a test folder includes no other test
folder's headers (what tests share lives in tests/support). Prints one line per
fault."""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
TV_MODULE = re.compile(r'tv_module\(\s*(\w+)([^)]*)\)', re.S)


def read_levels():
    levels = {}
    with open(os.path.join(ROOT, 'scripts', 'levels.txt')) as f:
        for line in f:
            line = line.split('#', 1)[0].split()
            if line:
                levels[line[0]] = (int(line[1]), line[2])
    return levels


def folder_of(path, levels):
    """The nearest listed folder holding path, or None."""
    parts = path.split('/')[:-1]
    while parts:
        folder = '/'.join(parts)
        if folder in levels:
            return folder
        parts.pop()
    return None


def check_includes(levels, faults):
    for top in sorted({k.split('/')[0] for k in levels}):
        for dirpath, dirnames, filenames in os.walk(os.path.join(ROOT, top)):
            dirnames[:] = [d for d in dirnames if d not in ('content',)]
            for name in sorted(filenames):
                if not name.endswith(('.cpp', '.h')):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), ROOT)
                own = folder_of(path, levels)
                own_level = levels[own][0]
                with open(os.path.join(ROOT, path), errors='replace') as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        if not os.path.exists(os.path.join(ROOT, target)):
                            continue  # a header beside the file, or a system one
                        other = folder_of(target, levels)
                        if other is None or other == own:
                            continue
                        other_level = levels[other][0]
                        if other_level >= own_level:
                            faults.append('%s:%d: %s (level %d) includes %s (level %d)' %
                                          (path, number, own, own_level, target, other_level))


def check_test_folders(faults):
    tests = os.path.join(ROOT, 'tests')
    for dirpath, dirnames, filenames in os.walk(tests):
        for name in sorted(filenames):
            if not name.endswith(('.cpp', '.h')):
                continue
            path = os.path.relpath(os.path.join(dirpath, name), ROOT)
            folder = path.split('/')[1] if path.count('/') >= 2 else ''
            with open(os.path.join(ROOT, path), errors='replace') as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m or not m.group(1).startswith('tests/'):
                        continue
                    other = m.group(1).split('/')[1]
                    if other not in ('support', folder):
                        faults.append('%s:%d: includes %s of another test folder; shared test code '
                                      'belongs in tests/support' % (path, number, m.group(1)))


def check_libraries(levels, faults):
    by_name = {lib: (folder, level) for folder, (level, lib) in levels.items() if lib != '-'}
    for folder, (level, lib) in sorted(levels.items()):
        if lib == '-':
            continue
        cmake = os.path.join(ROOT, folder, 'CMakeLists.txt')
        if not os.path.exists(cmake):
            faults.append('%s: no CMakeLists.txt for %s' % (folder, lib))
            continue
        with open(cmake) as f:
            m = TV_MODULE.search(f.read())
        if not m or m.group(1) != lib:
            faults.append('%s/CMakeLists.txt: the library must be %s' % (folder, lib))
            continue
        deps = re.findall(r'\btv_\w+', m.group(2).split('EXCLUDE')[0])
        for dep in deps:
            if dep not in by_name:
                faults.append('%s: %s links %s, which the level table does not hold' % (folder, lib, dep))
            elif by_name[dep][1] >= level:
                faults.append('%s: %s (level %d) links %s (level %d)' % (folder, lib, level, dep, by_name[dep][1]))


def main():
    levels = read_levels()
    faults = []
    check_includes(levels, faults)
    check_test_folders(faults)
    check_libraries(levels, faults)
    for fault in faults:
        print(fault)
    if faults:
        print('levels: %d faults' % len(faults))
        return 1
    print('levels: every include and library link points down; test folders share only tests/support')
    return 0


if __name__ == '__main__':
    sys.exit(main())
