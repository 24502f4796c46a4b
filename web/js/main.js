// The editor: the panels that edit the scene's quantities, undo and redo,
// files opened and saved, and the result of every edit rendered by the
// module in a worker (render-queue.js, worker.js); the tools (tools.js) and
// the canvases (drawing.js) are parts of their own.
import { sceneToJson, sceneFromJson, sceneBox, refusalOf, inPageWords, isColourScene, colourSettings, reversed } from './scene.js';
import { RenderQueue } from './render-queue.js';
import { state, history, size, view, fitView, snapshot, remember, restoreScene, editablePath, editableAnchor, toCanvas } from './state.js';
import { installTools, selectedAnchors, selectedPaths, select, moveSelection, zoomAt } from './tools.js';
import { copyOf, movedAnchor } from './edits.js';
import { redraw } from './drawing.js';

const $ = (id) => document.getElementById(id);
// Up to three workers, leaving the page a core: while one's picture is
// shown the others render the next states (a program and its memory each).
const workers = Math.max(1, Math.min(3, (navigator.hardwareConcurrency || 2) - 1));
const queue = new RenderQueue(new URL('./worker.js', import.meta.url), { workers });
const stage = $('stage');
const drawCanvas = $('draw');

// History ---------------------------------------------------------------------

function restore(saved) {
  restoreScene(saved);
  state.drawing = -1;
  state.picked = new Set();
  const { path, anchor } = state.selection;
  const p = state.scene.paths[path];
  state.selection = p ? { path, anchor: anchor < p.anchors.length ? anchor : -1 } : { path: -1, anchor: -1 };
  edited();
}

function undo() {
  if (history.undo.length === 0) return;
  history.redo.push(snapshot());
  restore(history.undo.pop());
}

function redo() {
  if (history.redo.length === 0) return;
  history.undo.push(snapshot());
  restore(history.redo.pop());
}

// Editing ---------------------------------------------------------------------

function finishPath() {
  state.drawing = -1;
  redraw();
}

function deleteSelection() {
  if (state.picked.size > 0) { deletePicked(); return; }
  const { path, anchor } = state.selection;
  if (!state.scene.paths[path]) return;
  remember(snapshot());
  const p = editablePath(path);
  if (anchor >= 0 && p.anchors.length > 1) {
    p.anchors.splice(anchor, 1);
    if (p.anchors.length < 3) p.closed = false;
    state.selection = { path, anchor: -1 };
  } else {
    state.scene.paths.splice(path, 1);
    state.selection = { path: -1, anchor: -1 };
    state.drawing = -1;
  }
  edited();
}

// The picked anchors deleted; a path left with none goes too.
function deletePicked() {
  remember(snapshot());
  const byPath = new Map();
  for (const [k, j] of selectedAnchors()) byPath.set(k, [...(byPath.get(k) ?? []), j]);
  const emptied = [];
  for (const [k, js] of byPath) {
    const p = editablePath(k);
    for (const j of js.sort((a, b) => b - a)) p.anchors.splice(j, 1);
    if (p.anchors.length < 3) p.closed = false;
    if (p.anchors.length === 0) emptied.push(k);
  }
  for (const k of emptied.sort((a, b) => b - a)) state.scene.paths.splice(k, 1);
  select(-1);
  state.drawing = -1;
  edited();
}

// Copy, paste, duplicate: whole paths, those holding a selected anchor.
let clipboard = [];
function copySelection() {
  clipboard = selectedPaths().map((k) => copyOf(state.scene.paths[k]));
}
function paste() {
  if (clipboard.length === 0) return;
  remember(snapshot());
  // Each paste lands 10 points right and down of the last.
  clipboard = clipboard.map((path) => ({ ...path, anchors: path.anchors.map((a) => movedAnchor(a, 10, -10)) }));
  const first = state.scene.paths.length;
  state.scene.paths.push(...clipboard.map(copyOf));
  select(first);
  if (clipboard.length > 1) state.picked = new Set(clipboard.flatMap((p, i) => p.anchors.map((_, j) => `${first + i}:${j}`)));
  state.drawing = -1;
  edited();
}

