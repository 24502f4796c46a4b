// The editor in headless Chromium, held against the native command line:
// every picture the page makes must be the command line's PNG byte for byte.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFile, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { defaultWasmFolder, startServer } from '../serve.mjs';
import {
  afterRender, canvasPoint, examples, exportedPng, native, nativePicture, openBrowser, openEditor,
  savedScene, scratchFolder,
} from './support.mjs';

let session;
before(async () => { session = await openBrowser(); });
after(async () => { await session?.close(); });

// Pen strokes on the drawing canvas: a corner, a dragged smooth anchor, a
// corner; Escape ends the open path.
async function drawCurve(page) {
  await afterRender(page, () => drawCurveOn(page));
}

async function drawCurveOn(page) {
  const at = (x, y) => canvasPoint(page, x, y);
  await page.click('#tool-pen');
  await page.mouse.click(...await at(90, 380));
  await page.mouse.move(...await at(240, 170));
  await page.mouse.down();
  await page.mouse.move(...await at(330, 130), { steps: 6 });
  await page.mouse.up();
  await page.mouse.click(...await at(420, 360));
  await page.keyboard.press('Escape');
}

async function openFile(page, name, buffer, mimeType) {
  await page.setInputFiles('#open', { name, mimeType, buffer });
}

const message = (page) => page.locator('#message');

describe('the page', () => {
  test('shows the module\'s plug-in name and the suite it publishes with its versions', async () => {
    const page = await openEditor(session);
    const about = await page.textContent('#about');
    const nativeAbout = (await native(['about'], examples)).stdout;
    const plugin = nativeAbout.match(/plug-in name: (.*)/)[1];
    const [, suite, version, internal] = nativeAbout.match(/publishes: "(.*)" version (\d+), internal version (\d+)/);
    assert.equal(about, `${plugin}: “${suite}” version ${version} (internal ${internal})`);
    assert.deepEqual(page.errors, []);
  });
});

