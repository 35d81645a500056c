#!/usr/bin/env bash
# Checks every project include of src/ and tools/ against the layer order (docs/layers.md):
#   json < engine < base < host, ui < model < screens < app   (ui and the model sit side by side;
#   the build tools sit on the model). Prints each include that points against the order as
#   "file:line: text (why)" and exits 1 when there is one; then runs scripts/check-loops.sh, which
#   refuses include loops among the model's units (and, once switched on, among the screen areas).
# Usage: scripts/check-layers.sh [ROOT]   (ROOT defaults to the repository).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

dirs=()
for d in src tools; do [ -d "$d" ] && dirs+=("$d"); done
[ ${#dirs[@]} -gt 0 ] || { echo "layers: no src/ or tools/ under $root" >&2; exit 1; }

status=0
grep -rnE --include='*.h' --include='*.cpp' --include='*.inl' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${dirs[@]}" | sort -t: -k1,1 -k2,2n | awk '
function layer(path) {
    if (path ~ /^json\//) return "json"
    if (path ~ /^engine\//) return "engine"
    if (path ~ /^(storage|tables|config|events|time)\//) return "base"
    if (path ~ /^platform\/host\//) return "host"
    if (path ~ /^ui\//) return "ui"
    if (path ~ /^(core|play|progress|features|ballsort|platform)\//) return "model"
    if (path ~ /^screens\//) return "screens"
    if (path ~ /^app\//) return "app"
    return ""
}
BEGIN {
    # The layers each layer may include besides itself.
    allowed["json"] = ""
    allowed["engine"] = "json"
    allowed["base"] = "engine json"
    allowed["host"] = "base engine json"
    allowed["ui"] = "base engine json"
    allowed["model"] = "host base engine json"
    allowed["screens"] = "model ui host base engine json"
    allowed["app"] = "screens model ui host base engine json"
    allowed["tools"] = "model host base engine json"
    bad = 0
}
{
    # file:line:text (a file name holds no colon in this tree)
    file = $0; sub(/:.*/, "", file)
    rest = substr($0, length(file) + 2)
    line = rest; sub(/:.*/, "", line)
    text = substr(rest, length(line) + 2)
    files[file] = 1
    from = (file ~ /^tools\//) ? "tools" : layer(substr(file, 5))
    if (from == "") next
    target = text
    sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
    to = layer(target)
    if (to == "" || to == from) next
    if (index(" " allowed[from] " ", " " to " ")) next
    printf "%s:%s: %s (%s may not include %s)\n", file, line, text, from, to
    bad = 1
}
END {
    if (!bad) { n = 0; for (f in files) n++; printf "layers: %d files, every include follows the layer order\n", n }
    exit bad
}' || status=1

# Include loops among the model's units and among the screen areas (scripts/check-loops.sh).
if [ -d src ]; then bash "$here/check-loops.sh" "$PWD" || status=1; fi
exit "$status"
