#!/usr/bin/env python3
"""The idle frame of the main menu and of the play screen (level 500 started, no tap), beside their
peers: IdleFrame (Engine::Step and the UI pass) against the render benchmark's busy screen doing the
same (bench_render_bench BM_FrameCollectOnly), IdleDraw (that frame drawn at 1080 x 1920) against the
busy screen drawn (BM_Frame/1080/1920). The programs run in turn, round after round, and each time
is divided by its peer's of the same round, so a drift in the machine's speed cancels out. Prints per
figure the median time, the median ratio to the peer, the heap allocations per frame and the share
of frames that allocated at all.

    bench/idle_frames.py [-n ROUNDS] [BUILD_DIR]

Goal: no allocation in an idle frame."""
import json, os, statistics, subprocess, sys

args = sys.argv[1:]
rounds = 5
if args[:1] == ['-n']:
    rounds, args = int(args[1]), args[2:]
build = args[0] if args else os.path.join(os.path.dirname(__file__), '..', 'build')
# name, program, filter, the name of its peer
figures = [('menu frame', 'bench_menu_bench', 'BM_IdleFrame$', 'peer frame'),
           ('play frame', 'bench_playscreen_bench', 'BM_IdleFrame$', 'peer frame'),
           ('peer frame', 'bench_render_bench', 'BM_FrameCollectOnly$', None),
           ('menu draw', 'bench_menu_bench', 'BM_IdleDraw$', 'peer draw'),
           ('play draw', 'bench_playscreen_bench', 'BM_IdleDraw$', 'peer draw'),
           ('peer draw', 'bench_render_bench', 'BM_Frame/1080/1920$', None)]
env = dict(os.environ, SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy')


def run(program, pattern):
    out = subprocess.run([os.path.join(build, 'bench', program), '--benchmark_filter=' + pattern,
                          '--benchmark_min_time=0.5', '--benchmark_format=json'],
                         env=env, capture_output=True, text=True, check=True)
    bench = json.loads(out.stdout)['benchmarks'][0]
    scale = {'ms': 1, 'us': 1e-3, 'ns': 1e-6}[bench['time_unit']]
    return bench['real_time'] * scale, bench.get('allocs'), bench.get('allocFrames')


times = {name: [] for name, *_ in figures}
ratios = {name: [] for name, _, _, peer in figures if peer}
counts = {}
for _ in range(rounds):
    got = {name: run(program, pattern) for name, program, pattern, _ in figures}
    for name, _, _, peer in figures:
        times[name].append(got[name][0])
        counts[name] = got[name][1:]
        if peer:
            ratios[name].append(got[name][0] / got[peer][0])
for name, *_ in figures:
    line = f'{name:10} {statistics.median(times[name]):8.3f} ms'
    line += f'  {statistics.median(ratios[name]):5.2f}x the peer' if name in ratios else ' ' * 17
    allocs, frames = counts[name]
    if allocs is not None:
        line += f'  {allocs:8.3f} allocations per frame'
    if frames is not None:
        line += f'  {frames * 100:5.1f}% of frames allocate'
    print(line)
