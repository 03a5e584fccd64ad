// Helpers for the page scripts that the test build of the host injects into every page it loads.
// A scenario is a set of named steps; a step may move to another route, which may load a new page (the
// script then starts again there and carries on with the next step, kept in session storage).
const report = (msg) => window.webkit.messageHandlers.brenquistTest.postMessage(JSON.stringify(msg));
const result = (name, value) => report({ type: 'result', name, result: value });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const kvGet = (key) => window.__BRENQUIST_IPC__.invoke('kv_get', { key });

async function waitFor(selector, limitMs = 30000) {
  for (let waited = 0; waited < limitMs; waited += 50) {
    const el = document.querySelector(selector);
    if (el) return el;
    await sleep(50);
  }
  throw new Error(`not shown: ${selector}`);
}

// Whether `pred` holds within `limitMs`, asked every 25 ms.
async function until(pred, limitMs) {
  for (let waited = 0; waited < limitMs; waited += 25) {
    if (pred()) return true;
    await sleep(25);
  }
  return false;
}

// Reads `read()` (may be async) every 100 ms until `ok` holds for what it gave or `limitMs` has passed;
// returns the last value read.
async function readUntil(read, ok, limitMs = 30000) {
  let value = await read();
  for (let waited = 0; waited < limitMs && !ok(value); waited += 100) {
    await sleep(100);
    value = await read();
  }
  return value;
}

async function click(selector) {
  (await waitFor(selector)).click();
}

// Clicks `selector` as a person does: the host's test hook sends a real pointer press at its centre, which
// counts as the user's gesture (a script's own click opens no chooser and no outside link).
async function personClick(selector, ms = 1500) {
  const el = await waitFor(selector);
  el.scrollIntoView({ block: 'center' });
  const box = el.getBoundingClientRect();
  report({ type: 'click', x: box.left + box.width / 2, y: box.top + box.height / 2 });
  await sleep(ms);
}

// Moves the page's router to `path`, as the app's own links do (no new page loads).
function goTo(path) {
  history.pushState({}, '', path);
  dispatchEvent(new PopStateEvent('popstate'));
}

// Presses `key` as a person does, then gives the page `ms` to answer.
async function pressKey(key, ms = 200) {
  dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
  await sleep(ms);
}

// Presses a square (UCI name, "e2") of the unflipped board `testId` as a pointer does: down, up, click.
function pressBoardSquare(testId, uciSquare) {
  const board = document.querySelector(`[data-testid="${testId}"]`);
  const box = board.getBoundingClientRect();
  const col = 'abcdefghi'.indexOf(uciSquare[0]);
  const row = Number(uciSquare[1]);
  const x = box.left + (box.width / 9) * (col + 0.5);
  const y = box.top + box.height - (box.height / 10) * (row + 0.5);
  const target = document.elementFromPoint(x, y);
  for (const type of ['pointerdown', 'mousedown', 'pointerup', 'mouseup', 'click']) {
    const init = { bubbles: true, cancelable: true, clientX: x, clientY: y, pointerId: 1, isPrimary: true, button: 0 };
    target.dispatchEvent(type.startsWith('pointer') ? new PointerEvent(type, init) : new MouseEvent(type, init));
  }
}

// Every state the start-up gate shows on this page, in order, and every colour scheme the frame is drawn in.
const gates = [];
const themeModes = [];
function noteGate() {
  const gate = document.querySelector('[data-gate]')?.getAttribute('data-gate');
  if (gate && gates[gates.length - 1] !== gate) gates.push(gate);
  const mode = document.querySelector('[data-wood-app-shell]')?.getAttribute('data-theme-mode');
  if (mode && themeModes[themeModes.length - 1] !== mode) themeModes.push(mode);
}
new MutationObserver(noteGate).observe(document, {
  subtree: true,
  childList: true,
  attributes: true,
  attributeFilter: ['data-gate', 'data-theme-mode'],
});
noteGate();

// Loads `path` as a new page: the script starts again there and carries on with step `next`.
async function loadPage(path, next) {
  sessionStorage.setItem('e2e-scenario', JSON.stringify({ step: next, firstGates: gates.slice(), loads: 1 }));
  location.assign(path);
  await sleep(60000);
  return null;
}

async function scenario(steps) {
  const state = JSON.parse(sessionStorage.getItem('e2e-scenario') || '{"step":"start","firstGates":null,"loads":0}');
  state.loads += 1;
  const save = () => sessionStorage.setItem('e2e-scenario', JSON.stringify(state));
  save();
  // Moves on by pressing `selector`; a new page may load and continue with `next`.
  const go = async (next, selector) => {
    if (!state.firstGates) state.firstGates = gates.slice();
    state.step = next;
    save();
    await click(selector);
    await sleep(1500);
    return next;
  };
  try {
    let step = state.step;
    while (step) step = await steps[step](go);
  } catch (e) {
    result('error', e && e.message ? `${e.message} ${e.stack ?? ''}` : String(e));
  }
  result('gates', state.firstGates ?? gates);
  result('loads', state.loads);
  report({ type: 'quit' });
}
