// Drives the built site in headless Chromium beside a scripted fake of the table service.
//   node site_browser.mjs --site BUILD/web --template web/index.html.in --page web/page.cmake
//        --cmake CMAKE --shots DIR
// Exits 77 (skipped) when Chromium is missing or cannot start.
import assert from 'node:assert/strict';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import http from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';

const SKIP = 77;
const CHROMIUM = process.env.VEXTARIS_CHROMIUM || '/usr/bin/chromium';
const KEY = 'sb_publishable_test_key_for_the_site_0123456';

const { values: opt } = parseArgs({
  options: {
    site: { type: 'string' }, template: { type: 'string' }, page: { type: 'string' },
    cmake: { type: 'string', default: 'cmake' }, shots: { type: 'string' },
  },
});
for (const k of ['site', 'template', 'page', 'shots']) assert.ok(opt[k], `--${k} is required`);

let puppeteer;
try {
  puppeteer = (await import('puppeteer-core')).default;
} catch (e) {
  console.error(`site test: FAILED, puppeteer-core is not installed (${e.message}); run scripts/setup.sh`);
  process.exit(1);
}
if (!existsSync(CHROMIUM)) {
  console.log(`site test: SKIPPED, no Chromium at ${CHROMIUM} (scripts/setup.sh installs the chromium package)`);
  process.exit(SKIP);
}

// The table as the service would hold it: 60 rows, so the limit shows, in a shuffled order
// the fake sorts as PostgREST would.
const HOSTILE = '<img src=x onerror="window.__pwned=1">';
const STORED = [];
for (let i = 0; i < 60; i++) {
  STORED.push({
    name: ['ABC', 'ñu', 'xyz', 'JAG'][i % 4],
    score: ((i * 37) % 60) * 1000 + 500,
    difficulty: ['CASUAL', 'normal', 'HARDCORE'][i % 3],
    created_at: '2025-01-01T00:00:00Z',
    verified: i % 7 === 0,
  });
}
STORED.push({ name: HOSTILE, score: 90000, difficulty: HOSTILE, created_at: '2025-01-02T00:00:00Z' });
// Elements that are not rows, mixed into the answer: the page skips them as the game does.
const JUNK = [null, 42, 'ROW', [1, 2], true];

function best_first(limit) {
  const sorted = [...STORED].sort((a, b) => b.score - a.score).slice(0, limit);
  const out = [];
  sorted.forEach((r, i) => { out.push(r); if (i % 10 === 3) out.push(JUNK[(i / 10) | 0]); });
  return out;
}

// Modes of the fake: 'table', 'http500', 'object', 'garbage', 'silent'.
let mode = 'table';
const seen = [];
const service = http.createServer((req, res) => {
  const cors = {
    'Access-Control-Allow-Origin': '*',
    'Access-Control-Allow-Headers': 'apikey, accept, content-type',
    'Access-Control-Allow-Methods': 'GET, POST, OPTIONS',
  };
  if (req.method === 'OPTIONS') { res.writeHead(204, cors); res.end(); return; }
  const u = new URL(req.url, 'http://x');
  seen.push({ method: req.method, path: u.pathname, query: Object.fromEntries(u.searchParams), apikey: req.headers.apikey });
  if (mode === 'silent') return;  // never answers
  const send = (code, body) => { res.writeHead(code, { ...cors, 'Content-Type': 'application/json' }); res.end(body); };
  if (mode === 'http500') return send(500, '{"message":"boom"}');
  if (mode === 'object') return send(200, '{"rows":[]}');
  if (mode === 'garbage') return send(200, '[{"name":');
  if (u.pathname !== '/rest/v1/scores' || u.searchParams.get('order') !== 'score.desc') return send(400, '[]');
  const columns = (u.searchParams.get('select') || '').split(',');
  // A table from before the recordings knows no verified column.
  if (mode === 'old' && columns.includes('verified')) return send(400, '{"message":"column scores.verified does not exist"}');
  const rows = best_first(Number(u.searchParams.get('limit')) || 1000);
  send(200, JSON.stringify(columns.includes('verified') ? rows : rows.map((r) => {
    if (r === null || typeof r !== 'object') return r;
    const { verified, ...rest } = r;
    return rest;
  })));
});

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png',
  '.ttf': 'font/ttf', '.txt': 'text/plain; charset=utf-8' };
function static_server(root) {
  return http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(root, rel);
    if (!file.startsWith(root) || !existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    res.end(readFileSync(file));
  });
}
const listen = (srv) => new Promise((ok) => srv.listen(0, '127.0.0.1', () => ok(srv.address().port)));