// The view that shows the whole scene, or the page's canvas when it is empty.
function fit() {
  const box = sceneBox(state.scene);
  state.views.paths = box ? fitView(box, Math.max(state.scene.falloffA, state.scene.falloffB, 10) * 1.2)
    : { scale: 1, ox: 0, oy: size };
  redraw();
}

function setTool(tool) {
  state.tool = tool;
  finishPath();
  $('tool-pen').classList.toggle('on', tool === 'pen');
  $('tool-select').classList.toggle('on', tool === 'select');
  drawCanvas.style.cursor = tool === 'pen' ? 'crosshair' : 'default';
}

$('tool-pen').onclick = () => setTool('pen');
$('tool-select').onclick = () => setTool('select');
$('delete').onclick = deleteSelection;
$('fit').onclick = fit;
$('zoom-in').onclick = () => zoomAt(1.25);
$('zoom-out').onclick = () => zoomAt(0.8);
$('undo').onclick = undo;
$('redo').onclick = redo;

// Arrow keys: a point a press, ten with Shift.
const arrows = { arrowleft: [-1, 0], arrowright: [1, 0], arrowup: [0, 1], arrowdown: [0, -1] };

document.addEventListener('keyup', (event) => { if (event.key === ' ') state.spaceDown = false; });
document.addEventListener('keydown', (event) => {
  if (state.mode !== 'paths') return;
  if (event.target instanceof HTMLInputElement || event.target instanceof HTMLSelectElement) return;
  const key = event.key.toLowerCase();
  const command = event.ctrlKey || event.metaKey;
  if (key === ' ') { event.preventDefault(); state.spaceDown = true; }
  else if (arrows[key]) {
    event.preventDefault();
    const step = event.shiftKey ? 10 : 1;
    moveSelection(arrows[key][0] * step, arrows[key][1] * step, snapshot());
  }
  else if (command && key === 'c') { event.preventDefault(); copySelection(); }
  else if (command && key === 'x') { event.preventDefault(); copySelection(); deleteSelection(); }
  else if (command && key === 'v') { event.preventDefault(); paste(); }
  else if (command && key === 'd') { event.preventDefault(); copySelection(); paste(); }
  else if (command && key === 'a') { event.preventDefault(); select(-1); state.picked = new Set(state.scene.paths.flatMap((p, k) => p.anchors.map((_, j) => `${k}:${j}`))); showPanels(); redraw(); }
  else if (key === '=' || key === '+') zoomAt(1.25);
  else if (key === '-') zoomAt(0.8);
  else if (key === '0' || (key === 'f' && !command)) fit();
  else if (command && key === 'z') { event.preventDefault(); if (event.shiftKey) redo(); else undo(); }
  else if (command && key === 'y') { event.preventDefault(); redo(); }
  else if (key === 'delete' || key === 'backspace') { event.preventDefault(); deleteSelection(); }
  else if (key === 'escape' || key === 'enter') finishPath();
  else if (key === 'p') setTool('pen');
  else if (key === 'r' && !command) reversePath();
  else if (key === 'v') setTool('select');
});

// Panels ----------------------------------------------------------------------

// A number field: blank is null (the default or the level above).
const numberOf = (input) => (input.value.trim() === '' ? null : Number(input.value));
const show = (input, v) => { input.value = v === null || v === undefined ? '' : String(v); };

const sceneFields = ['falloffA', 'falloffB', 'value', 'iterations', 'maxDepth'];
const sceneChecks = ['spread', 'falloffFieldOnly'];
const canvasFields = ['x', 'y', 'width', 'height'];

