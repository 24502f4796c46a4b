// The pen and the selection tool on the drawing canvas: hit tests, anchors
// made, inserted, turned and dragged, handles turned, whole paths moved,
// anchors picked by marquee or Shift, the view zoomed and panned.
import { newAnchor, roundPoint, cubicAt, segmentsOf } from './scene.js';
import {
  state, view, size, toDocument, distance, near, snapshot, remember, editablePath, editableAnchor, made,
} from './state.js';
import { insertAnchor, toggleSmooth, movedAnchor } from './edits.js';

const drawCanvas = document.getElementById('draw');
// What the page does after an edit (edited) and after a change of what is
// shown only (redraw, showPanels).
let page = null;

const canvasXY = (event) => {
  const box = drawCanvas.getBoundingClientRect();
  return [event.clientX - box.left, event.clientY - box.top];
};
const pointerAt = (event) => roundPoint(toDocument(...canvasXY(event)));

// Selection ---------------------------------------------------------------------

const key = (k, j) => `${k}:${j}`;

// The anchors an edit of "the selection" changes, as [path, anchor]: those
// picked, else the selected anchor, else every anchor of the selected path.
export function selectedAnchors() {
  if (state.picked.size > 0) return [...state.picked].map((s) => s.split(':').map(Number));
  const { path, anchor } = state.selection;
  const p = state.scene.paths[path];
  if (!p) return [];
  if (anchor >= 0) return [[path, anchor]];
  return p.anchors.map((_, j) => [path, j]);
}

// The paths that hold a selected anchor, in scene order.
export function selectedPaths() {
  return [...new Set(selectedAnchors().map(([k]) => k))].sort((a, b) => a - b);
}

export function select(path, anchor = -1) {
  state.selection = { path, anchor };
  state.picked = new Set();
}

// Every selected anchor moved by (dx, dy), as one edit of the history when
// `before` is given (a nudge), or as a step of a drag that remembers its own.
export function moveSelection(dx, dy, before) {
  const anchors = selectedAnchors();
  if (anchors.length === 0) return;
  if (before) remember(before);
  for (const [k, j] of anchors) {
    const a = editableAnchor(k, j);
    Object.assign(a, movedAnchor(a, dx, dy));
  }
  page.edited();
}

// Hit tests -------------------------------------------------------------------

// What lies under p: a handle or an anchor of the selected path first, then
// any anchor, then any path's outline (with the segment and where on it).
function hitTest(p) {
  const paths = state.scene.paths;
  const selected = paths[state.selection.path];
  if (selected) {
    for (const [j, a] of selected.anchors.entries()) {
      for (const handle of ['in', 'out']) {
        if (distance(a[handle], a.at) > 0 && near(p, a[handle])) return { path: state.selection.path, anchor: j, handle };
      }
    }
  }
  for (let k = paths.length - 1; k >= 0; --k) {
    const j = paths[k].anchors.findIndex((a) => near(p, a.at));
    if (j >= 0) return { path: k, anchor: j, handle: null };
  }
  for (let k = paths.length - 1; k >= 0; --k) {
    const on = onOutline(paths[k], p, 5);
    if (on) return { path: k, anchor: -1, handle: null, ...on };
  }
  return null;
}

// Where p lies within `pixels` of the path's outline ({segment, t}), or
// null: a segment is sampled only when p is inside the box of its four points
// grown by the reach (a cubic lies inside that box), so a long path costs a
// box test a segment.
function onOutline(path, p, pixels) {
  const reach = pixels / view().scale;
  const [x, y] = p;
  let best = null;
  for (const [segment, [a, b]] of segmentsOf(path).entries()) {
    const xs = [a.at[0], a.out[0], b.in[0], b.at[0]], ys = [a.at[1], a.out[1], b.in[1], b.at[1]];
    if (x < Math.min(...xs) - reach || x > Math.max(...xs) + reach ||
        y < Math.min(...ys) - reach || y > Math.max(...ys) + reach) continue;
    for (let step = 0; step <= 64; ++step) {
      const t = step / 64;
      const d = distance(p, cubicAt(a, b, t));
      if (d * view().scale <= pixels && (!best || d < best.d)) best = { segment, t, d };
    }
    if (best) return { segment: best.segment, t: best.t };
  }
  return null;
}

// Pointer ---------------------------------------------------------------------

