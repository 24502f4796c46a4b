// Renders in workers, each with a program of its own and one job at a time.
// An edit made while renders run supersedes the one waiting: only the newest
// waiting job is sent when a worker is free, so a drag is followed as fast as
// the module renders and never queues up stale states. With two workers one
// renders the next state while the other's picture is on its way: an answer
// older than one already given is dropped, so pictures are shown in order.
export class RenderQueue {
  constructor(workerUrl, { workers = 1 } = {}) {
    this.failed = null;
    this.waiting = null;
    this.asks = [];        // jobs no edit supersedes, for any worker, sent first
    this.nextId = 1;
    this.newestRender = 0; // the id of the newest render answered
    this.lanes = Array.from({ length: workers }, (_, index) => {
      const lane = { index, worker: new Worker(workerUrl), running: null, asks: [] };
      lane.worker.onmessage = ({ data }) => this.answered(lane, data);
      // A worker that cannot run at all answers every job with why.
      lane.worker.onerror = (event) => {
        event.preventDefault?.();
        this.failed = `the module's program could not be loaded: ${event.message || 'the worker failed to start'}`;
        this.failAll();
      };
      return lane;
    });
  }

  // Resolves to {result, ms, id, lane} for a job that is never superseded
  // (the module's about box, a preview, a PNG); `lane` sends it to that
  // worker (the one that made a picture, for its PNG).
  ask(job, lane = null) {
    return new Promise((resolve) => {
      const entry = { id: this.nextId++, job, resolve };
      if (lane !== null && this.lanes[lane]) this.lanes[lane].asks.push(entry); else this.asks.push(entry);
      this.pump();
    });
  }

  // Resolves to {result, ms, id, lane} for this job, or to null when a newer
  // one superseded it before it ran or was answered first.
  render(job) {
    return new Promise((resolve) => {
      const entry = { id: this.nextId++, job, resolve, render: true };
      if (this.waiting) this.waiting.resolve(null);
      this.waiting = entry;
      this.pump();
    });
  }

  failAll() {
    const answer = { result: { ok: false, kind: 'program', message: this.failed }, ms: 0 };
    const entries = [this.waiting, ...this.asks, ...this.lanes.flatMap((l) => [l.running, ...l.asks])];
    for (const entry of entries) entry?.resolve({ ...answer, id: entry.id, lane: null });
    this.waiting = null;
    this.asks = [];
    for (const lane of this.lanes) { lane.running = null; lane.asks = []; }
  }

  pump() {
    if (this.failed) { this.failAll(); return; }
    for (const lane of this.lanes) {
      if (lane.running) continue;
      if (lane.asks.length > 0) {
        lane.running = lane.asks.shift();
      } else if (this.asks.length > 0) {
        lane.running = this.asks.shift();
      } else if (this.waiting) {
        lane.running = this.waiting;
        this.waiting = null;
      } else {
        continue;
      }
      lane.worker.postMessage({ ...lane.running.job, id: lane.running.id });
    }
  }

  // Drops the waiting job and the answers of the running ones: the scene
  // changed to one with nothing to render.
  supersede() {
    if (this.waiting) this.waiting.resolve(null);
    this.waiting = null;
    for (const lane of this.lanes) if (lane.running?.render) lane.running.stale = true;
  }

  answered(lane, { id, result, ms }) {
    const entry = lane.running;
    lane.running = null;
    if (entry && entry.id === id) {
      if (!entry.render) {
        entry.resolve({ result, ms, id, lane: lane.index });
      } else if (entry.stale || id < this.newestRender) {
        result.bitmap?.close();
        entry.resolve(null);
      } else {
        this.newestRender = id;
        entry.resolve({ result, ms, id, lane: lane.index });
      }
    }
    this.pump();
  }

  // True while a job runs or waits.
  get busy() {
    return this.waiting !== null || this.asks.length > 0 || this.lanes.some((l) => l.running || l.asks.length > 0);
  }
}
