#!/usr/bin/env python3
"""Peak memory and time of a headless run through the largest shipped level, as a player plays it:
start-up, the pre-level dialog, the first lesson, every tap of a winning order through the
automation interface (each tile landing before the next tap), the win screen.

    bench/largest_level_run.py [--window] [-n RUNS] [--peer OTHER_TILETRIO] [build/tiletrio] [LEVEL]

With --window every frame is also drawn into a window (under xvfb-run when there is no DISPLAY), so
the peak holds what a player's process holds: the window's textures and its driver. Prints the taps
taken, the screen reached, the peak resident set size (from /usr/bin/time) and the wall time. With
--peer the two binaries run in turn, A B A B ..., RUNS times each (default 1), and the peaks' ratio
A/B is given pair by pair (min, median, max). The goals for level 500: peak under 120 MB headless,
under 150 MB with a window."""
import json, os, statistics, subprocess, sys, tempfile

args = sys.argv[1:]
window = '--window' in args
args = [a for a in args if a != '--window']
peer, runs = None, 1
rest = []
i = 0
while i < len(args):
    if args[i] == '--peer' and i + 1 < len(args):
        peer = args[i + 1]
        i += 2
    elif args[i] == '-n' and i + 1 < len(args) and args[i + 1].isdigit() and int(args[i + 1]) > 0:
        runs = int(args[i + 1])
        i += 2
    elif args[i].startswith('-'):
        sys.exit(f'largest_level_run.py: unknown option {args[i]} (see the usage at the top of the file)')
    else:
        rest.append(args[i])
        i += 1
exe = rest[0] if rest else os.path.join(os.path.dirname(__file__), '..', 'build', 'tiletrio')
level = rest[1] if len(rest) > 1 else '500'


def run(exe):
    """One run of `exe`; returns (taps taken, taps in the order, screens at the end, peak MB, wall)."""
    data = tempfile.mkdtemp(prefix='tiletrio-run-')
    err = tempfile.NamedTemporaryFile('w+', suffix='.txt', delete=False)
    command = ['/usr/bin/time', '-v', exe, '--automation', '--quiet', '--seed', '3', '--level', level,
               '--data-dir', data]
    if window:
        command.append('--automation-window')
        if not os.environ.get('DISPLAY'):
            command = ['xvfb-run', '-a', '-s', '-screen 0 1280x1024x24'] + command
    else:
        command.insert(3, '--headless')
    env = dict(os.environ, SDL_AUDIODRIVER='dummy')
    if window:
        env.pop('SDL_VIDEODRIVER', None)
    p = subprocess.Popen(command, env=env,
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=err, text=True)

    def send(command):
        p.stdin.write(command + '\n')
        p.stdin.flush()
        return json.loads(p.stdout.readline())

    def tap_first(glob):
        found = [o for o in send('find ' + glob)['objects'] if o.get('interactable')]
        if found:
            send('tap ' + found[0]['path'])
        return bool(found)

    send('wait 1')
    tap_first('**/CellAddDialog/Panel/BtnPlay')
    send('wait 2.5')
    for n in ('One', 'Two', 'Three'):
        if tap_first('**/NewGuideOneDialog/Squares/' + n):
            send('wait 1')
    order = send('solution').get('solution') or []
    taken = 0
    for path in order:
        taken += bool(send('tap ' + path)['ok'])
        send('wait 0.6')
    send('wait 3')
    screen = send('screens')['stacks'][0]['groups'][0]
    send('quit')
    p.wait()
    err.seek(0)
    # "Name: value" lines; the wall-clock name holds colons itself ("(h:mm:ss or m:ss)").
    stats = {line.rsplit(': ', 1)[0].strip(): line.rsplit(': ', 1)[1].strip() for line in err if ': ' in line}
    peak = int(stats.get('Maximum resident set size (kbytes)', '0')) / 1024
    wall = next((v for k, v in stats.items() if k.startswith('Elapsed')), '?')
    return taken, len(order), screen, peak, wall


def report(label, result):
    taken, total, screen, peak, wall = result
    print(f'{label}level {level}{" in a window" if window else ""}: {taken} of {total} taps taken, '
          f'ended on {"+".join(screen)}')
    print(f'{label}peak RSS {peak:.1f} MB, wall {wall}')


if not peer:
    for _ in range(runs):
        report('', run(exe))
    sys.exit(0)
ratios = []
for _ in range(runs):
    a, b = run(exe), run(peer)
    report('A ', a)
    report('B ', b)
    if a[3] > 0 and b[3] > 0:
        ratios.append(a[3] / b[3])
if ratios:
    print(f'peak RSS A/B ({exe} against {peer}): min {min(ratios):.3f}  median {statistics.median(ratios):.3f}  '
          f'max {max(ratios):.3f}')