describe('paths', () => {
  test('a curve drawn by mouse renders as the command line renders the saved scene', async () => {
    const page = await openEditor(session);
    await drawCurve(page);
    const text = await savedScene(page);
    const scene = JSON.parse(text);
    // What the mouse made: one open path, a corner, a smooth anchor whose
    // handles mirror each other, a corner.
    assert.equal(scene.paths.length, 1);
    const [first, middle, last] = scene.paths[0].anchors;
    assert.equal(scene.paths[0].anchors.length, 3);
    assert.ok(Array.isArray(first) && Array.isArray(last));
    assert.deepEqual(middle.in.map((v, k) => Math.round(v + middle.out[k])), middle.at.map((v) => Math.round(2 * v)));
    assert.notDeepEqual(middle.in, middle.at);
    assert.equal(scene.paths[0].closed, false);
    assert.deepEqual(await exportedPng(page), await nativePicture('scene.json', text, ['paths']));
    // SORVEL_SCREENSHOT keeps a picture of the page (the README's is one).
    if (process.env.SORVEL_SCREENSHOT) await page.screenshot({ path: process.env.SORVEL_SCREENSHOT });
  });

  test('clicking the first anchor closes the path', async () => {
    const page = await openEditor(session);
    await page.click('#tool-pen');
    for (const [x, y] of [[100, 100], [400, 120], [260, 400]]) await page.mouse.click(...await canvasPoint(page, x, y));
    await afterRender(page, async () => page.mouse.click(...await canvasPoint(page, 101, 101)));
    const text = await savedScene(page);
    assert.equal(JSON.parse(text).paths[0].closed, true);
    assert.equal(JSON.parse(text).paths[0].anchors.length, 3);
    assert.deepEqual(await exportedPng(page), await nativePicture('scene.json', text, ['paths']));
  });

  test('editing a falloff re-renders, and undo and redo restore each result', async () => {
    const page = await openEditor(session);
    await drawCurve(page);
    const first = await exportedPng(page);
    await afterRender(page, async () => {
      await page.fill('#path-falloffA', '30');
      await page.press('#path-falloffA', 'Enter');
    });
    const edited = await exportedPng(page);
    assert.notDeepEqual(edited, first);
    const text = await savedScene(page);
    assert.equal(JSON.parse(text).paths[0].falloffA, 30);
    assert.deepEqual(edited, await nativePicture('scene.json', text, ['paths']));

    await afterRender(page, () => page.click('#undo'));
    assert.deepEqual(await exportedPng(page), first);
    assert.equal(await page.inputValue('#path-falloffA'), '');
    await afterRender(page, () => page.click('#redo'));
    assert.deepEqual(await exportedPng(page), edited);
  });

  test('an anchor dragged with the selection tool and an anchor\'s own value re-render', async () => {
    const page = await openEditor(session);
    await drawCurve(page);
    const first = await exportedPng(page);
    await page.click('#tool-select');
    await page.mouse.move(...await canvasPoint(page, 420, 360));
    await page.mouse.down();
    await afterRender(page, async () => {
      await page.mouse.move(...await canvasPoint(page, 440, 300), { steps: 4 });
      await page.mouse.up();
    });
    await afterRender(page, async () => {
      await page.fill('#anchor-value', '0.25');
      await page.press('#anchor-value', 'Enter');
    });
    const text = await savedScene(page);
    const path = JSON.parse(text).paths[0];
    assert.deepEqual(path.anchors[2].map(Math.round), [440, 212]);
    assert.deepEqual(path.value, [1, 1, 0.25]);
    const moved = await exportedPng(page);
    assert.notDeepEqual(moved, first);
    assert.deepEqual(moved, await nativePicture('scene.json', text, ['paths']));
  });

  test('a smooth anchor\'s handle dragged turns the other one with it, keeping its length', async () => {
    const page = await openEditor(session);
    await drawCurve(page);
    await page.click('#tool-select');
    await page.mouse.click(...await canvasPoint(page, 240, 170));
    await page.mouse.move(...await canvasPoint(page, 330, 130));
    await page.mouse.down();
    await afterRender(page, async () => {
      await page.mouse.move(...await canvasPoint(page, 240, 70), { steps: 4 });
      await page.mouse.up();
    });
    const text = await savedScene(page);
    const middle = JSON.parse(text).paths[0].anchors[1];
    // Document y is up: the canvas's 170 and 70 are 342 and 442.
    assert.deepEqual(middle.at.map(Math.round), [240, 342]);
    assert.deepEqual(middle.out.map(Math.round), [240, 442]);
    const before = Math.hypot(330 - 240, 130 - 170);
    assert.ok(Math.abs(middle.in[0] - 240) < 0.01, String(middle.in));
    assert.ok(Math.abs(342 - middle.in[1] - before) < 0.01, String(middle.in));
    assert.deepEqual(await exportedPng(page), await nativePicture('scene.json', text, ['paths']));
  });

  test('deleting an anchor and its path, and undoing both', async () => {
    const page = await openEditor(session);
    await drawCurve(page);
    const curve = await savedScene(page);
    await page.click('#tool-select');
    await page.mouse.click(...await canvasPoint(page, 90, 380));
    await afterRender(page, () => page.click('#delete'));
    assert.equal(JSON.parse(await savedScene(page)).paths[0].anchors.length, 2);
    // A path of one anchor is no path the module is given: nothing is shown.
    await page.mouse.click(...await canvasPoint(page, 240, 170));
    await page.keyboard.press('Delete');
    assert.equal(JSON.parse(await savedScene(page)).paths.length, 0);
    assert.equal(await page.isVisible('#hint'), true);
    await afterRender(page, () => page.keyboard.press('Control+z'));
    assert.equal(JSON.parse(await savedScene(page)).paths[0].anchors.length, 2);
    await afterRender(page, () => page.keyboard.press('Control+z'));
    assert.equal(await savedScene(page), curve);
  });

  test('a JSON scene dropped on the page renders as the command line renders it', async () => {
    const page = await openEditor(session);
    const text = await readFile(join(examples, 'curves.json'), 'utf8');
    await afterRender(page, () => page.evaluate((content) => {
      const data = new DataTransfer();
      data.items.add(new File([content], 'curves.json', { type: 'application/json' }));
      document.getElementById('stage').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true }));
    }, text));
    const saved = await savedScene(page);
    assert.equal(JSON.parse(saved).paths.length, 3);
    assert.deepEqual(await exportedPng(page), await nativePicture('curves.json', saved, ['paths']));
    assert.deepEqual(await exportedPng(page), await nativePicture('curves.json', text, ['paths']));
  });

  test('a scene the module refuses shows the module\'s code and what it means', async () => {
    const page = await openEditor(session);
    const text = JSON.stringify({ falloffA: 0, falloffB: 0, paths: [{ anchors: [[0, 0], [40, 10]] }] });
    await afterRender(page, () => openFile(page, 'flat.json', Buffer.from(text), 'application/json'));
    const nativeRun = await native(['paths', 'flat.json', '-o', 'out.png'], await writeScratch('flat.json', text));
    assert.equal(nativeRun.code, 3);
    const meaning = nativeRun.stderr.match(/the module answered (.*)/)[1];
    assert.match(meaning, /^'CANT'/);
    await assert.doesNotReject(message(page).waitFor({ state: 'visible' }));
    // In the page's words: its fields, not the command line's options.
    const inPageWords = meaning.replace("(the scene's falloffA and falloffB, or --falloff)", '(the Falloff A and Falloff B fields)');
    assert.notEqual(inPageWords, meaning);
    assert.equal(await message(page).textContent(), `flat.json: the module answered ${inPageWords}`);
  });

  test('a file that is not a JSON scene shows why', async () => {
    const page = await openEditor(session);
    await openFile(page, 'broken.json', Buffer.from('{"paths": [ {'), 'application/json');
    await message(page).waitFor({ state: 'visible' });
    assert.match(await message(page).textContent(), /^not a JSON scene: /);
  });
});

async function writeScratch(name, text) {
  const folder = await scratchFolder();
  await writeFile(join(folder, name), text);
  return folder;
}

