#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What Orca said in one run of bench/speech/job.sh, summed.

Usage: speech.py ORCA_DEBUG_LOG KEYS_TSV PROGRAM_LOG

Each SPEECH OUTPUT line of Orca's debug log is spoken by espeak-ng in
Russian (-v ru) into a WAV file and its length read; the lengths are added
up. Each line belongs to the key pressed last before it. For a key given an
outcome, the time from the key to the first line holding it. Qt's AT-SPI
bridge's complaints on the program's stderr are counted.
"""
import collections
import datetime
import re
import subprocess
import sys
import tempfile
import wave

LINE = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - SPEECH OUTPUT: '(.*)'\s*(\{.*\}|\[.*\])?\s*$")


def speech_lines(path):
    """(seconds since midnight, text) of every line Orca spoke."""
    lines = []
    with open(path, encoding="utf-8", errors="replace") as log:
        for raw in log:
            raw = raw.rstrip("\r\n")
            match = LINE.match(raw)
            if not match:
                if "SPEECH OUTPUT:" in raw:
                    lines.append((None, raw.split("SPEECH OUTPUT:", 1)[1].strip(" '")))
                continue
            # The text, quoted, then the voice's settings, if any.
            hours, minutes, seconds, text, _ = match.groups()
            lines.append((int(hours) * 3600 + int(minutes) * 60 + float(seconds), text))
    return lines


def spoken_seconds(text, cache, folder):
    if not text.strip():
        return 0.0
    if text not in cache:
        wav = f"{folder}/line.wav"
        subprocess.run(["espeak-ng", "-v", "ru", "-w", wav, text], check=True)
        with wave.open(wav) as sound:
            cache[text] = sound.getnframes() / sound.getframerate()
    return cache[text]


def presses(key):
    return len(key[5:]) if key.startswith("type:") else 1


def main():
    debug_log, keys_tsv, program_log = sys.argv[1:4]
    lines = speech_lines(debug_log)
    keys = []
    with open(keys_tsv, encoding="utf-8") as table:
        for row in table:
            index, epoch, key, outcome = row.rstrip("\n").split("\t")
            moment = datetime.datetime.fromtimestamp(float(epoch))
            of_day = moment.hour * 3600 + moment.minute * 60 + moment.second \
                + moment.microsecond / 1e6
            keys.append((int(index), of_day, key, outcome))
    start = next(i for i, k in enumerate(keys) if k[2] == "start")
    job = keys[start + 1:]
    cache = {}
    per_key = []
    by_text = collections.Counter()
    by_key = collections.Counter()
    latencies = []
    with tempfile.TemporaryDirectory() as folder:
        for number, (index, at, key, outcome) in enumerate(job):
            end = job[number + 1][0] if number + 1 < len(job) else len(lines)
            said = lines[index:end]
            seconds = sum(spoken_seconds(text, cache, folder) for _, text in said)
            per_key.append((key, seconds, [text for _, text in said]))
            by_key[key.split(":")[0] if key.startswith("type:") else key] += seconds
            for _, text in said:
                by_text[text] += spoken_seconds(text, cache, folder)
            if outcome:
                heard = next((t for t, text in said if t is not None and outcome in text), None)
                latencies.append((key, outcome, None if heard is None else (heard - at) * 1000))
    total = sum(seconds for _, seconds, _ in per_key)
    print(f"key presses: {sum(presses(key) for key, _, _ in per_key)}")
    print(f"speech lines: {sum(len(s) for _, _, s in per_key)}")
    print(f"seconds of speech (espeak-ng -v ru): {total:.1f}")
    with open(program_log, encoding="utf-8", errors="replace") as log:
        errors = sum("keyEventError" in line for line in log)
    print(f"QSpiApplication::keyEventError lines on stderr: {errors}")
    print("\nthe keys that cost most:")
    for key, seconds in by_key.most_common(10):
        print(f"  {seconds:6.1f} s  {key}")
    print("\nthe lines that cost most (all their times):")
    for text, seconds in by_text.most_common(12):
        print(f"  {seconds:6.1f} s  {text[:110]}")
    print("\nfrom the key to its outcome's line:")
    for key, outcome, ms in latencies:
        shown = "not said" if ms is None else f"{ms:.0f} ms"
        print(f"  {key:<12} {outcome:<26} {shown}")
    print("\nevery key:")
    for key, seconds, said in per_key:
        print(f"  {seconds:5.1f} s  {key:<14} {' | '.join(said)[:150]}")


if __name__ == "__main__":
    main()
