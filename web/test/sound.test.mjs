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
import { examples, missing, root, run, scratchEnvironment } from './helpers.mjs';
import { rhymeOf, syllablesOf } from './rhyme-rule.mjs';

const espeak = spawnSync('espeak-ng', ['--version']).status === 0;
const noEspeak = espeak ? false : "no espeak-ng program (Debian's espeak-ng package) to compare with";
const { phonemize } = await import('phonemizer');
const skipWasm = missing({ wasm: true }) ?? false;
const { loadPoet } = skipWasm ? {} : await import('../lib/index.js');
// A library built before it could hear has not the calls for it.
const skip = skipWasm || ((await hearingBuilt()) ? false : 'web/lib/versifax_wasm.wasm cannot hear: run web/build');
const circus = join(root, 'examples/circus.txt');
const skipNative =
  skip ||
  (missing({ native: true }) ??
    (run(circus, ['-F', '-Raabb', '-S1', '-N1']).toString().startsWith('\n\n') ? false : 'the console program was built without espeak-ng'));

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
  const result = spawnSync('espeak-ng', ['-q', '-v', voice, '--ipa', '--sep=|', '--stdin'], {
    input: text,
    env: scratchEnvironment,
  });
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

test('a scheme or syllables before hearing, out of range, or in a voice phonemizer has not, are refused', { skip: skipNative }, async () => {
  const poet = await loadPoet(readFileSync(circus));
  assert.equal(poet.voice, 'en');
  for (const options of [{ scheme: 'aabb' }, { syllables: 8 }, { syllables: [8, 10] }]) {
    assert.throws(() => poet.compose({ seed: 1, ...options }), { noSound: true, message: /not been heard: await poet\.hear\(\)/ });
  }
  // Poems without rhyme need no hearing.
  assert.equal(`\n\n${poet.compose({ seed: 4, fluent: true }).poem}`, run(circus, ['-S4', '-N1', '-F']).toString());
  for (const scheme of ['AABB', 'a b', 'a1', 'a'.repeat(65)]) assert.throws(() => poet.compose({ seed: 1, scheme }), RangeError, scheme);
  for (const syllables of [0, [10, 8], [0, 3], 1000, 1.5]) assert.throws(() => poet.compose({ seed: 1, syllables }), RangeError, String(syllables));
  for (const syllables of ['8', [8], {}]) assert.throws(() => poet.compose({ seed: 1, syllables }), TypeError, String(syllables));
  assert.throws(() => poet.compose({ seed: 1, scheme: 7 }), TypeError);
  poet.free();

  const german = await loadPoet(`&VOICE de\n${readFileSync(circus, 'utf8')}`);
  assert.equal(german.voice, 'de');
  await assert.rejects(german.hear(), { noSound: true, message: /the voice de cannot be had here/ });
  german.free();
});