function showPanels() {
  const s = state.scene;
  for (const f of sceneFields) show($(`scene-${f}`), s[f]);
  for (const c of sceneChecks) $(`scene-${c}`).checked = s[c];
  show($('scene-resolution'), s.resolution);
  // Without a canvas, a canvas half typed stays as typed; a whole one (a
  // canvas undone, another scene opened) is cleared.
  const canvas = s.kept?.canvas;
  if (canvas) for (const f of canvasFields) show($(`canvas-${f}`), canvas[f]);
  else if (numberOf($('canvas-width')) !== null && numberOf($('canvas-height')) !== null) {
    for (const f of canvasFields) show($(`canvas-${f}`), null);
  }
  const path = s.paths[state.selection.path];
  $('path-section').classList.toggle('empty', !path);
  for (const f of ['falloffA', 'falloffB', 'value']) show($(`path-${f}`), path?.[f]);
  const coloured = Boolean(path?.colorA || path?.colorB);
  $('path-coloured').checked = coloured;
  $('path-section').classList.toggle('coloured', coloured);
  for (const side of ['colorA', 'colorB']) if (path?.[side]) $(`path-${side}`).value = path[side];
  const anchor = path?.anchors[state.selection.anchor];
  $('anchor-section').classList.toggle('empty', !anchor);
  const v = anchor?.value;
  show($('anchor-value'), Array.isArray(v) ? v[0] : v);
  for (const side of ['colorA', 'colorB']) {
    $(`anchor-has-${side}`).checked = Boolean(anchor?.[side]);
    if (anchor?.[side]) $(`anchor-${side}`).value = anchor[side];
  }
}

// An edit of a field: remembered, applied, rendered. A field the scene
// needs (the scene's own quantities) goes back to its value when blanked.
// `apply` answers false for a refused value, true for a change, null for
// a value that changes nothing yet (the field keeps it).
function onField(input, apply) {
  input.addEventListener('change', () => {
    const before = snapshot();
    const changed = apply();
    if (changed) { remember(before); edited(); } else if (changed === false) showPanels();
  });
}

// Sets `key` of `target` to v (absent for undefined): true when that changed it.
function setKey(target, key, v) {
  if (target[key] === v) return false;
  if (v === undefined) delete target[key]; else target[key] = v;
  return true;
}

// A field's number, checked as the command line checks its option: false
// (the edit refused, said why) when out of range.
function checked(input, field, v) {
  const refusal = v === null ? null : refusalOf(field, v);
  if (refusal) {
    const section = input.closest('section').querySelector('h2').textContent;
    showFailure(`${section} ${input.closest('label').textContent.trim()} ${input.value}: ${refusal}`);
    return false;
  }
  return true;
}

for (const f of sceneFields) {
  onField($(`scene-${f}`), () => {
    const v = numberOf($(`scene-${f}`));
    const optional = f === 'iterations' || f === 'maxDepth';
    if (v === null && !optional) return false;
    if (!checked($(`scene-${f}`), f, v)) return false;
    return setKey(state.scene, f, v);
  });
}
for (const c of sceneChecks) onField($(`scene-${c}`), () => setKey(state.scene, c, $(`scene-${c}`).checked));
// The picture's pixels per point: the command line's --resolution, which
// checks it (the page names its field in the refusal).
onField($('scene-resolution'), () => setKey(state.scene, 'resolution', numberOf($('scene-resolution'))));
// The canvas the picture covers: the scene's "canvas", none while its width
// or height is blank.
for (const f of canvasFields) {
  onField($(`canvas-${f}`), () => {
    const v = Object.fromEntries(canvasFields.map((k) => [k, numberOf($(`canvas-${k}`))]));
    const field = `canvas${f[0].toUpperCase()}${f.slice(1)}`;
    if (!checked($(`canvas-${f}`), field, v[f])) return false;
    const { canvas, ...others } = state.scene.kept ?? {};
    const next = v.width === null || v.height === null ? undefined
      : { x: v.x ?? 0, y: v.y ?? 0, width: v.width, height: v.height };
    if (!next && !canvas) return null;
    if (JSON.stringify(next) === JSON.stringify(canvas)) return false;
    state.scene.kept = next ? { ...others, canvas: next } : others;
    return true;
  });
}
for (const f of ['falloffA', 'falloffB', 'value']) {
  onField($(`path-${f}`), () => {
    if (!state.scene.paths[state.selection.path]) return false;
    const v = numberOf($(`path-${f}`));
    if (!checked($(`path-${f}`), f, v)) return false;
    if (state.scene.paths[state.selection.path][f] === v) return false;
    return setKey(editablePath(state.selection.path), f, v);
  });
}
// Colours on the selected path's sides, or at its selected anchor
// (`target`, an editable path or anchor): the first colour curve gives the
// scene the colour set and the canvas shown as its own.
function giveColours(target, colours) {
  let changed = false;
  for (const [side, v] of Object.entries(colours)) changed = setKey(target, side, v) || changed;
  if (isColourScene(state.scene) && !(state.scene.kept?.art && state.scene.kept?.canvas)) {
    const v = view();
    const { art, canvas } = colourSettings({ x: v.ox, y: v.oy - size / v.scale, width: size / v.scale, height: size / v.scale });
    state.scene.kept = { art, canvas, ...state.scene.kept };
    changed = true;
  }
  return changed;
}
onField($('path-coloured'), () => {
  const k = state.selection.path;
  if (!state.scene.paths[k]) return false;
  return $('path-coloured').checked
    ? giveColours(editablePath(k), { colorA: $('path-colorA').value, colorB: $('path-colorB').value })
    : giveColours(editablePath(k), { colorA: undefined, colorB: undefined });
});
for (const side of ['colorA', 'colorB']) {
  onField($(`path-${side}`), () => {
    const k = state.selection.path;
    if (!state.scene.paths[k]?.[side]) return false;
    return giveColours(editablePath(k), { [side]: $(`path-${side}`).value });
  });
}
// The selected anchor's colours: a colour picked gives the anchor that
// colour on that side; its box cleared leaves it none (the side's blend).
for (const side of ['colorA', 'colorB']) {
  const anchorColour = (colour) => {
    const { path, anchor } = state.selection;
    if (!state.scene.paths[path]?.anchors[anchor]) return false;
    return giveColours(editableAnchor(path, anchor), { [side]: colour });
  };
  onField($(`anchor-has-${side}`), () => anchorColour($(`anchor-has-${side}`).checked ? $(`anchor-${side}`).value : undefined));
  onField($(`anchor-${side}`), () => anchorColour($(`anchor-${side}`).value));
}

