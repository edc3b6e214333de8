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