function startPen(p, event) {
  const paths = state.scene.paths;
  const current = paths[state.drawing];
  if (current && current.anchors.length >= 2) {
    // The other end of the path drawn closes it.
    const other = state.drawingFrom === 'start' ? current.anchors.at(-1) : current.anchors[0];
    if (near(p, other.at)) {
      remember(snapshot());
      editablePath(state.drawing).closed = true;
      select(state.drawing);
      state.drawing = -1;
      page.edited();
      return;
    }
  }
  if (!current) {
    const hit = hitTest(p);
    const hitPath = hit && paths[hit.path];
    if (hit && hit.anchor >= 0 && !hit.handle && event.altKey) {
      turnAnchor(hit.path, hit.anchor);
      return;
    }
    // An end of an open path: the pen goes on from it.
    if (hit && hit.anchor >= 0 && !hit.handle && !hitPath.closed &&
        (hit.anchor === 0 || hit.anchor === hitPath.anchors.length - 1)) {
      state.drawing = hit.path;
      state.drawingFrom = hit.anchor === 0 && hitPath.anchors.length > 1 ? 'start' : 'end';
      select(hit.path, hit.anchor);
      page.showPanels();
      page.redraw();
      return;
    }
    // A click on an outline puts an anchor there.
    if (hit && hit.anchor < 0 && hit.segment !== undefined) {
      remember(snapshot());
      paths[hit.path] = insertAnchor(hitPath, hit.segment, hit.t);
      select(hit.path, hit.segment + 1);
      page.edited();
      return;
    }
  }
  const before = snapshot();
  if (!current) {
    paths.push(made({ closed: false, anchors: [], falloffA: null, falloffB: null, value: null }));
    state.drawing = paths.length - 1;
    state.drawingFrom = 'end';
  }
  const path = editablePath(state.drawing);
  if (state.drawingFrom === 'start') path.anchors.unshift(newAnchor(p));
  else path.anchors.push(newAnchor(p));
  select(state.drawing, state.drawingFrom === 'start' ? 0 : path.anchors.length - 1);
  state.drag = { kind: 'pen', before, start: p };
  page.redraw();
}

function turnAnchor(k, j) {
  remember(snapshot());
  state.scene.paths[k] = toggleSmooth(state.scene.paths[k], j);
  select(k, j);
  page.edited();
}

function startSelect(p, event) {
  const hit = hitTest(p);
  if (hit && hit.anchor >= 0 && !hit.handle && event.altKey) {
    turnAnchor(hit.path, hit.anchor);
    return;
  }
  if (hit && hit.anchor >= 0 && !hit.handle && event.shiftKey) {
    // Shift adds an anchor to the picked ones, or takes it out.
    if (state.picked.size === 0 && state.selection.anchor >= 0) state.picked.add(key(state.selection.path, state.selection.anchor));
    const k = key(hit.path, hit.anchor);
    if (state.picked.has(k)) state.picked.delete(k); else state.picked.add(k);
    state.selection = { path: hit.path, anchor: hit.anchor };
  } else if (hit && hit.handle) {
    state.selection = { path: hit.path, anchor: hit.anchor };
    state.drag = { kind: hit.handle, before: snapshot(), last: p, moved: false, breaks: event.altKey };
  } else if (hit && hit.anchor >= 0) {
    if (!state.picked.has(key(hit.path, hit.anchor))) select(hit.path, hit.anchor);
    else state.selection = { path: hit.path, anchor: hit.anchor };
    state.drag = { kind: 'anchors', before: snapshot(), last: p, moved: false };
  } else if (hit) {
    // An outline: the whole path is selected and dragged.
    select(hit.path);
    state.drag = { kind: 'anchors', before: snapshot(), last: p, moved: false };
  } else {
    if (!event.shiftKey) select(-1);
    state.drag = { kind: 'marquee', from: p, to: p, adding: event.shiftKey };
    state.marquee = { from: p, to: p };
  }
  page.showPanels();
  page.redraw();
}

function moveDrag(p) {
  const drag = state.drag;
  if (drag.kind === 'marquee') {
    drag.to = p;
    state.marquee = { from: drag.from, to: p };
    page.redraw();
    return;
  }
  if (drag.kind === 'anchors') {
    const dx = p[0] - drag.last[0], dy = p[1] - drag.last[1];
    if (dx === 0 && dy === 0) return;
    drag.last = p;
    drag.moved = true;
    moveSelection(dx, dy);
    return;
  }
  if (!state.scene.paths[state.selection.path]?.anchors[state.selection.anchor]) return;
  const a = editableAnchor(state.selection.path, state.selection.anchor);
  if (drag.kind === 'pen') {
    if (!drag.moved && !near(p, drag.start, 3)) drag.moved = true;
    if (!drag.moved) return;
    // A drag makes a smooth anchor: the out handle follows the pointer, the
    // in handle mirrors it (drawing from a path's start, the other way round).
    const mirror = roundPoint([2 * a.at[0] - p[0], 2 * a.at[1] - p[1]]);
    if (state.drawingFrom === 'start') { a.in = p; a.out = mirror; } else { a.out = p; a.in = mirror; }
    a.smooth = true;
    page.redraw();
    return;
  }
  a[drag.kind] = p;
  if (drag.breaks) a.smooth = false;
  // A smooth anchor keeps its handles on one line: the other one turns
  // with this one and keeps its length. Alt breaks them apart.
  if (a.smooth) {
    const other = drag.kind === 'in' ? 'out' : 'in';
    const length = distance(a[other], a.at), reach = distance(p, a.at);
    if (reach > 0) {
      const k = length / reach;
      a[other] = roundPoint([a.at[0] - (p[0] - a.at[0]) * k, a.at[1] - (p[1] - a.at[1]) * k]);
    }
  }
  drag.moved = true;
  page.edited();
}