// The selected path the other way round: its sides change places.
function reversePath() {
  const k = state.selection.path;
  const path = state.scene.paths[k];
  if (!path || path.anchors.length < 2) return;
  remember(snapshot());
  state.scene.paths[k] = reversed(path);
  if (state.selection.anchor >= 0) state.selection.anchor = path.anchors.length - 1 - state.selection.anchor;
  if (state.drawing === k) state.drawing = -1;
  edited();
}
$('reverse').onclick = reversePath;

onField($('anchor-value'), () => {
  const { path, anchor } = state.selection;
  const a = state.scene.paths[path]?.anchors[anchor];
  if (!a) return false;
  const v = numberOf($('anchor-value'));
  if (!checked($('anchor-value'), 'value', v)) return false;
  if (a.value === (v ?? undefined)) return false;
  return setKey(editableAnchor(path, anchor), 'value', v ?? undefined);
});

// Art settings as the command line's options: blank fields keep the preset's.
function artOptions() {
  const options = { preset: $('art-preset').value };
  for (const f of ['distance', 'resolution', 'feather', 'iterations', 'maxDepth']) {
    const v = numberOf($(`art-${f}`));
    if (v !== null) options[f] = f === 'iterations' || f === 'maxDepth' ? Math.trunc(v) : v;
  }
  const flags = $('art-flags').value.trim();
  if (flags !== '') options.flags = flags;
  return options;
}

function showArtFields() {
  const preset = $('art-preset').value;
  for (const label of document.querySelectorAll('[data-presets]')) {
    label.hidden = !label.dataset.presets.split(' ').includes(preset);
  }
}

for (const id of ['art-preset', 'art-distance', 'art-resolution', 'art-feather', 'art-flags', 'art-iterations', 'art-maxDepth']) {
  $(id).addEventListener('change', () => { showArtFields(); requestRender(); });
}

// Modes, files ----------------------------------------------------------------

function setMode(mode) {
  state.mode = mode;
  document.body.classList.toggle('art', mode === 'art');
  for (const b of document.querySelectorAll('#modes button')) b.classList.toggle('on', b.dataset.mode === mode);
  state.result = null;
  setPicture(null);
  edited();
}

// Paths mode after an SVG was opened: the paths the path pipeline takes of
// it (those that paint, as `sorvel paths` takes the file) become the
// scene's, once (undo brings the scene before back).
async function takeSvgPaths() {
  const svg = state.svg;
  const { result } = await queue.ask({ kind: 'scene-paths', file: svg.name, blob: svg.blob });
  if (state.svg !== svg || svg.taken) return;
  svg.taken = true;
  if (!result.ok) { setMode('paths'); showFailure(result.message); return; }
  openJson(`${svg.name.replace(/\.svg$/i, '')}.json`, JSON.stringify(result.scene));
}

