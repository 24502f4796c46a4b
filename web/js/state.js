// The editor's state, shared by its parts: the scene and what is selected,
// the views from document points to the canvas, the undo history.
import { emptyScene } from './scene.js';

// The canvas is square: its side in CSS pixels.
export const size = document.getElementById('draw').width;

export const state = {
  mode: 'paths',
  scene: emptyScene(),
  tool: 'pen',
  selection: { path: -1, anchor: -1 },
  picked: new Set(),    // anchors picked together ("path:anchor"), by marquee or Shift
  drawing: -1,          // the path the pen adds to, -1 for none
  drawingFrom: 'end',   // the end of it the pen adds at: 'end' or 'start'
  marquee: null,        // {from, to} in document points while one is dragged
  spaceDown: false,     // Space held: a drag pans
  drag: null,
  // Document points to canvas pixels, one view a mode: x right from ox, y up
  // from oy at the top.
  views: { paths: { scale: 1, ox: 0, oy: size }, art: { scale: 1, ox: 0, oy: size } },
  svg: null,            // {name, text, image}
  result: null,         // the last answer of the module, good or not
  picture: null,        // the last good result's picture, an ImageBitmap
  renders: 0,
  fileName: 'scene.json', // the user's file: the one opened, the name saved under
  asked: 0,             // the revision of the scene last asked to render
  shown: 0,             // the revision whose result is shown
  resultJob: null,      // the worker's job id of the result shown
  resultLane: null,     // the worker that made it, which holds its picture for its PNG
  waiters: [],          // resolved when the shown result is the asked one
};
export const history = { undo: [], redo: [] };

// Coordinates -----------------------------------------------------------------

export const view = () => state.views[state.mode];
export const toCanvas = ([x, y]) => [(x - view().ox) * view().scale, (view().oy - y) * view().scale];
export const toDocument = (cx, cy) => [cx / view().scale + view().ox, view().oy - cy / view().scale];
export const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1]);
// Hits are measured in canvas pixels, whatever the zoom.
export const near = (a, b, pixels = 6) => distance(a, b) * view().scale <= pixels;

// The view that shows `box` (document units) whole, with a margin.
export function fitView(box, margin) {
  const w = box.right - box.left + 2 * margin, h = box.top - box.bottom + 2 * margin;
  const scale = size / Math.max(w, h, 1e-6);
  return {
    scale,
    ox: box.left - margin - (size / scale - w) / 2,
    oy: box.top + margin + (size / scale - h) / 2,
  };
}

// History ---------------------------------------------------------------------
//
// A state of the history is the scene's own fields and its list of paths,
// the paths themselves shared with the scene: an edit never changes a path
// or an anchor a state holds, it changes a copy made for it (editablePath,
// editableAnchor), so that a state costs a list of the paths, not a copy of
// the scene, and an edit of one anchor copies that path's list of anchors
// once (the anchors themselves stay shared).

// The states kept to undo; older ones are forgotten.
export const historyLimit = 200;

// The paths and anchors made since the last state was taken: no state holds
// them, so they are changed in place.
let fresh = new WeakSet();

export function snapshot() {
  fresh = new WeakSet();
  return { ...state.scene, paths: state.scene.paths.slice() };
}

// The scene of a state of the history, made the current one.
export function restoreScene(saved) {
  fresh = new WeakSet();
  state.scene = { ...saved, paths: saved.paths.slice() };
}

// Path k of the scene, to be changed: a copy when a state holds it.
export function editablePath(k) {
  const path = state.scene.paths[k];
  if (!path || fresh.has(path)) return path;
  const copy = { ...path, anchors: path.anchors.slice() };
  fresh.add(copy);
  state.scene.paths[k] = copy;
  return copy;
}

// Anchor j of path k, to be changed: a copy when a state holds it.
export function editableAnchor(k, j) {
  const path = editablePath(k);
  const anchor = path?.anchors[j];
  if (!anchor || fresh.has(anchor)) return anchor;
  const copy = { ...anchor };
  fresh.add(copy);
  path.anchors[j] = copy;
  return copy;
}

// A path made now: changed in place until the next state is taken.
export function made(path) {
  fresh.add(path);
  return path;
}

export function remember(before) {
  history.undo.push(before);
  if (history.undo.length > historyLimit) history.undo.shift();
  history.redo.length = 0;
}
