// What the two canvases show: the paths with their anchors and handles, the
// opened SVG, and the module's result where it lies in the document, beside
// the drawing or over it.
import { segmentsOf, cubicAt } from './scene.js';
import { state, size, view, toCanvas, distance, fitView } from './state.js';

const $ = (id) => document.getElementById(id);
const drawCanvas = $('draw');
const resultCanvas = $('result');
const stage = $('stage');

// Where the result's pixels lie on the canvas: its document bounds through
// the mode's view (in art, the one that fits the SVG's canvas).
function resultBox() {
  const r = state.result;
  const b = r.bounds;
  const [x0, y0] = toCanvas([b.left, b.top]);
  const [x1, y1] = toCanvas([b.right, b.bottom]);
  return [x0, y0, x1 - x0, y1 - y0];
}

// The art mode shows the SVG's canvas whole, or else the result.
function fitArtView() {
  const box = state.result?.canvas ?? (state.result?.ok ? state.result.bounds : null) ?? state.svg?.preview?.bounds;
  if (box) state.views.art = fitView(box, 0);
}

function drawPicture(g, alpha) {
  if (!state.picture) return;
  g.save();
  g.globalAlpha = alpha;
  g.imageSmoothingEnabled = false;
  g.drawImage(state.picture, ...resultBox());
  g.restore();
}

function tracePath(g, path) {
  g.beginPath();
  const [x, y] = toCanvas(path.anchors[0].at);
  g.moveTo(x, y);
  for (const [a, b] of segmentsOf(path)) g.bezierCurveTo(...toCanvas(a.out), ...toCanvas(b.in), ...toCanvas(b.at));
  if (path.closed) g.closePath();
}

// Past this many anchors in the scene only the selected path's are drawn:
// the outlines stay, and a redraw stays quick on long paths.
const largestAnchorsShown = 4000;

// Which side is A and which B: the letters beside the middle of the
// selected path's first segment, A to the left of its direction (y up).
function drawSides(g, path) {
  const [a, b] = segmentsOf(path)[0] ?? [];
  if (!a) return;
  const p = cubicAt(a, b, 0.5), q = cubicAt(a, b, 0.51);
  const length = Math.hypot(q[0] - p[0], q[1] - p[1]);
  if (!(length > 0)) return;
  const reach = 14 / view().scale;
  const nx = -(q[1] - p[1]) / length, ny = (q[0] - p[0]) / length;
  g.save();
  g.font = 'bold 12px system-ui, sans-serif';
  g.textAlign = 'center';
  g.textBaseline = 'middle';
  for (const [letter, sign, colour] of [['A', 1, path.colorA], ['B', -1, path.colorB]]) {
    const [x, y] = toCanvas([p[0] + sign * nx * reach, p[1] + sign * ny * reach]);
    g.fillStyle = colour ?? '#2b6cb0';
    g.strokeStyle = '#fff';
    g.lineWidth = 3;
    g.strokeText(letter, x, y);
    g.fillText(letter, x, y);
  }
  g.restore();
}

// An anchor's own colours, as swatches on their sides of the path (the
// direction there from its in handle to its out handle, else from the
// anchor before to the one after).
function drawAnchorColours(g, path, j) {
  const a = path.anchors[j], n = path.anchors.length;
  let from = a.in, to = a.out;
  if (distance(from, to) === 0) {
    from = (path.anchors[j - 1] ?? (path.closed ? path.anchors[n - 1] : a)).at;
    to = (path.anchors[j + 1] ?? (path.closed ? path.anchors[0] : a)).at;
  }
  const length = distance(from, to);
  if (!(length > 0)) return;
  const nx = -(to[1] - from[1]) / length, ny = (to[0] - from[0]) / length;
  const reach = 11 / view().scale;
  for (const [side, sign] of [['colorA', 1], ['colorB', -1]]) {
    if (!a[side]) continue;
    const [x, y] = toCanvas([a.at[0] + sign * nx * reach, a.at[1] + sign * ny * reach]);
    g.beginPath();
    g.arc(x, y, 4.5, 0, 2 * Math.PI);
    g.fillStyle = a[side];
    g.strokeStyle = '#fff';
    g.lineWidth = 1.5;
    g.fill(); g.stroke();
  }
}

// The scene's canvas, the area its picture covers, dashed.
function drawSceneCanvas(g) {
  const c = state.scene.kept?.canvas;
  if (!c || ![c.x ?? 0, c.y ?? 0, c.width, c.height].every(Number.isFinite)) return;
  const [x0, y0] = toCanvas([c.x ?? 0, (c.y ?? 0) + c.height]);
  const [x1, y1] = toCanvas([(c.x ?? 0) + c.width, c.y ?? 0]);
  g.save();
  g.setLineDash([6, 4]);
  g.strokeStyle = '#999';
  g.lineWidth = 1;
  g.strokeRect(x0, y0, x1 - x0, y1 - y0);
  g.restore();
}

