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
off=()
for f in "${files[@]}"; do
    [ -e "$f" ] || continue
    clang-format --dry-run -Werror "$f" > /dev/null 2>&1 || off+=("$f")
done
if [ ${#off[@]} -ne 0 ]; then
    printf 'not formatted: %s\n' "${off[@]}"
    echo "format: ${#off[@]} files off .clang-format (clang-format -i FILE)"
    exit 1
fi
echo "format: ${#files[@]} files as .clang-format has them"
