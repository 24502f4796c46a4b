// The pen and the selection tool on the drawing canvas: hit tests, anchors
// made and dragged, handles turned.
import { newAnchor, roundPoint, cubicAt, segmentsOf } from './scene.js';
import { state, view, toDocument, distance, near, snapshot, remember, editablePath, editableAnchor, made } from './state.js';

const drawCanvas = document.getElementById('draw');
// What the page does after an edit (edited) and after a change of what is
// shown only (redraw, showPanels).
let page = null;

function pointerAt(event) {
  const box = drawCanvas.getBoundingClientRect();
  return roundPoint(toDocument(event.clientX - box.left, event.clientY - box.top));
}

// Hit tests -------------------------------------------------------------------

// What lies under p: a handle or an anchor of the selected path first, then
// any anchor, then any path's outline.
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
    if (onOutline(paths[k], p, 5)) return { path: k, anchor: -1, handle: null };
  }
  return null;
}

// Whether p lies within `pixels` of the path's outline: a segment is sampled
// only when p is inside the box of its four points grown by the reach (a
// cubic lies inside that box), so a long path costs a box test a segment.
function onOutline(path, p, pixels) {
  const reach = pixels / view().scale;
  const [x, y] = p;
  for (const [a, b] of segmentsOf(path)) {
    const xs = [a.at[0], a.out[0], b.in[0], b.at[0]], ys = [a.at[1], a.out[1], b.in[1], b.at[1]];
    if (x < Math.min(...xs) - reach || x > Math.max(...xs) + reach ||
        y < Math.min(...ys) - reach || y > Math.max(...ys) + reach) continue;
    for (let t = 0; t <= 1; t += 1 / 32) {
      if (near(p, cubicAt(a, b, t), pixels)) return true;
    }
  }
  return false;
}

// Pointer ---------------------------------------------------------------------

function startPen(p) {
  const paths = state.scene.paths;
  const current = paths[state.drawing];
  if (current && current.anchors.length >= 2 && near(p, current.anchors[0].at)) {
    remember(snapshot());
    editablePath(state.drawing).closed = true;
    state.selection = { path: state.drawing, anchor: -1 };
    state.drawing = -1;
    page.edited();
    return;
  }
  const before = snapshot();
  if (!current) {
    paths.push(made({ closed: false, anchors: [], falloffA: null, falloffB: null, value: null }));
    state.drawing = paths.length - 1;
  }
  const path = editablePath(state.drawing);
  path.anchors.push(newAnchor(p));
  state.selection = { path: state.drawing, anchor: path.anchors.length - 1 };
  state.drag = { kind: 'pen', before, start: p };
  page.redraw();
}

function startSelect(p) {
  const hit = hitTest(p);
  state.selection = hit ? { path: hit.path, anchor: hit.anchor } : { path: -1, anchor: -1 };
  if (hit && hit.anchor >= 0) {
    state.drag = { kind: hit.handle ?? 'anchor', before: snapshot(), last: p, moved: false };
  }
  page.showPanels();
  page.redraw();
}

function moveDrag(p) {
  const drag = state.drag;
  if (!state.scene.paths[state.selection.path]?.anchors[state.selection.anchor]) return;
  const a = editableAnchor(state.selection.path, state.selection.anchor);
  if (drag.kind === 'pen') {
    if (!drag.moved && !near(p, drag.start, 3)) drag.moved = true;
    if (!drag.moved) return;
    // A drag makes a smooth anchor: the out handle follows the pointer, the
    // in handle mirrors it.
    a.out = p;
    a.in = roundPoint([2 * a.at[0] - p[0], 2 * a.at[1] - p[1]]);
    a.smooth = true;
    page.redraw();
    return;
  }
  if (drag.kind === 'anchor') {
    const dx = p[0] - drag.last[0], dy = p[1] - drag.last[1];
    for (const key of ['at', 'in', 'out']) a[key] = roundPoint([a[key][0] + dx, a[key][1] + dy]);
    drag.last = p;
  } else {
    a[drag.kind] = p;
    // A smooth anchor keeps its handles on one line: the other one turns
    // with this one and keeps its length.
    if (a.smooth) {
      const other = drag.kind === 'in' ? 'out' : 'in';
      const length = distance(a[other], a.at), reach = distance(p, a.at);
      if (reach > 0) {
        const k = length / reach;
        a[other] = roundPoint([a.at[0] - (p[0] - a.at[0]) * k, a.at[1] - (p[1] - a.at[1]) * k]);
      }
    }
  }
  drag.moved = true;
  page.edited();
}

function endDrag() {
  const drag = state.drag;
  state.drag = null;
  if (!drag) return;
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

export function installTools(callbacks) {
  page = callbacks;
    drawCanvas.addEventListener('pointerdown', (event) => {
    if (state.mode !== 'paths' || event.button !== 0) return;
    drawCanvas.setPointerCapture(event.pointerId);
    drawCanvas.focus();
    const p = pointerAt(event);
    if (state.tool === 'pen') startPen(p); else startSelect(p);
  });
  drawCanvas.addEventListener('pointermove', (event) => { if (state.drag) moveDrag(pointerAt(event)); });
  drawCanvas.addEventListener('pointerup', endDrag);
  drawCanvas.addEventListener('pointercancel', endDrag);
}
