#!/usr/bin/env python3
"""Parse and write of the JSON document model against RapidJSON (bench_json_bench), as ratios of
the peer's time to ours: above 1 we are faster. Each round runs both sides of every case in one
process with Google Benchmark's random interleaving, so a drift in the machine's speed hits both;
a ratio is taken per repetition pair and the median over all rounds is printed, with the spread.

    bench/json_ratio.py [-n ROUNDS] [BUILD_DIR]

Goals: parse at least 1x the peer on all three documents, write at least 2x."""
import json, os, statistics, subprocess, sys

args = sys.argv[1:]
rounds = 3
if args[:1] == ['-n']:
    rounds, args = int(args[1]), args[2:]
build = args[0] if args else os.path.join(os.path.dirname(__file__), '..', 'build')
program = os.path.join(build, 'bench', 'bench_json_bench')
labels = {'0': 'config', '1': 'save', '2': 'game data'}

times = {}  # (side, op, doc) -> [ns per iteration, one per repetition, in run order]
for _ in range(rounds):
    out = subprocess.run([program, '--benchmark_filter=^BM_(Ours|RapidJson)_(Parse|Write)/',
                          '--benchmark_enable_random_interleaving=true',
                          '--benchmark_repetitions=6', '--benchmark_min_time=0.1',
                          '--benchmark_report_aggregates_only=false', '--benchmark_format=json'],
                         capture_output=True, text=True, check=True)
    for bench in json.loads(out.stdout)['benchmarks']:
        if bench.get('run_type') != 'iteration' or bench.get('error_occurred'):
            continue
        side, op = bench['run_name'].split('/')[0][3:].split('_')
        doc = bench['run_name'].split('/')[1]
        times.setdefault((side, op, doc), []).append(bench['real_time'])

for op, goal in (('Parse', 1.0), ('Write', 2.0)):
    for doc in sorted(labels):
        ours, peer = times.get(('Ours', op, doc)), times.get(('RapidJson', op, doc))
        if not ours or not peer:
            print(f'{op.lower():5} {labels[doc]:9}  not measured')
            continue
        ratios = [p / o for o, p in zip(ours, peer)]
        print(f'{op.lower():5} {labels[doc]:9}  ours {statistics.median(ours) / 1e3:9.1f} us  '
              f'peer {statistics.median(peer) / 1e3:9.1f} us  ratio {statistics.median(ratios):.2f}x '
              f'({min(ratios):.2f}-{max(ratios):.2f}, goal {goal:g}x)')
