// What the browser tests share: the page served and opened in headless
// Chromium (the one on PATH, never a downloaded build), the native command
// line to hold the page's pictures against, and small steps over the page.
import { chromium } from 'playwright-core';
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, writeFile } from 'node:fs/promises';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { startServer } from '../serve.mjs';

const run = promisify(execFile);
export const repository = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const examples = join(repository, 'examples');
const nativeTool = process.env.SORVEL_NATIVE ?? join(repository, 'build', 'linux', 'bin', 'sorvel');

// Chromium as the machine has it: the name on PATH, or CHROMIUM.
function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const folder of (process.env.PATH ?? '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = join(folder, name);
      if (existsSync(file)) return file;
    }
  }
  throw new Error('no chromium on PATH (set CHROMIUM to its executable)');
}

// The machine has no network: nothing in the background may reach for it.
const chromiumFlags = ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run'];

// SORVEL_WASM serves another build of the program (the benchmark compares builds).
export async function openBrowser() {
  const server = await startServer({ port: 0, ...(process.env.SORVEL_WASM ? { wasmFolder: process.env.SORVEL_WASM } : {}) });
  const browser = await chromium.launch({ executablePath: chromiumPath(), args: chromiumFlags });
  return {
    server,
    browser,
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

// A fresh page of the editor, once the module has said who it is.
export async function openEditor({ browser, server }) {
  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1400, height: 760 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  await page.goto(server.address);
  await page.waitForFunction(() => !document.getElementById('about').textContent.startsWith('starting'));
  page.errors = errors;
  return page;
}

// Does `action` and waits for the render it causes to be shown, and for no
// other to be running or waiting.
export async function afterRender(page, action) {
  const before = await page.evaluate(() => window.sorvelEditor.renders);
  await action();
  await page.waitForFunction((n) => window.sorvelEditor.renders > n && !window.sorvelEditor.busy, before);
}

// The bytes of the file a click on `selector` downloads.
export async function downloadOf(page, selector) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
  return readFile(await download.path());
}

export const exportedPng = (page) => downloadOf(page, '#export');
export const savedScene = async (page) => (await downloadOf(page, '#save')).toString('utf8');

// Scratch folders live under one folder of the process, removed at its exit.
let scratchRoot = null;
export async function scratchFolder() {
  if (!scratchRoot) {
    scratchRoot = mkdtempSync(join(tmpdir(), 'sorvel-web-'));
    process.on('exit', () => rmSync(scratchRoot, { recursive: true, force: true }));
  }
  return mkdtemp(join(scratchRoot, 'f-'));
}

// The native command line on `args`, in `folder`: its exit code and output.
export async function native(args, folder) {
  try {
    const { stdout, stderr } = await run(nativeTool, args, { cwd: folder });
    return { code: 0, stdout, stderr };
  } catch (e) {
    if (typeof e.code !== 'number') throw e;
    return { code: e.code, stdout: e.stdout, stderr: e.stderr };
  }
}

// The native tool's picture of a scene text.
export async function nativePicture(sceneName, sceneText, args) {
  const folder = await scratchFolder();
  await writeFile(join(folder, sceneName), sceneText);
  const outcome = await native([...args, sceneName, '-o', 'out.png'], folder);
  if (outcome.code !== 0) throw new Error(`sorvel ${args.join(' ')} ${sceneName}: ${outcome.stderr}`);
  return readFile(join(folder, 'out.png'));
}

// A point of the drawing canvas (CSS pixels from its top left) on the page.
export async function canvasPoint(page, x, y) {
  const box = await page.locator('#draw').boundingBox();
  return [box.x + x, box.y + y];
}