for (const b of document.querySelectorAll('#modes button')) {
  b.onclick = () => {
    if (b.dataset.mode === 'paths' && state.mode !== 'paths' && state.svg && !state.svg.taken) takeSvgPaths();
    else setMode(b.dataset.mode);
  };
}

// An SVG file: read by the worker (the page passes the file itself, never
// its text), which also draws its preview: a large file never holds up the
// page's own thread.
function openSvg(file) {
  const svg = { name: file.name, blob: file, preview: null };
  state.svg?.preview?.bitmap.close();
  state.svg = svg;
  queue.ask({ kind: 'preview', file: file.name, blob: file, side: 2 * size }).then(({ result }) => {
    if (state.svg === svg && result.ok) { svg.preview = result; redraw(); }
    else result.bitmap?.close();
  });
  setMode('art');
}

function openJson(name, text) {
  let scene;
  try {
    scene = sceneFromJson(text);
  } catch (e) {
    showFailure(e.message);
    return;
  }
  remember(snapshot());
  state.scene = scene;
  state.fileName = name;
  select(-1);
  state.drawing = -1;
  const box = sceneBox(scene);
  if (box) state.views.paths = fitView(box, Math.max(scene.falloffA, scene.falloffB, 10) * 1.2);
  setMode('paths');
}

async function openFile(file) {
  if (file.name.toLowerCase().endsWith('.svg') || file.type === 'image/svg+xml') openSvg(file);
  else openJson(file.name, await file.text());
}

$('open').addEventListener('change', async (event) => {
  const [file] = event.target.files;
  if (file) await openFile(file);
  event.target.value = '';
});

stage.addEventListener('dragover', (event) => { event.preventDefault(); stage.classList.add('dragging'); });
stage.addEventListener('dragleave', () => stage.classList.remove('dragging'));
stage.addEventListener('drop', async (event) => {
  event.preventDefault();
  stage.classList.remove('dragging');
  const [file] = event.dataTransfer.files;
  if (file) await openFile(file);
});

function download(name, bytes, type) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// The scene the module renders: paths of two anchors or more (a path the
// pen has only begun is not one yet).
function renderedScene() {
  return { ...state.scene, paths: state.scene.paths.filter((p) => p.anchors.length >= 2) };
}

$('save').onclick = () => download(state.fileName, sceneToJson(renderedScene()), 'application/json');

// Resolves once the picture shown is the one of the scene as it is now (or
// its failure, or nothing to render).
function current() {
  if (state.shown === state.asked) return Promise.resolve();
  return new Promise((resolve) => state.waiters.push(resolve));
}

function settled() {
  if (state.shown !== state.asked) return;
  for (const resolve of state.waiters.splice(0)) resolve();
}

// The PNG of the picture of the scene as it is when Export is pressed: after
// an edit, the edit's own, once rendered; never the one before.
async function exportPicture() {
  for (;;) {
    await current();
    if (!state.result?.ok) {
      showFailure(state.result ? 'the last render failed: there is no picture to export' : 'there is no result to export yet');
      return;
    }
    const job = state.resultJob;
    const { result } = await queue.ask({ kind: 'png' }, state.resultLane);
    // An edit made meanwhile has a newer picture: export that one.
    if (state.resultJob !== job || state.shown !== state.asked) continue;
    if (!result.ok || result.of !== job) { showFailure(result.message ?? 'the picture could not be exported'); return; }
    download('sorvel.png', result.png, 'image/png');
    return;
  }
}
$('export').onclick = exportPicture;

// Rendering -------------------------------------------------------------------

function showFailure(message) {
  const box = $('message');
  box.textContent = message;
  box.hidden = false;
}

