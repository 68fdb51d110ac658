// The send panel, the device list, the live view and the line monitor. Every value from the
// station goes on the page through textContent or as an element's property, never as HTML.
import { ApiError, call, get, post, screenUrl } from './api.js';

export function el(tag, props, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(props || {})) {
    if (key === 'text') node.textContent = value;
    else if (key === 'class') node.className = value;
    else if (key === 'on') for (const [ev, f] of Object.entries(value)) node.addEventListener(ev, f);
    else node[key] = value;
  }
  for (const child of children) if (child !== null && child !== undefined) node.append(child);
  return node;
}

export const $ = (id) => document.getElementById(id);

export function toast(text) {
  const box = $('toast');
  box.textContent = text;
  box.hidden = false;
  clearTimeout(toast.timer);
  toast.timer = setTimeout(() => { box.hidden = true; }, 5000);
}

// ---- drafts kept over a reload ----
const DRAFT_KEY = 'caption.draft';
const draftFields = ['mode', 'editor', 'close-after', 'address', 'queue-extra', 'qr-data', 'qr-caption', 'picture-text'];
const draftChecks = ['verify', 'power-on'];

export function saveDraft() {
  const d = { target: targetKind(), queue: checkedQueue(), pictureSource: radio('picture-source'), qrSource: radio('qr-source') };
  for (const id of draftFields) d[id] = $(id).value;
  for (const id of draftChecks) d[id] = $(id).checked;
  sessionStorage.setItem(DRAFT_KEY, JSON.stringify(d));
}

function restoreDraft() {
  let d = null;
  try { d = JSON.parse(sessionStorage.getItem(DRAFT_KEY) || 'null'); } catch (e) { d = null; }
  if (!d) return [];
  for (const id of draftFields) if (typeof d[id] === 'string') $(id).value = d[id];
  for (const id of draftChecks) if (typeof d[id] === 'boolean') $(id).checked = d[id];
  for (const r of document.querySelectorAll('input[name=target]')) r.checked = r.value === d.target;
  for (const r of document.querySelectorAll('input[name=picture-source]')) r.checked = r.value === (d.pictureSource || 'file');
  for (const r of document.querySelectorAll('input[name=qr-source]')) r.checked = r.value === (d.qrSource || 'qr');
  return Array.isArray(d.queue) ? d.queue : [];
}

// ---- the send panel ----
const modeNames = ['滚动—大号字', '滚动—小号字', '静止—大号字', '静止—小号字', '静止临时图文', '静止开机图文', '二维码或台标'];
let devices = [];
let pendingQueue = [];

function mode() { return Number($('mode').value); }
function radio(name) {
  const r = document.querySelector(`input[name=${name}]:checked`);
  return r ? r.value : '';
}
// What the window says on entering its QR code and logo mode.
const qrNotice = '您当前选择了静止台标图文模式，一般用于信息不需要经常变更的情况。\n\n' +
  '系统提示您：此模式允许最多修改次数为1万次，请合理使用，以免影响设备使用寿命！\n\n' +
  '下载完毕后，字幕机将重启，当前的临时信息将丢失！';
function targetKind() {
  const r = document.querySelector('input[name=target]:checked');
  return r ? r.value : 'all';
}
function checkedQueue() {
  return [...document.querySelectorAll('#queue-list input:checked')].map((c) => Number(c.value));
}

// The queue: the ticked rows in list order, then the other addresses typed.
function queueAddresses() {
  const list = checkedQueue();
  for (const part of $('queue-extra').value.split(/[,，\s]+/)) {
    if (part === '') continue;
    const n = Number(part);
    list.push(Number.isInteger(n) && /^[0-9]+$/.test(part) ? n : part);
  }
  return list;
}

function targetSummary() {
  const kind = targetKind();
  if (kind === 'all') return '发送对象：全部设备（广播）';
  if (kind === 'address') return '发送对象：地址 ' + $('address').value.trim();
  const q = queueAddresses();
  return q.length ? '发送对象：地址队列 ' + q.join(',') : '发送对象：地址队列（尚未选择地址）';
}

