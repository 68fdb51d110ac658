// The page's start: the login, the tabs, the event stream and what each event changes.
import { get, openEvents, setToken, setUnauthorizedHandler, token } from './api.js';
import { loadSchedule, noteRun, setupSchedule } from './schedule.js';
import { $, loadDevices, noteJob, noteLine, notePresence, refreshScreen, setupDevices, setupMonitor, setupSend, toast } from './views.js';

const TAB_KEY = 'caption.tab';
let events = null;

function setConn(text, state) {
  const c = $('conn');
  c.textContent = text;
  c.dataset.state = state;
}

function showTab(name) {
  for (const b of document.querySelectorAll('[role=tab]')) {
    const on = b.dataset.tab === name;
    b.setAttribute('aria-selected', String(on));
    b.tabIndex = on ? 0 : -1;
    $(b.getAttribute('aria-controls')).hidden = !on;
  }
  sessionStorage.setItem(TAB_KEY, name);
  if (name === 'schedule') loadSchedule();
}

function setupTabs() {
  const tabs = [...document.querySelectorAll('[role=tab]')];
  for (const b of tabs) {
    b.addEventListener('click', () => showTab(b.dataset.tab));
    b.addEventListener('keydown', (e) => {
      const i = tabs.indexOf(b);
      const next = e.key === 'ArrowRight' ? tabs[(i + 1) % tabs.length] : e.key === 'ArrowLeft' ? tabs[(i + tabs.length - 1) % tabs.length] : null;
      if (next) { e.preventDefault(); next.focus(); showTab(next.dataset.tab); }
    });
  }
}

function onEvent(name, data) {
  if (name === 'screens') for (const a of data.addresses || []) refreshScreen(a);
  else if (name === 'presence') notePresence(data);
  else if (name === 'job') noteJob(data);
  else if (name === 'line') noteLine(data);
  else if (name === 'schedule') noteRun(data);
}

function onStreamState(state, seconds) {
  if (state === 'online') setConn('在线', 'online');
  else if (state === 'connecting') setConn('正在连接 …', 'connecting');
  else setConn(`离线，${seconds} 秒后重连`, 'offline');
}

function loggedOut(message) {
  if (events) events.stop();
  events = null;
  setToken('');
  $('app').hidden = true;
  $('logout').hidden = true;
  $('login').hidden = false;
  $('login-error').textContent = message || '';
  setConn('未登录', 'out');
  $('token').focus();
}

async function enter() {
  await loadDevices();
  $('login').hidden = true;
  $('app').hidden = false;
  $('logout').hidden = false;
  $('login-error').textContent = '';
  showTab(sessionStorage.getItem(TAB_KEY) || 'send');
  events = openEvents(onEvent, onStreamState);
}

async function login(ev) {
  ev.preventDefault();
  const value = $('token').value.trim();
  if (!value) { $('login-error').textContent = '请输入访问令牌'; return; }
  $('login-button').disabled = true;
  $('login-error').textContent = '正在验证 …';
  setToken(value);
  try {
    await enter();
    $('token').value = '';
  } catch (e) {
    loggedOut(e.status === 401 ? '登录失败：令牌无效或已被吊销（' + e.message + '）' : e.message);
  } finally {
    $('login-button').disabled = false;
  }
}

setUnauthorizedHandler((body) => {
  if (!$('app').hidden) loggedOut('令牌已失效，请重新登录（' + ((body && body.message) || '需要有效的访问令牌') + '）');
});

setupTabs();
setupSend();
setupDevices();
setupMonitor();
setupSchedule();
$('login-form').addEventListener('submit', login);
$('logout').addEventListener('click', () => loggedOut(''));
window.addEventListener('online', () => { if (events) events.retry(); });
window.addEventListener('offline', () => setConn('离线（网络已断开）', 'offline'));
window.addEventListener('unhandledrejection', (e) => toast(String((e.reason && e.reason.message) || e.reason)));

if (token()) enter().catch((e) => loggedOut(e.status === 401 ? '' : e.message));
else loggedOut('');
