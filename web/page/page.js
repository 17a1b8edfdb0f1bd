// The playground: a poet file in a CodeMirror editor with the findings of its
// check at their lines, and its poems beside it. The library runs in
// worker.js; every text from a file, a finding or the link is shown as text.
import { ChangeSet, EditorState } from '@codemirror/state';
import { EditorView, highlightActiveLine, highlightActiveLineGutter, keymap, lineNumbers } from '@codemirror/view';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { lintGutter, lintKeymap, setDiagnostics } from '@codemirror/lint';
import shipped from 'virtual:vocabularies'; // [{name, text, holdsForms}] of examples/*.txt, poet.txt first

const STORAGE_KEY = 'versifax-playground';
const OWN = '*own'; // the key of the user's own file beside the shipped names
const MAX_FILE_BYTES = 16 << 20; // larger files are refused, not loaded
const MAX_STORED_CHARS = 2 << 20; // localStorage holds about 5 MB
const MAX_LISTED = 500; // findings listed below the editor; all are marked in it
const LIMITS = { seed: 4294967295, lines: 999, width: 999 };
const DEFAULTS = { lines: 6, width: 60 }; // the console's

const $ = (id) => document.getElementById(id);
const shippedText = new Map(shipped.map(({ name, text }) => [name, text]));
const shippedWithForms = new Set(shipped.filter(({ holdsForms }) => holdsForms).map(({ name }) => name));

// --- State: what is shown, and what is kept across reloads.

function readStored() {
  try {
    const stored = JSON.parse(localStorage.getItem(STORAGE_KEY));
    if (stored && typeof stored === 'object' && typeof stored.docs === 'object') return stored;
  } catch {
    // unreadable or absent: start afresh
  }
  return { docs: {} };
}

const stored = readStored();
const state = {
  key: shippedText.has(stored.key) || (stored.key === OWN && typeof stored.docs[OWN] === 'string') ? stored.key : shipped[0].name,
  docs: Object.fromEntries(Object.entries(stored.docs).filter(([, text]) => typeof text === 'string')),
  ownName: typeof stored.ownName === 'string' ? stored.ownName : 'poet.txt',
  seed: randomSeed(),
  lines: validNumber(stored.lines, LIMITS.lines) ?? DEFAULTS.lines,
  width: validNumber(stored.width, LIMITS.width) ?? DEFAULTS.width,
};
state.fluent = typeof stored.fluent === 'boolean' ? stored.fluent : shippedWithForms.has(state.key);

// A shipped vocabulary that holds form groups, which only fluent composing
// reads, opens fluent; others open as the console composes by default. The
// user's own file keeps the setting as it is.
function opensFluent(key) {
  return key === OWN ? state.fluent : shippedWithForms.has(key);
}

function randomSeed() {
  return crypto.getRandomValues(new Uint32Array(1))[0];
}

// A whole number from 0 to `max`, from a number or a string of digits only.
function validNumber(value, max) {
  if (typeof value === 'number') return Number.isInteger(value) && value >= 0 && value <= max ? value : null;
  if (typeof value !== 'string' || !/^[0-9]{1,10}$/.test(value)) return null;
  const number = Number(value);
  return number <= max ? number : null;
}

function isEdited() {
  if (state.key === OWN) return false;
  const { doc } = view.state;
  const original = shippedText.get(state.key);
  return doc.length !== original.length || doc.toString() !== original;
}

let saveTimer = 0;
function saveSoon() {
  clearTimeout(saveTimer);
  saveTimer = setTimeout(save, 300);
}

function save() {
  const text = view.state.doc.toString();
  if (state.key === OWN || text !== shippedText.get(state.key)) state.docs[state.key] = text;
  else delete state.docs[state.key];
  const kept = { key: state.key, docs: state.docs, ownName: state.ownName, lines: state.lines, width: state.width, fluent: state.fluent };
  const tooLarge = text.length > MAX_STORED_CHARS;
  if (tooLarge) kept.docs = { ...state.docs, [state.key]: undefined };
  try {
    localStorage.setItem(STORAGE_KEY, JSON.stringify(kept));
    if (tooLarge) notice('This file is too large to be kept across reloads.');
  } catch {
    notice('This browser would not keep the file across reloads (its storage is full or off).');
  }
}