// The last words of a line, lower case, without its punctuation: what its rhyme is heard from.
function ending(line) {
  const words = line.toLowerCase().match(/[a-z0-9'-]+/g) ?? [];
  return words.slice(-3).join(' ');
}

// The share of the line pairs a scheme asks for that rhyme by the rule, as
// phonemizer hears their endings, and end in different words, in `poems`
// (each a string of lines).
async function rhymingShare(poems, scheme, rhymeOfWords) {
  let pairs = 0;
  let rhyming = 0;
  for (const poem of poems) {
    const lines = poem.split('\n').filter(Boolean);
    assert.equal(lines.length, scheme.length, poem);
    for (let i = 0; i < lines.length; ++i) {
      for (let j = i + 1; j < lines.length; ++j) {
        if (scheme[i] === '-' || scheme[i] !== scheme[j]) continue;
        ++pairs;
        const [a, b] = [ending(lines[i]), ending(lines[j])];
        if ((await rhymeOfWords(a)) === (await rhymeOfWords(b)) && a.split(' ').at(-1) !== b.split(' ').at(-1)) ++rhyming;
      }
    }
  }
  return rhyming / pairs;
}

test('heard through phonemizer, the package composes schemes whose lines rhyme by the rule as often as the console\'s, and counts whose lines scan', { skip: skipNative }, async () => {
  const poet = await loadPoet(readFileSync(circus));
  await poet.hear();
  await poet.hear(); // once only
  const rhymes = new Map(); // of each ending, as phonemizer hears it
  const rhymeOfWords = async (words) => {
    if (!rhymes.has(words)) rhymes.set(words, rhymeOf(await heardBy(words)));
    return rhymes.get(words);
  };
  for (const scheme of ['aabb', 'abab', 'abcb', '-a-a']) {
    const poems = [];
    let seed = 1;
    for (let poem = 0; poem < 40; ++poem) {
      const composed = poet.compose({ seed, lines: 4, width: 0, scheme });
      poems.push(composed.poem);
      seed = composed.nextSeed;
    }
    // The console's poems, heard by Debian's espeak-ng, judged by the same ear.
    const console = run(circus, ['-F', `-R${scheme}`, '-S1', '-N40', '-L4', '-W0']).toString().split('\n\n\n').filter((poem) => poem.trim());
    const ours = await rhymingShare(poems, scheme, rhymeOfWords);
    const theirs = await rhymingShare(console, scheme, rhymeOfWords);
    // How often is the composer's to better; that the page's ear keeps up with the console's is this test's.
    assert.ok(ours >= 0.7 && ours >= theirs - 0.05, `${scheme}: ${ours} of the pairs rhyme, ${theirs} of the console's`);
  }

  let within = 0;
  let seed = 1;
  for (let poem = 0; poem < 40; ++poem) {
    const composed = poet.compose({ seed, lines: 4, width: 0, syllables: [8, 10] });
    seed = composed.nextSeed;
    for (const line of composed.poem.split('\n').filter(Boolean)) {
      const count = syllablesOf(await heardBy(line));
      within += count >= 8 && count <= 10;
    }
  }
  assert.ok(within / 160 >= 0.9, `${within} of 160 lines have 8 to 10 syllables`);
  poet.free();
});

test("heard through Debian's espeak-ng, the package gives the console's poems with a scheme and syllables", { skip: noEspeak || skipNative }, async () => {
  const poet = await loadPoet(readFileSync(circus));
  await poet.hear({ phonemes: debianPhonemes });
  for (const [options, args] of [
    [{ scheme: 'aabb' }, ['-Raabb']],
    [{ scheme: 'abab', lines: 8 }, ['-Rabab', '-L8']],
    [{ scheme: 'a-a-', syllables: [8, 12] }, ['-Ra-a-', '-M8-12']],
    [{ syllables: 9 }, ['-M9']],
  ]) {
    let printed = '';
    let seed = 21;
    for (let i = 0; i < 10; ++i) {
      const { poem, nextSeed } = poet.compose({ seed, ...options });
      printed += `\n\n-S${seed}\n${poem}`;
      seed = nextSeed;
    }
    assert.equal(printed, run(circus, ['-S21', '-N10', '-I', '-F', ...args]).toString(), args.join(' '));
  }
  poet.free();
});

test("every text of the rhyming vocabulary rhymes the same heard through phonemizer and through Debian's espeak-ng", { skip: noEspeak || skip }, async () => {
  const poet = await loadPoet(readFileSync(circus));
  const texts = [];
  await poet.hear({ phonemes: (text) => texts.push(text) && '' });
  assert.ok(texts.length > 200);
  for (const text of texts) {
    const [debian, ours] = [debianPhonemes(text, 'en'), await heardBy(text)];
    assert.equal(rhymeOf(ours), rhymeOf(debian), `${text}: ${ours} and ${debian}`);
    // The syllables part only where Debian's separators split two vowels.
    assert.equal(syllablesOf(ours), syllablesOf(debian.replaceAll('|', '')), `${text}: ${ours} and ${debian}`);
  }
  poet.free();
});
