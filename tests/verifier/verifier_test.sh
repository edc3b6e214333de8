#!/usr/bin/env bash
# The replay verifier against the score table in a throw-away PostgreSQL
# cluster: a true recording proves its row; an edited one, one of another
# run, one of another difficulty, a damaged one and a row without any do
# not; a row is looked at once; only the service role sets the marks.
# Usage: verifier_test.sh SOURCE_DIR VERIFIER TEST_REPLAYS
set -euo pipefail
sql="$1/server/scores.sql"
verifier="$2"
replays="$3"
fixture="$1/tests/core/replays/hardcore_colibri.vxr"

source "$(dirname "${BASH_SOURCE[0]}")/../leaderboard/pg_cluster.sh"
value() { psql -A -t -c "$1"; }

psql -c "create role anon nologin" >/dev/null
psql -c "create role service_role login" >/dev/null
psql -f "$sql" >/dev/null
psql -f "$sql" >/dev/null  # a second run is harmless

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# expect accept|refuse <what> <role> <statement>
expect() {
  local want="$1" what="$2" role="$3" statement="$4" got
  if psql -c "set role $role; $statement" >/dev/null 2>"$tmp/err"; then got=accept; else got=refuse; fi
  if [[ "$got" != "$want" ]]; then
    fail "$what: wanted $want, got $got"
    cat "$tmp/err"
  else
    echo "ok: $what ($got)"
  fi
}
# A row of the fixture's run (HARDCORE, 71537 points, wave 13, 120 s) as the
# game sends it, with the given recording text and difficulty.
row() {
  echo "insert into public.scores (name, score, difficulty, wave, duration_s, replay)
        values ('$1', 71537, '${3:-HARDCORE}', 13, 120, ${2})"
}

true_run="'$("$replays" "$fixture" as-is)'"
expect accept "a run with its recording" anon "$(row TRU "$true_run")"
expect accept "a recording edited by one input" anon "$(row EDT "'$("$replays" "$fixture" one-input)'")"
expect accept "a recording of another run" anon "$(row OTH "'$("$replays" "$fixture" other-run)'")"
expect accept "the recording under another difficulty" anon "$(row DIF "$true_run" NORMAL)"
expect accept "a damaged recording" anon "$(row BAD "'\\x56585201ff'")"
expect accept "a run without a recording" anon "$(row NON null)"
expect accept "a recording of 1 MiB" anon "begin; $(row MAX "decode(repeat('00', 1048576), 'hex')"); rollback"
expect refuse "a recording over 1 MiB" anon "$(row BIG "decode(repeat('00', 1048577), 'hex')")"
expect refuse "anon marking its own row verified" anon \
  "insert into public.scores (name, score, difficulty, wave, duration_s, verified) values ('CHT', 100, 'NORMAL', 1, 30, true)"
expect refuse "anon marking its row checked" anon \
  "insert into public.scores (name, score, difficulty, wave, duration_s, checked_at) values ('CHT', 100, 'NORMAL', 1, 30, now())"
expect refuse "anon setting verified" anon "update public.scores set verified = true"
expect accept "anon reading the marks" anon "select name, verified from public.scores"

# The service role, signed in as the verifier is: libpq's PG* variables.
export PGHOST="$tmp" PGUSER=service_role PGDATABASE=postgres
unset VEXTARIS_DATABASE_URL
"$verifier" --once >"$tmp/first.log" || fail "the first pass failed"
cat "$tmp/first.log"
states="$(value "select string_agg(name || ':' || verified || ':' || coalesce(check_note, '-'), ',' order by id)
                 from public.scores")"
want="TRU:true:verified,EDT:false:differs,OTH:false:other run,DIF:false:other run,BAD:false:unreadable: damaged,NON:false:-"
[[ "$states" == "$want" ]] || fail "after a pass the table holds $states"
[[ "$(wc -l <"$tmp/first.log")" == 5 ]] || fail "the pass logged $(wc -l <"$tmp/first.log") lines, not 5"
grep -qx "id=$(value "select id from public.scores where name = 'TRU'") verified" "$tmp/first.log" ||
  fail "the true run's line is missing"
[[ "$(value "select count(*) from public.scores where checked_at is null")" == 1 ]] ||
  fail "only the row without a recording stays unchecked"

"$verifier" --once >"$tmp/second.log" || fail "the second pass failed"
[[ ! -s "$tmp/second.log" ]] && echo "ok: a second pass looks at nothing again" ||
  { fail "a second pass looked again:"; cat "$tmp/second.log"; }

expect refuse "the service role changing a score" service_role "update public.scores set score = 1"
expect accept "the service role setting verified" service_role "update public.scores set verified = false where name = 'NON'"

# A bad connection fails the pass and never shows its password.
if VEXTARIS_DATABASE_URL="host=$tmp dbname=postgres user=nobody_here password=s3cret-pw" \
  "$verifier" --once >"$tmp/bad.log" 2>&1; then
  fail "a refused connection passed"
fi
grep -q "cannot connect" "$tmp/bad.log" || fail "a refused connection says nothing: $(cat "$tmp/bad.log")"
! grep -q "s3cret-pw" "$tmp/bad.log" || fail "the password was printed"
"$verifier" --loop 0 >/dev/null 2>&1 && fail "--loop 0 was taken"
"$verifier" --twice >/dev/null 2>&1 && fail "an unknown option was taken"

# In a loop, under VEXTARIS_DATABASE_URL: a row added later is proved on a later round.
VEXTARIS_DATABASE_URL="host=$tmp dbname=postgres user=service_role" "$verifier" --loop 1 >"$tmp/loop.log" 2>&1 &
looping=$!
on_exit="kill $looping"
expect accept "a run added while the verifier loops" anon "$(row LAT "$true_run")"
proved=""
for _ in $(seq 600); do
  proved="$(value "select verified from public.scores where name = 'LAT'")"
  [[ "$proved" == t ]] && break
  sleep 0.1
done
[[ "$proved" == t ]] && echo "ok: the looping verifier proved the later run" || fail "the looping verifier never proved it"
kill "$looping"
wait "$looping" 2>/dev/null || true
on_exit=""
grep -qx "id=$(value "select id from public.scores where name = 'LAT'") verified" "$tmp/loop.log" || fail "the loop logged: $(cat "$tmp/loop.log")"
exit $((failures > 0))
