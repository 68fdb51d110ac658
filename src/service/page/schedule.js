// The schedule: its entries, the next seven days as the window draws them, add, edit and remove
// with the station's own checks and messages, run now, and the run log.
import { ApiError, call, get, post } from './api.js';
import { $, el, toast } from './views.js';

const kindNames = {
  'scroll-replace': '滚动字幕(替换)', 'scroll-append': '滚动字幕(追加)', static: '静止字幕',
  'text-picture': '文字图片', picture: '图片文件', qr: '二维码', 'captions-on': '打开字幕',
  'captions-off': '关闭字幕', presence: '在线检测',
};
const rankNames = { interrupt: '插播', window: '时段', default: '默认' };

let entries = [];
let etag = '';
let editing = null;  // the name of the entry being edited, or null for a new one
let original = {};   // that entry as the station gave it: the fields the form does not show are kept
const FORM_KEY = 'caption.entry-form';

function targetText(t) {
  if (!t || t === 'all') return '全部设备';
  const m = /^address (\d+)$/.exec(t);
  if (m) return '地址 ' + m[1];
  const q = /^queue (.+)$/.exec(t);
  return q ? '队列 ' + q[1] : t;
}

function renderEntries() {
  const body = $('entry-table').tBodies[0];
  body.replaceChildren();
  if (!entries.length) body.append(el('tr', {}, el('td', { colSpan: 5, text: '没有定时条目' })));
  for (const e of entries) {
    const name = e.name || '';
    const disabled = e.enabled === 'no';
    body.append(el('tr', { class: disabled ? 'absent' : '' },
      el('td', { text: name + (disabled ? '（已停用）' : '') }),
      el('td', { text: (kindNames[e.kind] || e.kind || '') + (e.text ? '：' + e.text : '') }),
      el('td', { text: (e.start || '') + (e.end ? ' – ' + e.end : '') + (e.rrule ? '（' + e.rrule + '）' : '') }),
      el('td', { text: targetText(e.target) }),
      el('td', { class: 'cell-actions' },
        el('button', { type: 'button', text: '修改', on: { click: () => openForm(e) } }),
        el('button', { type: 'button', text: '删除', on: { click: () => remove(name) } }),
        el('button', { type: 'button', text: '立即执行', on: { click: () => runNow(name) } }))));
  }
}

function fmtTime(s) {
  const d = new Date(s * 1000);
  return String(d.getHours()).padStart(2, '0') + ':' + String(d.getMinutes()).padStart(2, '0');
}

function renderTimeline(t) {
  const box = $('timeline');
  box.replaceChildren();
  const head = el('div', { class: 'tl-row tl-head' }, el('span', { class: 'tl-label' }));
  const hours = el('div', { class: 'tl-track' });
  for (let h = 0; h < 24; h += 3) {
    const mark = el('span', { class: 'tl-hour', text: h + '时' });
    mark.style.left = (h / 24) * 100 + '%';
    hours.append(mark);
  }
  head.append(hours);
  box.append(head);
  (t.days || []).forEach((day, i) => {
    const track = el('div', { class: 'tl-track' });
    const span = Math.max(1, day.end - day.start);
    for (const b of (t.blocks || []).filter((x) => x.day === i)) {
      const block = el('span', { class: 'tl-block rank-' + b.rank, title: `${b.entry} ${fmtTime(b.from)}–${fmtTime(b.to)}` });
      block.textContent = b.entry;
      block.style.left = ((b.from - day.start) / span) * 100 + '%';
      block.style.width = Math.max(0.5, ((b.to - b.from) / span) * 100) + '%';
      block.dataset.entry = b.entry;
      track.append(block);
    }
    for (const m of (t.marks || []).filter((x) => x.day === i)) {
      const mark = el('span', { class: 'tl-mark', title: `${m.entry} ${fmtTime(m.at)}` });
      mark.style.left = ((m.at - day.start) / span) * 100 + '%';
      mark.dataset.entry = m.entry;
      mark.append(el('span', { class: 'tl-mark-name', text: m.entry }));
      track.append(mark);
    }
    box.append(el('div', { class: 'tl-row' }, el('span', { class: 'tl-label', text: day.label }), track));
  });
}

async function renderLog() {
  const r = await get('/api/v1/schedule/log?per_page=30');
  const list = $('run-log');
  list.replaceChildren();
  if (!r.lines.length) list.append(el('li', { text: '暂无记录' }));
  for (const line of r.lines) list.append(el('li', { text: line }));
}

export async function loadSchedule() {
  try {
    const r = await get('/api/v1/schedule/entries');
    entries = r.entries || [];
    etag = r.etag;
    renderEntries();
    renderTimeline(await get('/api/v1/schedule/timeline?days=7'));
  } catch (e) {
    if (!(e instanceof ApiError)) throw e;
    $('entry-table').tBodies[0].replaceChildren(el('tr', {}, el('td', { colSpan: 5, class: 'error', text: e.message })));
  }
  await renderLog().catch(() => {});
}