function notice(text) {
  $('notice').textContent = text;
}

// --- The editor.

// The edits made since the text in the worker was sent, or null when the
// editor holds another document than that one.
let sinceSent = null;

const editorTheme = EditorView.theme({
  '&': { height: '55vh', minHeight: '14rem', border: '1px solid #999', background: '#fff', fontSize: '0.9rem' },
  '&.cm-focused': { outline: '3px solid #1a5fb4' },
  '.cm-scroller': { fontFamily: 'ui-monospace, monospace' },
});

function editorState(text) {
  return EditorState.create({
    doc: text,
    extensions: [
      lineNumbers(),
      highlightActiveLineGutter(),
      highlightActiveLine(),
      history(),
      lintGutter(),
      keymap.of([...defaultKeymap, ...historyKeymap, ...lintKeymap]),
      EditorView.contentAttributes.of({ 'aria-label': 'Poet file' }),
      editorTheme,
      EditorView.updateListener.of((update) => {
        if (!update.docChanged) return;
        sinceSent &&= sinceSent.compose(update.changes);
        request({ text: true });
        showVocabulary();
        saveSoon();
      }),
    ],
  });
}

// The editor lives in a shadow root, where CodeMirror's styles go into a
// constructed style sheet: the page's policy allows no inline style element.
const editorRoot = $('editor').attachShadow({ mode: 'open' });
const view = new EditorView({
  state: editorState(state.docs[state.key] ?? shippedText.get(state.key)),
  root: editorRoot,
  parent: editorRoot,
});

// Shows `text` as the document of `key`, with a history of its own, composed
// fluently or not as `fluent` says; `replacement`, when given, then replaces it
// by an edit that Ctrl-Z takes back.
function openDocument(key, text, { replacement = text, fluent = opensFluent(key) } = {}) {
  state.key = key;
  state.fluent = fluent;
  showSettings();
  view.setState(editorState(text));
  sinceSent = null;
  if (replacement !== text) view.dispatch({ changes: { from: 0, to: text.length, insert: replacement } });
  request({ text: true });
  showVocabulary();
  save();
}

function moveToLine(number) {
  const line = view.state.doc.line(Math.min(number, view.state.doc.lines));
  view.dispatch({ selection: { anchor: line.from }, scrollIntoView: true });
  view.focus();
}

// --- The menu, the file buttons and the link.

function showVocabulary() {
  const menu = $('vocabulary');
  const edited = isEdited();
  menu.replaceChildren(
    ...shipped.map(({ name }) => new Option(name === state.key && edited ? `${name} (edited)` : name, name)),
  );
  if (state.key === OWN || state.docs[OWN] !== undefined) menu.add(new Option(`Your file: ${state.ownName}`, OWN));
  menu.value = state.key;
  $('file-name').textContent = state.key === OWN ? state.ownName : state.key;
  $('restore').hidden = !edited;
  showLink();
}

function showLink() {
  const link = $('link');
  const asShipped = state.key !== OWN && !isEdited();
  $('link-note').textContent = asShipped ? '' : 'none (links bring back shipped vocabularies only, unedited)';
  link.hidden = !asShipped || shown === null;
  if (link.hidden) return;
  const { seed, lines, width, fluent } = shown;
  link.href = `#${new URLSearchParams({ vocabulary: state.key, seed, lines, width, fluent: fluent ? 1 : 0 })}`;
  link.textContent = `${state.key} -S${seed} -L${lines} -W${width}${fluent ? ' -F' : ''}`;
}

