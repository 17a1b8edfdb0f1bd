// Versifax for JavaScript: the C library of include/versifax.h compiled to
// WebAssembly (versifax_wasm.wasm, made by web/build), in Node and in the
// browser. A vocabulary goes in as UTF-8 (a string) or as bytes (a Uint8Array);
// poems, messages and reports are the console program's, read as UTF-8, a
// poem's bytes that are not UTF-8 as lone surrogates (bytes.js). Rhyme and
// metre need the sound of the vocabulary, which the library has no espeak-ng
// to hear here: poet.hear() hears its texts through phonemizer (espeak-ng
// compiled to WebAssembly), loaded only then.
import createModule from './versifax_wasm.mjs';
import { textOfBytes } from './bytes.js';

export { bytesOfText } from './bytes.js';

// Statuses of include/versifax.h.
const OK = 0;
const FAULT = 1; // the check stopped at a fault that leaves the rest unreadable
const BAD_ARGUMENT = 3; // an option the library refuses
const EMPTY_POEM = 4; // lines were asked, but none fits in a poem
const NO_SOUND = 5; // the vocabulary has not been heard, or cannot be
const MAX_SYLLABLES = 999; // a line's syllables, as the page's field takes them
const MAX_SCHEME = 64; // the letters of a scheme the library keeps

const encoder = new TextEncoder();
const decoder = new TextDecoder();

let library = null; // the instantiated module, made on first use and shared

// Reads the WebAssembly beside this file: from disk in Node, by fetch in a
// browser (any static server will do: no streaming compile, so no MIME type
// is needed).
async function compileWasm() {
  const url = new URL('./versifax_wasm.wasm', import.meta.url);
  if (url.protocol === 'file:') {
    const { readFile } = await import('node:fs/promises');
    return WebAssembly.compile(await readFile(url));
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`Could not fetch ${url}: ${response.status}`);
  return WebAssembly.compile(await response.arrayBuffer());
}

async function instantiate() {
  const compiled = await compileWasm();
  const module = await createModule({
    // The module is compiled already, so instantiating it cannot wait.
    instantiateWasm(imports, receive) {
      const instance = new WebAssembly.Instance(compiled, imports);
      receive(instance);
      return instance.exports;
    },
  });
  // Room for the out-parameters of one call at a time (calls never overlap).
  module.out = module._malloc(16);
  // The library's record of a compose's options, set anew for each compose
  // through its calls, and the defaults it was made with: this package holds
  // neither its layout nor its defaults.
  if (module._versifax_new_options(module.out, module.out + 4) !== OK) {
    throw failure(takeText(module, pointerAt(module, module.out + 4)));
  }
  module.options = pointerAt(module, module.out);
  module.scheme = ''; // the options' scheme and syllables: none, any
  module.syllables = [0, 0];
  module.defaults = Object.freeze({
    lines: module._versifax_options_lines(module.options),
    width: module._versifax_options_width(module.options),
    fluent: module._versifax_options_fluent(module.options) !== 0,
  });
  return module;
}

// The phonemes of a text in an espeak-ng voice, from phonemizer, whose 1.3 MB
// are fetched on the first hearing only. It gives a clause at a time; the
// library's own espeak-ng joins them with a space, as this does.
let phonemizer = null;
async function phonemize(text, voice) {
  phonemizer ??= import('phonemizer').catch((error) => {
    phonemizer = null;
    throw error;
  });
  const { phonemize: clauses } = await phonemizer;
  try {
    return (await clauses(text, voice)).join(' ');
  } catch (error) {
    throw Object.assign(new Error(`versifax: the voice ${voice} cannot be had here: ${error.message}`), { noSound: true });
  }
}

function getLibrary() {
  // A module that could not be had is asked for again on the next call.
  library ??= instantiate().catch((error) => {
    library = null;
    throw error;
  });
  return library;
}

