#!/usr/bin/env bash
# Loads server/scores.sql into a throw-away PostgreSQL cluster and shows that
# the table takes a plausible run and refuses the impossible ones, and that
# the anonymous role can read and add rows but change none.
set -euo pipefail
sql="$1/server/scores.sql"

source "$(dirname "${BASH_SOURCE[0]}")/pg_cluster.sh"

psql -c "create role anon nologin" >/dev/null
psql -f "$sql" >/dev/null
psql -f "$sql" >/dev/null  # a second run is harmless

failures=0
# expect accept|refuse <what> <statement>, run as the anonymous role.
expect() {
  local want="$1" what="$2" statement="$3" got
  if psql -c "set role anon; $statement" >/dev/null 2>"$tmp/err"; then got=accept; else got=refuse; fi
  if [[ "$got" != "$want" ]]; then
    echo "FAIL: $what: wanted $want, got $got"
    cat "$tmp/err"
    failures=$((failures + 1))
  else
    echo "ok: $what ($got)"
  fi
}
insert() {
  echo "insert into public.scores (name, score, difficulty, wave, duration_s) values ($1)"
}

expect accept "a plausible run" "$(insert "'ABC', 42000, 'HARDCORE', 12, 300")"
expect accept "the rate's very limit" "$(insert "'Z', 57500, 'CASUAL', 1, 5")"
expect refuse "a score above the rate" "$(insert "'ABC', 57501, 'NORMAL', 1, 5")"
# Real runs of the game's autopilot: the best and the longest of many, and
# the fastest start, which passes 1500 points a second for a moment.
expect accept "the best autopilot run" "$(insert "'BST', 1969570, 'NORMAL', 336, 17762")"
expect accept "the longest autopilot run" "$(insert "'LNG', 1808480, 'NORMAL', 312, 19114")"
expect accept "the fastest start" "$(insert "'FST', 46527, 'HARDCORE', 9, 29")"
expect accept "100 hours of play" "$(insert "'HRS', 540050000, 'CASUAL', 10000, 360000")"
expect refuse "a forged score for its time" "$(insert "'ABC', 999999999, 'NORMAL', 100, 3600")"
expect refuse "a score above the cap" "$(insert "'ABC', 1000000000, 'NORMAL', 10000, 360000")"
expect refuse "a score beyond the column" "$(insert "'ABC', 9300000000000000000, 'NORMAL', 10000, 360000")"
expect refuse "wave 10001" "$(insert "'ABC', 1000, 'NORMAL', 10001, 360000")"
expect refuse "a run over 100 hours" "$(insert "'ABC', 1000, 'NORMAL', 1, 360001")"
expect refuse "a one-second run" "$(insert "'ABC', 100, 'NORMAL', 1, 1")"
expect refuse "too fast for its wave" "$(insert "'ABC', 100, 'NORMAL', 50, 60")"
expect refuse "a four-letter name" "$(insert "'ABCD', 100, 'NORMAL', 1, 30")"
expect refuse "a lower-case name" "$(insert "'abc', 100, 'NORMAL', 1, 30")"
expect refuse "an unknown difficulty" "$(insert "'ABC', 100, 'EASY', 1, 30")"
expect refuse "a zero score" "$(insert "'ABC', 0, 'NORMAL', 1, 30")"
expect refuse "the legacy three fields" "insert into public.scores (name, score, difficulty) values ('ABC', 100, 'NORMAL')"
expect refuse "a chosen creation time" \
  "insert into public.scores (name, score, difficulty, wave, duration_s, created_at) values ('ABC', 100, 'NORMAL', 1, 30, now())"
expect accept "reading the board" "select name, score, difficulty, created_at from public.scores order by score desc limit 8"
expect refuse "changing a row" "update public.scores set score = 1"
expect refuse "removing a row" "delete from public.scores"

rows="$(psql -A -t -c "select string_agg(name || ':' || score, ',' order by score desc) from public.scores")"
if [[ "$rows" != "HRS:540050000,BST:1969570,LNG:1808480,Z:57500,FST:46527,ABC:42000" ]]; then
  echo "FAIL: the table holds $rows"
  failures=$((failures + 1))
fi
stamped="$(psql -A -t -c "select count(*) from public.scores where created_at > now() - interval '1 hour'")"
if [[ "$stamped" != 6 ]]; then
  echo "FAIL: created_at is not set to now on insert"
  failures=$((failures + 1))
fi
# A table made by the first version of the file, with rows of its day:
# running the file again widens its bounds and keeps every row.
psql -c "delete from public.scores
  where score > 500000 or duration_s > 7200 or wave > 200 or score > 1500 * duration_s::bigint + 1000"
psql -c "alter table public.scores
  drop constraint scores_score, add constraint scores_score check (score > 0 and score <= 500000),
  drop constraint scores_duration, add constraint scores_duration check (duration_s between 5 and 7200),
  drop constraint scores_wave, add constraint scores_wave check (wave between 1 and 200),
  drop constraint scores_rate, add constraint scores_rate check (score <= 1500 * duration_s::bigint + 1000)"
expect refuse "a long run on the earlier table" "$(insert "'OLD', 957313, 'HARDCORE', 130, 9000")"
expect refuse "the fastest start on the earlier table" "$(insert "'OLD', 46527, 'HARDCORE', 9, 29")"
psql -f "$sql" >/dev/null
expect accept "a long run once the file ran again" "$(insert "'NEW', 957313, 'HARDCORE', 130, 9000")"
kept="$(psql -A -t -c "select string_agg(name, ',' order by score desc) from public.scores")"
if [[ "$kept" != "NEW,ABC" ]]; then
  echo "FAIL: after the update the table holds $kept"
  failures=$((failures + 1))
fi
exit $((failures > 0))
