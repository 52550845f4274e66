#!/usr/bin/env bash
# Fails when a C++ source or header is not formatted by the repository's
# .clang-format; prints the files that are off. Fix them with clang-format -i.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
else
    mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
# One clang-format a file, TV_JOBS at once; each prints the name of a file that is off.
mapfile -t off < <(printf '%s\0' "${files[@]}" | xargs -0 -P "${TV_JOBS:-$(nproc)}" -I{} \
    sh -c '[ ! -e "$1" ] || clang-format --dry-run -Werror "$1" > /dev/null 2>&1 || echo "$1"' _ {} | sort)
if [ ${#off[@]} -ne 0 ]; then
    printf 'not formatted: %s\n' "${off[@]}"
    echo "format: ${#off[@]} files off .clang-format (clang-format -i FILE)"
    exit 1
fi
echo "format: ${#files[@]} files as .clang-format has them"
