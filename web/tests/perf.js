// The page benchmark: plays the show in headless Chromium and, over SECONDS
// of the opening 3D scene (which changes every frame), reports the frames
// the canvas was given per second, the audio underruns the trace counted
// and the CPU the browser's processes took; and the size of the build. It
// reports; it never fails on a figure.
//   node web/tests/perf.js [SECONDS]      (default 30)
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {BUILD_DIR, launch, open, serve, traced} from './browser.js';

const seconds = Number(process.argv[2] || 30);
if (!(seconds > 0)) {
  console.error('usage: node web/tests/perf.js [SECONDS]');
  process.exit(2);
}

// CPU seconds so far of a process and all its descendants.
function cpuSeconds(pid) {
  const tick = Number(execFileSync('getconf', ['CLK_TCK']).toString());
  let total = 0;
  const visit = (p) => {
    try {
      const stat = fs.readFileSync(`/proc/${p}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      total += (Number(fields[11]) + Number(fields[12])) / tick;  // utime, stime
      const children = fs.readFileSync(`/proc/${p}/task/${p}/children`, 'utf8').trim();
      for (const c of children ? children.split(' ') : [])
        visit(c);
    } catch (e) {
      // gone meanwhile
    }
  };
  visit(pid);
  return total;
}

const server = await serve(BUILD_DIR);
const {browser, close} = await launch();
try {
  const {page, log} = await open(browser, `http://127.0.0.1:${server.address().port}/`);
  await page.waitForSelector('body[data-state="ready"]', {timeout: 60000});
  await page.click('#start');
  await traced(log, /^group 1 begin$/, 30000);
  // The plaque holds still until its cue; then the scene sets mode 13h again.
  await traced(log, /^mode lfb 640x480$/, 30000);
  await traced(log, /^mode 13h$/, 60000, 2);
  const underruns0 = log.lines.filter((l) => / audio underrun /.test(l + ' ')).length;
  const pid = browser.process().pid;
  const cpu0 = cpuSeconds(pid), wall0 = Date.now();
  const frames0 = await page.evaluate(() => Module.aubade.framesShown());
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const frames1 = await page.evaluate(() => Module.aubade.framesShown());
  const cpu1 = cpuSeconds(pid), wall = (Date.now() - wall0) / 1000;
  const underruns = log.lines.filter((l) => / audio underrun /.test(l + ' ')).length - underruns0;
  const size = (name) => fs.statSync(path.join(BUILD_DIR, name)).size;
  console.log(`seconds played        ${wall.toFixed(1)}`);
  // The scene changes its picture once a timer tick: that is its frame rate.
  const timer = log.lines.filter((l) => / timer rate=/.test(l)).pop() || '';
  const ticks = Number((timer.match(/rate=(\d+)/) || [0, 0])[1]) / 1000;
  console.log(`frames shown / s      ${((frames1 - frames0) / wall).toFixed(1)} (the scene's timer: ${ticks} Hz)`);
  console.log(`audio underruns       ${underruns}`);
  console.log(`browser CPU share     ${((cpu1 - cpu0) / wall * 100).toFixed(0)}% of one core`);
  console.log(`aubade.wasm           ${size('aubade.wasm')} bytes`);
  console.log(`aubade.js             ${size('aubade.js')} bytes`);
  console.log(`bindat.imc            ${size('bindat.imc')} bytes`);
  console.log(`errors on the console ${log.errors.length}${log.errors.length ? ': ' + log.errors[0] : ''}`);
} finally {
  await close();
  server.close();
}
