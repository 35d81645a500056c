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

# One run over every file (a run per file spends most of its time starting up); its warnings name
# each line that drifts, so a file drifts when it is named.
drift=()
existing=()
for f in "${files[@]}"; do [ -f "$f" ] && existing+=("$f"); done
if [ ${#existing[@]} -gt 0 ]; then
    report=$(printf '%s\0' "${existing[@]}" | xargs -0 "$tool" --style=file --dry-run 2>&1) || {
        printf '%s\n' "$report" | grep -v 'code should be clang-formatted' | head -20 >&2
        echo "format: $tool failed" >&2
        exit 1
    }
    mapfile -t drift < <(printf '%s\n' "$report" |
        sed -n 's/^\(.*\):[0-9]*:[0-9]*: \(warning\|error\): code should be clang-formatted.*/\1/p' | uniq)
fi
if [ ${#drift[@]} -gt 0 ]; then
    printf '%s\n' "${drift[@]}" | sed 's/^/format: not formatted: /'
    echo "format: ${#drift[@]} of ${#files[@]} files drift; run: $tool -i --style=file <files>"
    exit 1
fi
echo "format: ${#files[@]} files follow .clang-format"