describe('art', () => {
  test('an SVG opened through each preset renders as the command line does', async () => {
    const page = await openEditor(session);
    const svg = await readFile(join(examples, 'logo.svg'));
    await afterRender(page, () => openFile(page, 'logo.svg', svg, 'image/svg+xml'));
    await page.fill('#art-resolution', '2');
    await page.fill('#art-distance', '6');
    const seen = [];
    // Each preset shows the options its default set takes.
    const shown = { feather: ['distance', 'feather'], color: ['distance'], falloff: [] };
    for (const preset of ['feather', 'color', 'falloff']) {
      await afterRender(page, () => page.selectOption('#art-preset', preset));
      for (const option of ['distance', 'feather']) {
        assert.equal(await page.isVisible(`#art-${option}`), shown[preset].includes(option), `${preset} ${option}`);
      }
      const png = await exportedPng(page);
      const args = ['art', '--preset', preset, '--resolution', '2'];
      if (preset !== 'falloff') args.push('--distance', '6');
      assert.deepEqual(png, await nativePicture('logo.svg', svg, args), preset);
      seen.push(png);
    }
    assert.equal(new Set(seen.map((p) => p.toString('base64'))).size, 3);
  });

  test('the preset\'s options and flags reach the module', async () => {
    const page = await openEditor(session);
    const svg = await readFile(join(examples, 'logo.svg'));
    await afterRender(page, () => openFile(page, 'logo.svg', svg, 'image/svg+xml'));
    await page.fill('#art-feather', '0.5');
    await page.fill('#art-iterations', '3');
    await afterRender(page, async () => {
      await page.fill('#art-flags', 'kSorvelPadBounds');
      await page.press('#art-flags', 'Enter');
    });
    const args = ['art', '--preset', 'feather', '--distance', '4', '--resolution', '1', '--feather', '0.5',
      '--iterations', '3', '--flags', 'kSorvelPadBounds'];
    assert.deepEqual(await exportedPng(page), await nativePicture('logo.svg', svg, args));
  });

  test('an opened SVG is previewed by the worker, and every address made for a file is revoked', async () => {
    const context = await session.browser.newContext({ acceptDownloads: true, viewport: { width: 1400, height: 760 } });
    await context.addInitScript(() => {
      window.addresses = { made: 0, revoked: 0 };
      const { createObjectURL, revokeObjectURL } = URL;
      URL.createObjectURL = (blob) => { window.addresses.made += 1; return createObjectURL(blob); };
      URL.revokeObjectURL = (url) => { window.addresses.revoked += 1; return revokeObjectURL(url); };
    });
    const page = await context.newPage();
    await page.goto(session.server.address);
    await page.waitForFunction(() => !document.getElementById('about').textContent.startsWith('starting'));
    const svg = await readFile(join(examples, 'logo.svg'));
    await afterRender(page, () => openFile(page, 'logo.svg', svg, 'image/svg+xml'));
    // The preview is on the drawing canvas: it is not blank.
    const inked = await page.evaluate(() => {
      const c = document.getElementById('draw');
      const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let k = 3; k < data.length; k += 4) if (data[k] > 0 && data[k - 1] < 200) n += 1;
      return n;
    });
    assert.ok(inked > 1000, String(inked));
    assert.equal(await page.evaluate(() => document.images.length), 0);
    await exportedPng(page);
    await exportedPng(page);
    await page.waitForFunction(() => window.addresses.made === 2 && window.addresses.revoked === 2, null, { timeout: 5000 });
    await context.close();
  });

  test('an unreadable SVG shows the reader\'s message', async () => {
    const page = await openEditor(session);
    // Not well-formed XML: the one kind of SVG a reader cannot draw around.
    const broken = '<svg xmlns="http://www.w3.org/2000/svg"><path d="M 0 0 L 10 10"></svg>';
    await afterRender(page, () => openFile(page, 'broken.svg', Buffer.from(broken), 'image/svg+xml'));
    const nativeRun = await native(['art', 'broken.svg', '-o', 'out.png'], await writeScratch('broken.svg', broken));
    assert.equal(nativeRun.code, 1);
    await message(page).waitFor({ state: 'visible' });
    assert.equal(`sorvel: ${await message(page).textContent()}\n`, nativeRun.stderr);
  });
});

// Sets a field of the panels as a person does: typed, then Enter.
async function setField(page, id, value) {
  await page.fill(id, value);
  await page.press(id, 'Enter');
}

