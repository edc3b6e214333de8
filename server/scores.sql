-- The global score table, as the game reads and writes it through the
-- service's REST interface. Run once in the project's SQL editor; running it
-- again changes nothing.
--
-- The game sends name, score, difficulty, wave and duration_s and reads
-- name, score, difficulty and created_at. The checks repeat the game's own
-- bounds and its plausibility rule, so a hand-made request cannot put a row
-- on the board that the game itself would never send:
--   name        one to three letters A-Z (the pilot's initials)
--   score       above 0, at most 500000, and at most 1500 points per second
--               of play plus 1000
--   difficulty  CASUAL, NORMAL or HARDCORE
--   wave        1 to 200, with at least 2 seconds for every wave after the first
--   duration_s  5 to 7200 seconds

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
  constraint scores_wave check (wave between 1 and 200),
  constraint scores_duration check (duration_s between 5 and 7200),
  constraint scores_score check (score > 0 and score <= 500000),
  constraint scores_rate check (score <= 1500 * duration_s::bigint + 1000),
  constraint scores_pace check (duration_s >= 2 * (wave - 1))
);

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