function showMode() {
  const m = mode();
  $('mode-caption').textContent = '当前发送模式 → ' + modeNames[m];
  $('text-part').hidden = m > 3;
  $('picture-part').hidden = m !== 4 && m !== 5;
  $('qr-part').hidden = m !== 6;
  $('qr-notice').textContent = qrNotice;
  $('picture-file-part').hidden = radio('picture-source') !== 'file';
  $('picture-text-part').hidden = radio('picture-source') !== 'text';
  $('qr-code-part').hidden = radio('qr-source') !== 'qr';
  $('logo-part').hidden = radio('qr-source') !== 'logo';
  $('send-append').hidden = m > 1;
  $('power-on').parentElement.hidden = m > 3;
  $('send-replace').textContent = m === 6 ? (radio('qr-source') === 'logo' ? '台标图片下载' : '生成二维码并下载')
    : m === 4 || m === 5 ? '图片下载' : '刷新发送';
}

function showTarget() {
  const kind = targetKind();
  $('address-part').hidden = kind !== 'address';
  $('queue-part').hidden = kind !== 'queue';
  $('verify').disabled = kind === 'all';
  $('target-summary').textContent = targetSummary();
}

function fillQueueList() {
  const keep = new Set(document.querySelector('#queue-list input') ? checkedQueue() : pendingQueue);
  const list = $('queue-list');
  list.replaceChildren();
  for (const d of devices.filter((x) => x.listed)) {
    const box = el('input', { type: 'checkbox', value: String(d.address), checked: keep.has(d.address) });
    box.addEventListener('change', () => { showTarget(); saveDraft(); });
    list.append(el('li', {}, el('label', {}, box, ' ', el('span', { class: 'addr', text: String(d.address) }), ' ',
      el('span', { text: d.description || '' }))));
  }
}

// A box's text checked by the station with the window's own rule; the window's message on refusal.
async function checkBoxText(box, id) {
  const r = await post('/api/v1/input-check', { box, text: $(id).value.trim() });
  if (!r.accepted) {
    $(id).focus();
    throw new ApiError(422, { message: r.message });
  }
  return r.value;
}

async function readTarget() {
  const kind = targetKind();
  if (kind === 'all') return 'all';
  if (kind === 'address') return { address: await checkBoxText('Text1', 'address') };
  const q = queueAddresses();
  if (!q.length) throw new ApiError(422, { message: '你选择了“按地址队列”发送方式，但尚未编辑设备地址，或没有选择对象地址！' });
  return { queue: q };
}

function showResult(message, failed, isError) {
  $('send-result').hidden = false;
  $('send-message').textContent = message;
  $('send-message').className = isError ? 'error' : 'ok';
  $('send-failed').textContent = failed && failed.length ? '以下为没有发送成功的设备地址码：' + failed.join(', ') : '';
}

let busy = false;

// A broadcast, and a QR code or logo (the devices restart), are sent only once confirmed.
function confirmSend(target, restarts) {
  if (restarts && !confirm('下载完毕后，字幕机将重启，当前的临时信息将丢失！确定发送吗？')) return false;
  return target !== 'all' || confirm('确定要向全部设备广播发送吗？');
}