function toBytes(text) {
  if (typeof text === 'string') return encoder.encode(text);
  if (text instanceof Uint8Array) return text;
  throw new TypeError('The vocabulary must be a string or a Uint8Array');
}

// Copies `bytes` into the module's heap for the length of `use(pointer, size)`.
function withBytes(module, bytes, use) {
  const pointer = module._malloc(Math.max(1, bytes.length));
  if (pointer === 0) throw new Error('Versifax ran out of memory');
  module.HEAPU8.set(bytes, pointer);
  try {
    return use(pointer, bytes.length);
  } finally {
    module._free(pointer);
  }
}

function pointerAt(module, address) {
  return module.HEAPU32[address >>> 2];
}

// The text of a NUL-terminated string from the library, then released.
function takeText(module, pointer) {
  if (pointer === 0) return null;
  const heap = module.HEAPU8;
  const text = decoder.decode(heap.subarray(pointer, heap.indexOf(0, pointer)));
  module._versifax_free_text(pointer);
  return text;
}

function failure(message) {
  return new Error(message ?? 'Versifax ran out of memory');
}

function int32(name, value) {
  if (!Number.isInteger(value) || value < -0x80000000 || value > 0x7fffffff) {
    throw new RangeError(`${name} must be an integer from -2147483648 to 2147483647`);
  }
  return value;
}

// A loaded vocabulary. Release it with free(): the heap it lives in is the
// module's, not JavaScript's.
class Poet {
  #module;
  #poet;
  #composer = 0; // made on the first compose and kept for the next
  #heard = null; // the promise of hear(), once asked

  constructor(module, poet) {
    this.#module = module;
    this.#poet = poet;
  }

