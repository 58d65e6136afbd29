// What the browser checks and the page benchmark share: a static server for
// the web build on 127.0.0.1, and Debian's Chromium, headless, with a
// profile of its own, driven by puppeteer-core.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const CHROMIUM = process.env.AUBADE_CHROMIUM || '/usr/bin/chromium';
export const BUILD_DIR = path.resolve(process.env.AUBADE_WEB_DIR ||
                                      new URL('../../build-web', import.meta.url).pathname);

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.imc': 'application/octet-stream',
};

// Serves the files directly in dir, and nothing else, on a free port.
export function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\//, '') || 'index.html';
    const type = TYPES[path.extname(name)];
    if (req.method !== 'GET' || name.includes('/') || name.startsWith('.') || !type) {
      res.writeHead(404).end();
      return;
    }
    fs.readFile(path.join(dir, name), (err, bytes) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, {'Content-Type': type, 'Cache-Control': 'no-store'}).end(bytes);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'aubade-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--autoplay-policy=no-user-gesture-required', '--window-size=960,860',
           '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
           '--disable-backgrounding-occluded-windows'],
    defaultViewport: {width: 960, height: 860},
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return {browser, close};
}

// Opens the page and collects its console: trace lines, errors.
export async function open(browser, url) {
  const page = await browser.newPage();
  const log = {lines: [], errors: []};
  page.on('console', (m) => {
    if (m.type() === 'error')
      log.errors.push(m.text());
    else
      log.lines.push(m.text());
  });
  page.on('pageerror', (e) => log.errors.push(String(e)));
  page.on('requestfailed', (r) => log.errors.push('request failed: ' + r.url()));
  await page.goto(url, {waitUntil: 'load'});
  return {page, log};
}

// Resolves with the nth trace line (without its time) that matches, or
// fails after timeout ms.
export async function traced(log, pattern, timeout, nth = 1) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const lines = log.lines.filter((l) => pattern.test(l.replace(/^\d+\.\d+ /, '')));
    if (lines.length >= nth)
      return lines[nth - 1];
    if (Date.now() > deadline)
      throw new Error(`no trace line ${pattern} within ${timeout} ms; the last ones:\n` +
                      log.lines.slice(-15).join('\n'));
    await new Promise((r) => setTimeout(r, 100));
  }
}

export function traceSeconds(line) {
  return parseFloat(line);
}
