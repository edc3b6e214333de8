#!/usr/bin/env bash
# Loads server/scores.sql into a throw-away PostgreSQL cluster and shows that
# the table takes a plausible run and refuses the impossible ones and floods
# from one address, keeps a run posted twice once, and that the anonymous role
# can read and add rows but change none.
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

# Floods and repeated runs. as_client ADDRESS: the headers the REST layer sets
# for a request that came through the proxy from ADDRESS.
as_client() {
  echo "select set_config('request.headers', '{\"x-forwarded-for\": \"$1, 10.0.0.1\", \"accept\": \"*/*\"}', false);"
}
count() { psql -A -t -c "select count(*) from public.scores where $1"; }
check() {  # check <what> <got> <wanted>
  if [[ "$2" != "$3" ]]; then
    echo "FAIL: $1: wanted $3, got $2"
    failures=$((failures + 1))
  else
    echo "ok: $1"
  fi
}
for i in $(seq 1 10); do
  expect accept "run $i of one address in a minute" "$(as_client 203.0.113.7) $(insert "'FLD', $((1000 + i)), 'NORMAL', 1, 60")"
done
expect refuse "the 11th run of one address in a minute" "$(as_client 203.0.113.7) $(insert "'FLD', 1011, 'NORMAL', 1, 60")"
psql -v VERBOSITY=verbose -c "set role anon; $(as_client 203.0.113.7) $(insert "'FLD', 1012, 'NORMAL', 1, 60")" \
  >/dev/null 2>"$tmp/err" || true
check "the refusal's code" "$(grep -o 'PT429' "$tmp/err" | head -n 1)" PT429
expect accept "another address in that minute" "$(as_client 198.51.100.2) $(insert "'FLD', 1013, 'NORMAL', 1, 60")"
expect accept "a direct connection in that minute" "$(insert "'FLD', 1014, 'NORMAL', 1, 60")"
check "rows kept from the flood" "$(count "name = 'FLD'")" 12
psql -c "update public.scores_recent set at = at - interval '61 seconds'"
expect accept "the flooding address a minute later" "$(as_client 203.0.113.7) $(insert "'FLD', 1015, 'NORMAL', 1, 60")"

expect accept "a run" "$(as_client 192.0.2.1) $(insert "'TWO', 5000, 'CASUAL', 2, 40")"
expect accept "the same run again, quietly" "$(as_client 192.0.2.9) $(insert "'TWO', 5000, 'CASUAL', 2, 40")"
expect accept "the same run, directly" "$(insert "'TWO', 5000, 'CASUAL', 2, 40")"
expect accept "the run with another wave" "$(insert "'TWO', 5000, 'CASUAL', 3, 40")"
check "a run posted twice is stored once" "$(count "name = 'TWO' and wave = 2")" 1
psql -c "update public.scores set created_at = created_at - interval '61 seconds' where name = 'TWO'"
expect accept "the same run a minute later" "$(insert "'TWO', 5000, 'CASUAL', 2, 40")"
check "a run posted a minute apart is stored twice" "$(count "name = 'TWO' and wave = 2")" 2

# At once from many connections: one copy of a run, ten rows of an address.
pgb() { "${as_owner[@]}" "$bin/pgbench" -h "$tmp" -U postgres -n "$@" postgres >"$tmp/pgbench.log" 2>&1 || true; }
psql -c "create sequence guard_test; grant usage on sequence guard_test to anon"
cat >"$tmp/same.sql" <<'SQL'
set role anon;
insert into public.scores (name, score, difficulty, wave, duration_s) values ('SAM', 7777, 'HARDCORE', 3, 90);
SQL
cat >"$tmp/flood.sql" <<SQL
set role anon;
$(as_client 203.0.113.50)
insert into public.scores (name, score, difficulty, wave, duration_s) values ('MNY', 2000 + nextval('guard_test'), 'NORMAL', 1, 60);
SQL
chmod a+r "$tmp"/*.sql
if [[ -x "$bin/pgbench" ]]; then
  pgb -c 8 -j 8 -t 10 -f "$tmp/same.sql"
  check "one run from 8 connections at once" "$(count "name = 'SAM'")" 1
  pgb -c 8 -j 8 -t 10 -f "$tmp/flood.sql"
  check "one address from 8 connections at once" "$(count "name = 'MNY'")" 10
else
  echo "skipped: posts at once from many connections (pgbench is in postgresql-contrib)"
fi

expect refuse "reading the recent rows" "select count(*) from public.scores_recent"
expect refuse "adding a recent row" \
  "insert into public.scores_recent (address) values ('192.0.2.1')"
expect refuse "changing a row after the guard" "update public.scores set score = 1 where name = 'TWO'"
expect refuse "removing a row after the guard" "delete from public.scores where name = 'TWO'"
check "the guard leaves the rows alone" "$(count "name = 'TWO'")" 3
psql -f "$sql" >/dev/null
check "the file runs again over a guarded table" "$(count "name in ('FLD', 'TWO')")" 16
exit $((failures > 0))
