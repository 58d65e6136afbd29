// The show in a real browser, as a visitor sees it: the page loads, a click
// starts the show, the opening plaque is on the canvas, a key skips to the
// closing text with every change of music, and the console shows no error.
// Needs ./web.sh to have built build-web/ and Debian's chromium.
import assert from 'node:assert/strict';
import path from 'node:path';
import {test} from 'node:test';
import {BUILD_DIR, launch, open, serve, traced, traceSeconds} from './browser.js';

// What is on the page's canvas: its size, the share of pixels that are not
// black and how many colours it holds.
function canvasStats() {
  const c = document.getElementById('screen');
  const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let lit = 0;
  const colours = new Set();
  for (let i = 0; i < data.length; i += 4) {
    if (data[i] + data[i + 1] + data[i + 2] > 24)
      lit++;
    colours.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
  }
  return {width: c.width, height: c.height, litShare: lit / (data.length / 4), colours: colours.size};
}

test('the show plays in the page from a click, and a key ends it with the closing text', {timeout: 240000},
     async () => {
  const server = await serve(BUILD_DIR);
  const {browser, close} = await launch();
  try {
    const url = `http://127.0.0.1:${server.address().port}/`;
    const {page, log} = await open(browser, url);
    await page.waitForSelector('body[data-state="ready"]', {timeout: 60000});
    assert.equal(await page.$eval('#start-text', (e) => e.textContent), 'click to start');

    await page.click('#start');
    await traced(log, /^mode 13h$/, 30000);
    await traced(log, /^module load kv33tune\.xm$/, 30000);
    await traced(log, /^module play$/, 30000);
    const group1 = await traced(log, /^group 1 begin$/, 30000);
    await traced(log, /^mode lfb 640x480$/, 30000);

    // The plaque has faded in by about 1.6 s and holds until its cue.
    const shownAt = traceSeconds(group1) + 3;
    await page.waitForFunction((t) => Module.aubade.clockSeconds() >= t, {timeout: 30000}, shownAt);
    const shot = path.join(BUILD_DIR, 'test-plaque.png');
    await page.screenshot({path: shot});
    const stats = await page.evaluate(canvasStats);
    assert.ok(stats.width >= 640 && stats.height >= 480, `canvas ${stats.width}x${stats.height}`);
    assert.ok(stats.litShare > 0.3, `only ${(stats.litShare * 100).toFixed(1)}% of the plaque is lit (${shot})`);
    assert.ok(stats.colours > 32, `only ${stats.colours} colours on the plaque (${shot})`);

    await page.keyboard.press('Space');
    await traced(log, /^key$/, 10000);
    await page.waitForSelector('body[data-state="ended"]', {timeout: 60000});
    const events = log.lines.map((l) => l.replace(/^\d+\.\d+ /, ''));
    const music = events.filter((e) => e.startsWith('module '));
    assert.deepEqual(music.filter((e) => e.startsWith('module load')),
                     ['module load kv33tune.xm', 'module load kv33tun2.xm', 'module load today.xm']);
    assert.equal(music.filter((e) => e === 'module play').length, 3);
    assert.ok(events.includes('group 10 skipped'), 'the key skipped the closing scene');
    assert.ok(events.includes('mode text'), 'the show ended in text mode');

    const panel = await page.$eval('#panel', (e) => e.textContent);
    assert.match(panel, /You have been watching an Imra demo/);
    assert.match(panel, /First shown at KV33\.\.\.\./);
    assert.deepEqual(log.errors, []);
  } finally {
    await close();
    server.close();
  }
});
