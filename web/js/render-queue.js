// Renders in the worker, one at a time. An edit made while a render runs
// supersedes the one waiting: only the newest waiting job is sent when the
// worker is free, so a drag is followed as fast as the module renders and
// never queues up stale states.
export class RenderQueue {
  constructor(workerUrl) {
    this.worker = new Worker(workerUrl);
    this.worker.onmessage = ({ data }) => this.answered(data);
    // A worker that cannot run at all answers every job with why.
    this.worker.onerror = (event) => {
      event.preventDefault?.();
      this.failed = `the module's program could not be loaded: ${event.message || 'the worker failed to start'}`;
      this.failAll();
    };
    this.failed = null;
    this.running = null;   // {id, job, resolve}
    this.waiting = null;
    this.asks = [];        // jobs no edit supersedes, sent first
    this.nextId = 1;
  }

  // Resolves to {result, ms} for a job that is never superseded (the
  // module's about box).
  ask(job) {
    return new Promise((resolve) => {
      this.asks.push({ id: this.nextId++, job, resolve });
      this.pump();
    });
  }

  // Resolves to {result, ms, id} for this job, or to null when a newer one
  // superseded it before it ran.
  render(job) {
    return new Promise((resolve) => {
      const entry = { id: this.nextId++, job, resolve };
      if (this.waiting) this.waiting.resolve(null);
      this.waiting = entry;
      this.pump();
    });
  }

  failAll() {
    const answer = { result: { ok: false, kind: 'program', message: this.failed }, ms: 0 };
    for (const entry of [this.running, this.waiting, ...this.asks]) entry?.resolve({ ...answer, id: entry.id });
    this.running = this.waiting = null;
    this.asks = [];
  }

  pump() {
    if (this.failed) { this.failAll(); return; }
    if (this.running) return;
    if (this.asks.length > 0) {
      this.running = this.asks.shift();
    } else if (this.waiting) {
      this.running = this.waiting;
      this.waiting = null;
    } else {
      return;
    }
    this.worker.postMessage({ ...this.running.job, id: this.running.id });
  }

  // Drops the waiting job and the answer of the running one: the scene
  // changed to one with nothing to render.
  supersede() {
    if (this.waiting) this.waiting.resolve(null);
    this.waiting = null;
    if (this.running) this.running.stale = true;
  }

  answered({ id, result, ms }) {
    const entry = this.running;
    this.running = null;
    if (entry && entry.id === id) entry.resolve(entry.stale ? null : { result, ms, id });
    this.pump();
  }

  // True while a render runs or waits.
  get busy() { return this.running !== null || this.waiting !== null || this.asks.length > 0; }
}
