// The editor's history without a browser: a state shares the scene's paths,
// an edit copies only what it changes, and the history is bounded.
import { test } from 'node:test';
import assert from 'node:assert/strict';

globalThis.document = { getElementById: () => ({ width: 512 }) };
const { state, history, historyLimit, snapshot, restoreScene, editablePath, editableAnchor, remember } =
  await import('../js/state.js');
const { newAnchor } = await import('../js/scene.js');

// A scene of a short path and a path of 30,000 anchors.
function longScene() {
  const long = { closed: false, falloffA: null, falloffB: null, value: null,
    anchors: Array.from({ length: 30000 }, (_, k) => newAnchor([k, k % 7])) };
  const short = { closed: false, falloffA: null, falloffB: null, value: null, anchors: [newAnchor([0, 0]), newAnchor([9, 9])] };
  return { falloffA: 10, falloffB: 10, value: 1, spread: true, falloffFieldOnly: false, iterations: null, maxDepth: null,
    paths: [short, long] };
}

test('an anchor edited leaves the state before it whole and shares every other anchor and path', () => {
  state.scene = longScene();
  const before = snapshot();
  const original = JSON.stringify(before);
  const a = editableAnchor(1, 500);
  a.at = [1, 2];
  editableAnchor(1, 500).out = [3, 4];   // the same copy, changed again
  editablePath(1).value = 0.5;
  assert.equal(JSON.stringify(before), original);
  const [short, long] = state.scene.paths;
  assert.equal(short, before.paths[0]);
  assert.notEqual(long, before.paths[1]);
  assert.deepEqual(long.anchors[500].at, [1, 2]);
  assert.equal(long.anchors.filter((anchor, k) => anchor === before.paths[1].anchors[k]).length, 29999);
  // Undone, and edited again: the state undone to is not changed by the new edit.
  restoreScene(before);
  editableAnchor(1, 7).at = [5, 5];
  assert.equal(JSON.stringify(before), original);
});

test('a state taken after an edit is kept from the edits that follow', () => {
  state.scene = longScene();
  snapshot();
  editableAnchor(0, 1).at = [1, 1];
  const middle = snapshot();
  const kept = JSON.stringify(middle);
  editableAnchor(0, 1).at = [2, 2];
  editablePath(0).anchors.push(newAnchor([3, 3]));
  assert.equal(JSON.stringify(middle), kept);
});

test('the history keeps the newest states up to its limit', () => {
  history.undo.length = 0;
  for (let k = 0; k < historyLimit + 50; ++k) remember({ k });
  assert.equal(history.undo.length, historyLimit);
  assert.equal(history.undo[0].k, 50);
  assert.equal(history.undo.at(-1).k, historyLimit + 49);
});
