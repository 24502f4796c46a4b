// Edits of paths that keep their shape exact: an anchor inserted on a
// segment (the cubic split where it was clicked), an anchor turned corner or
// smooth, paths moved. Each returns a new path; the one given is left as it
// is (a state of the history may hold it).
import { roundPoint } from './scene.js';

const lerp = (a, b, t) => [a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t];

// The path with an anchor inserted at t of segment k (from anchor k to the
// next, the closing segment included): the cubic split in two, so the
// outline does not change. The new anchor is smooth, its handles on one line.
export function insertAnchor(path, k, t) {
  const n = path.anchors.length;
  const a = path.anchors[k], b = path.anchors[(k + 1) % n];
  const p01 = lerp(a.at, a.out, t), p12 = lerp(a.out, b.in, t), p23 = lerp(b.in, b.at, t);
  const p012 = lerp(p01, p12, t), p123 = lerp(p12, p23, t);
  const at = lerp(p012, p123, t);
  const straight = a.out[0] === a.at[0] && a.out[1] === a.at[1] && b.in[0] === b.at[0] && b.in[1] === b.at[1];
  const anchor = straight
    ? { at: roundPoint(at), in: roundPoint(at), out: roundPoint(at), smooth: false }
    : { at: roundPoint(at), in: roundPoint(p012), out: roundPoint(p123), smooth: true };
  const anchors = path.anchors.slice();
  if (!straight) {
    anchors[k] = { ...a, out: roundPoint(p01) };
    anchors[(k + 1) % n] = { ...b, in: roundPoint(p23) };
  }
  anchors.splice(k + 1, 0, anchor);
  return { ...path, anchors };
}

// Anchor j turned: a smooth one (or one with handles) becomes a corner, its
// handles on it; a corner becomes smooth, its handles along the line through
// its neighbours, a third of the way to each (an end takes itself for the
// missing neighbour).
export function toggleSmooth(path, j) {
  const n = path.anchors.length;
  const a = path.anchors[j];
  const hasHandles = a.smooth || a.in[0] !== a.at[0] || a.in[1] !== a.at[1] || a.out[0] !== a.at[0] || a.out[1] !== a.at[1];
  let turned;
  if (hasHandles) {
    turned = { ...a, in: [...a.at], out: [...a.at], smooth: false };
  } else {
    const prev = j > 0 ? path.anchors[j - 1].at : path.closed ? path.anchors[n - 1].at : a.at;
    const next = j < n - 1 ? path.anchors[j + 1].at : path.closed ? path.anchors[0].at : a.at;
    const dx = (next[0] - prev[0]) / 6, dy = (next[1] - prev[1]) / 6;
    turned = { ...a, in: roundPoint([a.at[0] - dx, a.at[1] - dy]), out: roundPoint([a.at[0] + dx, a.at[1] + dy]), smooth: true };
  }
  const anchors = path.anchors.slice();
  anchors[j] = turned;
  return { ...path, anchors };
}

// An anchor moved by (dx, dy), its handles with it.
export const movedAnchor = (a, dx, dy) => ({
  ...a,
  at: roundPoint([a.at[0] + dx, a.at[1] + dy]),
  in: roundPoint([a.in[0] + dx, a.in[1] + dy]),
  out: roundPoint([a.out[0] + dx, a.out[1] + dy]),
});

// A copy of a path that shares nothing with it.
export const copyOf = (path) => JSON.parse(JSON.stringify(path));