// Applies the settings of a link (#vocabulary=poet.txt&seed=7&lines=6&width=60&fluent=0);
// a part that is not one of the shipped names, not digits in range, or for
// fluent not 1 or 0, is ignored. A link without fluent opens its vocabulary
// as the menu does.
function applyLink() {
  if (!location.hash) return false;
  const link = new URLSearchParams(location.hash.slice(1));
  const wrong = [];
  for (const name of ['seed', 'lines', 'width']) {
    if (!link.has(name)) continue;
    const value = validNumber(link.get(name), LIMITS[name]);
    if (value === null) wrong.push(`${name} (a whole number from 0 to ${LIMITS[name]})`);
    else state[name] = value;
  }
  const flag = link.get('fluent');
  const fluent = flag === '1' ? true : flag === '0' ? false : undefined;
  if (flag !== null && fluent === undefined) wrong.push('fluent (1 or 0)');
  else if (fluent !== undefined) state.fluent = fluent;
  const vocabulary = link.get('vocabulary');
  if (vocabulary !== null && !shippedText.has(vocabulary)) wrong.push('vocabulary (none is shipped by that name)');
  notice(wrong.length ? `The link's ${wrong.join(' and ')} was ignored.` : '');
  showSettings();
  if (shippedText.has(vocabulary)) {
    // Edits kept of that vocabulary make way for the shipped file, undoably.
    const kept = state.docs[vocabulary];
    const shippedFile = shippedText.get(vocabulary);
    openDocument(vocabulary, kept ?? shippedFile, { replacement: shippedFile, fluent: fluent ?? opensFluent(vocabulary) });
    if (kept !== undefined) notice(`The link shows ${vocabulary} as shipped; Ctrl-Z in the editor brings back your edits.`);
    return true;
  }
  return false;
}

$('vocabulary').addEventListener('change', (event) => {
  const key = event.target.value;
  openDocument(key, state.docs[key] ?? shippedText.get(key));
});

$('restore').addEventListener('click', () => openDocument(state.key, shippedText.get(state.key)));

$('open').addEventListener('click', () => $('file').click());
$('file').addEventListener('change', (event) => {
  if (event.target.files.length) readFile(event.target.files[0]);
  event.target.value = '';
});
document.addEventListener('dragover', (event) => event.preventDefault());
document.addEventListener('drop', (event) => {
  event.preventDefault();
  if (event.dataTransfer.files.length) readFile(event.dataTransfer.files[0]);
});

// Reads a file the user gives: refused when huge or binary; a file that is no
// UTF-8 is read as Latin-1 (each byte the character of that code).
async function readFile(file) {
  if (file.size > MAX_FILE_BYTES) {
    notice(`${file.name} is ${(file.size / 1048576).toFixed(1)} MB; the playground takes poet files up to 16 MB.`);
    return;
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (bytes.includes(0)) {
    notice(`${file.name} holds NUL bytes: it is not a text file, so it was not opened.`);
    return;
  }
  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
    notice('');
  } catch {
    text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    notice(`${file.name} is not UTF-8: it was read as Latin-1 and is kept as UTF-8.`);
  }
  state.ownName = file.name;
  openDocument(OWN, text);
}

$('download').addEventListener('click', () => {
  const url = URL.createObjectURL(new Blob([view.state.doc.toString()], { type: 'text/plain;charset=utf-8' }));
  const anchor = Object.assign(document.createElement('a'), { href: url, download: $('file-name').textContent });
  anchor.click();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
});

// --- The settings and the poem.

function showSettings() {
  for (const name of ['seed', 'lines', 'width']) $(name).value = String(state[name]);
  $('fluent').checked = state.fluent;
}

function readSettings() {
  const wrong = [];
  const read = {};
  for (const name of ['seed', 'lines', 'width']) {
    read[name] = validNumber($(name).value.trim(), LIMITS[name]);
    $(name).setAttribute('aria-invalid', String(read[name] === null));
    if (read[name] === null) wrong.push(`${name} must be a whole number from 0 to ${LIMITS[name]}`);
  }
  $('settings-error').textContent = wrong.join('; ');
  if (wrong.length) return false;
  Object.assign(state, read, { fluent: $('fluent').checked });
  return true;
}

function applySettings() {
  if (readSettings()) {
    request({ text: false });
    saveSoon();
  }
}

$('settings').addEventListener('submit', (event) => {
  event.preventDefault();
  applySettings();
});
$('fluent').addEventListener('change', applySettings);

let nextSeed = null; // of the poem shown
let shown = null; // the settings of the poem shown: { seed, lines, width, fluent }

function nextPoem() {
  if (nextSeed === null) return;
  state.seed = nextSeed;
  showSettings();
  request({ text: false });
}

