// The engine's own thread: loads the WebAssembly module and feeds it the page's protocol text,
// one request at a time, so that the page stays free while NOVRA thinks.
import create_novra_engine from './novra_engine.mjs';

let engine = null;

function fail(error) {
  self.postMessage({ kind: 'failed', error: String(error && error.message ? error.message : error) });
}

create_novra_engine({ print: () => {}, printErr: () => {} })
  .then((module) => {
    engine = module;
    self.postMessage({ kind: 'ready' });
  })
  .catch(fail);

// { id, text } in; { kind: 'reply', id, reply, ms } out, ms being the engine's own time.
self.onmessage = (event) => {
  const { id, text } = event.data;
  if (!engine) return self.postMessage({ kind: 'failed', id, error: 'the engine is not loaded' });
  try {
    const started = performance.now();
    const reply = engine.take_text(text);
    self.postMessage({ kind: 'reply', id, reply, ms: performance.now() - started });
  } catch (error) {
    engine = null;  // a module that threw is in an unknown state: nothing more goes to it
    fail(error);
  }
};
