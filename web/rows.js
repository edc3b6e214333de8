// Reading the global table's rows the way the game's leaderboard client reads them,
// so the page and the game's scores screen always show the same names and numbers.
// A plain script rather than a module, so the page also works opened from a disk.
'use strict';

const vextaris_rows = (() => {
  const LIMIT = 50;
  const DIFFICULTIES = ['CASUAL', 'NORMAL', 'HARDCORE'];
  // The game's highest score (SCORE_CAP in src/core/rules.hpp); a row beyond it is not real.
  const SCORE_CAP = 999999999;

  // The game's GET, asking for more rows; without the verified column for a table older than it.
  function scores_query(base_url, limit = LIMIT, verified = true) {
    const columns = `name,score,difficulty,created_at${verified ? ',verified' : ''}`;
    return `${base_url}/rest/v1/scores?select=${columns}&order=score.desc&limit=${limit}`;
  }

  function is_object(v) {
    return v !== null && typeof v === 'object' && !Array.isArray(v);
  }

  function false_like(v) {
    if (v === undefined || v === null || v === false || v === 0 || v === '') return true;
    if (Array.isArray(v)) return v.length === 0;
    if (is_object(v)) return Object.keys(v).length === 0;
    return false;
  }

  // A JSON number reaches us as a double, so 12.0 already prints as "12".
  function as_text(v) {
    if (typeof v === 'string') return v;
    if (typeof v === 'boolean' || typeof v === 'number') return String(v);
    return JSON.stringify(v);
  }

  const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;
  const BASED = /^0([xX][0-9a-fA-F]+|[oO][0-7]+|[bB][01]+)$/;

  // The game's lenient number: texts, booleans and null become numbers, lists and maps NaN.
  function js_number(v) {
    if (v === undefined || v === null) return 0;
    if (typeof v === 'boolean') return v ? 1 : 0;
    if (typeof v === 'number') return v;
    if (typeof v !== 'string') return NaN;
    const s = v.trim();
    if (s === '') return 0;
    if (DECIMAL.test(s) || BASED.test(s)) return Number(s);
    if (s === 'Infinity' || s === '+Infinity') return Infinity;
    if (s === '-Infinity') return -Infinity;
    return NaN;
  }

  // Cuts count characters, not UTF-16 units: "Ñ" and an emoji are one each.
  function first_chars(s, n) {
    return Array.from(s).slice(0, n).join('');
  }

  // Elements that are not objects are skipped; every other oddity falls back to a default.
  function parse_rows(data) {
    const rows = [];
    for (const item of data) {
      if (!is_object(item)) continue;
      const name = false_like(item.name) ? 'ZOL' : first_chars(as_text(item.name).toUpperCase(), 3);
      let score = false_like(item.score) ? 0 : js_number(item.score);
      if (!Number.isFinite(score)) score = 0;
      score = Math.min(Math.max(score, 0), SCORE_CAP);
      const difficulty = false_like(item.difficulty) ? 'NORMAL' : as_text(item.difficulty).toUpperCase();
      const row = { name, score, difficulty };
      // Only the service's own true: its verifier played the recording again.
      if (item.verified === true) row.verified = true;
      rows.push(row);
    }
    return rows;
  }

  // The card's score format: truncated, never negative, a comma between groups of three.
  function format_score(n) {
    const v = Number.isFinite(n) ? Math.max(0, Math.trunc(n)) : 0;
    return BigInt(v).toString().replace(/\B(?=(\d{3})+(?!\d))/g, ',');
  }

  // Rows of one difficulty ('' for all), in the service's order.
  function filter_rows(rows, difficulty) {
    return difficulty ? rows.filter((r) => r.difficulty === difficulty) : rows;
  }

  return { LIMIT, DIFFICULTIES, scores_query, js_number, parse_rows, format_score, filter_rows };
})();