// A copy of the built site whose page reads the given service (the build's own step).
const work = mkdtempSync(path.join(tmpdir(), 'vextaris-site-'));
function site_for(name, url) {
  const dir = path.join(work, name);
  cpSync(opt.site, dir, { recursive: true });
  execFileSync(opt.cmake, [`-DTEMPLATE=${opt.template}`, `-DOUT=${path.join(dir, 'index.html')}`,
    `-DURL=${url}`, `-DKEY=${KEY}`, '-P', opt.page]);
  return dir;
}

const service_port = await listen(service);
const service_url = `http://127.0.0.1:${service_port}`;
const online = static_server(site_for('online', `${service_url}/`));
const offline = static_server(site_for('offline', ''));
const online_url = `http://127.0.0.1:${await listen(online)}/`;
const offline_url = `http://127.0.0.1:${await listen(offline)}/`;

let browser;
try {
  browser = await puppeteer.launch({
    executablePath: CHROMIUM, headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run'],
  });
} catch (e) {
  console.log(`site test: SKIPPED, Chromium would not start here: ${e.message.split('\n')[0]}`);
  process.exit(SKIP);
}

const failures = [];
async function check(name, fn) {
  try { await fn(); console.log(`ok    ${name}`); } catch (e) { failures.push(name); console.log(`FAIL  ${name}\n${e.stack}`); }
}

