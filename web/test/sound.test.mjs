// Rhyme and syllables in the package: the phonemes phonemizer's espeak-ng
// (compiled to WebAssembly) gives rhyme by the same rule as Debian's, the
// console's; a vocabulary heard through it composes schemes whose lines rhyme
// and counts whose lines scan; heard through Debian's espeak-ng it gives the
// console's very poems.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { examples, missing, root, run } from './helpers.mjs';
import { rhymeOf, syllablesOf } from './rhyme-rule.mjs';

const espeak = spawnSync('espeak-ng', ['--version']).status === 0;
const noEspeak = espeak ? false : "no espeak-ng program (Debian's espeak-ng package) to compare with";
const { phonemize } = await import('phonemizer');
const skipWasm = missing({ wasm: true }) ?? false;
const { loadPoet } = skipWasm ? {} : await import('../lib/index.js');
// A library built before it could hear has not the calls for it.
const skip = skipWasm || ((await hearingBuilt()) ? false : 'web/lib/versifax_wasm.wasm cannot hear: run web/build');
const skipNative = skip || (missing({ native: true }) ?? false);
const circus = join(root, 'examples/circus.txt');

async function hearingBuilt() {
  const poet = await loadPoet(readFileSync(join(root, 'examples/sea.txt')));
  try {
    return typeof poet.voice === 'string';
  } catch {
    return false;
  } finally {
    poet.free();
  }
}

/** The phonemes of `text` from Debian's espeak-ng, with "|" between phonemes, a clause after another. */
function debianPhonemes(text, voice) {
  const result = spawnSync('espeak-ng', ['-q', '-v', voice, '--ipa', '--sep=|', '--stdin'], { input: text });
  if (result.status !== 0) throw new Error(`espeak-ng failed on ${JSON.stringify(text)}`);
  return result.stdout.toString().split('\n').filter(Boolean).join(' ');
}

const heardBy = async (text) => (await phonemize(text, 'en')).join(' ');

test("phonemizer's phonemes and Debian's espeak-ng's give the same rhymes and syllables by the console's rule", { skip: noEspeak }, async () => {
  // Endings of lines as the vocabularies write them: a verb's last words, a
  // phrase, a pronoun, an exclamation, words of one syllable and of several.
  // Each row: the text, its rhyme, and its syllables by Debian's espeak-ng and by phonemizer's,
  // which writes no "|": two vowels of two phonemes side by side ("ˈaʊ|ə" in "hour") read as one
  // nucleus without it.
  const table = [
    ['the night', 'aɪt', 2, 2], ['the light', 'aɪt', 2, 2], ['waits for the sea', 'iː', 4, 4], ['the fields', 'iːldz', 2, 2],
    ['oh,', 'əʊ', 1, 1], ['ladies and gentlemen,', 'ɛntəlmən', 6, 6], ['in the ring', 'ɪŋ', 3, 3], ['the king', 'ɪŋ', 2, 2],
    ['upside down', 'aʊn', 3, 3], ['the clown', 'aʊn', 2, 2], ['him', 'ɪm', 1, 1], ['them', 'ɛm', 1, 1],
    ['happily', 'apɪli', 3, 3], ['beneath the tent', 'ɛnt', 4, 4], ['the acrobats', 'ats', 4, 4], ['fire', 'aɪə', 1, 1],
    ['the hour', 'aʊə', 3, 2], ['poetry', 'əʊɪtɹi', 3, 2],
  ];
  for (const [text, rhyme, debianSyllables, ourSyllables] of table) {
    const debian = debianPhonemes(text, 'en');
    const ours = await heardBy(text);
    assert.equal(rhymeOf(debian), rhyme, `${text}: ${debian}`);
    assert.equal(rhymeOf(ours), rhyme, `${text}: ${ours}`);
    assert.equal(syllablesOf(debian), debianSyllables, `${text}: ${debian}`);
    assert.equal(syllablesOf(ours), ourSyllables, `${text}: ${ours}`);
    // Without the separators, the same rhyme, and the count phonemizer's phonemes give.
    assert.equal(rhymeOf(debian.replaceAll('|', '')), rhyme, text);
    assert.equal(syllablesOf(debian.replaceAll('|', '')), ourSyllables, text);
  }
});
