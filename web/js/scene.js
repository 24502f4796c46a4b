// The editor's scene: what the command line's JSON scene format says
// (README, "Scenes and the gallery"), kept as plain data so that a state is
// one JSON text for undo and for saving.
//
// A path is {closed, fill, anchors, falloffA, falloffB, value}; each of the
// three quantities is the path's constant, or null for the scene's. An
// anchor is {at, in, out, smooth} with points as [x, y] (points, y up) and
// may carry its own entry of any quantity (`value` is the one the page
// edits): a path with an entry on any anchor is written per anchor, the
// other anchors taking the path's constant. A path and an anchor may carry
// colorA and colorB, the colours of a colour curve's sides.

export const quantities = ['falloffA', 'falloffB', 'value'];
// A colour curve's colours, one a side ("#rrggbb"): the scene is then drawn
// by the art pipeline's colour set over strokes beside its curves.
export const colourKeys = ['colorA', 'colorB'];

// A colour curve: a colour on a side of the path or at one of its anchors.
const hasColour = (o) => Boolean(o.colorA || o.colorB);
const isColourCurve = (path) => hasColour(path) || path.anchors.some(hasColour);

// A scene with a colour curve is rendered by the art pipeline, through its
// "art" settings, over its "canvas".
export const isColourScene = (scene) => scene.paths.some(isColourCurve);

// A colour as the page's colour fields hold it: "#rrggbb" from [r, g, b],
// any other text as written (the module reads every SVG form).
function colourText(v) {
  if (typeof v === 'string') return v;
  if (Array.isArray(v) && v.length === 3 && v.every((c) => Number.isInteger(c) && c >= 0 && c <= 255)) {
    return `#${v.map((c) => c.toString(16).padStart(2, '0')).join('')}`;
  }
  return undefined;
}

// What a scene takes when its first curve gets colours: the colour set, its
// distance far enough for the colours to cross the whole canvas, and the
// canvas shown (document units).
export function colourSettings(canvas) {
  return { art: { preset: 'color', distance: 1000 }, canvas };
}
// The scene's parts the page keeps without editing them: the canvas it is
// drawn on and the art pipeline's settings.
const keptKeys = ['canvas', 'art'];

export function emptyScene() {
  return {
    falloffA: 10, falloffB: 10, value: 1, spread: true, falloffFieldOnly: false,
    iterations: null, maxDepth: null, paths: [],
    // Pixels per point, the command line's --resolution (null: its default);
    // not a key of the format.
    resolution: null,
  };
}

export function newAnchor([x, y]) {
  return { at: [x, y], in: [x, y], out: [x, y], smooth: false };
}

// Points as the page makes them from the pointer: to a hundredth of a point.
const round = (v) => Math.round(v * 100) / 100;
export const roundPoint = ([x, y]) => [round(x), round(y)];

// Coordinates are written as they are: a number read from a scene is the
// float the module has, and its shortest text reads back as the same float.
function writeAnchor(anchor) {
  const corner = same(anchor.at, anchor.in) && same(anchor.at, anchor.out);
  if (corner && !hasColour(anchor)) return [...anchor.at];
  const out = corner ? { at: [...anchor.at] } : { at: [...anchor.at], in: [...anchor.in], out: [...anchor.out] };
  for (const side of colourKeys) if (anchor[side]) out[side] = anchor[side];
  return out;
}

function same(a, b) { return a[0] === b[0] && a[1] === b[1]; }

// A quantity of one path as the format writes it: absent (the scene's), the
// path's constant, or one entry per anchor. A value below 1 is always laid
// per anchor, as the command line lays its --value: the path pipeline takes
// a constant path value of 1 or more only, and a profile of V everywhere is V.
function writeQuantity(scene, path, name) {
  const constant = path[name] ?? scene[name];
  const perAnchor = path.anchors.some((a) => a[name] !== undefined && a[name] !== null);
  if (!perAnchor && !(name === 'value' && constant < 1)) return path[name] ?? undefined;
  return path.anchors.map((a) => a[name] ?? constant);
}

// A value read per anchor: the scene's or a path constant again when every
// entry is the same (the form writeQuantity gives a value below 1).
function readValues(entries, sceneValue) {
  if (entries.length === 0 || !entries.every((v) => typeof v === 'number' && v === entries[0])) return null;
  return entries[0] === sceneValue ? { constant: null } : { constant: entries[0] };
}