function drawPaths(g) {
  const { path: selectedPath, anchor: selectedAnchor } = state.selection;
  const anchors = state.scene.paths.reduce((n, p) => n + p.anchors.length, 0);
  const pickedPaths = new Set([...state.picked].map((s) => Number(s.split(':')[0])));
  state.scene.paths.forEach((path, k) => {
    if (path.anchors.length === 0) return;
    const selected = k === selectedPath || pickedPaths.has(k);
    tracePath(g, path);
    g.lineWidth = selected ? 2 : 1.25;
    g.strokeStyle = selected ? '#2b6cb0' : '#333';
    g.stroke();
    if (selected) drawSides(g, path);
    if (!selected && k !== state.drawing && anchors > largestAnchorsShown) return;
    // On a path too long to show every anchor, its ends and the selected ones.
    const few = path.anchors.length <= largestAnchorsShown;
    path.anchors.forEach((a, j) => {
      if (!few && j !== 0 && j !== path.anchors.length - 1 && !(selected && j === selectedAnchor) &&
          !state.picked.has(`${k}:${j}`)) return;
      const [x, y] = toCanvas(a.at);
      if (selected) {
        for (const h of ['in', 'out']) {
          if (distance(a[h], a.at) === 0) continue;
          const [hx, hy] = toCanvas(a[h]);
          g.strokeStyle = '#7aa7d8';
          g.lineWidth = 1;
          g.beginPath(); g.moveTo(x, y); g.lineTo(hx, hy); g.stroke();
          g.beginPath(); g.arc(hx, hy, 3, 0, 2 * Math.PI); g.fillStyle = '#fff'; g.fill(); g.stroke();
        }
      }
      const first = k === state.drawing && j === (state.drawingFrom === 'start' ? path.anchors.length - 1 : 0);
      const picked = (selected && j === selectedAnchor) || state.picked.has(`${k}:${j}`);
      g.fillStyle = picked ? '#2b6cb0' : first ? '#f6e05e' : '#fff';
      g.strokeStyle = selected ? '#2b6cb0' : '#333';
      g.lineWidth = 1;
      g.beginPath();
      if (a.smooth) g.arc(x, y, 4, 0, 2 * Math.PI); else g.rect(x - 3.5, y - 3.5, 7, 7);
      g.fill(); g.stroke();
      if (selected && (a.colorA || a.colorB)) drawAnchorColours(g, path, j);
    });
  });
}

// The opened file's preview (the worker's), where its area lies in the view.
function drawSvg(g) {
  const preview = state.svg?.preview;
  if (!preview) return;
  const b = preview.bounds;
  const [x0, y0] = toCanvas([b.left, b.top]);
  const [x1, y1] = toCanvas([b.right, b.bottom]);
  g.drawImage(preview.bitmap, x0, y0, x1 - x0, y1 - y0);
}

// The marquee being dragged, dashed.
function drawMarquee(g) {
  if (!state.marquee) return;
  const [x0, y0] = toCanvas(state.marquee.from), [x1, y1] = toCanvas(state.marquee.to);
  g.save();
  g.setLineDash([4, 3]);
  g.strokeStyle = '#2b6cb0';
  g.lineWidth = 1;
  g.strokeRect(Math.min(x0, x1) + 0.5, Math.min(y0, y1) + 0.5, Math.abs(x1 - x0), Math.abs(y1 - y0));
  g.restore();
}

// Each canvas holds devicePixelRatio pixels per CSS pixel, so that it is
// sharp on any screen; drawing is in CSS pixels.
function sharpContext(canvas) {
  const ratio = window.devicePixelRatio || 1;
  const side = Math.round(size * ratio);
  if (canvas.width !== side || canvas.height !== side) {
    canvas.width = side;
    canvas.height = side;
    canvas.style.width = `${size}px`;
    canvas.style.height = `${size}px`;
  }
  const g = canvas.getContext('2d');
  g.setTransform(side / size, 0, 0, side / size, 0, 0);
  return g;
}

export function redraw() {
  const overlay = $('view').value === 'overlay';
  const opacity = Number($('opacity').value);
  stage.classList.toggle('overlay', overlay);
  stage.classList.toggle('side', !overlay);
  if (state.mode === 'art') fitArtView();
  const g = sharpContext(drawCanvas);
  g.clearRect(0, 0, size, size);
  if (state.mode === 'art') drawSvg(g);
  if (overlay) drawPicture(g, opacity);
  if (state.mode === 'paths') { drawSceneCanvas(g); drawPaths(g); }
  drawMarquee(g);
  const r = sharpContext(resultCanvas);
  r.clearRect(0, 0, size, size);
  drawPicture(r, 1);
}