describe('edits and their pictures', () => {
  test('Export right after an edit exports the edit\'s own picture', async () => {
    const page = await openEditor(session);
    await drawCurve(page);
    const before = await exportedPng(page);
    // No wait for the render: Export is pressed while it runs.
    await setField(page, '#path-falloffA', '40');
    const exported = await exportedPng(page);
    const text = await savedScene(page);
    assert.equal(JSON.parse(text).paths[0].falloffA, 40);
    assert.notDeepEqual(exported, before);
    assert.deepEqual(exported, await nativePicture('scene.json', text, ['paths']));
  });

  // Values below 1, as the command line's --value takes them, wherever the page sets one.
  const belowOne = [
    { field: '#scene-value', value: '0.5' },
    { field: '#path-value', value: '0.25' },
    { field: '#scene-value', value: '0' },
  ];
  for (const { field, value } of belowOne) {
    test(`${field} ${value} renders as the command line renders the saved scene`, async () => {
      const page = await openEditor(session);
      await drawCurve(page);
      await page.click('#tool-select');
      await page.mouse.click(...await canvasPoint(page, 240, 170));
      await afterRender(page, () => setField(page, field, value));
      assert.equal(await message(page).isVisible(), false, await message(page).textContent());
      const text = await savedScene(page);
      assert.deepEqual(await exportedPng(page), await nativePicture('scene.json', text, ['paths']));
      assert.equal(await page.inputValue(field), value);
      // The saved scene reads back with the value where it was set.
      await afterRender(page, () => openFile(page, 'again.json', Buffer.from(text), 'application/json'));
      await page.click('#tool-select');
      await page.mouse.click(...await canvasPoint(page, 256, 256));
      assert.equal(await savedScene(page), text);
    });
  }

  test('a negative falloff is refused in the field\'s own words, as the command line refuses it', async () => {
    const page = await openEditor(session);
    await drawCurve(page);
    const text = await savedScene(page);
    await setField(page, '#path-falloffB', '-3');
    const nativeRun = await native(['paths', '--falloff', '-3', 'scene.json', '-o', 'out.png'], await writeScratch('scene.json', text));
    assert.equal(nativeRun.code, 2);
    const why = nativeRun.stderr.match(/--falloff -3: (.*)/)[1];
    await message(page).waitFor({ state: 'visible' });
    assert.equal(await message(page).textContent(), `Path Falloff B -3: ${why}`);
    assert.equal(await page.inputValue('#path-falloffB'), '');
    assert.equal(await savedScene(page), text);
  });

  test('messages name the user\'s file and the page\'s fields', async () => {
    const page = await openEditor(session);
    const huge = JSON.stringify({ falloffA: 1e7, paths: [{ anchors: [[0, 0], [40, 10]] }] });
    await afterRender(page, () => openFile(page, 'mine.json', Buffer.from(huge), 'application/json'));
    const said = await message(page).textContent();
    assert.match(said, /^mine\.json: the raster would be about 24000040 x 24000010 pixels/);
    assert.doesNotMatch(said, /--/);
    // A path longer than a path holds, counted in the page's own anchors.
    const long = JSON.stringify({ paths: [{ anchors: Array.from({ length: 40000 }, (_, k) => [k % 200, Math.floor(k / 200)]) }] });
    await afterRender(page, () => openFile(page, 'long.json', Buffer.from(long), 'application/json'));
    assert.equal(await message(page).textContent(), 'long.json: path 1 has 40000 anchors, more than a path holds (32767)');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
    assert.equal(download.suggestedFilename(), 'long.json');
    // The art settings' refusals name their fields too.
    const svg = await readFile(join(examples, 'logo.svg'));
    await afterRender(page, () => openFile(page, 'logo.svg', svg, 'image/svg+xml'));
    await afterRender(page, () => setField(page, '#art-distance', '0'));
    const nativeRun = await native(['art', '--distance', '0', 'logo.svg', '-o', 'out.png'], await writeScratch('logo.svg', svg));
    assert.equal(nativeRun.code, 2);
    const why = nativeRun.stderr.match(/--distance 0: (.*)/)[1];
    assert.equal(await message(page).textContent(), `logo.svg: Distance 0: ${why}`);
  });
});

describe('colour curves', () => {
  test('a two-colour curve drawn by mouse exports the command line\'s picture of the saved scene', async () => {
    const page = await openEditor(session);
    await drawCurve(page);
    const grey = await exportedPng(page);
    await page.click('#tool-select');
    await page.mouse.click(...await canvasPoint(page, 240, 170));
    await afterRender(page, () => page.check('#path-coloured'));
    await afterRender(page, async () => {
      await page.fill('#path-colorA', '#ff8000');
      await page.dispatchEvent('#path-colorA', 'change');
    });
    const text = await savedScene(page);
    const scene = JSON.parse(text);
    assert.equal(scene.paths[0].colorA, '#ff8000');
    assert.equal(scene.paths[0].colorB, '#2050c0');
    assert.deepEqual(scene.art, { preset: 'color', distance: 1000 });
    assert.deepEqual(scene.canvas, { x: 0, y: 0, width: 512, height: 512 });
    assert.match(await page.textContent('#status'), /^512 × 512, 3 planes/);
    const coloured = await exportedPng(page);
    assert.notDeepEqual(coloured, grey);
    assert.deepEqual(coloured, await nativePicture('scene.json', text, ['art']));
    if (process.env.SORVEL_SCREENSHOT_COLOUR) await page.screenshot({ path: process.env.SORVEL_SCREENSHOT_COLOUR });

    // Reversed, the path's sides change places: so do the colours.
    await afterRender(page, () => page.click('#reverse'));
    const back = JSON.parse(await savedScene(page)).paths[0];
    assert.deepEqual(back.anchors.map((a) => (Array.isArray(a) ? a : a.at)),
      scene.paths[0].anchors.map((a) => (Array.isArray(a) ? a : a.at)).reverse());
    const swapped = await savedScene(page);
    const reversedPng = await exportedPng(page);
    assert.notDeepEqual(reversedPng, coloured);
    assert.deepEqual(reversedPng, await nativePicture('scene.json', swapped, ['art']));
  });
});