// The scene as the command line reads it.
export function sceneToJson(scene) {
  const out = {
    falloffA: scene.falloffA, falloffB: scene.falloffB, value: scene.value,
    spread: scene.spread, falloffFieldOnly: scene.falloffFieldOnly,
  };
  if (scene.iterations !== null) out.iterations = scene.iterations;
  if (scene.maxDepth !== null) out.maxDepth = scene.maxDepth;
  for (const [key, v] of Object.entries(scene.kept ?? {})) out[key] = v;
  out.paths = scene.paths.map((path) => {
    const p = { closed: path.closed };
    if (path.fill !== undefined) p.fill = path.fill;
    for (const side of colourKeys) if (path[side]) p[side] = path[side];
    p.anchors = path.anchors.map(writeAnchor);
    for (const name of quantities) {
      const q = writeQuantity(scene, path, name);
      if (q !== undefined) p[name] = q;
    }
    return p;
  });
  return JSON.stringify(out, null, 1);
}

// The handles of a smooth path through points given as points: each
// anchor's handles on the line through its neighbours, a sixth of their
// distance away (the harness's smooth paths, which the format's "smooth"
// names); an open path's ends take the anchor itself for the missing one.
// Computed in single precision as the harness does, so that the scene saved
// again is the same scene to the last bit.
function smoothHandles(points, closed) {
  const f = Math.fround;
  const n = points.length;
  return points.map((at, k) => {
    const prev = k > 0 ? points[k - 1] : closed ? points[n - 1] : at;
    const next = k < n - 1 ? points[k + 1] : closed ? points[0] : at;
    const dx = f(f(next[0] - prev[0]) / 6), dy = f(f(next[1] - prev[1]) / 6);
    return { at, in: [f(at[0] - dx), f(at[1] - dy)], out: [f(at[0] + dx), f(at[1] + dy)], smooth: true };
  });
}

function readPoint(p, where) {
  if (!Array.isArray(p) || p.length !== 2 || !p.every(Number.isFinite)) {
    throw new Error(`${where}: expected a point [x, y]`);
  }
  // The document holds floats.
  return [Math.fround(p[0]), Math.fround(p[1])];
}

// A scene from the format's text; throws Error naming what is wrong. The
// module reads the same text again when it renders, and its reader is the
// one that decides: this one only takes what the editor can show.
export function sceneFromJson(text) {
  let data;
  try {
    data = JSON.parse(text);
  } catch (e) {
    throw new Error(`not a JSON scene: ${e.message}`);
  }
  if (typeof data !== 'object' || data === null || !Array.isArray(data.paths)) {
    throw new Error('a scene needs "paths", a list');
  }
  const scene = emptyScene();
  for (const name of quantities) {
    if (typeof data[name] === 'number') scene[name] = data[name];
  }
  if (typeof data.spread === 'boolean') scene.spread = data.spread;
  if (typeof data.falloffFieldOnly === 'boolean') scene.falloffFieldOnly = data.falloffFieldOnly;
  if (Number.isInteger(data.iterations)) scene.iterations = data.iterations;
  if (Number.isInteger(data.maxDepth)) scene.maxDepth = data.maxDepth;
  // What the page does not edit goes back as it came.
  scene.kept = Object.fromEntries(keptKeys.filter((k) => data[k] !== undefined).map((k) => [k, data[k]]));
  scene.paths = data.paths.map((p, k) => {
    const where = `paths[${k}]`;
    if (!Array.isArray(p.anchors)) throw new Error(`${where}: expected "anchors", a list`);
    const closed = p.closed === true;
    let anchors = p.anchors.map((a, j) => {
      if (Array.isArray(a)) return newAnchor(readPoint(a, `${where}.anchors[${j}]`));
      const at = readPoint(a.at, `${where}.anchors[${j}].at`);
      return { at, in: a.in ? readPoint(a.in, `${where}.anchors[${j}].in`) : [...at],
               out: a.out ? readPoint(a.out, `${where}.anchors[${j}].out`) : [...at], smooth: false };
    });
    // The module's reader gives every anchor smooth handles then.
    if (p.smooth === true) anchors = smoothHandles(anchors.map((a) => a.at), closed);
    p.anchors.forEach((a, j) => {
      for (const side of colourKeys) {
        const colour = a && !Array.isArray(a) ? colourText(a[side]) : undefined;
        if (colour) anchors[j][side] = colour;
      }
    });
    const path = { closed, anchors, falloffA: null, falloffB: null, value: null };
    if (p.fill !== undefined) path.fill = p.fill;
    for (const side of colourKeys) if (colourText(p[side])) path[side] = colourText(p[side]);
    for (const name of quantities) {
      const same = name === 'value' && Array.isArray(p[name]) && p[name].length === anchors.length
        ? readValues(p[name], scene.value) : null;
      if (typeof p[name] === 'number') path[name] = p[name];
      else if (same) path[name] = same.constant;
      else if (Array.isArray(p[name])) p[name].forEach((entry, j) => { if (anchors[j]) anchors[j][name] = entry; });
    }
    return path;
  });
  return scene;
}

