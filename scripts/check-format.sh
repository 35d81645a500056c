#!/usr/bin/env bash
# Checks that every C++ file of the tree is formatted by the root .clang-format. Prints the files
# that drift (and how to fix them) and exits 1 when there is one.
# Usage: scripts/check-format.sh [ROOT]   (ROOT defaults to the repository).
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
tool=${CLANG_FORMAT:-clang-format}
command -v "$tool" >/dev/null || { echo "format: $tool is not installed (scripts/deps.sh installs it)" >&2; exit 1; }

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- 'src' 'tools' 'tests' 'bench' |
        grep -E '\.(h|cpp|inl)$' || true)
else
    mapfile -t files < <(find src tools tests bench -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inl' \) | sort)
fi

drift=()
for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    "$tool" --style=file "$f" | cmp -s - "$f" || drift+=("$f")
done
if [ ${#drift[@]} -gt 0 ]; then
    printf '%s\n' "${drift[@]}" | sed 's/^/format: not formatted: /'
    echo "format: ${#drift[@]} of ${#files[@]} files drift; run: $tool -i --style=file <files>"
    exit 1
fi
echo "format: ${#files[@]} files follow .clang-format"
