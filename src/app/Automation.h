#pragma once
// `tiletrio --headless --automation`: the game headless on its virtual clock, driven by commands on
// standard input, one a line, each answered by exactly one JSON object on one line of standard
// output (docs/automation.md lists the commands). Every answer has "ok"; a refused command has
// "ok":false and "error" in plain words. Standard output carries nothing but the answers: the log
// and anything else the game prints go to standard error.
struct RunOptions;

// 0 after `quit` or at the end of the input; 1 when start-up does not complete within
// `options.frames` frames; 2 when `options.level` names no level.
int RunAutomation(const RunOptions& options);
