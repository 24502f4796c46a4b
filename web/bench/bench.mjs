// The module in Chromium (the page's worker) against the native command
// line, on the same path and art scenes at 512, 1024 and 2048 pixels a side:
// the median time of the module's call on each side (the session's own
// clock, which `sorvel --time` prints) and their ratio. Then the page as a
// person uses it: an anchor dragged at 60 moves a second on the same path
// scenes, with the renders shown a second, the time from the last move to
// its picture, and the main thread's long tasks (over 50 ms) meanwhile.
//
//   node bench/bench.mjs [RUNS]     (7 by default; SORVEL_WASM for another build)
//   node bench/bench.mjs --drag     (the drags only)
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { native, openBrowser, scratchFolder } from '../test/support.mjs';

const dragOnly = process.argv[2] === '--drag';
const runs = dragOnly ? 0 : Number(process.argv[2] ?? 7);
const sizes = [512, 1024, 2048];

// Three smooth curves across a square whose raster is `side` pixels: the
// curves' bounds and 1.2 times the falloff on every side.
function pathScene(side) {
  const falloff = side / 16;
  const span = side - 2.4 * falloff;
  const curve = (y) => [[0, y], [span / 3, y + span / 5], [2 * span / 3, y - span / 5], [span, y]];
  return {
    falloffA: falloff, falloffB: falloff / 2,
    paths: [0.2, 0.5, 0.8].map((t) => ({ smooth: true, anchors: curve(span * t) }))
      .concat([{ anchors: [[0, 0], [span, span]] }]),
  };
}

// Filled shapes over a square of `side` points, through the feather set at
// one pixel a point.
function artScene(side) {
  const disc = (cx, cy, r, fill) => ({
    closed: true, smooth: true, fill,
    anchors: Array.from({ length: 12 }, (_, k) => [cx + r * Math.cos(k * Math.PI / 6), cy + r * Math.sin(k * Math.PI / 6)]),
  });
  return {
    paths: [disc(side * 0.35, side * 0.4, side * 0.3, '#3070c0'), disc(side * 0.65, side * 0.6, side * 0.33, '#c07030'),
      { closed: true, fill: '#40a040', anchors: [[0, 0], [side, 0], [side, side * 0.1], [0, side * 0.1]] }],
  };
}

const artOptions = (side) => ({ preset: 'feather', distance: side / 32, resolution: 1 });
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function nativeSeconds(folder, file, args) {
  const run = await native([...args, file, '-o', 'out.png', '--time'], folder);
  if (run.code !== 0) throw new Error(run.stderr);
  return Number(run.stdout.match(/time: ([\d.]+) s/)[1]);
}

// The page's worker, driven straight: each job's answer carries the module's
// seconds. Every native run is a new process whose memory is touched for the
// first time, so the WebAssembly side is timed the same way, as the first
// call of a new worker (its program compiled before the clock starts); a
// second call on the same worker, its memory grown already, is "warm".
async function wasmSeconds(page, job) {
  return page.evaluate(async (job) => {
    const worker = new Worker('/js/worker.js');
    const call = (id) => new Promise((resolve) => {
      worker.onmessage = ({ data }) => resolve(data.result);
      worker.postMessage({ ...job, id });
    });
    const times = [];
    for (let k = 0; k < 2; ++k) {
      const result = await call(k);
      if (!result.ok) throw new Error(result.message);
      times.push(result.seconds);
    }
    worker.terminate();
    return { first: times[0], warm: times[1] };
  }, job);
}

// Native and WebAssembly runs taken in turns, so that both sides see the
// same load of the machine; the medians of each.
async function measure(page, folder, file, args, job) {
  const nativeTimes = [], first = [], warm = [];
  for (let k = 0; k < runs; ++k) {
    nativeTimes.push(await nativeSeconds(folder, file, args));
    const wasm = await wasmSeconds(page, job);
    first.push(wasm.first);
    warm.push(wasm.warm);
  }
  return [median(nativeTimes), { first: median(first), warm: median(warm) }];
}

// One drag of `seconds` at 60 moves a second, in a circle around the middle
// curve's second anchor, with the selection tool, as a mouse does it.
async function drag(page, side, seconds = 3) {
  const text = JSON.stringify(pathScene(side));
  const before = await page.evaluate(() => window.sorvelEditor.renders);
  await page.setInputFiles('#open', { name: 'drag.json', mimeType: 'application/json', buffer: Buffer.from(text) });
  await page.waitForFunction((n) => window.sorvelEditor.renders > n && !window.sorvelEditor.busy, before);
  const span = side - 2.4 * (side / 16);
  const anchor = [span / 3, span * 0.5 + span / 5];
  const box = await page.locator('#draw').boundingBox();
  const [cx, cy] = (await page.evaluate((p) => window.sorvelEditor.canvasOf(p), anchor)).map((v, k) => v + (k ? box.y : box.x));
  await page.click('#tool-select');
  await page.evaluate(() => {
    const log = { moves: [], shown: [], longTasks: [] };
    window.dragLog = log;
    document.getElementById('draw').addEventListener('pointermove',
      () => log.moves.push({ t: performance.now(), asked: window.sorvelEditor.asked }));
    new MutationObserver(() => log.shown.push({ t: performance.now(), shown: window.sorvelEditor.shown }))
      .observe(document.getElementById('status'), { attributes: true, attributeFilter: ['data-renders'] });
    new PerformanceObserver((list) => log.longTasks.push(...list.getEntries().map((e) => e.duration)))
      .observe({ type: 'longtask' });
  });
  await page.mouse.move(cx, cy);
  await page.mouse.down();
  const moves = Math.round(seconds * 60);
  const start = performance.now();
  for (let k = 1; k <= moves; ++k) {
    const a = (2 * Math.PI * k) / 60;
    await page.mouse.move(cx + 20 * Math.sin(a), cy + 20 - 20 * Math.cos(a));
    const wait = start + (k * 1000) / 60 - performance.now();
    if (wait > 0) await new Promise((resolve) => setTimeout(resolve, wait));
  }
  await page.mouse.up();
  await page.waitForFunction(() => !window.sorvelEditor.busy && window.sorvelEditor.shown === window.sorvelEditor.asked);
  const log = await page.evaluate(() => window.dragLog);
  const first = log.moves[0].t, last = log.moves.at(-1);
  const during = log.shown.filter((s) => s.t >= first && s.t <= last.t).length;
  const final = log.shown.find((s) => s.shown >= last.asked);
  return {
    rendersPerSecond: during / ((last.t - first) / 1000),
    latency: final.t - last.t,
    longTasks: log.longTasks.length,
    longest: Math.max(0, ...log.longTasks),
  };
}

