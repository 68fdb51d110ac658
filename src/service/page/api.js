// Talking to the station: every call carries the token as a bearer header (no cookies), and the
// event stream is read with fetch() so that it can carry the header too.

const TOKEN_KEY = 'caption.token';

export function token() { return sessionStorage.getItem(TOKEN_KEY) || ''; }
export function setToken(value) {
  if (value) sessionStorage.setItem(TOKEN_KEY, value);
  else sessionStorage.removeItem(TOKEN_KEY);
}

// A refused or failed call: the station's status, code and message (its own Chinese text).
export class ApiError extends Error {
  constructor(status, body) {
    super((body && body.message) || `请求失败（${status}）`);
    this.status = status;
    this.body = body || {};
    this.code = this.body.code || '';
  }
}

export let onUnauthorized = () => {};
export function setUnauthorizedHandler(f) { onUnauthorized = f; }

function headers(extra) {
  const h = Object.assign({}, extra || {});
  const t = token();
  if (t) h.Authorization = 'Bearer ' + t;
  return h;
}

// One call. `body` is sent as JSON unless it is a FormData. Resolves with the parsed reply of a
// 2xx answer; rejects with ApiError otherwise (a 401 also calls the unauthorized handler).
export async function call(method, path, body, extraHeaders) {
  const init = { method, headers: headers(extraHeaders), cache: 'no-store' };
  if (body instanceof FormData) init.body = body;
  else if (body !== undefined) {
    init.body = JSON.stringify(body);
    init.headers['Content-Type'] = 'application/json';
  }
  let reply;
  try {
    reply = await fetch(path, init);
  } catch (e) {
    throw new ApiError(0, { code: 'offline', message: '无法连接到工作站，请检查网络' });
  }
  let parsed = {};
  const text = reply.status === 204 ? '' : await reply.text();
  if (text) {
    try { parsed = JSON.parse(text); } catch (e) { parsed = { message: text.slice(0, 200) }; }
  }
  if (reply.status === 401) {
    onUnauthorized(parsed);
    throw new ApiError(401, parsed);
  }
  if (!reply.ok) throw new ApiError(reply.status, parsed);
  parsed.etag = reply.headers.get('ETag') || '';
  return parsed;
}

export const get = (path) => call('GET', path);
export const post = (path, body) => call('POST', path, body === undefined ? {} : body);

// A picture of one device's screen as a blob: URL (the caller revokes the old one).
export async function screenUrl(address) {
  const reply = await fetch(`/api/v1/screens/${address}.png?scale=50`, { headers: headers(), cache: 'no-store' });
  if (!reply.ok) throw new ApiError(reply.status, {});
  return URL.createObjectURL(await reply.blob());
}

// The event stream: calls `onEvent(name, data)` for each event and `onState(state, detail)` with
// 'connecting' | 'online' | 'offline' (detail: seconds until the next try). Reconnects with a
// growing pause (1 s doubling to 30 s) until stop() is called.
export function openEvents(onEvent, onState) {
  let stopped = false;
  let controller = null;
  let retryTimer = 0;
  let pause = 1;
  let generation = 0;

  function parseBlock(block) {
    let name = 'message';
    const data = [];
    for (const line of block.split('\n')) {
      if (line.startsWith(':')) continue;
      if (line.startsWith('event:')) name = line.slice(6).trim();
      else if (line.startsWith('data:')) data.push(line.slice(5).replace(/^ /, ''));
    }
    if (!data.length) return;
    let value = null;
    try { value = JSON.parse(data.join('\n')); } catch (e) { return; }
    onEvent(name, value);
  }

  async function connect() {
    if (stopped) return;
    const mine = ++generation;
    const current = () => !stopped && mine === generation;
    onState('connecting');
    controller = new AbortController();
    try {
      const reply = await fetch('/api/v1/events', { headers: headers(), signal: controller.signal, cache: 'no-store' });
      if (!current()) return;
      if (reply.status === 401) { onUnauthorized({}); return; }
      if (!reply.ok || !reply.body) throw new Error('status ' + reply.status);
      onState('online');
      pause = 1;
      const reader = reply.body.pipeThrough(new TextDecoderStream()).getReader();
      let buffer = '';
      for (;;) {
        const { value, done } = await reader.read();
        if (done || !current()) break;
        buffer += value.replace(/\r\n/g, '\n');
        let cut;
        while ((cut = buffer.indexOf('\n\n')) >= 0) {
          parseBlock(buffer.slice(0, cut));
          buffer = buffer.slice(cut + 2);
        }
      }
    } catch (e) {
      // The connection failed or broke; told below.
    }
    if (!current()) return;
    onState('offline', pause);
    retryTimer = setTimeout(connect, pause * 1000);
    pause = Math.min(30, pause * 2);
  }

  connect();
  return {
    stop() {
      stopped = true;
      clearTimeout(retryTimer);
      if (controller) controller.abort();
    },
    // Try again now (the browser came back online).
    retry() {
      if (stopped) return;
      clearTimeout(retryTimer);
      const old = controller;
      pause = 1;
      connect();
      if (old) old.abort();
    },
  };
}