describe('colours at anchors', () => {
  test('a scene with colours at anchors exports the command line\'s picture of the file', async () => {
    const page = await openEditor(session);
    const file = await readFile(join(examples, 'blends.json'));
    await afterRender(page, () => openFile(page, 'blends.json', file, 'application/json'));
    assert.deepEqual(await exportedPng(page), await nativePicture('blends.json', file, ['art']));
    // Saved again, the scene is the same one to the module.
    const text = await savedScene(page);
    assert.equal(JSON.parse(text).paths[0].anchors[2].colorA, '#e4572e');
    assert.deepEqual(await nativePicture('blends.json', text, ['art']), await nativePicture('blends.json', file, ['art']));
    // SORVEL_SCREENSHOT_ANCHORS keeps a picture of the page with an anchor's colours shown (the README's).
    if (process.env.SORVEL_SCREENSHOT_ANCHORS) {
      await page.click('#tool-select');
      await page.mouse.click(...await pageAt(page, [180, 70]));
      await afterRender(page, async () => {
        await page.fill('#scene-resolution', '2');
        await page.dispatchEvent('#scene-resolution', 'change');
      });
      await page.screenshot({ path: process.env.SORVEL_SCREENSHOT_ANCHORS });
    }
  });

  test('the selected anchor\'s side colours blend along the path and clear to none', async () => {
    const page = await openEditor(session);
    await drawCurve(page);
    await page.click('#tool-select');
    await page.mouse.click(...await canvasPoint(page, 240, 170));
    await afterRender(page, () => page.check('#path-coloured'));
    const twoColours = await exportedPng(page);
    // Side A green at the first anchor and magenta at the last: it blends
    // between them, through the middle anchor, which has none; side B keeps
    // the path's colour.
    await page.mouse.click(...await canvasPoint(page, 90, 380));
    await afterRender(page, async () => {
      await page.fill('#anchor-colorA', '#00ff00');
      await page.dispatchEvent('#anchor-colorA', 'change');
    });
    assert.equal(await page.isChecked('#anchor-has-colorA'), true);
    await page.mouse.click(...await canvasPoint(page, 420, 360));
    await afterRender(page, async () => {
      await page.fill('#anchor-colorA', '#ff00ff');
      await page.dispatchEvent('#anchor-colorA', 'change');
    });
    const text = await savedScene(page);
    const [first, middle, last] = anchorsOf(text);
    assert.equal(first.colorA, '#00ff00');
    assert.equal(last.colorA, '#ff00ff');
    assert.ok(!middle.colorA && !middle.colorB && !first.colorB && !last.colorB);
    const blended = await exportedPng(page);
    assert.notDeepEqual(blended, twoColours);
    assert.deepEqual(blended, await nativePicture('scene.json', text, ['art']));
    // Both cleared: the path's own colours again, the same picture as before.
    await afterRender(page, () => page.uncheck('#anchor-has-colorA'));
    await page.mouse.click(...await canvasPoint(page, 90, 380));
    await afterRender(page, () => page.uncheck('#anchor-has-colorA'));
    assert.ok(anchorsOf(await savedScene(page)).every((a) => !a.colorA && !a.colorB));
    assert.deepEqual(await exportedPng(page), twoColours);
    assert.deepEqual(page.errors, []);
  });
});

describe('resolution and canvas in paths mode', () => {
  const fill = async (page, field, v) => afterRender(page, async () => {
    await page.fill(field, v);
    await page.dispatchEvent(field, 'change');
  });

  test('the picture at a resolution on a canvas of its own is the command line\'s, grey and in colour', async () => {
    const page = await openEditor(session);
    await drawCurve(page);
    await fill(page, '#scene-resolution', '2');
    for (const [field, v] of [['#canvas-x', '20'], ['#canvas-y', '100'], ['#canvas-width', '300'], ['#canvas-height', '200']]) {
      await page.fill(field, v);
      await page.dispatchEvent(field, 'change');
    }
    await page.waitForFunction(() => window.sorvelEditor.shown === window.sorvelEditor.asked && !window.sorvelEditor.busy);
    const text = await savedScene(page);
    assert.deepEqual(JSON.parse(text).canvas, { x: 20, y: 100, width: 300, height: 200 });
    assert.match(await page.textContent('#status'), /^600 × 400, 1 plane/);
    assert.deepEqual(await exportedPng(page), await nativePicture('scene.json', text, ['paths', '--resolution', '2']));
    // A colour scene keeps the canvas given and takes the same resolution.
    await page.click('#tool-select');
    await page.mouse.click(...await canvasPoint(page, 240, 170));
    await afterRender(page, () => page.check('#path-coloured'));
    const colour = await savedScene(page);
    assert.deepEqual(JSON.parse(colour).canvas, { x: 20, y: 100, width: 300, height: 200 });
    assert.match(await page.textContent('#status'), /^600 × 400, 3 planes/);
    assert.deepEqual(await exportedPng(page), await nativePicture('scene.json', colour, ['art', '--resolution', '2']));
    // The width cleared: no canvas, the raster as made.
    await fill(page, '#canvas-width', '');
    assert.equal(JSON.parse(await savedScene(page)).canvas, undefined);
    assert.deepEqual(page.errors, []);
  });

  test('a resolution or a canvas out of range is refused naming the field', async () => {
    const page = await openEditor(session);
    await drawCurve(page);
    await fill(page, '#scene-resolution', '0');
    const text = await savedScene(page);
    const nativeRun = await native(['paths', 'scene.json', '--resolution', '0', '-o', 'out.png'],
      await (async () => { const f = await scratchFolder(); await writeFile(join(f, 'scene.json'), text); return f; })());
    assert.equal(nativeRun.code, 2);
    const why = nativeRun.stderr.match(/--resolution 0: (.*)/)[1];
    assert.equal(await message(page).textContent(), `scene.json: Resolution 0: ${why}`);
    await page.fill('#canvas-height', '-5');
    await page.dispatchEvent('#canvas-height', 'change');
    assert.equal(await message(page).textContent(), 'Canvas Height -5: expected a size in points above 0');
  });
});