// A path of 30,000 anchors (a zigzag over 300 points): the time the page's
// own handlers take for a click's hit test, a field edit and a nudge, and
// the heap the history holds after 100 edits.
async function longPath(page) {
  const anchors = Array.from({ length: 30000 }, (_, k) => [(k % 300) + (k % 2) * 0.5, Math.floor(k / 100)]);
  const text = JSON.stringify({ falloffA: 6, falloffB: 6, paths: [{ anchors }] });
  const before = await page.evaluate(() => window.sorvelEditor.renders);
  await page.setInputFiles('#open', { name: 'long.json', mimeType: 'application/json', buffer: Buffer.from(text) });
  await page.waitForFunction((n) => window.sorvelEditor.renders > n && !window.sorvelEditor.busy, before, { timeout: 120000 });
  // Each event's handlers timed from a capturing listener on the window to a
  // bubbling one, which run before and after every handler of the page.
  await page.evaluate(() => {
    window.handlerTimes = {};
    for (const type of ['pointerdown', 'change', 'keydown']) {
      let start = 0;
      window.addEventListener(type, () => { start = performance.now(); }, true);
      window.addEventListener(type, () => { (window.handlerTimes[type] ??= []).push(performance.now() - start); });
    }
  });
  const cdp = await page.context().newCDPSession(page);
  const heap = async () => {
    await cdp.send('HeapProfiler.collectGarbage');
    return (await cdp.send('Runtime.getHeapUsage')).usedSize / 2 ** 20;
  };
  await page.click('#tool-select');
  const [x, y] = await page.evaluate(() => window.sorvelEditor.canvasOf([150, 150.5]));
  const box = await page.locator('#draw').boundingBox();
  await page.mouse.click(box.x + x, box.y + y);
  const heapBefore = await heap();
  for (let k = 0; k < 100; ++k) await page.keyboard.press(k % 2 ? 'ArrowUp' : 'ArrowDown');
  await page.fill('#path-falloffA', '7');
  await page.press('#path-falloffA', 'Enter');
  await page.waitForFunction(() => !window.sorvelEditor.busy, null, { timeout: 120000 });
  const heapAfter = await heap();
  const times = await page.evaluate(() => window.handlerTimes);
  return { click: median(times.pointerdown), field: median(times.change), nudge: median(times.keydown), heapBefore, heapAfter };
}

const session = await openBrowser();
try {
  const page = await session.browser.newPage();
  await page.goto(session.server.address);
  const folder = await scratchFolder();
  for (const side of runs > 0 ? sizes : []) {
    const paths = JSON.stringify(pathScene(side));
    const art = JSON.stringify(artScene(side));
    await writeFile(join(folder, 'paths.json'), paths);
    await writeFile(join(folder, 'art.json'), art);
    const options = artOptions(side);
    const rows = [
      ['paths', ...await measure(page, folder, 'paths.json', ['paths'],
        { kind: 'paths', file: 'paths.json', text: paths })],
      ['art', ...await measure(page, folder, 'art.json', ['art', '--preset', options.preset, '--distance', String(options.distance)],
        { kind: 'art', file: 'art.json', text: art, options })],
    ];
    const ms = (seconds) => (seconds * 1000).toFixed(1);
    for (const [kind, nativeTime, wasm] of rows) {
      console.log(`${kind} side=${side} native_ms=${ms(nativeTime)} wasm_ms=${ms(wasm.first)} ` +
        `wasm_warm_ms=${ms(wasm.warm)} wasm_over_native=${(wasm.first / nativeTime).toFixed(2)}`);
    }
  }
  const editor = await session.browser.newPage({ viewport: { width: 1400, height: 760 } });
  await editor.goto(session.server.address);
  await editor.waitForFunction(() => !document.getElementById('about').textContent.startsWith('starting'));
  for (const side of sizes) {
    const d = await drag(editor, side);
    console.log(`drag side=${side} renders_per_s=${d.rendersPerSecond.toFixed(1)} latency_ms=${d.latency.toFixed(0)} ` +
      `long_tasks=${d.longTasks} longest_task_ms=${d.longest.toFixed(0)}`);
  }
  const long = await longPath(editor);
  console.log(`long_path anchors=30000 click_ms=${long.click.toFixed(1)} field_edit_ms=${long.field.toFixed(1)} ` +
    `nudge_ms=${long.nudge.toFixed(1)} heap_mb=${long.heapBefore.toFixed(0)}->${long.heapAfter.toFixed(0)} after 100 nudges`);
} finally {
  await session.close();
}
