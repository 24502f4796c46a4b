// The editor's server on its own: what any page the browser shows could ask
// of it, malformed or not, is answered with a status, and it keeps serving.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, mkdir, symlink, writeFile } from 'node:fs/promises';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { startServer } from '../serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
let server, folder;

// The program's folder: a file, a folder, and links out of it.
before(async () => {
  folder = await mkdtemp(join(tmpdir(), 'sorvel-serve-'));
  const wasm = join(folder, 'wasm');
  await mkdir(join(wasm, 'sub'), { recursive: true });
  await writeFile(join(wasm, 'sorvel.js'), '// program\n');
  await writeFile(join(folder, 'secret.txt'), 'secret\n');
  await symlink(join(folder, 'secret.txt'), join(wasm, 'link.js'));
  await symlink(folder, join(wasm, 'out'));
  server = await startServer({ port: 0, wasmFolder: wasm });
});
after(async () => { await server?.close(); });

// One request as bytes on a socket, as any client may write it: the status
// line, the headers and the body of the answer.
function raw(text) {
  return new Promise((resolve, reject) => {
    const socket = connect(server.port, '127.0.0.1');
    let data = '';
    socket.on('data', (chunk) => { data += chunk; });
    socket.on('end', () => {
      const [head, ...body] = data.split('\r\n\r\n');
      const [statusLine, ...headers] = head.split('\r\n');
      resolve({
        status: Number(statusLine.split(' ')[1]),
        headers: Object.fromEntries(headers.map((h) => [h.slice(0, h.indexOf(':')).toLowerCase(), h.slice(h.indexOf(':') + 1).trim()])),
        body: body.join('\r\n\r\n'),
      });
    });
    socket.on('error', reject);
    socket.write(text);
  });
}

const host = () => `127.0.0.1:${server.port}`;
const get = (target, { method = 'GET', hostHeader = host() } = {}) =>
  raw(`${method} ${target} HTTP/1.1\r\n${hostHeader === null ? '' : `Host: ${hostHeader}\r\n`}Connection: close\r\n\r\n`);

describe('the server', () => {
  test('serves the page and the program with their types, nosniff on every answer', async () => {
    for (const [target, type] of [['/', 'text/html'], ['/js/main.js', 'text/javascript'], ['/wasm/sorvel.js', 'text/javascript']]) {
      const answer = await get(target);
      assert.equal(answer.status, 200, target);
      assert.match(answer.headers['content-type'], new RegExp(`^${type}`), target);
      assert.equal(answer.headers['x-content-type-options'], 'nosniff', target);
    }
    const head = await get('/', { method: 'HEAD' });
    assert.equal(head.status, 200);
    assert.equal(head.body, '');
    assert.equal((await get('/nothing-here')).headers['x-content-type-options'], 'nosniff');
  });

  const refusals = [
    { what: 'a malformed percent escape', target: '/%', status: 400 },
    { what: 'an escape a page on another site can send', target: '/%25%', status: 400 },
    { what: 'a NUL byte', target: '/index.html%00', status: 400 },
    { what: 'the asterisk form', target: '*', status: 400 },
    { what: 'a path out of the folder', target: '/../../etc/passwd', status: 404 },
    { what: 'an escaped path out of the folder', target: '/%2e%2e/%2e%2e/etc/passwd', status: 404 },
    { what: 'a symbolic link to a file outside', target: '/wasm/link.js', status: 404 },
    { what: 'a file through a linked folder', target: '/wasm/out/secret.txt', status: 404 },
    { what: 'a folder', target: '/wasm/sub', status: 404 },
    { what: 'the test folder\'s packages', target: '/node_modules/playwright-core/package.json', status: 404 },
    ...['POST', 'PUT', 'DELETE', 'OPTIONS', 'PATCH'].map((method) => ({ what: method, method, target: '/', status: 405 })),
    { what: 'another site\'s name for this address', target: '/', hostHeader: `rebound.example:${server?.port ?? 0}`, status: 421 },
    { what: 'another port', target: '/', hostHeader: '127.0.0.1:1', status: 421 },
    { what: 'no Host header', target: '/', hostHeader: null, status: 400 },
  ];
  for (const { what, target, method, hostHeader, status } of refusals) {
    test(`refuses ${what} with ${status} and keeps serving`, async () => {
      const answer = await get(target, { method, ...(hostHeader === undefined ? {} : { hostHeader: hostHeader?.replace(':0', `:${server.port}`) ?? null }) });
      assert.equal(answer.status, status, answer.body);
      assert.doesNotMatch(answer.body, /secret/);
      if (status === 405) assert.equal(answer.headers.allow, 'GET, HEAD');
      assert.equal((await get('/')).status, 200);
    });
  }

  test('answers a request it cannot parse with 400 and keeps serving', async () => {
    for (const text of ['HELLO\r\n\r\n', 'GET / HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n', '\u0000\u0001\u0002\r\n\r\n']) {
      assert.equal((await raw(text)).status, 400, JSON.stringify(text));
    }
    assert.equal((await get('/')).status, 200);
  });

  test('a port in use is said so, without a stack trace', async () => {
    await assert.rejects(startServer({ port: server.port }), { message: `port ${server.port} is in use: give another one` });
    const run = await promisify(execFile)(process.execPath, [join(here, '..', 'serve.mjs'), String(server.port)])
      .catch((e) => e);
    assert.equal(run.code, 1);
    assert.equal(run.stderr, `serve.mjs: port ${server.port} is in use: give another one\n`);
  });
});