function requestRender() {
  const revision = ++state.asked;
  let job;
  if (state.mode === 'art') {
    if (!state.svg) { showIdle('Open an SVG file (or drop one here) to diffuse its artwork.'); return; }
    job = { kind: 'art', file: state.svg.name, blob: state.svg.blob, options: artOptions() };
  } else {
    const scene = renderedScene();
    if (scene.paths.length === 0) { showIdle('Draw a path with the pen, or open a JSON scene or an SVG file (or drop one here).'); return; }
    const tooLong = scene.paths.findIndex((p) => p.anchors.length > largestPathAnchors);
    if (tooLong >= 0) {
      showResult({ result: { ok: false, kind: 'page', message: `${state.fileName}: path ${tooLong + 1} has ` +
        `${scene.paths[tooLong].anchors.length} anchors, more than a path holds (${largestPathAnchors})` }, ms: 0 }, revision);
      return;
    }
    // A colour scene goes through the art pipeline with its own art settings,
    // as `sorvel art` renders the saved file.
    // The Resolution field is the command line's --resolution of either.
    const options = scene.resolution === null ? null : { resolution: scene.resolution };
    job = isColourScene(scene)
      ? { kind: 'art', file: state.fileName, text: sceneToJson(scene), options }
      : { kind: 'paths', file: state.fileName, text: sceneToJson(scene), options };
  }
  $('status').textContent = 'Rendering…';
  queue.render(job).then((answer) => { if (answer) showResult(answer, revision, job.kind); });
}

// A path's segments are counted in 16 bits.
const largestPathAnchors = 32767;

function showIdle(hint) {
  queue.supersede();
  $('hint').textContent = hint;
  $('hint').hidden = false;
  $('message').hidden = true;
  state.result = null;
  setPicture(null);
  state.shown = state.asked;
  settled();
  redraw();
}

function setPicture(bitmap) {
  state.picture?.close?.();
  state.picture = bitmap;
}

function showResult({ result, ms, id, lane }, revision, pipeline = 'paths') {
  state.renders += 1;
  state.result = result;
  state.resultJob = id;
  state.resultLane = lane ?? null;
  state.shown = revision;
  $('hint').hidden = true;
  const status = $('status');
  status.dataset.renders = String(state.renders);
  if (!result.ok) {
    setPicture(null);
    // As the command line says it: the file the message is about first.
    const file = state.mode === 'art' ? state.svg?.name : state.fileName;
    const about = (result.kind === 'refused' || result.kind === 'module') && file ? `${file}: ` : '';
    showFailure(about + inPageWords(result.message, pipeline));
    status.textContent = `Render ${state.renders} failed after ${ms.toFixed(0)} ms.`;
    $('warnings').textContent = '';
    redraw();
    settled();
    return;
  }
  $('message').hidden = true;
  setPicture(result.bitmap);
  delete result.bitmap;
  status.textContent = `${result.width} × ${result.height}, ${result.planes} ${result.planes === 1 ? 'plane' : 'planes'}: ` +
    `the module took ${(result.seconds * 1000).toFixed(1)} ms, the render ${ms.toFixed(0)} ms.`;
  $('warnings').textContent = result.warnings.join('\n');
  redraw();
  settled();
}

// Every change of the scene: the panels and the canvas shown, a render asked for.
function edited() {
  showPanels();
  redraw();
  requestRender();
}

$('view').addEventListener('change', redraw);
$('opacity').addEventListener('input', redraw);

// Start -----------------------------------------------------------------------

async function start() {
  installTools({ edited, redraw, showPanels });
  showPanels();
  showArtFields();
  redraw();
  const answer = await queue.ask({ kind: 'about' });
  const about = answer.result;
  if (!about.ok) {
    $('about').textContent = 'the module did not start';
    showFailure(about.message);
    $('status').textContent = 'No render: the module did not start.';
    return;
  }
  const suites = about.suites.map((s) => `“${s.name}” version ${s.version} (internal ${s.internalVersion})`).join(', ');
  $('about').textContent = `${about.plugin}: ${suites}`;
}

// For the page's tests and anyone at the console: the scene as saved and the
// count of renders shown.
window.sorvelEditor = {
  sceneText: () => sceneToJson(renderedScene()),
  get renders() { return state.renders; },
  get busy() { return queue.busy; },
  // The revision of the scene last asked to render and of the one shown.
  get asked() { return state.asked; },
  get shown() { return state.shown; },
  // Where a document point is on the drawing canvas, in CSS pixels from its top left.
  canvasOf: (point) => toCanvas(point),
};

start();
