// The renderer: the module's WebAssembly program in a worker of its own, so
// that a diffusion never holds up the page. One job at a time; the page
// sends the next only once the last has answered (render-queue.js).
//
// A picture goes to the page as an ImageBitmap, transferred: the page draws
// it without copying or converting pixels. Its PNG is made only when the page
// exports it ('png' job), from the last picture the program made.
/* global createSorvel, importScripts */
const wasmFolder = new URL('../wasm/', self.location.href).href;
let program = null;
// The id of the job whose picture the program holds, for 'png'.
let pictureOf = null;
// The text of the last file read, by the file itself (a Blob): a file is read
// once, in this worker, however often its options change.
let lastFile = { blob: null, text: '' };

// Why the program could not start, as a person reads it.
function loadFailure(what, reason) {
  return new Error(`the module's program could not be loaded (${what}): ${reason?.message ?? reason}`);
}

function start() {
  try {
    importScripts(`${wasmFolder}sorvel.js`);
  } catch (e) {
    return Promise.reject(loadFailure('sorvel.js', e));
  }
  // The factory rejects when sorvel.wasm cannot be fetched or compiled, or a
  // font of fonts/ beside it cannot be fetched; the abort hook says why first
  // (the factory's own error may not).
  let aborted = null;
  program = createSorvel({
    locateFile: (file) => wasmFolder + file,
    onAbort: (reason) => { aborted = reason; },
    printErr: () => {},
  }).catch((e) => {
    // The program's start-up fetches its fonts, and names the one it could not have.
    const fonts = String(aborted ?? '').startsWith('the font ');
    throw loadFailure(fonts ? 'its fonts' : 'sorvel.wasm', aborted ?? e);
  });
  return program;
}

async function textOf(job) {
  if (!job.blob) return job.text;
  if (lastFile.blob !== job.blob) lastFile = { blob: job.blob, text: await job.blob.text() };
  return lastFile.text;
}

async function run(module, job) {
  switch (job.kind) {
    case 'about': return module.about();
    case 'paths': return module.diffusePaths(job.file, await textOf(job), job.options ?? null);
    case 'art': return module.diffuseArt(job.file, await textOf(job), job.options);
    case 'preview': return module.previewArt(job.file, await textOf(job), job.side);
    case 'scene-paths': return module.scenePaths(job.file, await textOf(job));
    case 'png': {
      const answer = module.exportPng();
      return answer.ok ? { ...answer, of: pictureOf } : answer;
    }
    default: return { ok: false, kind: 'page', message: `unknown job ${job.kind}` };
  }
}

self.onmessage = async ({ data: job }) => {
  const started = performance.now();
  let result;
  try {
    const module = await (program ?? start());
    result = await run(module, job);
  } catch (e) {
    // An abort (memory exhausted, say) leaves the program unusable: the next
    // job starts a new one.
    program = null;
    pictureOf = null;
    const message = String(e?.message ?? e);
    result = { ok: false, kind: 'program', message: message.startsWith('the module') ? message : `the module's program stopped: ${message}` };
  }
  const transfer = [];
  if (job.kind === 'paths' || job.kind === 'art') pictureOf = result.ok ? job.id : null;
  if (result.ok && result.rgba) {
    result.bitmap = await createImageBitmap(new ImageData(new Uint8ClampedArray(result.rgba.buffer), result.width, result.height));
    delete result.rgba;
    transfer.push(result.bitmap);
  }
  if (result.ok && result.png) transfer.push(result.png.buffer);
  self.postMessage({ id: job.id, result, ms: performance.now() - started }, transfer);
};