// Checks (the boxes, then the station's own checks with "dry_run"), asks before a broadcast,
// then sends; shows the station's answer.
async function send(write) {
  if (busy) return;
  busy = true;
  const buttons = document.querySelectorAll('#panel-send .actions button');
  buttons.forEach((b) => { b.disabled = true; });
  try {
    const m = mode();
    const closeAfter = await checkBoxText('Text18', 'close-after');
    const target = await readTarget();
    const verify = $('verify').checked;
    let route;
    let body;
    if (m <= 3) {
      const text = $('editor').value;
      const font = m % 2 ? 'small' : 'big';
      if (m <= 1) {
        route = '/api/v1/scroll';
        body = { text, font, close_after: closeAfter, target, verify,
          mode: $('power-on').checked ? 'power-on' : write };
      } else {
        route = '/api/v1/static';
        body = { text, font, close_after: closeAfter, target, verify, power_on: $('power-on').checked };
      }
    } else if (m === 6 && radio('qr-source') === 'qr') {
      route = '/api/v1/qr';
      body = { data: $('qr-data').value, caption: $('qr-caption').value, close_after: closeAfter, target, verify };
    } else if (m !== 6 && radio('picture-source') === 'text') {
      route = '/api/v1/text-picture';
      body = { text: $('picture-text').value, close_after: closeAfter, target, verify, power_on: m === 5 };
    } else {
      // A picture file or a logo: the file's own checks are made by the send.
      const logo = m === 6;
      const file = $(logo ? 'logo-file' : 'picture-file').files[0];
      if (!file) throw new ApiError(422, { message: '请先选择图片文件' });
      const options = logo ? { target, verify } : { close_after: closeAfter, target, verify, power_on: m === 5 };
      const form = new FormData();
      form.append('options', new Blob([JSON.stringify(options)], { type: 'application/json' }));
      form.append('file', file, file.name);
      if (!confirmSend(target, logo)) return;
      showResult('正在发送 …', [], false);
      const r = await call('POST', logo ? '/api/v1/logo' : '/api/v1/picture', form);
      const failed = r.failed_addresses || [];
      showResult(failed.length ? '发送完成，但有设备没有应答' : '操作完成', failed, failed.length > 0);
      return;
    }
    await post(route, Object.assign({ dry_run: true }, body));
    if (!confirmSend(target, m === 6)) return;
    showResult('正在发送 …', [], false);
    const r = await post(route, body);
    const failed = r.failed_addresses || [];
    showResult(failed.length ? '发送完成，但有设备没有应答' : '操作完成', failed, failed.length > 0);
  } catch (e) {
    if (!(e instanceof ApiError)) throw e;
    showResult(e.message, e.body.failed_addresses, true);
  } finally {
    busy = false;
    buttons.forEach((b) => { b.disabled = false; });
  }
}

async function captions(on) {
  try {
    const target = await readTarget();
    if (target === 'all' && !confirm(on ? '确定要恢复全部设备的字幕吗？' : '确定要关闭全部设备的字幕吗？')) return;
    const r = await post('/api/v1/captions', { on, target });
    showResult('操作完成', r.failed_addresses, false);
  } catch (e) {
    if (!(e instanceof ApiError)) throw e;
    showResult(e.message, [], true);
  }
}

// The other functions that switch what the devices show without new content, with the window's
// captions; "⒓" and "⒚" send the same code.
const displayFunctions = [
  ['⒒ 取消间歇滚动', 8], ['⒓ 恢复间歇滚动', 10], ['⒔ 关闭静止字幕', 12], ['⒕ 打开静止字幕', 13],
  ['⒖ 打开滚动', 16], ['⒗ 关闭台标/角标', 14], ['⒘ 打开台标/角标', 15], ['⒙ 关滚动及其间歇功能', 9],
  ['⒚ 开滚动及其间歇功能', 10], ['⒛ 不停滚动', 17],
];

async function displayFunction(caption, code) {
  try {
    const target = await readTarget();
    if (target === 'all' && !confirm(`确定要对全部设备执行“${caption}”吗？`)) return;
    const r = await post('/api/v1/display-function', { code, target });
    showResult('操作完成', r.failed_addresses || [], false);
  } catch (e) {
    if (!(e instanceof ApiError)) throw e;
    showResult(e.message, [], true);
  }
}

export function setupSend() {
  for (const [caption, code] of displayFunctions) {
    $('function-list').append(el('button', { type: 'button', text: caption, on: { click: () => displayFunction(caption, code) } }));
  }
  pendingQueue = restoreDraft();
  showMode();
  showTarget();
  $('mode').addEventListener('change', () => { showMode(); saveDraft(); });
  for (const r of document.querySelectorAll('input[name=target]'))
    r.addEventListener('change', () => { showTarget(); saveDraft(); });
  for (const r of document.querySelectorAll('input[name=picture-source], input[name=qr-source]'))
    r.addEventListener('change', () => { showMode(); saveDraft(); });
  for (const id of draftFields) $(id).addEventListener('input', () => { showTarget(); saveDraft(); });
  for (const id of draftChecks) $(id).addEventListener('change', saveDraft);
  $('send-replace').addEventListener('click', () => send('replace'));
  $('send-append').addEventListener('click', () => send('append'));
  $('captions-off').addEventListener('click', () => captions(false));
  $('captions-on').addEventListener('click', () => captions(true));
}

