// The playground: a poet file in a CodeMirror editor with the findings of its
// check at their lines, and its poems beside it. The library runs in
// worker.js; every text from a file, a finding or the link is shown as text.
// A file's bytes reach the library as they are: the editor holds them as
// text with an escape for each byte that is not UTF-8 (lib/bytes.js), and
// only line feeds end its lines, as they end the library's.
import { ChangeSet, EditorState } from '@codemirror/state';
import {
  EditorView,
  highlightActiveLine,
  highlightActiveLineGutter,
  highlightSpecialChars,
  keymap,
  lineNumbers,
} from '@codemirror/view';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { lintGutter, lintKeymap, setDiagnostics } from '@codemirror/lint';
import shipped from 'virtual:vocabularies'; // [{name, text}] of examples/*.txt, poet.txt first
import DEFAULTS from 'virtual:defaults'; // {lines, width, fluent}: the library's, asked when the page is built
import { ESCAPED, bytesOfText, escapedByte, textOfBytes } from '../lib/bytes.js';

const STORAGE_KEY = 'versifax-playground';
const OWN = '*own'; // the key of the user's own file beside the shipped names
const MAX_FILE_BYTES = 16 << 20; // larger files are refused, not loaded
const MAX_STORED_CHARS = 2 << 20; // localStorage holds about 5 MB
const MAX_LISTED = 500; // findings listed below the editor; all are marked in it
const LIMITS = { seed: 4294967295, lines: 999, width: 999 };
const MAX_SCHEME = 64; // letters of a rhyme scheme
const MAX_SYLLABLES = 999;

const $ = (id) => document.getElementById(id);
const shippedText = new Map(shipped.map(({ name, text }) => [name, text]));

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
  // A rhyme scheme as -R takes it ("aabb", "" for none) and the syllables of
  // a line as -M ("8-10", "8", "" for any), as typed once they are valid.
  scheme: validScheme(stored.scheme) ?? '',
  syllables: validSyllables(stored.syllables) === null ? '' : stored.syllables,
  // Fluent poems read best for every vocabulary: the page opens with them,
  // and keeps the box as it is from one vocabulary to the next.
  fluent: true,
};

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

// Letters a to z, each naming lines that rhyme, and "-" for a free line; ""
// for none.
function validScheme(value) {
  return typeof value === 'string' && value.length <= MAX_SCHEME && /^[a-z-]*$/.test(value) ? value : null;
}

// The syllables of a line, "8" or "8-10", as [least, most]; [] for "" (any).
function validSyllables(value) {
  if (value === '') return [];
  const match = typeof value === 'string' ? /^([0-9]{1,3})(?:-([0-9]{1,3}))?$/.exec(value) : null;
  if (!match) return null;
  const least = Number(match[1]);
  const most = Number(match[2] ?? match[1]);
  return least >= 1 && least <= most && most <= MAX_SYLLABLES ? [least, most] : null;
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
  const { key, docs, ownName, lines, width, scheme, syllables } = state;
  const kept = { key, docs, ownName, lines, width, scheme, syllables };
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
  '.cm-byte': { color: '#a00', background: '#fdecec', borderRadius: '2px' },
});

// A byte that is not UTF-8 shows as \xE9, its value; other characters that
// would not show (controls, a carriage return) as CodeMirror shows them.
const specialChars = highlightSpecialChars({
  addSpecialChars: ESCAPED,
  render(code) {
    const byte = escapedByte(code);
    return byte === null ? null : byteElement(byte, 'cm-byte');
  },
});

function byteElement(byte, className) {
  const hex = byte.toString(16).toUpperCase();
  const element = Object.assign(document.createElement('span'), { className, textContent: `\\x${hex}` });
  element.title = `The byte ${hex}, which is not UTF-8, kept as it is`;
  return element;
}

