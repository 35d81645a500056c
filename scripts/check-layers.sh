#!/usr/bin/env bash
# Checks every project include of src/ and tools/ against the layer order (docs/layers.md):
#   json < engine < base < host, ui < model < screens < app   (ui and the model sit side by side;
#   the build tools sit on the model). Prints each include that points against the order as
#   "file:line: text (why)" and exits 1 when there is one.
# Then checks the screen areas (src/screens/<area>/) against each other: an include from one area
# into another that the other reaches back through its own includes (directly or through further
# areas) is a loop between areas and is printed and refused the same way. The registry file at the
# root of src/screens may include every area and is left out of that graph.
# Usage: scripts/check-layers.sh [ROOT]   (ROOT defaults to the repository).
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

dirs=()
for d in src tools; do [ -d "$d" ] && dirs+=("$d"); done
[ ${#dirs[@]} -gt 0 ] || { echo "layers: no src/ or tools/ under $root" >&2; exit 1; }

includes=$(grep -rnE --include='*.h' --include='*.cpp' --include='*.inl' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${dirs[@]}" | sort -t: -k1,1 -k2,2n || true)

status=0
printf '%s\n' "$includes" | awk '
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

printf '%s\n' "$includes" | awk '
# The area of a path under screens/ ("screens/play/GameBoard.h" is "play"); "" outside an area.
function area(path) {
    if (path !~ /^screens\/[^\/]+\//) return ""
    sub(/^screens\//, "", path); sub(/\/.*/, "", path)
    return path
}
{
    file = $0; sub(/:.*/, "", file)
    if (file !~ /^src\/screens\//) next
    rest = substr($0, length(file) + 2)
    line = rest; sub(/:.*/, "", line)
    text = substr(rest, length(line) + 2)
    target = text
    sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
    from = area(substr(file, 5)); to = area(target)
    if (from == "" || to == "" || from == to) next
    areas[from] = 1; areas[to] = 1
    reach[from, to] = 1
    n++; efile[n] = file; eline[n] = line; etext[n] = text; efrom[n] = from; eto[n] = to
}
END {
    # Which area reaches which through includes (a handful of areas: the closure is cheap).
    for (k in areas) for (i in areas) if ((i, k) in reach) for (j in areas) if ((k, j) in reach) reach[i, j] = 1
    bad = 0
    for (e = 1; e <= n; e++)
        if ((eto[e], efrom[e]) in reach) {
            printf "%s:%s: %s (a loop between screens/%s and screens/%s)\n", efile[e], eline[e], etext[e], efrom[e], eto[e]
            bad = 1
        }
    if (!bad) { c = 0; for (a in areas) c++; printf "layers: %d screen areas, no include loop between them\n", c }
    exit bad
}' || status=1

exit $status
