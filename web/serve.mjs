// The editor's server: web/ at the root and the WebAssembly program
// (sorvel.js, sorvel.wasm) under /wasm/. The page loads the .wasm with
// fetch, which a browser refuses for file:// addresses, so the page is
// served over HTTP, on the loopback interface only.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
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

// The file a request names inside `root`, or null for one outside it.
function fileUnder(root, path) {
  const file = normalize(join(root, path));
  return file === root || file.startsWith(root + sep) ? file : null;
}

// Starts the server on `port` (0: any free one); resolves to its address
// and a function that stops it.
export function startServer({ port = 0, wasmFolder = defaultWasmFolder } = {}) {
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.startsWith('/wasm/')
      ? fileUnder(wasmFolder, path.slice('/wasm/'.length))
      : fileUnder(here, path === '/' ? 'index.html' : path.slice(1));
    if (!file || file.includes(`${sep}node_modules${sep}`)) {
      response.writeHead(404).end('not found');
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, {
        'Content-Type': types[extname(file)] ?? 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      response.end(body);
    } catch {
      response.writeHead(404).end('not found');
    }
  });
  return new Promise((resolveStart, rejectStart) => {
    server.once('error', rejectStart);
    server.listen(port, '127.0.0.1', () => {
      const address = `http://127.0.0.1:${server.address().port}/`;
      resolveStart({ address, close: () => new Promise((done) => server.close(done)) });
    });
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const port = Number(process.argv[2] ?? 8018);
  const { address } = await startServer({ port });
  console.log(`Sorvel editor: ${address}`);
}