// The anchors inside the marquee picked (Shift: added to those picked).
function endMarquee(drag) {
  const [x0, x1] = [drag.from[0], drag.to[0]].sort((a, b) => a - b);
  const [y0, y1] = [drag.from[1], drag.to[1]].sort((a, b) => a - b);
  const picked = drag.adding ? new Set(state.picked) : new Set();
  state.scene.paths.forEach((path, k) => path.anchors.forEach((a, j) => {
    if (a.at[0] >= x0 && a.at[0] <= x1 && a.at[1] >= y0 && a.at[1] <= y1) picked.add(key(k, j));
  }));
  state.marquee = null;
  const [first] = [...picked].map((s) => s.split(':').map(Number));
  state.selection = first ? { path: first[0], anchor: picked.size === 1 ? first[1] : -1 } : { path: -1, anchor: -1 };
  state.picked = picked.size > 1 ? picked : new Set();
  page.showPanels();
  page.redraw();
}

function endDrag() {
  const drag = state.drag;
  state.drag = null;
  if (!drag) return;
  if (drag.kind === 'marquee') { endMarquee(drag); return; }
  if (drag.kind === 'pan') return;
  // A drag of the pen drew only the outline: its anchor is rendered now.
  // Any other drag rendered each of its moves already.
  if (drag.kind === 'pen') {
    remember(drag.before);
    page.edited();
  } else if (drag.moved) {
    remember(drag.before);
    page.showPanels();
  }
}

// View ------------------------------------------------------------------------

// The paths view zoomed by `factor` about the canvas point (cx, cy), which
// stays over the same document point.
export function zoomAt(factor, cx = size / 2, cy = size / 2) {
  const v = state.views.paths;
  const scale = Math.min(Math.max(v.scale * factor, 1 / 64), 256);
  const [x, y] = [cx / v.scale + v.ox, v.oy - cy / v.scale];
  state.views.paths = { scale, ox: x - cx / scale, oy: y + cy / scale };
  page.redraw();
}

function pan(dx, dy) {
  const v = state.views.paths;
  state.views.paths = { ...v, ox: v.ox - dx / v.scale, oy: v.oy + dy / v.scale };
  page.redraw();
}

export function installTools(callbacks) {
  page = callbacks;
  drawCanvas.addEventListener('pointerdown', (event) => {
    if (state.mode !== 'paths') return;
    drawCanvas.setPointerCapture(event.pointerId);
    drawCanvas.focus();
    if (state.spaceDown || event.button === 1) {
      state.drag = { kind: 'pan', last: canvasXY(event) };
      event.preventDefault();
      return;
    }
    if (event.button !== 0) return;
    const p = pointerAt(event);
    if (state.tool === 'pen') startPen(p, event); else startSelect(p, event);
  });
  drawCanvas.addEventListener('pointermove', (event) => {
    if (!state.drag) return;
    if (state.drag.kind === 'pan') {
      const [x, y] = canvasXY(event);
      pan(x - state.drag.last[0], y - state.drag.last[1]);
      state.drag.last = [x, y];
      return;
    }
    moveDrag(pointerAt(event));
  });
  drawCanvas.addEventListener('pointerup', endDrag);
  drawCanvas.addEventListener('pointercancel', endDrag);
  // Scrolling pans, as in drawing applications (Shift turns a vertical
  // wheel sideways); with Ctrl or Cmd it zooms about the pointer, and so
  // does a pinch, which arrives as a wheel with Ctrl (or, in Safari, as
  // gesture events).
  drawCanvas.addEventListener('wheel', (event) => {
    if (state.mode !== 'paths') return;
    event.preventDefault();
    if (event.ctrlKey || event.metaKey) {
      zoomAt(Math.exp(-event.deltaY / (event.ctrlKey && !event.metaKey ? 100 : 500)), ...canvasXY(event));
      return;
    }
    // Lines and pages as pixels.
    const unit = event.deltaMode === 1 ? 16 : event.deltaMode === 2 ? size : 1;
    const sideways = event.shiftKey && event.deltaX === 0;
    pan(-unit * (sideways ? event.deltaY : event.deltaX), -unit * (sideways ? 0 : event.deltaY));
  }, { passive: false });
  let gestureScale = 1;
  drawCanvas.addEventListener('gesturestart', (event) => { event.preventDefault(); gestureScale = 1; });
  drawCanvas.addEventListener('gesturechange', (event) => {
    if (state.mode !== 'paths') return;
    event.preventDefault();
    zoomAt(event.scale / gestureScale, ...canvasXY(event));
    gestureScale = event.scale;
  });
}
