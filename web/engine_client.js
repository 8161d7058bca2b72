// The page's side of the engine: a Web Worker that runs the module, requests queued one after
// another, and every failure (a module that does not load, a worker that dies, a reply that
// never comes) turned into a rejected promise with a sentence the page can show.
// Every text sent and every reply is kept in `log`, so a game can be replayed elsewhere.

const load_timeout_ms = 20000;
const reply_timeout_ms = 120000;

export class engine_failure extends Error {}

export function start_engine() {
  const log = [];
  let worker;
  let broken = null;
  let next_id = 1;
  const waiting = new Map();  // id -> { resolve, reject, timer }
  let ready_settle;
  const ready = new Promise((resolve, reject) => { ready_settle = { resolve, reject }; });

  function break_down(message) {
    if (broken) return;
    broken = new engine_failure(message);
    clearTimeout(load_timer);
    ready_settle.reject(broken);
    for (const request of waiting.values()) {
      clearTimeout(request.timer);
      request.reject(broken);
    }
    waiting.clear();
    worker?.terminate();
  }

  const load_timer = setTimeout(
    () => break_down(`NOVRA did not load within ${load_timeout_ms / 1000} s.`), load_timeout_ms);
  try {
    worker = new Worker(new URL('./engine_worker.js', import.meta.url), { type: 'module' });
  } catch (error) {
    setTimeout(() => break_down(`NOVRA's worker could not start: ${error.message}`));
    return { ready, send: () => ready.then(() => { throw broken; }), log };
  }

  worker.onmessage = (event) => {
    const message = event.data;
    if (message.kind === 'ready') {
      clearTimeout(load_timer);
      ready_settle.resolve();
    } else if (message.kind === 'failed') {
      break_down(`NOVRA failed: ${message.error}`);
    } else if (message.kind === 'reply') {
      const request = waiting.get(message.id);
      if (!request) return;
      waiting.delete(message.id);
      clearTimeout(request.timer);
      request.resolve(message);
    }
  };
  worker.onerror = (event) => {
    event.preventDefault();
    break_down(`NOVRA's worker failed: ${event.message || 'its script could not be loaded'}`);
  };
  worker.onmessageerror = () => break_down("NOVRA's worker sent a message that could not be read.");

  let queue = ready;
  // Sends protocol text (complete lines) and resolves with { reply, ms } once NOVRA has answered.
  function send(text) {
    const result = queue.then(() => new Promise((resolve, reject) => {
      if (broken) return reject(broken);
      const id = next_id++;
      const entry = { sent: text, reply: null, ms: null, round_ms: null };
      log.push(entry);
      const posted = performance.now();
      const timer = setTimeout(
        () => break_down(`NOVRA did not answer within ${reply_timeout_ms / 1000} s.`),
        reply_timeout_ms);
      waiting.set(id, {
        timer, reject,
        resolve: (message) => {
          entry.reply = message.reply;
          entry.ms = message.ms;
          entry.round_ms = performance.now() - posted;
          resolve({ reply: message.reply, ms: message.ms });
        },
      });
      worker.postMessage({ id, text });
    }));
    queue = result.catch(() => {});
    return result;
  }

  return { ready, send, log };
}