// Opens a page, keeping every request it makes and every script error it raises.
async function open(url, viewport = { width: 1280, height: 900 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  page.requests = [];
  page.errors = [];
  page.on('request', (r) => page.requests.push(r.url()));
  page.on('pageerror', (e) => page.errors.push(e.message));
  page.on('dialog', (d) => { page.errors.push(`dialog: ${d.message()}`); d.dismiss(); });
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  return page;
}
const status_of = (page) => page.$eval('#board-status', (el) => ({ text: el.textContent, hidden: el.hidden }));
const rows_of = (page) => page.$$eval('#board tbody tr', (trs) => trs.map((tr) =>
  Array.from(tr.children, (td) => td.textContent)));
const score_value = (s) => Number(s.replaceAll(',', ''));
async function open_table(viewport, with_mode = 'table') {
  mode = with_mode;
  const page = await open(online_url, viewport);
  await page.waitForFunction(() => !document.getElementById('board').hidden, { timeout: 5000 });
  return page;
}

mkdirSync(opt.shots, { recursive: true });
try {
  await check('the top 50 appear best first, read with the game\'s own query', async () => {
    seen.length = 0;
    const page = await open_table();
    const rows = await rows_of(page);
    assert.equal(rows.length, 50);
    const expected = [...STORED].sort((a, b) => b.score - a.score).slice(0, 50);
    assert.deepEqual(rows.map((r) => score_value(r[2])), expected.map((r) => r.score));
    // The proved rows carry the tick after the name, and the legend says what it means.
    assert.deepEqual(rows.map((r) => r[1].endsWith(' \u221A')), expected.map((r) => r.verified === true));
    assert.equal(await page.$eval('#board-legend', (p) => p.hidden ? '' : p.textContent),
      '\u221A PROBADO CON SU REPETICION');
    assert.deepEqual(rows.map((r) => r[0]), expected.map((_, i) => String(i + 1)));
    assert.ok(rows.some((r) => r[1] === 'ÑU' && r[3] === 'NORMAL'), 'names and modes are upper-cased');
    const get = seen.find((s) => s.method === 'GET');
    assert.deepEqual(get.query,
      { select: 'name,score,difficulty,created_at,verified', order: 'score.desc', limit: '50' });
    assert.equal(get.path, '/rest/v1/scores');
    assert.equal(get.apikey, KEY);
    for (const u of page.requests) {
      assert.ok(u.startsWith(online_url) || u.startsWith(service_url), `request to a third party: ${u}`);
    }
    assert.deepEqual(page.errors, []);
    await page.screenshot({ path: path.join(opt.shots, 'site_desktop.png'), fullPage: true });
    await page.close();
  });

  await check('a table without the verified column is asked once more without it', async () => {
    seen.length = 0;
    const page = await open_table(undefined, 'old');
    const rows = await rows_of(page);
    assert.equal(rows.length, 50);
    assert.ok(rows.every((r) => !r[1].includes('\u221A')));
    assert.equal(await page.$eval('#board-legend', (p) => p.hidden), true);
    assert.deepEqual(seen.filter((s) => s.method === 'GET').map((s) => s.query.select),
      ['name,score,difficulty,created_at,verified', 'name,score,difficulty,created_at']);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  await check('the difficulty filter keeps the order and shows only that mode', async () => {
    const page = await open_table();
    const all = await rows_of(page);
    for (const diff of ['CASUAL', 'NORMAL', 'HARDCORE', '']) {
      await page.click(`button[data-filter="${diff}"]`);
      const rows = await rows_of(page);
      const want = diff ? all.filter((r) => r[3] === diff) : all;
      assert.ok(want.length > 0);
      assert.deepEqual(rows.map((r) => r.slice(1)), want.map((r) => r.slice(1)), `filter ${diff || 'TODOS'}`);
      assert.deepEqual(rows.map((r) => r[0]), want.map((_, i) => String(i + 1)));
      const pressed = await page.$$eval('button[aria-pressed="true"]', (bs) => bs.map((b) => b.dataset.filter));
      assert.deepEqual(pressed, [diff]);
    }
    await page.close();
  });

  await check('a hostile name and mode render as text and run nothing', async () => {
    const page = await open_table();
    const rows = await rows_of(page);
    assert.deepEqual(rows[0].slice(1), ['<IM', '90,000', HOSTILE.toUpperCase()]);
    await new Promise((ok) => setTimeout(ok, 300));
    assert.equal(await page.$$eval('#board img, #board [onerror]', (els) => els.length), 0);
    assert.equal(await page.evaluate(() => window.__pwned), undefined);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  await check('a phone-sized viewport has no horizontal scroll', async () => {
    const page = await open_table({ width: 360, height: 740, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await page.evaluate(() => document.fonts.ready);
    const { scroll, client } = await page.evaluate(() => ({
      scroll: document.documentElement.scrollWidth, client: document.documentElement.clientWidth }));
    assert.equal(client, 360);
    assert.ok(scroll <= client, `page is ${scroll} px wide on a ${client} px screen`);
    await page.screenshot({ path: path.join(opt.shots, 'site_phone.png'), fullPage: true });
    await page.close();
  });

  await check('the Content-Security-Policy allows only the page\'s scripts and the service', async () => {
    const page = await open(online_url);
    const csp = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.content);
    assert.match(csp, /(^|; )script-src 'self'(;|$)/);
    assert.match(csp, new RegExp(`(^|; )connect-src ${service_url}(;|$)`));
    assert.match(csp, /(^|; )default-src 'none'(;|$)/);
    // A connection anywhere else is refused by the browser.
    const blocked = await page.evaluate(() => fetch('http://127.0.0.2:9/').then(() => false, () => true));
    assert.equal(blocked, true);
    await page.close();
  });

  const FAILING = [
    { name: 'no service configured', url: offline_url, mode: 'table', text: 'SIN CONEXION - TABLA GLOBAL NO DISPONIBLE' },
    { name: 'a service answering 500', url: online_url, mode: 'http500', text: 'ERROR DEL SERVIDOR - INTENTA MAS TARDE' },
    { name: 'a service answering an object', url: online_url, mode: 'object', text: 'ERROR DEL SERVIDOR - INTENTA MAS TARDE' },
    { name: 'a service answering broken JSON', url: online_url, mode: 'garbage', text: 'ERROR DEL SERVIDOR - INTENTA MAS TARDE' },
    { name: 'a service that never answers', url: online_url, mode: 'silent', text: 'EL SERVIDOR NO RESPONDE - INTENTA MAS TARDE' },
  ];
  for (const c of FAILING) {
    await check(`${c.name} shows its line within 5 seconds`, async () => {
      mode = c.mode;
      seen.length = 0;
      const page = await open(c.url);
      // The page's own clock, from the start of its navigation to the line appearing.
      const never = new Promise((_, no) => setTimeout(() => no(new Error(`"${c.text}" never came`)), 10000).unref());
      const at = await Promise.race([never, page.evaluate((t) => new Promise((ok) => {
        const el = document.getElementById('board-status');
        const seen_now = () => el.textContent === t && (ok(performance.now()), true);
        if (!seen_now()) new MutationObserver(seen_now).observe(el, { childList: true, characterData: true, subtree: true });
      }), c.text)]);
      assert.ok(at < 5000, `the line came after ${Math.round(at)} ms`);
      assert.deepEqual(await status_of(page), { text: c.text, hidden: false });
      assert.equal(await page.$eval('#board', (t) => t.hidden), true);
      assert.match(await page.$eval('h1', (h) => h.textContent), /VEXTARIS/);
      if (c.url === offline_url) assert.equal(seen.length, 0, 'an offline page asks no service');
      if (c.mode === 'silent') await page.screenshot({ path: path.join(opt.shots, 'site_silent.png') });
      await page.close();
    });
  }
} finally {
  await browser.close();
  for (const s of [service, online, offline]) s.closeAllConnections?.(), s.close();
  rmSync(work, { recursive: true, force: true });
}

if (failures.length) {
  console.log(`site test: ${failures.length} failed`);
  process.exit(1);
}
console.log(`site test: screenshots in ${opt.shots}`);
