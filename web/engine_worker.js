// The engine's own thread: loads the WebAssembly module and feeds the page's protocol text to
// one engine session, one request at a time, so that the page stays free while NOVRA thinks.
// A session is made when the module is ready, and afresh whenever the page starts a game or
// replays one; the old one is freed.
import create_novra_engine from './novra_engine.mjs';

let engine = null;
let current = null;

function fail(error) {
  self.postMessage({ kind: 'failed', error: String(error && error.message ? error.message : error) });
}

function fresh_session() {
  current?.delete();
  current = new engine.engine_session();
}

create_novra_engine({ print: () => {}, printErr: () => {} })
  .then((module) => {
    engine = module;
    fresh_session();
    self.postMessage({ kind: 'ready' });
  })
  .catch(fail);

// In: { id, text } for the current session, { id, fresh: true } for a new one, or
// { id, explain: true } for the explanation of the current session's latest move.
// Out: { kind: 'reply', id, bytes, ms }: the reply's bytes as the native engine writes them and
// the engine's own time; an explanation comes with no bytes and its JSON line as `json` ('' before
// the session's first move).
self.onmessage = (event) => {
  const { id, text, fresh, explain } = event.data;
  if (!engine) return self.postMessage({ kind: 'failed', id, error: 'the engine is not loaded' });
  try {
    const started = performance.now();
    if (fresh) fresh_session();
    const json = explain ? current.explain_json() : undefined;
    const bytes = fresh || explain ? new Uint8Array(0) : current.take_text(text);
    self.postMessage({ kind: 'reply', id, bytes, json, ms: performance.now() - started },
                     [bytes.buffer]);
  } catch (error) {
    engine = null;  // a module that threw is in an unknown state: nothing more goes to it
    fail(error);
  }
};
