// The page's side of the engine: a Web Worker that runs the module, requests queued one after
// another, and every failure (a module that does not load, a worker that dies, a reply that
// never comes) turned into a rejected promise with a sentence the page can show.
// Every text sent and every reply is kept in `log`, so a game can be replayed elsewhere: each
// entry carries the number of the engine session it went to, and `fresh_session` starts the
// next one (the first is there from the start). `explain` asks why the session's latest move
// was played, which is no protocol text and stays out of the log.

const load_timeout_ms = 20000;
const reply_timeout_ms = 120000;

// What went wrong in plain words; `detail` keeps what the browser or the module said.
export class engine_failure extends Error {
  constructor(message, detail = '') {
    super(message);
    this.detail = detail;
  }
}

// The reply's bytes as a string of one character per byte (0 to 255): lossless, and the plain
// text itself for the protocol's ASCII replies.
export const bytes_text = (bytes) => {
  let text = '';
  for (let i = 0; i < bytes.length; i += 8192)
    text += String.fromCharCode(...bytes.subarray(i, i + 8192));
  return text;
};

export function start_engine() {
  const log = [];
  let worker;
  let broken = null;
  let next_id = 1;
  let game = 1;  // the engine session the next text goes to
  const waiting = new Map();  // id -> { resolve, reject, timer }
  let ready_settle;
  const ready = new Promise((resolve, reject) => { ready_settle = { resolve, reject }; });

  function break_down(message, detail) {
    if (broken) return;
    broken = new engine_failure(message, detail);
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
    setTimeout(() => break_down("NOVRA's worker could not start in this browser.", error.message));
    const refused = () => ready.then(() => { throw broken; });
    return { ready, send: refused, fresh_session: refused, explain: refused, log };
  }

  worker.onmessage = (event) => {
    const message = event.data;
    if (message.kind === 'ready') {
      clearTimeout(load_timer);
      ready_settle.resolve();
    } else if (message.kind === 'failed') {
      break_down('NOVRA could not load, or stopped with an error.', message.error);
    } else if (message.kind === 'reply') {
      const pending = waiting.get(message.id);
      if (!pending) return;
      if (!(message.bytes instanceof Uint8Array))
        return break_down("NOVRA's worker sent a reply that could not be read.");
      waiting.delete(message.id);
      clearTimeout(pending.timer);
      pending.resolve(message);
    }
  };
  worker.onerror = (event) => {
    event.preventDefault();
    break_down("NOVRA's worker could not be loaded, or stopped.",
               event.message || 'the worker script could not be loaded');
  };
  worker.onmessageerror = () => break_down("NOVRA's worker sent a message that could not be read.");

  let queue = ready;
  // Posts one request after those before it; `entry` (if any) goes into the log and gets the
  // reply. Resolves with { reply, ms } once the worker has answered.
  function request(message, entry) {
    const result = queue.then(() => new Promise((resolve, reject) => {
      if (broken) return reject(broken);
      const id = next_id++;
      if (entry) log.push(entry);
      const posted = performance.now();
      const timer = setTimeout(
        () => break_down(`NOVRA did not answer within ${reply_timeout_ms / 1000} s.`),
        reply_timeout_ms);
      waiting.set(id, {
        timer, reject,
        resolve: (answer) => {
          const reply = bytes_text(answer.bytes);
          if (entry) Object.assign(entry, { reply, ms: answer.ms, round_ms: performance.now() - posted });
          resolve({ reply, ms: answer.ms, json: answer.json });
        },
      });
      worker.postMessage({ id, ...message });
    }));
    queue = result.catch(() => {});
    return result;
  }

  // Sends protocol text (complete lines) to the current session.
  const send = (text) =>
    request({ text }, { game, sent: text, reply: null, ms: null, round_ms: null });
  // Ends the current session and starts a new one, as a manager starts a fresh engine.
  const fresh_session = () => {
    ++game;
    return request({ fresh: true }, null);
  };

  // The explanation of the current session's latest move, parsed, or null before its first
  // move. It sends the session no line, so it stays out of the log.
  const explain = () => request({ explain: true }, null)
    .then((answer) => (answer.json ? JSON.parse(answer.json) : null));

  return { ready, send, fresh_session, explain, log };
}