// ---- devices ----
function timeText(iso) {
  if (!iso) return '—';
  const d = new Date(iso);
  return Number.isNaN(d.getTime()) ? '—' : d.toLocaleString('zh-CN', { hour12: false });
}

function renderDevices() {
  const body = $('device-table').tBodies[0];
  body.replaceChildren();
  for (const d of devices) {
    const state = d.present === null || d.present === undefined ? '未知' : d.present ? '在线' : '无应答';
    body.append(el('tr', { class: d.present === false ? 'absent' : '' },
      el('td', { text: String(d.address) }),
      el('td', { text: d.listed ? d.description || '' : '（不在列表中）' }),
      el('td', { text: state }),
      el('td', { text: timeText(d.seen_at) })));
  }
  fillQueueList();
  showTarget();
  renderScreens();
}

export async function loadDevices() {
  const r = await get('/api/v1/devices');
  devices = r.devices || [];
  renderDevices();
}

export function notePresence(p) {
  const d = devices.find((x) => x.address === p.address);
  if (d) Object.assign(d, { present: p.present, seen_at: p.seen_at });
  else devices.push({ address: p.address, listed: false, present: p.present, seen_at: p.seen_at });
  // The list's own rows keep their order; the others follow by address.
  devices.sort((a, b) => (a.listed === b.listed ? (a.listed ? 0 : a.address - b.address) : a.listed ? -1 : 1));
  renderDevices();
}

let scanJob = '';

async function scan() {
  const from = Number($('scan-from').value);
  const to = Number($('scan-to').value);
  try {
    const r = await post('/api/v1/devices/scan', { from, to });
    scanJob = r.job.id;
    $('scan-progress').hidden = false;
    $('scan-progress').value = 0;
    $('scan-state').textContent = '正在扫描 …';
    $('scan').disabled = true;
    $('scan-cancel').hidden = false;
  } catch (e) {
    if (!(e instanceof ApiError)) throw e;
    $('scan-state').textContent = e.message;
  }
}

export function noteJob(job) {
  if (job.id !== scanJob) return;
  if (job.progress) {
    $('scan-state').textContent = job.progress;
    const m = /(\d+)\s*\/\s*(\d+)/.exec(job.progress);
    if (m) $('scan-progress').value = (100 * Number(m[1])) / Math.max(1, Number(m[2]));
  }
  if (job.state === 'done' || job.state === 'failed' || job.state === 'cancelled') {
    scanJob = '';
    $('scan').disabled = false;
    $('scan-cancel').hidden = true;
    $('scan-progress').hidden = true;
    const r = job.result || {};
    $('scan-state').textContent = job.state === 'cancelled' ? '扫描已取消'
      : job.state === 'failed' ? (r.message || '扫描失败')
      : '扫描完成：应答的地址 ' + ((r.answered || []).join(', ') || '无');
    loadDevices().catch(() => {});
  }
}

async function identity() {
  const channels = $('identity-channels').value.split(/[,，\s]+/).filter((x) => x !== '').map(Number);
  const ask = async (confirmed) => post('/api/v1/devices/identity', confirmed ? { channels, confirm: true } : { channels });
  try {
    let r;
    try {
      r = await ask(false);
    } catch (e) {
      if (!(e instanceof ApiError) || e.code !== 'confirm_required') throw e;
      if (!confirm(e.body.question || e.message)) return;
      r = await ask(true);
    }
    $('admin-report').textContent = r.report || r.message || '操作完成';
  } catch (e) {
    if (!(e instanceof ApiError)) throw e;
    $('admin-report').textContent = e.message;
  }
}

export function setupDevices() {
  $('scan').addEventListener('click', scan);
  $('scan-cancel').addEventListener('click', () => { if (scanJob) call('DELETE', '/api/v1/jobs/' + scanJob).catch(() => {}); });
  $('devices-refresh').addEventListener('click', () => loadDevices().catch((e) => toast(e.message)));
  $('identity').addEventListener('click', identity);
}

// ---- the live view ----
const screenUrls = new Map();