describe('an opened SVG in paths mode', () => {
  // Per-path profiles, a transform, a compound path of two subpaths, an
  // element that paints nothing (skipped, as the command line skips it).
  // Filled only: a stroke widens a path's visible bounds, which the module's
  // raster follows, and a JSON scene has no strokes.
  const profiled = `<svg xmlns="http://www.w3.org/2000/svg" xmlns:sorvel="urn:sorvel:scene" width="200" height="150"
    sorvel:falloff-a="6" sorvel:spread="false">
  <g transform="translate(10 5) rotate(10)">
    <path d="M20 30 C60 10 90 60 130 40" fill="#333" sorvel:falloff-b="14"
      sorvel:value="0.5; 1,0.25,0.75"/>
    <path d="M30 80 h40 v30 h-40 z M90 80 h30 l-15 25 z" fill="#48c" sorvel:falloff-a="3"/>
  </g>
  <rect x="150" y="100" width="20" height="20" fill="none"/>
</svg>`;

  for (const [name, svg] of [['logo.svg', null], ['profiled.svg', profiled]]) {
    test(`${name}'s paths become the scene's, drawn as \`sorvel paths\` draws the file`, async () => {
      const page = await openEditor(session);
      const text = svg ?? await readFile(join(examples, name), 'utf8');
      await openFile(page, name, Buffer.from(text), 'image/svg+xml');
      await page.waitForFunction(() => document.body.classList.contains('art'));
      await afterRender(page, () => page.click('#modes [data-mode=paths]'));
      assert.equal(await page.evaluate(() => document.body.classList.contains('art')), false);
      const fromFile = await nativePicture(name, text, ['paths']);
      assert.deepEqual(await exportedPng(page), fromFile);
      // Saved, the scene is the same to the command line, and named after the file.
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
      assert.equal(download.suggestedFilename(), name.replace('.svg', '.json'));
      const saved = await readFile(await download.path(), 'utf8');
      assert.deepEqual(await nativePicture('scene.json', saved, ['paths']), fromFile);
      // Back to art and to paths again: the scene stays the one being edited.
      await afterRender(page, () => page.click('#modes [data-mode=art]'));
      await afterRender(page, () => page.click('#modes [data-mode=paths]'));
      assert.equal(await savedScene(page), saved);
      assert.deepEqual(page.errors, []);
    });
  }
});

// The page position of a document point on the drawing canvas, as the view shows it now.
async function pageAt(page, point) {
  const box = await page.locator('#draw').boundingBox();
  const [x, y] = await page.evaluate((p) => window.sorvelEditor.canvasOf(p), point);
  return [box.x + x, box.y + y];
}

const anchorsOf = (text, k = 0) => JSON.parse(text).paths[k].anchors;
const atOf = (a) => (Array.isArray(a) ? a : a.at);

