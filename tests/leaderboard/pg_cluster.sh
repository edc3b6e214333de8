# Sourced by the table's test scripts: starts a throw-away PostgreSQL cluster
# in a fresh folder $tmp, listening only on a socket there, stopped and
# removed on exit, with psql() as its superuser. Exits 77 (skipped) when
# PostgreSQL is not installed. A script may set on_exit to a command of its
# own to run first.
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)"
if [[ -z "$bin" || ! -x "$bin/initdb" || ! -x "$bin/pg_ctl" ]]; then
  echo "SKIP: PostgreSQL is not installed (scripts/setup.sh installs it)"
  exit 77
fi

tmp="$(mktemp -d /tmp/vextaris-pg-XXXXXX)"
as_owner=()
if [[ "$(id -u)" == 0 ]]; then
  # The server refuses to run as root.
  chown nobody "$tmp"
  as_owner=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
on_exit=""
stop() {
  if [[ -n "$on_exit" ]]; then eval "$on_exit" || true; fi
  "${as_owner[@]}" "$bin/pg_ctl" -D "$tmp/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap stop EXIT

"${as_owner[@]}" "$bin/initdb" -D "$tmp/data" -U postgres --auth=trust -E UTF8 >"$tmp/initdb.log" 2>&1 ||
  { cat "$tmp/initdb.log"; exit 1; }
"${as_owner[@]}" "$bin/pg_ctl" -D "$tmp/data" -w -l "$tmp/server.log" \
  -o "-c listen_addresses='' -k $tmp -c fsync=off" start >/dev/null ||
  { cat "$tmp/server.log"; exit 1; }

export PGOPTIONS="-c client_min_messages=warning"
psql() { "$bin/psql" -h "$tmp" -U postgres -d postgres -X -q -v ON_ERROR_STOP=1 "$@"; }
