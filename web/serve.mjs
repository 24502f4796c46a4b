// The editor's server: web/ at the root and the WebAssembly program
// (sorvel.js, sorvel.wasm) under /wasm/. The page loads the .wasm with
// fetch, which a browser refuses for file:// addresses, so the page is
// served over HTTP, on the loopback interface only.
//
// Any page the browser shows can send requests here, so the server answers
// only what the editor needs: GET and HEAD of regular files inside its two
// folders (no symbolic link out of them), for a Host header that names this
// address (a name another site resolves to 127.0.0.1 is not one), and every
// request it cannot read with a 4xx, never by stopping.
import { createServer } from 'node:http';
import { open, realpath } from 'node:fs/promises';
import { realpathSync } from 'node:fs';
import { extname, join, normalize, resolve, sep, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const defaultWasmFolder = resolve(here, '..', 'build', 'wasm', 'bin');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.wasm': 'application/wasm',
};

// Sent with every answer: no answer is read as another type than it says.
const always = { 'X-Content-Type-Options': 'nosniff', 'Cache-Control': 'no-store' };

// A request the server refuses, with its status.
class Refused extends Error {
  constructor(status, text, headers = {}) {
    super(text);
    this.status = status;
    this.headers = headers;
  }
}

// The path a request names, decoded; refused when it is not one.
function requestPath(url) {
  // Only the origin form ("/a/b?c"): "*", absolute URLs and the like are not asked by a page.
  if (typeof url !== 'string' || !url.startsWith('/')) throw new Refused(400, 'bad request');
  let path;
  try {
    path = decodeURIComponent(url.split(/[?#]/, 1)[0]);
  } catch {
    throw new Refused(400, 'bad request: a malformed percent escape');
  }
  if (path.includes('\0')) throw new Refused(400, 'bad request');
  return path;
}

// The file a path names inside `root`, or null for one outside it.
function fileUnder(root, path) {
  const file = normalize(join(root, path));
  return file === root || file.startsWith(root + sep) ? file : null;
}

// The real file behind `file` when it is a regular file inside `root` (a
// real path itself), else null: a symbolic link may point anywhere.
async function regularFileUnder(root, file) {
  let real;
  try {
    real = await realpath(file);
  } catch {
    return null;
  }
  if (!real.startsWith(root + sep) || real.includes(`${sep}node_modules${sep}`)) return null;
  return real;
}

// Starts the server on `port` (0: any free one); resolves to its address
// and a function that stops it. A port in use rejects with an Error saying so.
export function startServer({ port = 0, wasmFolder = defaultWasmFolder } = {}) {
  const webRoot = realpathSync(here);
  let wasmRoot = null;
  let hosts = new Set();

  async function answer(request, response) {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      throw new Refused(405, 'method not allowed', { Allow: 'GET, HEAD' });
    }
    if (!hosts.has(String(request.headers.host ?? '').toLowerCase())) {
      throw new Refused(421, 'this server answers requests for its own address only');
    }
    const path = requestPath(request.url);
    // The program's folder may not exist yet when the server starts (it is built later).
    if (path.startsWith('/wasm/') && !wasmRoot) wasmRoot = await realpath(wasmFolder).catch(() => null);
    const root = path.startsWith('/wasm/') ? wasmRoot : webRoot;
    const named = root && (path.startsWith('/wasm/')
      ? fileUnder(root, path.slice('/wasm/'.length))
      : fileUnder(root, path === '/' ? 'index.html' : path.slice(1)));
    const file = named && await regularFileUnder(root, named);
    if (!file) throw new Refused(404, 'not found');
    let handle;
    try {
      handle = await open(file, 'r');
      const info = await handle.stat();
      if (!info.isFile()) throw new Refused(404, 'not found');
      const body = request.method === 'HEAD' ? null : await handle.readFile();
      response.writeHead(200, {
        ...always,
        'Content-Type': types[extname(file)] ?? 'application/octet-stream',
        'Content-Length': info.size,
      });
      response.end(body);
    } catch (e) {
      if (e instanceof Refused) throw e;
      throw new Refused(404, 'not found');
    } finally {
      await handle?.close();
    }
  }

  const server = createServer((request, response) => {
    answer(request, response).catch((e) => {
      const status = e instanceof Refused ? e.status : 500;
      if (response.headersSent) {
        response.destroy();
        return;
      }
      response.writeHead(status, { ...always, 'Content-Type': 'text/plain; charset=utf-8', ...(e.headers ?? {}) });
      response.end(request.method === 'HEAD' ? undefined : `${e instanceof Refused ? e.message : 'server error'}\n`);
    });
  });
  // A request node cannot parse is answered 400 and its connection closed.
  server.on('clientError', (error, socket) => {
    if (socket.writable && !socket.destroyed) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
    else socket.destroy();
  });
  return new Promise((resolveStart, rejectStart) => {
    server.once('error', (e) => {
      rejectStart(e.code === 'EADDRINUSE' ? new Error(`port ${port} is in use: give another one`) : e);
    });
    server.listen(port, '127.0.0.1', () => {
      const bound = server.address().port;
      hosts = new Set([`127.0.0.1:${bound}`, `localhost:${bound}`]);
      const address = `http://127.0.0.1:${bound}/`;
      resolveStart({ address, port: bound, close: () => new Promise((done) => { server.close(done); server.closeAllConnections(); }) });
    });
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const given = process.argv[2] ?? '8018';
  const port = Number(given);
  if (!/^\d+$/.test(given) || port < 1 || port > 65535) {
    console.error(`serve.mjs: ${given}: expected a port number from 1 to 65535`);
    process.exit(2);
  }
  try {
    const { address } = await startServer({ port });
    console.log(`Sorvel editor: ${address}`);
  } catch (e) {
    console.error(`serve.mjs: ${e.message}`);
    process.exit(1);
  }
}
