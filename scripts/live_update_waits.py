#!/usr/bin/env python3
"""Where the time of the live table's bench runs goes, read from the server's log.

    python3 scripts/live_update_waits.py SERVER_LOG

The log is that of a cluster of scripts/pg_test_server.sh over which
scripts/bench_live_update.sh ran, the cluster set beforehand to log every statement and
session with its time to the millisecond:

    ALTER SYSTEM SET log_min_duration_statement = 0;
    ALTER SYSTEM SET log_connections = on;
    ALTER SYSTEM SET log_disconnections = on;
    ALTER SYSTEM SET log_line_prefix = '%m [%p] %a ';
    SELECT pg_reload_conf();

A session of the launcher is one that made the Update's copy (CREATE TEMPORARY TABLE)
or ran the Update fused with its Commit (the savepoint named cv_fused_...); one of psql is one whose application is psql and whose only statement is the bench's
UPDATE. For each, the medians (and ranges) of: the session; the login (connection
received to authorized: the backend's start and the SCRAM exchange); the UPDATE; the
copy; the other statements (their count too); COMMIT; the copy's DROP; and the gaps,
the session's time outside the login and the statements (round trips, the program's
own work between statements, the backend's start after the login). Then, for the
launcher, the gap before each of its statements in turn. The time outside the session
(the process's start before it connects and its exit) is the bench's time less the
session's.
"""
import datetime
import re
import statistics
import sys

LINE = re.compile(r'(\S+ \S+) \S+ \[(\d+)\] (\S+) (\w+):\s+(.*)')
DURATION = re.compile(r'duration: ([\d.]+) ms\s+statement: (.*)')
SESSION = re.compile(r'session time: (\d+):(\d+):([\d.]+)')
BENCH_UPDATE = 'UPDATE bench_update.rows SET value = value + 1'


def millis(stamp):
    return datetime.datetime.strptime(stamp, '%Y-%m-%d %H:%M:%S.%f').timestamp() * 1000


def kind(text):
    # (The driver runs a statement inside a transaction in a savepoint of its own.)
    text = re.sub(r'^((SAVEPOINT|RELEASE) _EXEC_SVP_\w+;)+', '', text.strip())
    for name, start in (('update', 'UPDATE '), ('update', 'BEGIN;UPDATE'), ('copy', 'CREATE TEMPORARY'),
                        ('drop', 'DROP TABLE IF EXISTS pg_temp'), ('commit', 'COMMIT')):
        if text.startswith(start):
            return name
    return 'other'


def read_sessions(path):
    sessions, order = {}, []
    with open(path, errors='replace') as log:
        for line in log:
            m = LINE.match(line)
            if not m:
                continue
            at, pid, message = millis(m.group(1)), m.group(2), m.group(5)
            s = sessions.get(pid)
            if s is None:
                s = sessions[pid] = {'psql': False, 'statements': []}
                order.append(pid)
            if message.startswith('connection received'):
                s['received'] = at
            elif message.startswith('connection authorized'):
                s['authorized'] = at
                s['psql'] = 'application_name=psql' in message
            elif message.startswith('disconnection'):
                t = SESSION.search(message)
                if t:
                    s['ended'] = at
                    s['session'] = (int(t.group(1)) * 3600 + int(t.group(2)) * 60 + float(t.group(3))) * 1000
            else:
                d = DURATION.match(message)
                if d:
                    s['statements'].append((at, float(d.group(1)), d.group(2)))
    return [sessions[pid] for pid in order]


def main():
    if len(sys.argv) != 2:
        print(__doc__.split('\n\n')[1], file=sys.stderr)
        return 2
    runs = {'zodavozi': [], 'psql': []}
    gaps = {}
    for s in read_sessions(sys.argv[1]):
        if 'session' not in s or 'received' not in s or 'authorized' not in s or not s['statements']:
            continue
        texts = [text for _, _, text in s['statements']]
        if s['psql']:
            if texts != [BENCH_UPDATE]:
                continue
            who = 'psql'
        elif any(kind(text) == 'copy' or 'cv_fused_' in text for text in texts):
            who = 'zodavozi'
        else:
            continue
        parts = dict.fromkeys(('update', 'copy', 'other', 'commit', 'drop'), 0.0)
        others = 0
        for _, took, text in s['statements']:
            parts[kind(text)] += took
            others += kind(text) == 'other'
        login = s['authorized'] - s['received']
        parts.update(session=s['session'], login=login, others=others,
                     gaps=s['session'] - login - sum(took for _, took, _ in s['statements']))
        runs[who].append(parts)
        if who == 'zodavozi':
            before = s['authorized']
            for i, (at, took, text) in enumerate(s['statements']):
                gaps.setdefault(i, (text[:72], []))[1].append(at - took - before)
                before = at
            gaps.setdefault('end', ('(to the disconnection)', []))[1].append(s['ended'] - before)
    for who, parts in runs.items():
        if not parts:
            continue
        print(f'{who}: {len(parts)} sessions, medians (ranges) in ms')
        for name in ('session', 'login', 'update', 'copy', 'other', 'others', 'commit', 'drop', 'gaps'):
            values = [p[name] for p in parts]
            print(f'  {name:8} {statistics.median(values):7.1f}  ({min(values):.1f}-{max(values):.1f})')
    if gaps:
        print('zodavozi: the gap before each statement, median in ms')
        for i, (text, values) in gaps.items():
            print(f'  {i!s:>4} {statistics.median(values):6.2f}  {text}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