function editorState(text) {
  return EditorState.create({
    doc: text,
    extensions: [
      EditorState.lineSeparator.of('\n'),
      specialChars,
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

// Shows `text` as the document of `key`, with a history of its own;
// `replacement`, when given, then replaces it by an edit that Ctrl-Z takes back.
function openDocument(key, text, { replacement = text } = {}) {
  state.key = key;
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
  const { seed, lines, width, fluent, scheme, syllables } = shown;
  const settings = new URLSearchParams({ vocabulary: state.key, seed, lines, width, fluent: fluent ? 1 : 0 });
  if (scheme !== '') settings.set('scheme', scheme);
  if (syllables !== '') settings.set('syllables', syllables);
  link.href = `#${settings}`;
  const sound = `${scheme !== '' ? ` -R${scheme}` : ''}${syllables !== '' ? ` -M${syllables}` : ''}`;
  link.textContent = `${state.key} -S${seed} -L${lines} -W${width}${fluent ? ' -F' : ''}${sound}`;
}

// Applies the settings of a link (#vocabulary=poet.txt&seed=7&lines=6&width=60&fluent=0,
// and &scheme=aabb&syllables=8-10 for a poem that rhymes or scans); a part
// that is not one of the shipped names, not digits in range, for fluent not
// 1 or 0, or no scheme or syllables the fields take, is ignored. A link
// without fluent is one the page made before it composed fluently, for an
// exact poem, which it brings back; one without a scheme or syllables, a
// poem without them.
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
  const flag = link.get('fluent') ?? '0';
  if (flag === '1' || flag === '0') state.fluent = flag === '1';
  else wrong.push('fluent (1 or 0)');
  const scheme = validScheme(link.get('scheme') ?? '');
  if (scheme !== null) state.scheme = scheme;
  else wrong.push(`scheme (${SCHEME_RULE})`);
  const syllables = link.get('syllables') ?? '';
  if (validSyllables(syllables) !== null) state.syllables = syllables;
  else wrong.push(`syllables (${SYLLABLES_RULE})`);
  const vocabulary = link.get('vocabulary');
  if (vocabulary !== null && !shippedText.has(vocabulary)) wrong.push('vocabulary (none is shipped by that name)');
  notice(wrong.length ? `The link's ${listed(wrong)} ${wrong.length === 1 ? 'was' : 'were'} ignored.` : '');
  showSettings();
  if (shippedText.has(vocabulary)) {
    // Edits kept of that vocabulary make way for the shipped file, undoably.
    const kept = state.docs[vocabulary];
    const shippedFile = shippedText.get(vocabulary);
    openDocument(vocabulary, kept ?? shippedFile, { replacement: shippedFile });
    if (kept !== undefined) notice(`The link shows ${vocabulary} as shipped; Ctrl-Z in the editor brings back your edits.`);
    return true;
  }
  return false;
}

// "a", "a and b", "a, b and c".
function listed(items) {
  return items.length < 2 ? items.join('') : `${items.slice(0, -1).join(', ')} and ${items.at(-1)}`;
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

// Reads a file the user gives: refused when huge or binary; otherwise its
// bytes as they are, with a word on those that are not UTF-8.
async function readFile(file) {
  if (file.size > MAX_FILE_BYTES) {
    notice(`${file.name} is ${(file.size / 1048576).toFixed(1)} MB; the playground takes poet files up to 16 MB.`);
    return;
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (bytes.includes(0)) {
    const utf16 = (bytes[0] === 0xff && bytes[1] === 0xfe) || (bytes[0] === 0xfe && bytes[1] === 0xff);
    notice(
      utf16
        ? `${file.name} is UTF-16, so it was not opened: save it as UTF-8.`
        : `${file.name} holds NUL bytes: it is not a text file, so it was not opened.`,
    );
    return;
  }
  const { text, escaped } = textOfBytes(bytes);
  state.ownName = file.name;
  notice('');
  openDocument(OWN, text); // which may say the file is too large to keep
  if (escaped > 0) {
    const at = text.search(ESCAPED);
    const first = `\\x${escapedByte(text.charCodeAt(at)).toString(16).toUpperCase()} on line ${view.state.doc.lineAt(at).number}`;
    const shown =
      escaped === 1
        ? `its one byte that is not UTF-8 as its value, ${first}, and keeps it as it is`
        : `each of its ${escaped} bytes that are not UTF-8 as its value, such as ${first}, and keeps them as they are`;
    const note = `${file.name} is not all UTF-8: the editor shows ${shown}; what you type goes in as UTF-8.`;
    notice([note, $('notice').textContent].filter(Boolean).join(' '));
  }
}

$('download').addEventListener('click', () => {
  const url = URL.createObjectURL(new Blob([bytesOfText(view.state.doc.toString())], { type: 'text/plain' }));
  const anchor = Object.assign(document.createElement('a'), { href: url, download: $('file-name').textContent });
  anchor.click();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
});

// --- The settings and the poem.

const SCHEME_RULE = `up to ${MAX_SCHEME} letters a to z, and - for a free line, as aabb`;
const SYLLABLES_RULE = `a count or a range from 1 to ${MAX_SYLLABLES}, as 8 or 8-10`;

// Each field: how its text reads as a setting (null where it is wrong), and
// what its error says.
const FIELDS = {
  seed: { read: (text) => validNumber(text, LIMITS.seed), rule: `a whole number from 0 to ${LIMITS.seed}` },
  lines: { read: (text) => validNumber(text, LIMITS.lines), rule: `a whole number from 0 to ${LIMITS.lines}` },
  width: { read: (text) => validNumber(text, LIMITS.width), rule: `a whole number from 0 to ${LIMITS.width}` },
  scheme: { read: validScheme, rule: SCHEME_RULE },
  syllables: { read: syllablesField, rule: SYLLABLES_RULE },
};
// The syllables field's text, written as -M writes it ("8", "8-10"), or null.
function syllablesField(text) {
  const range = validSyllables(text);
  return range === null ? null : range.length === 0 ? '' : syllableText(range);
}

const fieldErrors = new Map(); // field name to its error, for each field found wrong and not mended since

function showSettings() {
  for (const name of Object.keys(FIELDS)) $(name).value = String(state[name]);
  $('fluent').checked = state.fluent;
  fieldErrors.clear();
  showFieldErrors();
}

function readField(name) {
  return FIELDS[name].read($(name).value.trim());
}

function showFieldErrors() {
  for (const name of Object.keys(FIELDS)) $(name).setAttribute('aria-invalid', String(fieldErrors.has(name)));
  $('settings-error').textContent = [...fieldErrors.values()].join('; ');
}

function readSettings() {
  const read = {};
  for (const [name, { rule }] of Object.entries(FIELDS)) {
    read[name] = readField(name);
    if (read[name] === null) fieldErrors.set(name, `${name} must be ${rule}`);
    else fieldErrors.delete(name);
  }
  showFieldErrors();
  if (fieldErrors.size) return false;
  Object.assign(state, read, { fluent: $('fluent').checked });
  return true;
}

// An error goes as soon as its field is mended; a new one waits for Show.
for (const name of Object.keys(FIELDS)) {
  $(name).addEventListener('input', () => {
    if (fieldErrors.has(name) && readField(name) !== null) {
      fieldErrors.delete(name);
      showFieldErrors();
    }
  });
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
let shown = null; // the settings of the poem shown: { seed, lines, width, fluent, scheme, syllables }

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
  const { seed, lines, width, fluent, scheme } = state;
  const [least, most] = validSyllables(state.syllables);
  const message = { seed, lines, width, fluent, scheme, syllables: least === undefined ? null : [least, most] };
  if (wanted.text) {
    sentDoc = view.state.doc;
    sinceSent = ChangeSet.empty(sentDoc.length);
    message.bytes = bytesOfText(sentDoc.toString());
  }
  wanted = null;
  inFlight = true;
  worker.postMessage(message, message.bytes ? [message.bytes.buffer] : []);
}

worker.onmessage = ({ data }) => {
  // The vocabulary is being heard, for the first poem that rhymes or scans.
  if (data.hearing) {
    $('hearing').hidden = false;
    return;
  }
  $('hearing').hidden = true;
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
    $('poem').replaceChildren();
    $('number').textContent = '';
    showLink();
  }
}

// The poem as text, each byte that is not UTF-8 as \xE9 marked apart.
function poemNodes(poem) {
  const nodes = [];
  let start = 0;
  for (const match of poem.matchAll(ESCAPED)) {
    nodes.push(poem.slice(start, match.index), byteElement(escapedByte(poem.charCodeAt(match.index)), 'byte'));
    start = match.index + 1;
  }
  nodes.push(poem.slice(start));
  return nodes;
}

function showPoem({ poem, nextSeed: next, seed, lines, width, fluent, scheme, syllables }) {
  if (poem === undefined) return;
  nextSeed = next;
  shown = { seed, lines, width, fluent, scheme, syllables: syllables === null ? '' : syllableText(syllables) };
  $('poem').replaceChildren(...poemNodes(poem));
  $('poem').dataset.seed = String(seed);
  $('poem').dataset.fluent = String(fluent);
  $('number').textContent = `-S${seed}`;
  showLink();
}

// "8" for [8, 8], "8-10" for [8, 10]: as the field and -M write them.
function syllableText([least, most]) {
  return least === most ? String(least) : `${least}-${most}`;
}

// --- Start: the link's settings, or the kept ones.

showSettings();
showVocabulary();
window.addEventListener('hashchange', applyLink);
if (!applyLink()) request({ text: true });
