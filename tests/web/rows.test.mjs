// The page's row reading, case by case against what the game's client makes of a row.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import test from 'node:test';
import vm from 'node:vm';

const source = readFileSync(new URL('../../web/rows.js', import.meta.url), 'utf8');
// Run in this realm, so its objects compare equal to ours.
const rows = vm.runInThisContext(`${source}\nvextaris_rows`);

const ROWS = [
  // [what the service sent, what the page shows]
  [{ name: 'abc', score: 1200, difficulty: 'casual' }, { name: 'ABC', score: 1200, difficulty: 'CASUAL' }],
  [{ name: 'ñu', score: '12', difficulty: 'hard' }, { name: 'ÑU', score: 12, difficulty: 'HARD' }],
  [{ name: null, score: null, difficulty: null }, { name: 'ZOL', score: 0, difficulty: 'NORMAL' }],
  [{}, { name: 'ZOL', score: 0, difficulty: 'NORMAL' }],
  [{ name: 0, score: false, difficulty: '' }, { name: 'ZOL', score: 0, difficulty: 'NORMAL' }],
  [{ name: [], score: {}, difficulty: {} }, { name: 'ZOL', score: 0, difficulty: 'NORMAL' }],
  [{ name: true, score: true, difficulty: 7 }, { name: 'TRU', score: 1, difficulty: '7' }],
  [{ name: 12.0, score: 2.5, difficulty: 'NORMAL' }, { name: '12', score: 2.5, difficulty: 'NORMAL' }],
  [{ name: 'LONGNAME', score: ' 0x1F ', difficulty: 'NORMAL' }, { name: 'LON', score: 31, difficulty: 'NORMAL' }],
  [{ name: '😀😀😀😀', score: '1e999', difficulty: 'NORMAL' }, { name: '😀😀😀', score: 0, difficulty: 'NORMAL' }],
  [{ name: 'A', score: 'twelve', difficulty: 'NORMAL' }, { name: 'A', score: 0, difficulty: 'NORMAL' }],
  [{ name: 'A', score: [5], difficulty: 'NORMAL' }, { name: 'A', score: 0, difficulty: 'NORMAL' }],
  [{ name: '<b>x', score: '-3', difficulty: '<i>' }, { name: '<B>', score: 0, difficulty: '<I>' }],
  [{ name: 'A', score: 9.3e18, difficulty: 'NORMAL' }, { name: 'A', score: 999999999, difficulty: 'NORMAL' }],
  [{ name: 'A', score: 1e300, difficulty: 'NORMAL' }, { name: 'A', score: 999999999, difficulty: 'NORMAL' }],
  // Only the service's true marks a row proved.
  [{ name: 'A', score: 5, verified: true }, { name: 'A', score: 5, difficulty: 'NORMAL', verified: true }],
  [{ name: 'A', score: 5, verified: 'true' }, { name: 'A', score: 5, difficulty: 'NORMAL' }],
  [{ name: 'A', score: 5, verified: 1 }, { name: 'A', score: 5, difficulty: 'NORMAL' }],
  [{ name: 'A', score: 5, verified: false }, { name: 'A', score: 5, difficulty: 'NORMAL' }],
  [{ name: 'A', score: 5, verified: null }, { name: 'A', score: 5, difficulty: 'NORMAL' }],
];

test('each row is read as the game reads it', () => {
  for (const [sent, shown] of ROWS) {
    assert.deepEqual(rows.parse_rows([sent]), [shown], JSON.stringify(sent));
  }
});

test('elements that are not objects are skipped, the order is kept', () => {
  const got = rows.parse_rows([null, { name: 'B', score: 5 }, 3, 'x', [1], true, { name: 'A', score: 9 }]);
  assert.deepEqual(got.map((r) => r.name), ['B', 'A']);
});

test('scores are written as on the card', () => {
  const CASES = [[0, '0'], [999, '999'], [1000, '1,000'], [12345, '12,345'], [1234567.9, '1,234,567'],
    [-5, '0'], [NaN, '0'], [1e21, '1,000,000,000,000,000,000,000']];
  for (const [n, text] of CASES) assert.equal(rows.format_score(n), text, String(n));
});

test('the query is the game\'s with the page\'s limit', () => {
  assert.equal(rows.scores_query('https://x.example'),
    'https://x.example/rest/v1/scores?select=name,score,difficulty,created_at,verified&order=score.desc&limit=50');
  assert.equal(rows.scores_query('https://x.example', 8, false),
    'https://x.example/rest/v1/scores?select=name,score,difficulty,created_at&order=score.desc&limit=8');
});

test('the filter keeps one mode in order, or all', () => {
  const all = rows.parse_rows([{ name: 'A', difficulty: 'casual' }, { name: 'B' }, { name: 'C', difficulty: 'CASUAL' }]);
  assert.deepEqual(rows.filter_rows(all, 'CASUAL').map((r) => r.name), ['A', 'C']);
  assert.deepEqual(rows.filter_rows(all, '').map((r) => r.name), ['A', 'B', 'C']);
  assert.deepEqual(rows.filter_rows(all, 'HARDCORE'), []);
});
