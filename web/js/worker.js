// The renderer: the module's WebAssembly program in a worker of its own, so
// that a diffusion never holds up the page. One job at a time; the page
// sends the next only once the last has answered (render-queue.js).
/* global createSorvel, importScripts */
importScripts('../wasm/sorvel.js');

const wasmFolder = new URL('../wasm/', self.location.href).href;
let program = null;

function start() {
  program = createSorvel({ locateFile: (file) => wasmFolder + file });
  return program;
}

// The picture as RGBA for the page's canvas: gray or RGB, each with alpha
// or without (then opaque), top row first.
function rgbaOf({ pixels, width, height, channels }) {
  const rgba = new Uint8ClampedArray(width * height * 4);
  const colour = channels >= 3;
  const alpha = channels === 2 || channels === 4;
  for (let k = 0, j = 0; k < width * height; ++k, j += channels) {
    rgba[4 * k] = pixels[j];
    rgba[4 * k + 1] = pixels[colour ? j + 1 : j];
    rgba[4 * k + 2] = pixels[colour ? j + 2 : j];
    rgba[4 * k + 3] = alpha ? pixels[j + channels - 1] : 255;
  }
  return rgba;
}

function run(module, job) {
  switch (job.kind) {
    case 'about': return module.about();
    case 'paths': return module.diffusePaths(job.file, job.text);
    case 'art': return module.diffuseArt(job.file, job.text, job.options);
    default: return { ok: false, kind: 'page', message: `unknown job ${job.kind}` };
  }
}

self.onmessage = async ({ data: job }) => {
  const started = performance.now();
  let result;
  try {
    const module = await (program ?? start());
    result = run(module, job);
  } catch (e) {
    // An abort (memory exhausted, say) leaves the program unusable: the next
    // job starts a new one.
    program = null;
    result = { ok: false, kind: 'program', message: `the module's program stopped: ${e?.message ?? e}` };
  }
  const transfer = [];
  if (result.ok && result.pixels) {
    result.rgba = rgbaOf(result);
    delete result.pixels;
    transfer.push(result.rgba.buffer, result.png.buffer);
  }
  self.postMessage({ id: job.id, result, ms: performance.now() - started }, transfer);
};
