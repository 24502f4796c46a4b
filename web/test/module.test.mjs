// The WebAssembly program in node, without the page: the same scenes give
// the command line's bytes, and its failures the command line's messages.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { defaultWasmFolder } from '../serve.mjs';
import { examples, native, nativePicture, repository, scratchFolder } from './support.mjs';

// SORVEL_WASM tests another build of the program, as the browser tests do.
const wasmFolder = process.env.SORVEL_WASM ?? defaultWasmFolder;
let sorvel;
before(async () => {
  const createSorvel = createRequire(import.meta.url)(join(wasmFolder, 'sorvel.js'));
  // Given the binary, the program fetches nothing (node's fetch reads no files).
  sorvel = await createSorvel({ wasmBinary: await readFile(join(wasmFolder, 'sorvel.wasm')) });
});

const art = (preset, resolution, distance) => ({ preset, resolution, distance });
const cases = [
  { scene: 'curves.json' },
  { scene: 'outline.json' },
  { scene: 'logo.svg' },
  { scene: 'logo.svg', art: art('feather', 2, 6) },
  { scene: 'logo.svg', art: art('color', 2, 6) },
  { scene: 'logo.svg', art: { preset: 'falloff', resolution: 2 } },
  { scene: 'logo.svg', art: { preset: 'feather', feather: 0.5, iterations: 2, maxDepth: 1, flags: 'padBounds,featherLow' } },
  // Colour curves through the scene's own art settings.
  { scene: 'colours.json', art: {} },
];

const argsOf = (options) => Object.entries(options).flatMap(([key, v]) =>
  [`--${key === 'maxDepth' ? 'max-depth' : key}`, String(v)]);

describe('the WebAssembly program in node', () => {
  for (const { scene, art: options } of cases) {
    test(`${scene} ${options ? JSON.stringify(options) : 'paths'} gives the command line's PNG`, async () => {
      const text = await readFile(join(examples, scene), 'utf8');
      const result = options ? sorvel.diffuseArt(scene, text, options) : sorvel.diffusePaths(scene, text, null);
      assert.equal(result.ok, true, result.message);
      const args = options ? ['art', ...argsOf(options)] : ['paths'];
      // The PNG is made only when asked for, of the last picture.
      const exported = sorvel.exportPng();
      assert.equal(exported.ok, true, exported.message);
      assert.deepEqual(Buffer.from(exported.png), await nativePicture(scene, text, args));
      assert.equal(result.rgba.length, result.width * result.height * 4);
      assert.ok(result.bounds.right > result.bounds.left && result.bounds.top > result.bounds.bottom);
    });
  }

  const failures = [
    { name: 'an unreadable scene', file: 'bad.json', text: '{"paths": 3}', kind: 'scene', exit: 1 },
    { name: 'an unknown flag', file: 'logo.svg', art: { flags: 'noSuchFlag' }, kind: 'refused', exit: 2 },
    { name: 'a refused raster', file: 'huge.json', text: '{"falloffA": 1e7, "paths": [{"anchors": [[0, 0], [1, 1]]}]}', kind: 'refused', exit: 2 },
    { name: 'a module code', file: 'flat.json', text: '{"falloffA": 0, "falloffB": 0, "paths": [{"anchors": [[0, 0], [40, 1]]}]}', kind: 'module', exit: 3 },
  ];
  for (const f of failures) {
    test(`${f.name} answers the command line's message`, async () => {
      const text = f.text ?? await readFile(join(examples, f.file), 'utf8');
      const result = f.art ? sorvel.diffuseArt(f.file, text, f.art) : sorvel.diffusePaths(f.file, text, null);
      assert.equal(result.ok, false);
      assert.equal(result.kind, f.kind);
      // Nothing to export after a failure, not the picture of the call before.
      assert.equal(sorvel.exportPng().ok, false);
      const folder = await scratchFolder();
      await (await import('node:fs/promises')).writeFile(join(folder, f.file), text);
      const args = f.art ? ['art', ...argsOf(f.art)] : ['paths'];
      const run = await native([...args, f.file, '-o', 'out.png'], folder);
      assert.equal(run.code, f.exit);
      const said = run.stderr.split('\n').filter((l) => !l.includes('warning:')).join('\n');
      assert.ok(said.includes(result.message.replace(/^the module answered /, '')), `${said} / ${result.message}`);
    });
  }

  test('a solver count outside its range or not whole is refused as the command line refuses it', async () => {
    const text = '{"paths": [{"anchors": [[0, 0], [40, 1]]}]}';
    const folder = await scratchFolder();
    await (await import('node:fs/promises')).writeFile(join(folder, 's.json'), text);
    for (const iterations of [40000, 0, -40000, 2.5, NaN]) {
      const result = sorvel.diffuseArt('s.json', text, { iterations });
      assert.equal(result.ok, false, String(iterations));
      assert.equal(result.kind, 'refused', String(iterations));
      const run = await native(['art', '--iterations', String(iterations), 's.json', '-o', 'out.png'], folder);
      assert.equal(run.code, 2, String(iterations));
      assert.ok(run.stderr.includes(result.message), `${run.stderr} / ${result.message}`);
    }
    assert.equal(sorvel.diffuseArt('s.json', text, { iterations: 32767, maxDepth: -1 }).ok, true);
  });

  // Text: the program's own fonts and FreeType and HarfBuzz compiled with it
  // give the glyphs the command line's fontconfig and libraries give, down to
  // the faces characters fall back to. Pictures, drawings in pictures,
  // filters, patterns, markers and blending are drawn by the same code.
  for (const file of ['text-families.svg', 'text-weight-style.svg', 'text-tspan.svg', 'text-paint.svg',
    'text-fallback.svg', 'text-right-to-left.svg', 'image-data.svg', 'image-svg-data.svg',
    'filter-blur.svg', 'filter-functions.svg', 'filter-turbulence.svg', 'pattern-units.svg',
    'marker-orient.svg', 'blend-modes.svg', 'stroke-stretched.svg']) {
    test(`${file} draws as the command line draws it`, async () => {
      const text = await readFile(join(repository, 'tests', 'scene', 'svg', file), 'utf8');
      // Each call's picture exported before the next call is made.
      for (const [call, args] of [[() => sorvel.diffusePaths(file, text, null), ['paths']],
        [() => sorvel.diffuseArt(file, text, art('color', 2, 6)), ['art', ...argsOf(art('color', 2, 6))]]]) {
        const result = call();
        assert.equal(result.ok, true, result.message);
        const exported = sorvel.exportPng();
        assert.equal(exported.ok, true, exported.message);
        assert.deepEqual(Buffer.from(exported.png), await nativePicture(file, text, args), args.join(' '));
      }
    });
  }

  test('about names the plug-in and the suite', () => {
    const about = sorvel.about();
    assert.equal(about.ok, true);
    assert.deepEqual(about.suites.map((s) => s.name), ['ZT Sorvel Suite']);
  });
});