const fields = { name: 'e-name', kind: 'e-kind', text: 'e-text', qr: 'e-qr', start: 'e-start', end: 'e-end',
  rrule: 'e-rrule', priority: 'e-priority', target: 'e-target' };

function formValues() {
  const v = {};
  for (const [key, id] of Object.entries(fields)) v[key] = $(id).value.trim();
  v.enabled = $('e-enabled').checked;
  v.verify = $('e-verify').checked;
  return v;
}

function saveFormDraft() {
  sessionStorage.setItem(FORM_KEY, JSON.stringify({ editing, values: formValues() }));
}

function fillForm(v) {
  for (const [key, id] of Object.entries(fields)) $(id).value = v[key] || (key === 'target' ? 'all' : key === 'priority' ? 'window' : key === 'kind' ? 'scroll-replace' : '');
  $('e-enabled').checked = v.enabled !== 'no' && v.enabled !== false;
  $('e-verify').checked = v.verify !== 'no' && v.verify !== false;
}

function openForm(entry, values) {
  editing = entry ? entry.name : null;
  original = (entry && entries.find((e) => e.name === entry.name)) || {};
  $('entry-form-title').textContent = entry ? '修改条目：' + entry.name : '新条目';
  $('e-name').disabled = !!entry;
  fillForm(values || entry || {});
  if (!entry && !values) {
    const soon = new Date(Date.now() + 3600 * 1000);
    const p = (n) => String(n).padStart(2, '0');
    $('e-start').value = `${soon.getFullYear()}-${p(soon.getMonth() + 1)}-${p(soon.getDate())} ${p(soon.getHours())}:00`;
  }
  $('entry-error').textContent = '';
  $('entry-form').hidden = false;
  $('e-name').disabled ? $('e-kind').focus() : $('e-name').focus();
  saveFormDraft();
}

function closeForm() {
  $('entry-form').hidden = true;
  editing = null;
  sessionStorage.removeItem(FORM_KEY);
}

async function save(ev) {
  ev.preventDefault();
  const v = formValues();
  // An edit replaces the whole entry: it starts from the entry as it was, so that what the form
  // does not show (excluded dates, time zone, retries, ...) stays.
  const body = editing ? Object.assign({}, entries.find((e) => e.name === editing) || original) : {};
  for (const [key, value] of Object.entries(v)) {
    if (value !== '' || key === 'name') body[key] = value;
    else delete body[key];
  }
  if (!['scroll-replace', 'scroll-append', 'static', 'text-picture', 'qr'].includes(v.kind)) delete body.text;
  if (v.kind !== 'qr') delete body.qr;
  try {
    const path = '/api/v1/schedule/entries' + (editing ? '/' + encodeURIComponent(editing) : '');
    if (editing) delete body.name;
    await call(editing ? 'PUT' : 'POST', path, body, etag ? { 'If-Match': etag } : {});
    closeForm();
    toast('已保存');
    await loadSchedule();
  } catch (e) {
    if (!(e instanceof ApiError)) throw e;
    $('entry-error').textContent = e.message;
    if (e.status === 412) await loadSchedule();
  }
}

async function remove(name) {
  if (!confirm('删除条目“' + name + '”？')) return;
  try {
    await call('DELETE', '/api/v1/schedule/entries/' + encodeURIComponent(name), undefined, etag ? { 'If-Match': etag } : {});
    await loadSchedule();
  } catch (e) {
    if (!(e instanceof ApiError)) throw e;
    toast(e.message);
  }
}

async function runNow(name) {
  try {
    const r = await post('/api/v1/schedule/entries/' + encodeURIComponent(name) + '/run', {});
    toast(r.failed_addresses && r.failed_addresses.length ? '已执行，无应答地址：' + r.failed_addresses.join(', ') : '已执行：' + name);
  } catch (e) {
    if (!(e instanceof ApiError)) throw e;
    toast(e.message);
  }
  await renderLog().catch(() => {});
}

export function noteRun() { renderLog().catch(() => {}); }

export function setupSchedule() {
  $('entry-new').addEventListener('click', () => openForm(null));
  $('entry-cancel').addEventListener('click', closeForm);
  $('entry-form').addEventListener('submit', save);
  $('entry-form').addEventListener('input', saveFormDraft);
  $('entry-form').addEventListener('change', saveFormDraft);
  let d = null;
  try { d = JSON.parse(sessionStorage.getItem(FORM_KEY) || 'null'); } catch (e) { d = null; }
  if (d && d.values) openForm(d.editing ? { name: d.editing } : null, d.values);
}