describe('the pen tool', () => {
  test('zoom and pan keep an anchor reachable and its coordinates as they were', async () => {
    const page = await openEditor(session);
    await drawCurve(page);
    const before = await savedScene(page);
    const last = atOf(anchorsOf(before).at(-1));
    // Ctrl+wheel (and a pinch, which comes as one) zooms about the
    // pointer: the point under it stays.
    const [x, y] = await pageAt(page, last);
    await page.mouse.move(x, y);
    await page.keyboard.down('Control');
    await page.mouse.wheel(0, -60);
    await page.keyboard.up('Control');
    const [zx, zy] = await pageAt(page, last);
    // (The pointer is at whole pixels: the point under it is within one.)
    assert.ok(Math.abs(zx - x) < 1 && Math.abs(zy - y) < 1, `${zx},${zy} / ${x},${y}`);
    const [mx, my] = await pageAt(page, atOf(anchorsOf(before)[1]));
    assert.ok(Math.hypot(mx - x, my - y) > 1.5 * Math.hypot(240 - 420, 170 - 360), 'zoomed in');
    // The wheel alone scrolls the view, down and right as it turns, and
    // with Shift a vertical turn scrolls sideways; scrolled back, the
    // anchor is under the pointer again.
    const scrolled = async (dx, dy, shift = false) => {
      const was = await page.evaluate((p) => window.sorvelEditor.canvasOf(p), last);
      if (shift) await page.keyboard.down('Shift');
      await page.mouse.wheel(dx, dy);
      if (shift) await page.keyboard.up('Shift');
      await page.waitForFunction(([p, [wx, wy]]) => {
        const [cx, cy] = window.sorvelEditor.canvasOf(p);
        return cx !== wx || cy !== wy;
      }, [last, was]);
      const now = await page.evaluate((p) => window.sorvelEditor.canvasOf(p), last);
      return [now[0] - was[0], now[1] - was[1]];
    };
    const near = ([ax, ay], [bx, by]) => Math.abs(ax - bx) < 0.01 && Math.abs(ay - by) < 0.01;
    for (const [dx, dy, shift, moved] of [[0, 120, false, [0, -120]], [-50, 0, false, [50, 0]], [0, 80, true, [-80, 0]],
      [0, -120, false, [0, 120]], [-30, 0, false, [30, 0]]]) {
      const by = await scrolled(dx, dy, shift);
      assert.ok(near(by, moved), `${dx},${dy}${shift ? ' with Shift' : ''}: ${by}`);
    }
    assert.ok(near(await pageAt(page, last), [zx, zy]), 'scrolled back');
    // Space-drag pans by what the pointer moved.
    await page.keyboard.down(' ');
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x - 150, y - 60, { steps: 5 });
    await page.mouse.up();
    await page.keyboard.up(' ');
    const [px, py] = await pageAt(page, last);
    assert.ok(Math.abs(px - (x - 150)) < 1 && Math.abs(py - (y - 60)) < 1, `${px},${py}`);
    assert.equal(await savedScene(page), before, 'the view changes no coordinate');
    // Zoomed out past the canvas's own size the anchor is still there to drag.
    for (let k = 0; k < 4; ++k) await page.keyboard.press('-');
    await page.click('#tool-select');
    const [ax, ay] = await pageAt(page, last);
    await page.mouse.move(ax, ay);
    await page.mouse.down();
    await afterRender(page, async () => { await page.mouse.move(ax + 10, ay, { steps: 2 }); await page.mouse.up(); });
    const moved = atOf(anchorsOf(await savedScene(page)).at(-1));
    assert.ok(moved[0] > last[0] + 10, String(moved));
    // Fit shows every anchor inside the canvas.
    await page.keyboard.press('0');
    for (const a of anchorsOf(await savedScene(page))) {
      const [cx, cy] = await page.evaluate((p) => window.sorvelEditor.canvasOf(p), atOf(a));
      assert.ok(cx > 0 && cx < 512 && cy > 0 && cy < 512, `${cx},${cy}`);
    }
  });

  // Each operation on a path of two corners, from (100, 100) to (300, 100).
  const line = JSON.stringify({ paths: [{ anchors: [[100, 100], [300, 100]] }] });
  const operations = [
    {
      name: 'the pen goes on from the end of an open path',
      async act(page) {
        await page.click('#tool-pen');
        await page.mouse.click(...await pageAt(page, [300, 100]));
        await page.mouse.click(...await pageAt(page, [300, 200]));
      },
      expect: (paths) => assert.deepEqual(paths[0].anchors.map((a) => atOf(a).map(Math.round)), [[100, 100], [300, 100], [300, 200]]),
    },
    {
      name: 'the pen goes on from the start of an open path',
      async act(page) {
        await page.click('#tool-pen');
        await page.mouse.click(...await pageAt(page, [100, 100]));
        await page.mouse.click(...await pageAt(page, [100, 200]));
      },
      expect: (paths) => assert.deepEqual(paths[0].anchors.map((a) => atOf(a).map(Math.round)), [[100, 200], [100, 100], [300, 100]]),
    },
    {
      name: 'the pen on an outline inserts an anchor there',
      async act(page) {
        await page.click('#tool-pen');
        await page.mouse.click(...await pageAt(page, [200, 100]));
      },
      expect: (paths) => {
        assert.equal(paths[0].anchors.length, 3);
        const middle = atOf(paths[0].anchors[1]);
        assert.ok(Math.abs(middle[0] - 200) < 2 && middle[1] === 100, String(middle));
        assert.ok(Array.isArray(paths[0].anchors[1]), 'on a straight segment, a corner');
      },
    },
    {
      name: 'Alt+click turns a corner smooth',
      async act(page) {
        await page.click('#tool-select');
        await page.keyboard.down('Alt');
        await page.mouse.click(...await pageAt(page, [300, 100]));
        await page.keyboard.up('Alt');
      },
      expect: (paths) => {
        const a = paths[0].anchors[1];
        assert.deepEqual(a, { at: [300, 100], in: [266.67, 100], out: [333.33, 100] });
      },
    },
    {
      name: 'an outline dragged moves the whole path',
      async act(page) {
        await page.click('#tool-select');
        const [x, y] = await pageAt(page, [200, 100]);
        const [x2, y2] = await pageAt(page, [230, 120]);
        await page.mouse.move(x, y);
        await page.mouse.down();
        await page.mouse.move(x2, y2, { steps: 3 });
        await page.mouse.up();
      },
      expect: (paths) => assert.deepEqual(paths[0].anchors.map((a) => atOf(a).map(Math.round)), [[130, 120], [330, 120]]),
    },
    {
      name: 'a marquee picks anchors and the arrows nudge them',
      async act(page) {
        await page.click('#tool-select');
        const [x0, y0] = await pageAt(page, [92, 110]);
        const [x1, y1] = await pageAt(page, [308, 90]);
        await page.mouse.move(x0, y0);
        await page.mouse.down();
        await page.mouse.move(x1, y1, { steps: 4 });
        await page.mouse.up();
        await page.keyboard.press('ArrowUp');
        await page.keyboard.press('Shift+ArrowRight');
      },
      expect: (paths) => assert.deepEqual(paths[0].anchors.map(atOf), [[110, 101], [310, 101]]),
    },
    {
      name: 'Shift+click picks a second anchor and Delete deletes both',
      async act(page) {
        await page.click('#tool-select');
        await page.mouse.click(...await pageAt(page, [100, 100]));
        await page.keyboard.down('Shift');
        await page.mouse.click(...await pageAt(page, [300, 100]));
        await page.keyboard.up('Shift');
        await page.keyboard.press('Delete');
      },
      expect: (paths) => assert.deepEqual(paths, []),
    },
    {
      name: 'Ctrl+D duplicates the selected path 10 points right and down',
      async act(page) {
        await page.click('#tool-select');
        await page.mouse.click(...await pageAt(page, [200, 100]));
        await page.keyboard.press('Control+d');
      },
      expect: (paths) => {
        assert.equal(paths.length, 2);
        assert.deepEqual(paths[1].anchors, [[110, 90], [310, 90]]);
      },
    },
    {
      name: 'copy and paste twice: each paste lands further on',
      async act(page) {
        await page.click('#tool-select');
        await page.mouse.click(...await pageAt(page, [100, 100]));
        await page.keyboard.press('Control+c');
        await page.keyboard.press('Control+v');
        await page.keyboard.press('Control+v');
      },
      expect: (paths) => assert.deepEqual(paths.map((p) => p.anchors[0]), [[100, 100], [110, 90], [120, 80]]),
    },
  ];
  for (const { name, act, expect } of operations) {
    test(name, async () => {
      const page = await openEditor(session);
      await afterRender(page, () => openFile(page, 'line.json', Buffer.from(line), 'application/json'));
      await act(page);
      await page.waitForFunction(() => !window.sorvelEditor.busy);
      const text = await savedScene(page);
      expect(JSON.parse(text).paths);
      if (JSON.parse(text).paths.length > 0) {
        assert.deepEqual(await exportedPng(page), await nativePicture('line.json', text, ['paths']), name);
      }
    });
  }

  test('the canvases are sharp at a device pixel ratio of 2', async () => {
    const context = await session.browser.newContext({ viewport: { width: 1400, height: 760 }, deviceScaleFactor: 2 });
    const page = await context.newPage();
    await page.goto(session.server.address);
    await page.waitForFunction(() => !document.getElementById('about').textContent.startsWith('starting'));
    await drawCurve(page);
    const sizes = await page.evaluate(() => ['draw', 'result'].map((id) => {
      const c = document.getElementById(id);
      return [c.width, c.height, c.getBoundingClientRect().width];
    }));
    assert.deepEqual(sizes, [[1024, 1024, 512], [1024, 1024, 512]]);
    if (process.env.SORVEL_SCREENSHOT_DPR) await page.screenshot({ path: process.env.SORVEL_SCREENSHOT_DPR });
    const text = await savedScene(page);
    assert.equal(anchorsOf(text).length, 3, 'the pen draws in CSS pixels whatever the ratio');
    assert.deepEqual(atOf(anchorsOf(text)[0]).map(Math.round), [90, 132]);
    await context.close();
  });
});