// The listed devices and those heard on the line; not an address that stayed silent.
function screenAddresses() {
  const set = new Set(devices.filter((d) => d.listed || d.present).map((d) => d.address));
  for (const a of screenUrls.keys()) set.add(a);
  return [...set].sort((a, b) => a - b);
}

function renderScreens() {
  const box = $('screens');
  const wanted = screenAddresses();
  for (const a of wanted) {
    if (box.querySelector(`figure[data-address="${a}"]`)) continue;
    const d = devices.find((x) => x.address === a);
    const img = el('img', { alt: '地址 ' + a + ' 的画面', width: 360, height: 288 });
    const fig = el('figure', {}, img, el('figcaption', { text: '地址 ' + a + (d && d.description ? ' · ' + d.description : '') }));
    fig.dataset.address = String(a);
    box.append(fig);
    refreshScreen(a);
  }
}

export async function refreshScreen(address) {
  const fig = $('screens').querySelector(`figure[data-address="${address}"]`);
  if (!fig) return;
  try {
    const url = await screenUrl(address);
    const img = fig.querySelector('img');
    const old = screenUrls.get(address);
    img.src = url;
    fig.dataset.version = String(Number(fig.dataset.version || '0') + 1);
    screenUrls.set(address, url);
    if (old) URL.revokeObjectURL(old);
  } catch (e) {
    fig.querySelector('figcaption').dataset.error = '1';
  }
}

// ---- the line monitor ----
let paused = false;
const kinds = new Set();
const MAX_ROWS = 500;

function rowShown(row) {
  const a = $('mon-address').value.trim();
  // A row concerns a device by its own address, as a member of its queue, or when it went to all.
  if (a !== '' && row.dataset.toAll !== 'yes' && String(row.dataset.address) !== a &&
      !row.dataset.queue.split(',').includes(a)) return false;
  const k = $('mon-kind').value;
  return k === '' || row.dataset.kind === k;
}

function applyFilter() {
  let shown = 0;
  const rows = $('mon-table').tBodies[0].rows;
  for (const row of rows) {
    row.hidden = !rowShown(row);
    if (!row.hidden) shown++;
  }
  $('mon-count').textContent = `显示 ${shown} / ${rows.length} 行` + (paused ? '（已暂停）' : '');
}

export function noteLine(row) {
  if (paused) return;
  if (row.kind && !kinds.has(row.kind)) {
    kinds.add(row.kind);
    $('mon-kind').append(el('option', { value: row.kind, text: row.kind }));
  }
  const time = (row.time || '').replace('T', ' ').replace('Z', '').slice(11);
  const tr = el('tr', { class: row.damaged ? 'damaged' : '' },
    el('td', { text: time }),
    el('td', { text: row.direction === 'out' || row.direction === 'tx' ? '发' : row.direction === 'in' || row.direction === 'rx' ? '收' : String(row.direction || '') }),
    el('td', { text: row.address === undefined ? '' : String(row.address) }),
    el('td', { text: row.kind || '' }),
    el('td', { text: row.meaning || '' }),
    el('td', { text: row.hex || '' }));
  tr.dataset.address = row.address === undefined ? '' : String(row.address);
  tr.dataset.kind = row.kind || '';
  tr.dataset.queue = Array.isArray(row.queue) ? row.queue.join(',') : '';
  tr.dataset.toAll = row.to_all === true ? 'yes' : '';
  tr.hidden = !rowShown(tr);
  const body = $('mon-table').tBodies[0];
  body.prepend(tr);
  while (body.rows.length > MAX_ROWS) body.lastElementChild.remove();
  applyFilter();
}

export function setupMonitor() {
  $('mon-address').addEventListener('input', applyFilter);
  $('mon-kind').addEventListener('change', applyFilter);
  $('mon-pause').addEventListener('click', () => {
    paused = !paused;
    $('mon-pause').textContent = paused ? '继续' : '暂停';
    $('mon-pause').setAttribute('aria-pressed', String(paused));
    applyFilter();
  });
  $('mon-clear').addEventListener('click', () => { $('mon-table').tBodies[0].replaceChildren(); applyFilter(); });
  applyFilter();
}
