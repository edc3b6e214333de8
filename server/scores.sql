-- The global score table, as the game reads and writes it through the
-- service's REST interface. Run it in the project's SQL editor; running it
-- again changes nothing, and on a table made by an earlier version of this
-- file it brings the bounds up to date.
--
-- The game sends name, score, difficulty, wave and duration_s and reads
-- name, score, difficulty and created_at. The checks repeat the game's own
-- bounds and its plausibility rule, so a hand-made request cannot put a row
-- on the board that the game itself would never send:
--   name        one to three letters A-Z (the pilot's initials)
--   score       above 0, at most 999999999, and at most 1500 points per
--               second of play plus 50000
--   difficulty  CASUAL, NORMAL or HARDCORE
--   wave        1 to 10000, with at least 2 seconds for every wave after the
--               first
--   duration_s  5 to 360000 seconds (100 hours of play)
-- The endless loop has no last wave: long runs of the game's own autopilot
-- end below 2 million points, 5.6 hours and wave 340, and the fastest starts
-- make about 1,600 points a second over their first half minute. The rate
-- and the pace are what stop a forged run; the fixed ceilings sit far above
-- any real run and inside the integer columns.

create table if not exists public.scores (
  id bigint generated always as identity primary key,
  name text not null,
  score bigint not null,
  difficulty text not null,
  wave integer not null,
  duration_s integer not null,
  created_at timestamptz not null default now(),
  constraint scores_name check (name ~ '^[A-Z]{1,3}$'),
  constraint scores_difficulty check (difficulty in ('CASUAL', 'NORMAL', 'HARDCORE')),
  constraint scores_pace check (duration_s >= 2 * (wave - 1))
);

-- The bounds, replaced whole so that a table of an earlier version takes the
-- new ones; its rows kept the earlier, narrower bounds and still pass.
alter table public.scores
  drop constraint if exists scores_wave,
  drop constraint if exists scores_duration,
  drop constraint if exists scores_score,
  drop constraint if exists scores_rate,
  add constraint scores_wave check (wave between 1 and 10000),
  add constraint scores_duration check (duration_s between 5 and 360000),
  add constraint scores_score check (score > 0 and score <= 999999999),
  add constraint scores_rate check (score <= 1500 * duration_s::bigint + 50000);

-- The board is read best first.
create index if not exists scores_by_score on public.scores (score desc);

-- Anyone with the publishable key may read the board and add a row; nobody
-- may change or remove one.
alter table public.scores enable row level security;

revoke all on table public.scores from public;
revoke all on table public.scores from anon;
do $$
begin
  if exists (select 1 from pg_roles where rolname = 'authenticated') then
    execute 'revoke all on table public.scores from authenticated';
  end if;
end
$$;

grant select on table public.scores to anon;
grant insert (name, score, difficulty, wave, duration_s) on table public.scores to anon;

drop policy if exists scores_read on public.scores;
create policy scores_read on public.scores for select to anon using (true);

drop policy if exists scores_add on public.scores;
create policy scores_add on public.scores for insert to anon with check (true);

-- ---- Recordings and their proof ---------------------------------------------
-- The game sends the run's recording with it (replay, at most 1 MiB, the
-- recordings' own bound). The verifier (tools/verifier), signed in with the
-- service role, plays each recording again and sets verified when it ends
-- exactly as the row says. checked_at marks the rows it has looked at, so a
-- recording that does not prove its row is read once, not on every pass;
-- check_note says why. Setting checked_at back to null queues a row again.
-- Anyone may add a recording; only the service role may set the marks.

alter table public.scores
  add column if not exists replay bytea,
  add column if not exists verified boolean not null default false,
  add column if not exists checked_at timestamptz,
  add column if not exists check_note text;

alter table public.scores
  drop constraint if exists scores_replay_size,
  add constraint scores_replay_size check (replay is null or octet_length(replay) <= 1048576);

-- What the verifier still has to look at, oldest first.
create index if not exists scores_to_check on public.scores (id)
  where replay is not null and checked_at is null;

grant insert (replay) on table public.scores to anon;

do $$
begin
  if exists (select 1 from pg_roles where rolname = 'service_role') then
    execute 'grant select on table public.scores to service_role';
    execute 'grant update (verified, checked_at, check_note) on table public.scores to service_role';
    execute 'drop policy if exists scores_check_read on public.scores';
    execute 'create policy scores_check_read on public.scores for select to service_role using (true)';
    execute 'drop policy if exists scores_check on public.scores';
    execute 'create policy scores_check on public.scores for update to service_role using (true) with check (true)';
  end if;
end
$$;

-- ---- The board at scale: reads by index, floods and repeated runs ----------
--
-- The game reads the best 8 and the page the best 50, both best first over
-- the whole table; the index above serves them. A board of one mode (the
-- page's filter done by the service: difficulty=eq.X&order=score.desc) reads
-- this one.
create index if not exists scores_by_difficulty on public.scores (difficulty, score desc);

-- The last minute of rows added through the REST layer, by the client
-- address the proxy saw. Only the guard below reads and writes it; it stays
-- as small as a minute of posts however large the board grows, and the
-- addresses go with their rows. Unlogged: its writes skip the journal, and
-- all a crash can cost is the memory of the last minute.
create unlogged table if not exists public.scores_recent (
  id bigint generated always as identity primary key,
  at timestamptz not null default now(),
  address text not null
);
create index if not exists scores_recent_by_address on public.scores_recent (address, at);
create index if not exists scores_recent_by_age on public.scores_recent (at);

alter table public.scores_recent enable row level security;  -- and no policy: nobody but its owner
revoke all on table public.scores_recent from public;
revoke all on table public.scores_recent from anon;
do $$
begin
  if exists (select 1 from pg_roles where rolname = 'authenticated') then
    execute 'revoke all on table public.scores_recent from authenticated';
  end if;
end
$$;

-- Before every added row: a run already added in the last minute is dropped
-- without a word (the game that sent it twice sees it on the board, where it
-- is), and an address that added 10 rows in the last minute is refused with
-- the code PT429, which the REST layer answers as HTTP 429 and names in the
-- body. The address is the first entry of x-forwarded-for in the REST
-- layer's request.headers: the one the service's edge proxy writes for the
-- client it accepted the connection from. A proxy that keeps what the client
-- sent in front of it would let a client choose its address: change the one
-- line below for such a proxy. Without the setting (a direct connection, the
-- owner's tools) there is no address and no limit.
create or replace function public.scores_guard() returns trigger
language plpgsql
security definer
set search_path = pg_catalog, public
as $$
declare
  headers text := current_setting('request.headers', true);
  client text;
  added integer;
begin
  if headers is not null and headers <> '' then
    client := nullif(left(btrim(split_part(headers::json ->> 'x-forwarded-for', ',', 1)), 64), '');
  end if;

  -- Two posts of one run, or two from one address, take turns; others pass.
  perform pg_advisory_xact_lock(hashtextextended(
    concat_ws('|', 'run', new.name, new.score, new.difficulty, new.wave, new.duration_s), 0));
  if exists (select 1 from scores s
             where s.difficulty = new.difficulty and s.score = new.score and s.name = new.name
               and s.wave = new.wave and s.duration_s = new.duration_s
               and s.created_at > now() - interval '1 minute') then
    return null;
  end if;

  if client is not null then
    perform pg_advisory_xact_lock(hashtextextended('address|' || client, 0));
    select count(*) into added from (
      select 1 from scores_recent r
      where r.address = client and r.at > now() - interval '1 minute'
      limit 10) last_minute;
    if added >= 10 then
      raise exception using
        errcode = 'PT429',
        message = 'too many scores from one address',
        hint = 'at most 10 a minute';
    end if;

    insert into scores_recent (address) values (client);
    -- A few expired rows go with every such insert, none that another
    -- insert is already removing.
    delete from scores_recent where id = any (array(
      select id from scores_recent where at < now() - interval '1 minute'
      order by at limit 4 for update skip locked));
  end if;
  return new;
end
$$;
revoke all on function public.scores_guard() from public;

drop trigger if exists scores_guard on public.scores;
create trigger scores_guard before insert on public.scores
  for each row execute function public.scores_guard();
