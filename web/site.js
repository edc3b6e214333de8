// The global table on the game's page. Every value from the service goes into the page
// as text (textContent), never as markup.
'use strict';

(() => {
  const { DIFFICULTIES, LIMIT, filter_rows, format_score, parse_rows, scores_query } = vextaris_rows;

  // Short enough that a silent service is reported within five seconds of opening the page.
  const TIMEOUT_MS = 4000;

  const TEXT = {
    loading: 'CARGANDO RECORDS...',
    offline: 'SIN CONEXION - TABLA GLOBAL NO DISPONIBLE',
    timeout: 'EL SERVIDOR NO RESPONDE - INTENTA MAS TARDE',
    error: 'ERROR DEL SERVIDOR - INTENTA MAS TARDE',
    empty: 'AUN NO HAY RECORDS - SE EL PRIMERO',
    empty_mode: 'AUN NO HAY RECORDS EN ESTE MODO',
    verified: 'PROBADO CON SU REPETICION',
  };
  // A tick both pixel fonts have: the root sign.
  const VERIFIED_MARK = '\u221A';

  const status = document.getElementById('board-status');
  const table = document.getElementById('board');
  const body = table.querySelector('tbody');
  const legend = document.getElementById('board-legend');
  const buttons = Array.from(document.querySelectorAll('[data-filter]'));

  let rows = null;
  let filter = '';

  function meta(name) {
    const el = document.querySelector(`meta[name="${name}"]`);
    return el ? el.content.trim() : '';
  }

  function say(text, kind) {
    status.textContent = text;
    status.dataset.state = kind;
    status.hidden = false;
    table.hidden = true;
    legend.hidden = true;
  }

  function cell(text, cls) {
    const td = document.createElement('td');
    td.textContent = text;
    if (cls) td.className = cls;
    return td;
  }

  function show() {
    if (rows === null) return;
    const shown = filter_rows(rows, filter);
    if (shown.length === 0) {
      say(filter ? TEXT.empty_mode : TEXT.empty, 'empty');
      return;
    }
    const trs = shown.map((r, i) => {
      const tr = document.createElement('tr');
      const mode = DIFFICULTIES.includes(r.difficulty) ? `mode-${r.difficulty.toLowerCase()}` : '';
      const name = cell(r.name, 'name');
      if (r.verified) {
        const mark = document.createElement('span');
        mark.className = 'verified';
        mark.textContent = VERIFIED_MARK;
        mark.title = TEXT.verified;
        mark.setAttribute('aria-label', TEXT.verified);
        name.append(' ', mark);
      }
      tr.append(cell(String(i + 1), 'rank'), name, cell(format_score(r.score), 'score'), cell(r.difficulty, `mode ${mode}`));
      return tr;
    });
    body.replaceChildren(...trs);
    legend.textContent = `${VERIFIED_MARK} ${TEXT.verified}`;
    legend.hidden = !shown.some((r) => r.verified);
    status.hidden = true;
    status.dataset.state = 'ok';
    table.hidden = false;
  }

  function choose(value) {
    filter = value;
    for (const b of buttons) b.setAttribute('aria-pressed', String(b.dataset.filter === value));
    show();
  }

  async function load() {
    const url = meta('vextaris-service-url').replace(/\/+$/, '');
    const key = meta('vextaris-service-key');
    if (!url) {
      say(TEXT.offline, 'offline');
      return;
    }
    say(TEXT.loading, 'loading');
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), TIMEOUT_MS);
    const headers = { Accept: 'application/json' };
    if (key) headers.apikey = key;
    const get = (verified) => fetch(scores_query(url, LIMIT, verified), {
      headers, signal: abort.signal, cache: 'no-store', credentials: 'omit', referrerPolicy: 'no-referrer',
    });
    try {
      let res = await get(true);
      // A table from before the recordings has no verified column: asked once more without it.
      if (res.status === 400) res = await get(false);
      if (!res.ok) throw new Error(`HTTP ${res.status}`);
      const data = JSON.parse(await res.text());
      if (!Array.isArray(data)) throw new Error('unexpected leaderboard response');
      rows = parse_rows(data).slice(0, LIMIT);
      show();
    } catch (e) {
      say(abort.signal.aborted ? TEXT.timeout : TEXT.error, abort.signal.aborted ? 'timeout' : 'error');
    } finally {
      clearTimeout(timer);
    }
  }

  for (const b of buttons) b.addEventListener('click', () => choose(b.dataset.filter));
  load();
})();