describe('the program', () => {
  // The program's folder with a file of it missing.
  const missing = [
    { file: 'sorvel.wasm', kept: ['sorvel.js'] },
    { file: 'sorvel.js', kept: ['sorvel.wasm'] },
  ];
  test('a worker that cannot start is shown with its reason', async () => {
    const context = await session.browser.newContext({ viewport: { width: 1400, height: 760 } });
    await context.route('**/js/worker.js', (route) => route.fulfill({ status: 404, body: 'not found' }));
    const page = await context.newPage();
    await page.goto(session.server.address);
    await page.waitForFunction(() => !document.getElementById('about').textContent.startsWith('starting'));
    assert.equal(await page.textContent('#about'), 'the module did not start');
    assert.match(await message(page).textContent(), /^the module's program could not be loaded: /);
    await context.close();
  });

  for (const { file, kept } of missing) {
    test(`a missing ${file} is shown with its reason`, async () => {
      const folder = await scratchFolder();
      for (const name of kept) await copyFile(join(defaultWasmFolder, name), join(folder, name));
      const server = await startServer({ port: 0, wasmFolder: folder });
      try {
        const page = await openEditor({ browser: session.browser, server });
        assert.equal(await page.textContent('#about'), 'the module did not start');
        await message(page).waitFor({ state: 'visible' });
        const said = await message(page).textContent();
        assert.match(said, new RegExp(`^the module's program could not be loaded \\(${file.replace('.', '\\.')}\\): .+`));
        await page.context().close();
      } finally {
        await server.close();
      }
    });
  }
});

describe('responsiveness', () => {
  // What keeps the page responsive whatever the machine's load: the module
  // runs in the worker only. (How long the main thread's tasks take is the
  // benchmark's to measure: web/bench.)
  test('the module runs in the worker: the page never loads or calls it', async () => {
    const context = await session.browser.newContext({ viewport: { width: 1400, height: 760 } });
    // Every way of making a WebAssembly program on the page's own thread is counted.
    await context.addInitScript(() => {
      window.wasmCalls = [];
      for (const name of ['instantiate', 'instantiateStreaming', 'compile', 'compileStreaming']) {
        const original = WebAssembly[name];
        WebAssembly[name] = function counted(...args) { window.wasmCalls.push(name); return original.apply(this, args); };
      }
      const { Module, Instance } = WebAssembly;
      WebAssembly.Module = function counted(...args) { window.wasmCalls.push('Module'); return new Module(...args); };
      WebAssembly.Instance = function counted(...args) { window.wasmCalls.push('Instance'); return new Instance(...args); };
    });
    const page = await context.newPage();
    await page.goto(session.server.address);
    await page.waitForFunction(() => !document.getElementById('about').textContent.startsWith('starting'));
    await afterRender(page, () => drawCurveOn(page));
    assert.match(await page.textContent('#status'), /^\d+ × \d+/);
    const mainThread = await page.evaluate(() => ({
      calls: window.wasmCalls,
      factory: typeof window.createSorvel,
      program: performance.getEntriesByType('resource').map((e) => e.name).filter((n) => n.includes('/wasm/')),
    }));
    assert.deepEqual(mainThread, { calls: [], factory: 'undefined', program: [] });
    // The workers are where the program is (each loads it for its first job).
    const workers = page.workers();
    assert.ok(workers.length >= 1 && workers.every((w) => w.url().endsWith('/js/worker.js')));
    assert.ok((await Promise.all(workers.map((w) => w.evaluate(() => typeof createSorvel)))).includes('function'));
    await context.close();
  });
});
