#!/usr/bin/env python3
"""The software frame at 1080 x 1920 on 1 and 2 cores: the play screen of the largest level
(bench_playscreen_bench DrawPlay), the menu's level panel (bench_menu_bench DrawScroll) and their
peer, the render benchmark's busy frame (bench_render_bench BM_Frame/1080/1920), each process held to
the cores by `taskset`, so the rasterizer's threads follow (it sizes its pool by the CPU affinity).
The three run in turn, round after round, and each screen's time is divided by the peer's of the
same round, so a drift in the machine's speed cancels out. Prints per core count and screen the
median time, the median ratio to the peer and the pixels drawn per frame (in screens: the overdraw).

    bench/frame_cores.py [-n ROUNDS] [BUILD_DIR]

Goal: each screen at most 3 ms on 2 cores."""
import json, os, statistics, subprocess, sys

args = sys.argv[1:]
rounds = 5
if args[:1] == ['-n']:
    rounds, args = int(args[1]), args[2:]
build = args[0] if args else os.path.join(os.path.dirname(__file__), '..', 'build')
programs = [('play', 'bench_playscreen_bench', 'BM_DrawPlay$'),
            ('menu', 'bench_menu_bench', 'BM_DrawScroll$'),
            ('peer', 'bench_render_bench', 'BM_Frame/1080/1920$')]
env = dict(os.environ, SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy')


def run(cores, program, pattern):
    out = subprocess.run(['taskset', '-c', cores, os.path.join(build, 'bench', program),
                          '--benchmark_filter=' + pattern, '--benchmark_min_time=0.5',
                          '--benchmark_format=json'], env=env, capture_output=True, text=True, check=True)
    bench = json.loads(out.stdout)['benchmarks'][0]
    scale = {'ms': 1, 'us': 1e-3, 'ns': 1e-6}[bench['time_unit']]
    return bench['real_time'] * scale, bench.get('screens'), bench.get('threads')


for cores in ('0', '0,1'):
    times = {name: [] for name, _, _ in programs}
    ratios = {name: [] for name, _, _ in programs[:-1]}
    extra = {}
    for _ in range(rounds):
        got = {name: run(cores, program, pattern) for name, program, pattern in programs}
        for name in times:
            times[name].append(got[name][0])
            extra[name] = got[name][1:]
        for name in ratios:
            ratios[name].append(got[name][0] / got['peer'][0])
    count = len(cores.split(','))
    for name in times:
        screens, threads = extra[name]
        line = f'{count} core(s) {name:5} {statistics.median(times[name]):6.2f} ms'
        if name in ratios:
            line += f'  {statistics.median(ratios[name]):.2f}x the peer'
        if screens is not None:
            line += f'  {screens:.2f} screens drawn'
        if threads is not None:
            line += f'  {int(threads)} thread(s)'
        print(line)
