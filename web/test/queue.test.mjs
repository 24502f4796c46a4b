// The render queue without a browser: a stand-in worker records what is
// sent and answers when told, so the order of jobs is seen exactly.
import { beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';

class FakeWorker {
  constructor() { this.sent = []; FakeWorker.last = this; FakeWorker.all.push(this); }
  postMessage(job) { this.sent.push(job); }
  answer(result) {
    const job = this.sent.at(-1);
    this.onmessage({ data: { id: job.id, result: { ...result, of: job.text }, ms: 1 } });
  }
}
FakeWorker.all = [];
globalThis.Worker = FakeWorker;
const { RenderQueue } = await import('../js/render-queue.js');

let queue, worker;
beforeEach(() => { queue = new RenderQueue('worker.js'); worker = FakeWorker.last; });

test('an edit made while a render runs supersedes the one waiting', async () => {
  const first = queue.render({ text: 'a' });
  const second = queue.render({ text: 'b' });
  const third = queue.render({ text: 'c' });
  assert.deepEqual(worker.sent.map((j) => j.text), ['a']);
  assert.equal(await second, null);
  worker.answer({ ok: true });
  assert.equal((await first).result.of, 'a');
  assert.deepEqual(worker.sent.map((j) => j.text), ['a', 'c']);
  assert.equal(queue.busy, true);
  worker.answer({ ok: true });
  assert.equal((await third).result.of, 'c');
  assert.equal(queue.busy, false);
});

test('a job asked for is never superseded and goes before waiting renders', async () => {
  const running = queue.render({ text: 'a' });
  const waiting = queue.render({ text: 'b' });
  const about = queue.ask({ text: 'about' });
  worker.answer({ ok: true });
  await running;
  assert.deepEqual(worker.sent.map((j) => j.text), ['a', 'about']);
  worker.answer({ ok: true });
  assert.equal((await about).result.of, 'about');
  worker.answer({ ok: true });
  assert.equal((await waiting).result.of, 'b');
});

test('superseding drops the waiting job and the running one\'s answer', async () => {
  const running = queue.render({ text: 'a' });
  const waiting = queue.render({ text: 'b' });
  queue.supersede();
  assert.equal(await waiting, null);
  worker.answer({ ok: true });
  assert.equal(await running, null);
  assert.deepEqual(worker.sent.map((j) => j.text), ['a']);
  assert.equal(queue.busy, false);
});

test('two workers render the next states at once; an answer older than one shown is dropped', async () => {
  FakeWorker.all = [];
  const two = new RenderQueue('worker.js', { workers: 2 });
  const [w0, w1] = FakeWorker.all;
  const a = two.render({ text: 'a' });
  const b = two.render({ text: 'b' });
  assert.deepEqual([w0.sent.map((j) => j.text), w1.sent.map((j) => j.text)], [['a'], ['b']]);
  const c = two.render({ text: 'c' });
  // b answers first: shown; a, older, is dropped when it comes.
  w1.answer({ ok: true });
  assert.equal((await b).result.of, 'b');
  assert.equal((await b).lane, 1);
  assert.deepEqual(w1.sent.map((j) => j.text), ['b', 'c']);
  w0.answer({ ok: true });
  assert.equal(await a, null);
  // A PNG asked of the worker that made the picture goes to that one.
  const png = two.ask({ text: 'png' }, 1);
  assert.deepEqual(w0.sent.map((j) => j.text), ['a']);
  w1.answer({ ok: true });
  assert.equal((await c).result.of, 'c');
  assert.deepEqual(w1.sent.map((j) => j.text), ['b', 'c', 'png']);
  w1.answer({ ok: true });
  assert.equal((await png).result.of, 'png');
  assert.equal(two.busy, false);
});