  /** The espeak-ng voice the vocabulary is heard in: its &VOICE line's, or "en". */
  get voice() {
    if (this.#poet === 0) throw new Error('This poet has been freed');
    return textAt(this.#module, this.#module._versifax_poet_voice(this.#poet));
  }

  // Hears the vocabulary once, for rhyme schemes and syllable counts: the
  // library lists the texts its lines are made of, `phonemes(text, voice)`
  // (phonemizer's espeak-ng unless given) gives the phonemes of each, and
  // the library finds their rhymes and syllables.
  hear({ phonemes = phonemize } = {}) {
    if (this.#poet === 0) return Promise.reject(new Error('This poet has been freed'));
    this.#heard ??= this.#hear(phonemes).catch((error) => {
      this.#heard = null;
      throw error;
    });
    return this.#heard;
  }

  async #hear(phonemes) {
    const m = this.#module;
    const out = m.out;
    const count = m._versifax_sound_text_count(this.#poet, out + 4);
    if (count < 0) throw failure(takeText(m, pointerAt(m, out + 4)));
    const voice = this.voice;
    const texts = [];
    for (let i = 0; i < count; ++i) texts.push(textAt(m, m._versifax_sound_text(this.#poet, i)));
    const heard = [];
    for (const text of texts) {
      const phonemesOfText = await phonemes(text, voice);
      if (typeof phonemesOfText !== 'string') throw new TypeError('phonemes must give a string for each text');
      heard.push(encoder.encode(`${phonemesOfText}\0`));
    }
    if (this.#poet === 0) throw new Error('This poet has been freed');
    // The phonemes side by side in one block, and the table of where each begins.
    const size = heard.reduce((sum, bytes) => sum + bytes.length, 0);
    const block = m._malloc(Math.max(1, size) + 4 * Math.max(1, count));
    if (block === 0) throw failure(null);
    try {
      const table = block + Math.max(1, size) + ((4 - (Math.max(1, size) % 4)) % 4);
      let at = block;
      heard.forEach((bytes, i) => {
        m.HEAPU8.set(bytes, at);
        m.HEAPU32[(table >>> 2) + i] = at;
        at += bytes.length;
      });
      if (m._versifax_hear_phonemes(this.#poet, table, out + 4) !== OK) {
        throw Object.assign(failure(takeText(m, pointerAt(m, out + 4))), { noSound: true });
      }
    } finally {
      m._free(block);
    }
  }

  compose({ seed, lines, width, fluent, scheme = '', syllables = null } = {}) {
    if (this.#poet === 0) throw new Error('This poet has been freed');
    const m = this.#module;
    // An option left out (undefined, not null) has the library's default.
    if (lines === undefined) lines = m.defaults.lines;
    if (width === undefined) width = m.defaults.width;
    if (fluent === undefined) fluent = m.defaults.fluent;
    if (!Number.isInteger(seed) || seed < 0 || seed > 0xffffffff) {
      throw new RangeError('seed must be an integer from 0 to 4294967295');
    }
    int32('lines', lines);
    int32('width', width);
    if (typeof fluent !== 'boolean') throw new TypeError('fluent must be true or false');
    if (typeof scheme !== 'string') throw new TypeError('scheme must be a string');
    if (!/^[a-z-]*$/.test(scheme) || scheme.length > MAX_SCHEME) {
      throw new RangeError(`scheme must be up to ${MAX_SCHEME} letters a to z and "-" for a free line`);
    }
    const [least, most] = syllableRange(syllables);
    if ((scheme !== '' || most > 0) && this.#heard === null) {
      throw Object.assign(new Error('versifax: the vocabulary has not been heard: await poet.hear() first'), { noSound: true });
    }
    const out = m.out;
    if (this.#composer === 0) {
      if (m._versifax_new_composer(this.#poet, out, out + 4) !== OK) {
        throw failure(takeText(m, pointerAt(m, out + 4)));
      }
      this.#composer = pointerAt(m, out);
    }
    m.HEAPU32[out >>> 2] = seed;
    m._versifax_options_set_lines(m.options, lines);
    m._versifax_options_set_width(m.options, width);
    m._versifax_options_set_fluent(m.options, fluent ? 1 : 0);
    setSound(m, scheme, least, most);
    const status = m._versifax_compose_with_options(this.#composer, out, m.options, out + 4, out + 8, out + 12);
    // Lines were asked but none fits in a poem: the composer is sound, and
    // the error tells the seed of the next poem.
    if (status === EMPTY_POEM) {
      throw Object.assign(failure(takeText(m, pointerAt(m, out + 12))), { emptyPoem: true, nextSeed: pointerAt(m, out) });
    }
    // Not heard yet, or heard while this composed: the composer is sound.
    if (status === NO_SOUND) throw Object.assign(failure(takeText(m, pointerAt(m, out + 12))), { noSound: true });
    if (status !== OK) {
      // A composer that failed holds nothing more and can only be released.
      m._versifax_free_composer(this.#composer);
      this.#composer = 0;
      throw failure(takeText(m, pointerAt(m, out + 12)));
    }
    const start = pointerAt(m, out + 4);
    const { text: poem } = textOfBytes(m.HEAPU8.subarray(start, start + pointerAt(m, out + 8)));
    return { poem, nextSeed: pointerAt(m, out) };
  }

  free() {
    const m = this.#module;
    m._versifax_free_composer(this.#composer);
    m._versifax_free_poet(this.#poet);
    this.#composer = 0;
    this.#poet = 0;
  }
}

// The least and most syllables of a line: [0, 0] for any, from null, a
// count, or [least, most].
function syllableRange(syllables) {
  if (syllables === null || syllables === undefined) return [0, 0];
  const range = typeof syllables === 'number' ? [syllables, syllables] : syllables;
  if (!Array.isArray(range) || range.length !== 2) {
    throw new TypeError('syllables must be a count, [least, most] or null');
  }
  const [least, most] = range;
  for (const count of range) {
    if (!Number.isInteger(count) || count < 1 || count > MAX_SYLLABLES) {
      throw new RangeError(`syllables must be from 1 to ${MAX_SYLLABLES}, the least first`);
    }
  }
  if (least > most) throw new RangeError(`syllables must be from 1 to ${MAX_SYLLABLES}, the least first`);
  return range;
}

// The scheme and syllables in the library's options, set only when they
// change (the library keeps a copy of the scheme).
function setSound(m, scheme, least, most) {
  if (m.scheme !== scheme) {
    const status = withBytes(m, encoder.encode(`${scheme}\0`), (pointer) => m._versifax_options_set_scheme(m.options, pointer));
    if (status === BAD_ARGUMENT) throw new RangeError(`scheme must be up to ${MAX_SCHEME} letters a to z and "-" for a free line`);
    if (status !== OK) throw failure(null);
    m.scheme = scheme;
  }
  if (m.syllables[0] !== least || m.syllables[1] !== most) {
    if (m._versifax_options_set_syllables(m.options, least, most) !== OK) {
      throw new RangeError(`syllables must be from 1 to ${MAX_SYLLABLES}, the least first`);
    }
    m.syllables = [least, most];
  }
}

/** The options of a compose that leaves them out, as the library holds them: the console's. */
export async function defaultOptions() {
  return { ...(await getLibrary()).defaults };
}

/** Loads a vocabulary; rejects with an Error whose message is the loader's. */
export async function loadPoet(text) {
  const bytes = toBytes(text);
  const m = await getLibrary();
  const out = m.out;
  const status = withBytes(m, bytes, (pointer, size) => m._versifax_load_bytes(pointer, size, out, out + 4));
  if (status !== OK) throw failure(takeText(m, pointerAt(m, out + 4)));
  return new Poet(m, pointerAt(m, out));
}

// The check's records, read through the library's calls: the severity of
// each by the number versifax.h gives it, the counts by theirs.
const SEVERITIES = ['finding', 'note']; // VERSIFAX_FINDING, VERSIFAX_NOTE
const PARTS = ['types', 'nouns', 'verbs', 'exclamations', 'qualities']; // VERSIFAX_TYPES ...
const WITH_FORMS = 5; // VERSIFAX_WITH_FORMS

// A NUL-terminated string of the library that it keeps, read as UTF-8.
function textAt(module, pointer) {
  const heap = module.HEAPU8;
  return decoder.decode(heap.subarray(pointer, heap.indexOf(0, pointer)));
}

function readFindings(m, handle) {
  const findings = [];
  for (let i = 0, count = m._versifax_record_count(handle); i < count; ++i) {
    findings.push({
      line: m._versifax_record_line(handle, i),
      kind: textAt(m, m._versifax_record_kind(handle, i)),
      severity: SEVERITIES[m._versifax_record_severity(handle, i)],
      message: textAt(m, m._versifax_record_message(handle, i)),
      fix: textAt(m, m._versifax_record_fix(handle, i)),
      text: textAt(m, m._versifax_record_text(handle, i)),
    });
  }
  let counts = null;
  if (m._versifax_findings_part(handle, 0) >= 0) {
    counts = Object.fromEntries(PARTS.map((part, index) => [part, m._versifax_findings_part(handle, index)]));
  }
  const note = m._versifax_findings_forms_note(handle);
  const forms = note === 0 ? null : { count: m._versifax_findings_part(handle, WITH_FORMS), text: textAt(m, note) };
  return { report: textAt(m, m._versifax_findings_report(handle)), findings, counts, forms };
}

/** What `versifax FILE -C` prints, and its records. */
export async function check(text) {
  const bytes = toBytes(text);
  const m = await getLibrary();
  const out = m.out;
  const status = withBytes(m, bytes, (pointer, size) => m._versifax_check(pointer, size, out, out + 4));
  if (status !== OK && status !== FAULT) throw failure(takeText(m, pointerAt(m, out + 4)));
  const handle = pointerAt(m, out);
  try {
    return readFindings(m, handle);
  } finally {
    m._versifax_free_findings(handle);
  }
}