// Checks ----------------------------------------------------------------------

// The ranges of the page's fields, those of the command line's options that
// set the same quantities (--falloff, --value, --iterations, --max-depth).
const ranges = {
  falloffA: { low: 0, high: 1e6, what: 'a falloff distance in points' },
  falloffB: { low: 0, high: 1e6, what: 'a falloff distance in points' },
  value: { low: 0, high: 1, what: 'the value laid along the paths' },
  iterations: { low: 1, high: 32767, whole: true, what: 'a number of sweeps per level' },
  maxDepth: { low: -1, high: 30, whole: true, what: 'a number of coarser levels (-1: no limit, 0: none)' },
  canvasWidth: { low: 0, lowOpen: true, high: 3.4e38, what: 'a size in points' },
  canvasHeight: { low: 0, lowOpen: true, high: 3.4e38, what: 'a size in points' },
};

// Why a field's number is refused, or null when it is taken.
export function refusalOf(field, v) {
  const r = ranges[field];
  if (!r) return null;
  const low = r.lowOpen ? v > r.low : v >= r.low;
  if (Number.isFinite(v) && low && v <= r.high && (!r.whole || Number.isInteger(v))) return null;
  return r.lowOpen ? `expected ${r.what} above ${r.low}` : `expected ${r.what} from ${r.low} to ${r.high}`;
}

// The session's messages name the command line's options; the page names its
// own fields instead, and drops advice about options it has not.
const pageWords = {
  paths: [
    [/; lower --resolution or raise the limit with --max-pixels N/g, '; lower the falloffs or make the scene smaller'],
    [/ and than any --max-pixels allows \(([^)]*)\); lower --resolution or --width\/--height/g, ', the largest raster the host makes ($1); lower the falloffs or make the scene smaller'],
    [/; raise --resolution or give --width\/--height/g, '; make the scene larger'],
    [/; lower --resolution or --width\/--height/g, '; make the scene smaller'],
    [/\(the scene's falloffA and falloffB, or --falloff\)/g, '(the Falloff A and Falloff B fields)'],
    [/ or with --value\b/g, ''],
    [/\(the scene's "value"\)/g, '(the scene\'s Value)'],
    [/--resolution\b/g, 'Resolution'],
  ],
  art: [
    [/ or raise the limit with --max-pixels N/g, ''],
    [/ and than any --max-pixels allows \(([^)]*)\)/g, ', the largest raster the host makes ($1)'],
    [/ or --width\/--height/g, ''],
    [/ or give --width\/--height/g, ''],
    [/--resolution\b/g, 'Resolution'],
    [/--distance\b/g, 'Distance'],
    [/--feather\b/g, 'Feather'],
    [/--flags\b/g, 'Flags'],
    [/--iterations\b/g, 'Iterations'],
    [/--max-depth\b/g, 'Depth'],
    [/--preset\b/g, 'Preset'],
  ],
};

// `pipeline` is the one that answered: 'paths' or 'art'.
export function inPageWords(message, pipeline) {
  return (pageWords[pipeline] ?? []).reduce((text, [pattern, words]) => text.replace(pattern, words), String(message));
}

// A path the other way round: side A and side B change places, each
// anchor's handles swap, and values given per anchor follow their anchors.
export function reversed(path) {
  return { ...path, anchors: path.anchors.slice().reverse().map((a) => ({ ...a, in: a.out, out: a.in })) };
}

// Geometry ---------------------------------------------------------------------

// The cubic from anchor a to anchor b at t.
export function cubicAt(a, b, t) {
  const u = 1 - t;
  const w = [u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t];
  const pts = [a.at, a.out, b.in, b.at];
  return [0, 1].map((i) => pts.reduce((s, p, k) => s + w[k] * p[i], 0));
}

// The segments of a path as pairs of anchors (the closing one included).
export function segmentsOf(path) {
  const pairs = [];
  for (let k = 0; k + 1 < path.anchors.length; ++k) pairs.push([path.anchors[k], path.anchors[k + 1]]);
  if (path.closed && path.anchors.length > 1) pairs.push([path.anchors.at(-1), path.anchors[0]]);
  return pairs;
}

// The box around every anchor and handle of the scene, or null when empty.
export function sceneBox(scene) {
  const pts = scene.paths.flatMap((p) => p.anchors.flatMap((a) => [a.at, a.in, a.out]));
  if (pts.length === 0) return null;
  const xs = pts.map((p) => p[0]), ys = pts.map((p) => p[1]);
  return { left: Math.min(...xs), right: Math.max(...xs), bottom: Math.min(...ys), top: Math.max(...ys) };
}