$('next').addEventListener('click', nextPoem);
document.addEventListener('keydown', (event) => {
  const inControl = event.target.closest('input, select, textarea, button, a, #editor');
  if (event.key === 'Enter' && !inControl && !event.isComposing) {
    event.preventDefault();
    nextPoem();
  }
});

// --- Talking to the worker: one request at a time, and then the newest.

const worker = new Worker('worker.js', { type: 'module' });
let inFlight = false;
let wanted = null; // the next request, or null: { text } says whether the text changed
let sentDoc = null;

function request({ text }) {
  wanted = { text: text || (wanted?.text ?? false) };
  if (!inFlight) send();
}

function send() {
  const message = { seed: state.seed, lines: state.lines, width: state.width, fluent: state.fluent };
  if (wanted.text) {
    sentDoc = view.state.doc;
    sinceSent = ChangeSet.empty(sentDoc.length);
    message.text = sentDoc.toString();
  }
  wanted = null;
  inFlight = true;
  worker.postMessage(message);
}

worker.onmessage = ({ data }) => {
  inFlight = false;
  if (sinceSent !== null) {
    if (data.failure !== undefined) notice(`The library failed: ${data.failure}`);
    if (data.findings !== undefined) showCheck(data);
    showPoem(data);
  }
  if (wanted) send();
};
worker.onerror = () => notice('The library could not be started in this browser.');

function showCheck({ counts, forms, findings, loadError }) {
  // Positions in the text that was checked, moved through the edits made since.
  const at = (lineNumber) => {
    const line = sentDoc.line(Math.min(lineNumber, sentDoc.lines));
    return { from: sinceSent.mapPos(line.from, -1), to: sinceSent.mapPos(line.to, 1) };
  };
  // A record of line 0 is of the file as a whole; a note marks its line as information.
  const diagnostics = findings
    .filter(({ line }) => line > 0)
    .map(({ line, text, severity }) => ({
      ...at(line),
      severity: severity === 'note' ? 'info' : 'warning',
      source: 'versifax -C',
      message: text,
    }));
  const items = findings.slice(0, MAX_LISTED).map(({ line, text }) => {
    const item = document.createElement('li');
    if (line > 0) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = `Line ${line}`;
      button.addEventListener('click', () => moveToLine(line));
      item.append(button, ': ');
    }
    item.append(text);
    return item;
  });
  if (findings.length > MAX_LISTED) {
    items.push(Object.assign(document.createElement('li'), { textContent: `… and ${findings.length - MAX_LISTED} more` }));
  }
  $('findings').replaceChildren(...items);
  $('finding-count').textContent = String(findings.length);
  $('counts').textContent = counts
    ? `${counts.types} types, ${counts.nouns} nouns, ${counts.verbs} verbs, ${counts.exclamations} exclamations, ${counts.qualities} qualities`
    : '';
  $('forms').textContent = forms?.text ?? '';

  // Where the vocabulary does not load: the loader's message, at the line of
  // the check's first finding when it has one.
  $('load-failure').hidden = loadError === null;
  const stop = loadError !== null && findings[0]?.line > 0 ? findings[0].line : null;
  $('load-message').textContent = loadError ?? '';
  $('load-line').textContent = stop !== null ? ` (line ${stop})` : '';
  if (stop !== null) diagnostics.push({ ...at(stop), severity: 'error', source: 'loader', message: loadError });
  view.dispatch(setDiagnostics(view.state, diagnostics));
  if (loadError !== null) {
    nextSeed = null;
    shown = null;
    $('poem').textContent = '';
    $('number').textContent = '';
    showLink();
  }
}

function showPoem({ poem, nextSeed: next, seed, lines, width, fluent }) {
  if (poem === undefined) return;
  nextSeed = next;
  shown = { seed, lines, width, fluent };
  $('poem').textContent = poem;
  $('poem').dataset.seed = String(seed);
  $('poem').dataset.fluent = String(fluent);
  $('number').textContent = `-S${seed}`;
  showLink();
}

// --- Start: the link's settings, or the kept ones.

showSettings();
showVocabulary();
window.addEventListener('hashchange', applyLink);
if (!applyLink()) request({ text: true });
