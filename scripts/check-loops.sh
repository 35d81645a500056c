#!/usr/bin/env bash
# Checks the project includes of src/ for loops (docs/layers.md, "Include loops"):
#   - among the model's units (a unit is a .h/.cpp pair of src/core, play, progress, features,
#     ballsort and platform, not platform/host), leaving out the includes of core/Client.cpp, which
#     creates every module: each loop is printed as "model include loop: a -> b -> a" and fails;
#   - among the screen areas (the folders under src/screens), at folder level: printed as
#     "screens include loop: play -> menu -> play"; it fails, or only reports with SCREEN_LOOPS=report.
# Usage: scripts/check-loops.sh [ROOT]   (ROOT defaults to the repository).
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
[ -d src ] || { echo "loops: no src/ under $root" >&2; exit 1; }
screens_mode=${SCREEN_LOOPS:-fail}

grep -rnE --include='*.h' --include='*.cpp' --include='*.inl' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' src | sort -t: -k1,1 -k2,2n |
    awk -v screens_mode="$screens_mode" '
function model(u) { return u ~ /^(core|play|progress|features|ballsort|platform)\// && u !~ /^platform\/host\// }
function area(u,   a) { if (u !~ /^screens\/[^\/]+\//) return ""; a = u; sub(/^screens\//, "", a); sub(/\/.*/, "", a); return a }
function edge(g, from, to) {
    if (from == to || ((g SUBSEP from SUBSEP to) in has)) return
    has[g SUBSEP from SUBSEP to] = 1
    nout[g SUBSEP from]++
    out[g SUBSEP from SUBSEP nout[g SUBSEP from]] = to
    node[g SUBSEP from] = 1; node[g SUBSEP to] = 1
}
# Breadth-first search in graph g from s; fills seen[] and parent[]; true when t is reached.
function reach(g, s, t,   q, head, tail, v, i, w) {
    split("", seen); split("", parent)
    head = 1; tail = 0
    for (i = 1; i <= nout[g SUBSEP s]; i++) {
        w = out[g SUBSEP s SUBSEP i]
        if (!(w in seen)) { seen[w] = 1; parent[w] = s; q[++tail] = w }
    }
    while (head <= tail) {
        v = q[head++]
        for (i = 1; i <= nout[g SUBSEP v]; i++) {
            w = out[g SUBSEP v SUBSEP i]
            if (!(w in seen)) { seen[w] = 1; parent[w] = v; q[++tail] = w }
        }
    }
    return (t in seen)
}
# Prints one loop through each unit of graph g that lies on one, a loop per strongly connected set.
function loops(g, label,   k, parts, u, v, n, path, found, members, m, line, copy) {
    found = 0
    for (k in node) {
        split(k, parts, SUBSEP)
        if (parts[1] != g) continue
        u = parts[2]
        if ((g SUBSEP u) in done) continue
        if (!reach(g, u, u)) continue
        # The loop u -> ... -> u the search found, from the parents.
        n = 0; v = u
        do { path[++n] = v; v = parent[v] } while (v != u)
        line = u
        for (m = n; m >= 1; m--) line = line " -> " path[m]
        # Everything on a loop with u shares its set: mark the set done.
        for (v in seen) copy[v] = 1
        members = u; m = 1
        for (v in copy) {
            if (v != u && reach(g, v, u)) { done[g SUBSEP v] = 1; members = members " " v; m++ }
        }
        split("", copy)
        done[g SUBSEP u] = 1
        print label " include loop: " line (m > n ? " (" m " on loops with each other: " members ")" : "")
        found++
    }
    return found
}
{
    file = $0; sub(/:.*/, "", file)
    rest = substr($0, length(file) + 2)
    line = rest; sub(/:.*/, "", line)
    text = substr(rest, length(line) + 2)
    target = text
    sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
    from = substr(file, 5); sub(/\.[^.\/]*$/, "", from)
    to = target; sub(/\.[^.\/]*$/, "", to)
    if (model(from) && model(to) && file != "src/core/Client.cpp") edge("model", from, to)
    fa = area(from); ta = area(to)
    if (fa != "" && ta != "" && fa != ta) edge("screens", fa, ta)
}
END {
    bad = loops("model", "model")
    if (!bad) print "loops: no include loop among the model'"'"'s units but through core/Client.cpp"
    s = loops("screens", "screens")
    if (!s) print "loops: no include loop among the screen areas"
    else if (screens_mode == "fail") bad += s
    else print "loops: " s " loop(s) among the screen areas reported, not refused (SCREEN_LOOPS=report)"
    exit bad ? 1 : 0
}'
